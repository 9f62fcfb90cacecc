// The folder part of a file name.
#include "platform/PathNames.h"

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string FolderNameOf(const std::string& path)
{
    std::string folder = FolderOf(path);
    if (folder.empty())
        return ".";
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}
