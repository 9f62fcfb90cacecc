// Ownership and mode checks of files and folders the program trusts.
#include "platform/FileTrust.h"
#include "platform/FdCloser.h"
#include "platform/PathNames.h"
#include <QFile>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <grp.h>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// As many as the kernel follows in one name.
constexpr int kMaxLinks = 40;

enum class TWant { Anything, Folder, ReadableFile };

bool OwnerTrusted(const struct stat& st) { return st.st_uid == ::geteuid() || st.st_uid == 0; }

// The user's primary group when it is named as the user and holds no one else, as per-user
// groups do: its write bit gives no one else a way in, and a umask of 002 sets it everywhere.
bool IsPrivateGroup(gid_t gid)
{
    const uid_t uid = ::geteuid();
    std::vector<char> buffer(1 << 16);
    passwd pwBuf{};
    passwd* pw = nullptr;
    if (::getpwuid_r(uid, &pwBuf, buffer.data(), buffer.size() / 2, &pw) != 0 || !pw || pw->pw_gid != gid)
        return false;
    const std::string userName = pw->pw_name;
    group grBuf{};
    group* gr = nullptr;
    if (::getgrgid_r(gid, &grBuf, buffer.data() + buffer.size() / 2, buffer.size() / 2, &gr) != 0 || !gr ||
        userName != gr->gr_name)
        return false;
    for (char** member = gr->gr_mem; member && *member; ++member)
        if (userName != *member)
            return false;
    // Nor anyone's primary group but the user's.
    static std::mutex accountsLock;
    const std::lock_guard<std::mutex> lock(accountsLock);
    bool alone = true;
    ::setpwent();
    while (const passwd* other = ::getpwent())
        if (other->pw_gid == gid && other->pw_uid != uid)
            alone = false;
    ::endpwent();
    return alone;
}

struct TStep {
    TFdCloser fd;
    std::string path;
    struct stat st {};
};

