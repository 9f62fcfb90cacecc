// Ownership and mode checks of files and folders the program trusts.
#include "platform/FileTrust.h"
#include <QFile>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FolderOfName(const std::string& fileName)
{
    const std::size_t slash = fileName.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : fileName.substr(0, slash);
}

TTrustResult Check(const struct stat& st, const std::string& path)
{
    const uid_t uid = ::geteuid();
    if (st.st_uid != uid && st.st_uid != 0)
        return {TTrust::OtherOwner, path};
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return {TTrust::OthersMayWrite, path};
    return {TTrust::Trusted, path};
}

} // namespace

TTrustResult FolderTrust(const std::string& folder)
{
    struct stat st {};
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return {TTrust::Missing, folder};
    return Check(st, folder);
}

TTrustResult FileTrust(const std::string& fileName)
{
    struct stat st {};
    if (fileName.empty() || ::lstat(fileName.c_str(), &st) != 0)
        return {TTrust::Missing, fileName};
    // The folder that holds the name: whoever may write it may swap the file.
    if (TTrustResult folder = FolderTrust(FolderOfName(fileName)); !folder.Trusted())
        return folder;
    if (!S_ISLNK(st.st_mode))
        return Check(st, fileName);
    // A link counts by whoever made it, and by the file it names where that lies.
    if (TTrustResult link = Check(st, fileName); link.trust == TTrust::OtherOwner)
        return link;
    char resolved[PATH_MAX];
    if (!::realpath(fileName.c_str(), resolved) || ::stat(resolved, &st) != 0)
        return {TTrust::Missing, fileName};
    if (TTrustResult folder = FolderTrust(FolderOfName(resolved)); !folder.Trusted())
        return folder;
    return Check(st, resolved);
}

QString TrustProblemText(const TTrustResult& result)
{
    const QString path = QFile::decodeName(result.path.c_str());
    switch (result.trust) {
    case TTrust::Trusted:
        break;
    case TTrust::Missing:
        return QString::fromUtf8("\"%1\" fehlt").arg(path);
    case TTrust::OtherOwner:
        return QString::fromUtf8("\"%1\" gehört einem anderen Benutzer").arg(path);
    case TTrust::OthersMayWrite:
        return QString::fromUtf8("\"%1\" kann auch von anderen Benutzern geändert werden").arg(path);
    }
    return QString();
}
