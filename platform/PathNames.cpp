// The parts of a file name.
#include "platform/PathNames.h"
#include "platform/FileColumns.h"
#include <QFileInfo>

std::size_t BaseNameStart(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

std::string FolderOf(const std::string& path) { return path.substr(0, BaseNameStart(path)); }

std::string FolderNameOf(const std::string& path, const char* bare)
{
    const std::string folder = FolderOf(path);
    // The root survives as "/", since WithoutTrailingSlash keeps a single slash.
    return folder.empty() ? std::string(bare) : WithoutTrailingSlash(folder);
}

std::string BaseNameOf(const std::string& path) { return path.substr(BaseNameStart(path)); }

std::string ExtensionOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" has no extension. A leading dot
    // counts, so ".profile" is all extension.
    return dot == std::string::npos || (slash != std::string::npos && dot < slash) ? std::string() : path.substr(dot);
}

// The extension is a suffix of path, so the subtraction cannot go below zero.
std::string WithoutExtension(const std::string& path) { return path.substr(0, path.size() - ExtensionOf(path).size()); }

std::string AbsoluteFolderOf(const std::string& fileName)
{
    // Works on the name: the file need not exist, and symbolic links are not resolved.
    return QStringToFileName(QFileInfo(FileNameToQString(fileName)).absolutePath());
}

std::string WithoutTrailingSlash(std::string path)
{
    // The size test keeps one slash of "//" and guards back() against an empty path.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::deque<std::string> NameParts(const std::string& path)
{
    std::deque<std::string> parts;
    std::size_t from = 0;
    while (from < path.size()) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string::npos)
            slash = path.size();
        // Absolute and relative names give the same parts: "/a//b" and "a/b" both yield "a", "b".
        if (slash > from)
            parts.push_back(path.substr(from, slash - from));
        // After the last entry this is past the end, which stops the loop.
        from = slash + 1;
    }
    return parts;
}