// Walks the name from the root one entry at a time, following links by reading them and walking
// their targets the same way, and checks each entry on the descriptor it was opened as: owned by
// the user or root, in a folder that no one else may write, or a sticky one (where others cannot
// move what is not theirs). The descriptor of what the name ends at, or -1 with the reason.
int Walk(const std::string& name, TWant want, TTrustResult& result)
{
    result = {TTrust::Missing, name};
    std::string path = name;
    if (path.empty())
        return -1;
    if (path[0] != '/') {
        char cwd[PATH_MAX];
        if (!::getcwd(cwd, sizeof cwd))
            return -1;
        path = std::string(cwd) + "/" + path;
    }
    std::vector<TStep> folders; // from the root to the folder the walk is in, none of them a link
    folders.push_back({TFdCloser(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), "/", {}});
    if (folders[0].fd.Get() < 0 || ::fstat(folders[0].fd.Get(), &folders[0].st) != 0)
        return -1;
    if (!OwnerTrusted(folders[0].st)) {
        result = {TTrust::OtherOwner, "/"};
        return -1;
    }
    std::deque<std::string> todo = NameParts(path);
    int links = 0;
    TStep file; // the end of the name when that is no folder
    while (!todo.empty()) {
        const std::string part = todo.front();
        todo.pop_front();
        if (part == ".")
            continue;
        if (part == "..") {
            if (folders.size() > 1)
                folders.pop_back();
            continue;
        }
        const TStep& in = folders.back();
        TStep entry{TFdCloser(::openat(in.fd.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)),
                    (in.path == "/" ? std::string() : in.path) + "/" + part,
                    {}};
        if (entry.fd.Get() < 0 || ::fstat(entry.fd.Get(), &entry.st) != 0)
            return -1;
        if (!OwnerTrusted(entry.st)) {
            result = {TTrust::OtherOwner, entry.path};
            return -1;
        }
        if (OthersMayWrite(in.st) && !(in.st.st_mode & S_ISVTX)) {
            result = {TTrust::OthersMayWrite, in.path};
            return -1;
        }
        if (S_ISLNK(entry.st.st_mode)) {
            char target[PATH_MAX];
            const ssize_t n = ::readlinkat(entry.fd.Get(), "", target, sizeof target);
            entry.fd.Reset();
            if (n <= 0 || n == static_cast<ssize_t>(sizeof target) || ++links > kMaxLinks)
                return -1;
            const std::string to(target, static_cast<std::size_t>(n));
            if (to[0] == '/')
                folders.resize(1);
            std::deque<std::string> parts = NameParts(to);
            todo.insert(todo.begin(), parts.begin(), parts.end());
            continue;
        }
        if (S_ISDIR(entry.st.st_mode)) {
            folders.push_back(std::move(entry));
            continue;
        }
        if (!todo.empty()) // a file where a folder should be
            return -1;
        file = std::move(entry);
    }
    const TStep& end = file.fd.Get() >= 0 ? file : folders.back();
    if ((want == TWant::Folder && !S_ISDIR(end.st.st_mode)) || (want == TWant::ReadableFile && !S_ISREG(end.st.st_mode)))
        return -1;
    if (OthersMayWrite(end.st)) {
        result = {TTrust::OthersMayWrite, end.path};
        return -1;
    }
    TFdCloser fd;
    if (want == TWant::ReadableFile) {
        // Opened again by its name in the folder held open; the same file or nothing.
        const std::string part = BaseNameOf(end.path);
        fd.Reset(::openat(folders.back().fd.Get(), part.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (fd.Get() < 0 || ::fstat(fd.Get(), &st) != 0 || st.st_dev != end.st.st_dev || st.st_ino != end.st.st_ino)
            return -1;
    } else {
        fd.Reset(::dup(end.fd.Get()));
    }
    result = {TTrust::Trusted, end.path};
    return fd.Release();
}

TTrustResult Check(const std::string& name, TWant want)
{
    TTrustResult result;
    const TFdCloser fd(Walk(name, want, result));
    return result;
}

} // namespace

bool OthersMayWrite(const struct stat& st)
{
    return (st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && !IsPrivateGroup(st.st_gid));
}

std::string UserName(unsigned uid)
{
    std::vector<char> buffer(16384);
    passwd pwBuf{};
    passwd* pw = nullptr;
    if (::getpwuid_r(uid, &pwBuf, buffer.data(), buffer.size(), &pw) == 0 && pw)
        return pw->pw_name;
    return std::to_string(uid);
}

TTrustResult FolderTrust(const std::string& folder) { return Check(folder, TWant::Folder); }

TTrustResult FileTrust(const std::string& fileName) { return Check(fileName, TWant::Anything); }

TTrustResult EntryTrust(const struct stat& st, const std::string& path)
{
    if (!OwnerTrusted(st))
        return {TTrust::OtherOwner, path};
    if (OthersMayWrite(st))
        return {TTrust::OthersMayWrite, path};
    return {TTrust::Trusted, path};
}

int OpenTrustedFile(const std::string& fileName, TTrustResult& result)
{
    return Walk(fileName, TWant::ReadableFile, result);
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

QString RefusedText(TTrustedUse use, const std::string& name, const TTrustResult& result)
{
    const char* what = "";
    switch (use) {
    case TTrustedUse::Settings: what = "Die Einstellungen in \"%1\" werden nicht gelesen"; break;
    case TTrustedUse::SettingsFolder: what = "Der Ordner \"%1\" für die Einstellungen wird nicht benutzt"; break;
    case TTrustedUse::Favourites: what = "Die Favoriten in \"%1\" werden nicht gelesen und nicht gespeichert"; break;
    case TTrustedUse::Colours: what = "Die Farbeinstellungen in \"%1\" werden nicht gelesen"; break;
    case TTrustedUse::PlugIn: what = "Das Plug-in \"%1\" wird nicht geladen"; break;
    }
    return QString::fromUtf8(what).arg(QFile::decodeName(name.c_str())) + ": " + TrustProblemText(result) + ".";
}
