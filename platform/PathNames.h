// The parts of a file name, answered in one place. Names are bytes; only '/' separates.
#pragma once
#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

// The folder with its final slash, to put before a name beside path: "a/b/" of "a/b/c", "/" of
// "/c", empty for a bare name (the current folder, so that a relative name stays relative).
std::string FolderOf(const std::string& path);
// The folder as a name of its own, to open or check: "a/b" of "a/b/c", "/" of "/c", and bare for
// a name without a slash: "." (the current folder) to open it; a caller whose empty folder
// means "none given", or whose names count from the root, says so.
std::string FolderNameOf(const std::string& path, const char* bare = ".");
// The name after the last slash: "c" of "a/b/c", empty of "a/b/".
std::string BaseNameOf(const std::string& path);
// Where that name starts: after the last slash, 0 for a bare name. The folder is what comes before.
std::size_t BaseNameStart(std::string_view path);
// The extension of the base name with its dot, ".txt" of "a/b.c/d.txt"; empty when it has none.
std::string ExtensionOf(const std::string& path);
// path without that extension: "a/b.c/d" of "a/b.c/d.txt".
std::string WithoutExtension(const std::string& path);
// The folder of a file named absolute or relative to the current folder, absolute, as Qt's file
// classes give it ("." and ".." taken out); a byte that is no part of valid UTF-8 does not survive.
std::string AbsoluteFolderOf(const std::string& fileName);
// path without the slashes it ends in, "/" itself kept: "a/b" of "a/b//".
std::string WithoutTrailingSlash(std::string path);
// The entries of a name from its start, without the empty ones that doubled or final slashes give.
std::deque<std::string> NameParts(const std::string& path);
