// The folder part of a file name, answered in one place. Names are bytes; only '/' separates.
#pragma once
#include <string>

// The folder with its final slash, to put before a name beside path: "a/b/" of "a/b/c", "/" of
// "/c", empty for a bare name (the current folder, so that a relative name stays relative).
std::string FolderOf(const std::string& path);
// The folder as a name of its own, to open or check: "a/b" of "a/b/c", "/" of "/c", "." of a
// bare name.
std::string FolderNameOf(const std::string& path);
