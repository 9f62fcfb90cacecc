// The writer: a file's new content goes to a temporary in its folder (unnamed where the file system
// allows), is synced and takes the file's name only when whole, by a rename or, for a name that
// must be free, without replacing anything; links are followed by the kernel's rule for shared
// sticky folders. What the temporaries are called, how they are locked and synced, and which
// calls a test may stop or fail, are kept here for the kept copies and the scratch folders too.
#include "platform/AtomicFile.h"
#include "platform/AtomicFileParts.h"
#include "platform/FileTrust.h"
#include "platform/PathNames.h"
#include "platform/SystemError.h"
#include <cerrno>
#include <climits>
#include <csignal>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int kMaxLinkHops = 40;

std::function<int()>& InPlaceHook()
{
    static std::function<int()> hook;
    return hook;
}

std::function<void(const char*)>& StepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

std::function<int(const char*)>& FailHook()
{
    static std::function<int(const char*)> hook;
    return hook;
}

thread_local std::function<void(const std::string&)> tNoticeListener;

bool gForceNamed = false;

} // namespace

namespace atomic_file {

int InPlaceFailure() { return InPlaceHook() ? InPlaceHook()() : 0; }

// Before every call that changes the disk, named by the call.
void Step(const char* call)
{
    if (StepHook())
        StepHook()(call);
}

void Notice(const std::string& notice)
{
    if (tNoticeListener)
        tNoticeListener(notice);
    else
        std::fprintf(stderr, "%s\n", notice.c_str());
}

// "user:group" by name, by number where a name is missing.
std::string OwnerText(uid_t uid, gid_t gid)
{
    std::vector<char> buffer(16384);
    group grBuf{};
    group* gr = nullptr;
    const bool team = getgrgid_r(gid, &grBuf, buffer.data(), buffer.size(), &gr) == 0 && gr;
    return UserName(uid) + ":" +
           (team ? std::string(gr->gr_name) : std::to_string(gid));
}

// The errno a test makes a call fail with that it could not make fail otherwise; 0 for none.
int InjectedFailure(const char* call) { return FailHook() ? FailHook()(call) : 0; }

// Our lock on a temporary or scratch folder just made, which tells a cleanup by another save that
// it is in use; answers errno, 0 on success.
int Lock(int fd)
{
    if (const int error = InjectedFailure("lock"))
        return error;
    while (flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

const char* FolderArg(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

// The folder for a message: absolute, without its final slash.
std::string FolderForMessage(const std::string& folder)
{
    std::string shown = folder;
    if (shown.empty() || shown[0] != '/') {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof cwd))
            shown = std::string(cwd) + "/" + shown;
    }
    while (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    return shown;
}

// A link that was not followed, and what it holds, for the message.
struct TRefusedLink {
    std::string link;
    std::string points;
};

// Whether anyone but the user (and root) may change the entries of a folder: its owner, when
// that is another user, or others by its mode.
bool OthersMayChange(const struct stat& folder)
{
    const bool ownerIsOther = folder.st_uid != geteuid() && folder.st_uid != 0;
    return (ownerIsOther && (folder.st_mode & S_IWUSR)) || OthersMayWrite(folder);
}

// A link followed by hand passes by the kernel's protected_symlinks, which besides looks only at
// the last name and only in sticky folders: a link is followed when it belongs to this user or
// root, or lies in a folder no one else may change. Anyone else there could have put it in place
// of a file or folder of ours.
bool MayFollowLink(const struct stat& folder, const struct stat& link)
{
    return link.st_uid == geteuid() || link.st_uid == 0 || !OthersMayChange(folder);
}

// Where a walk of a name ended: the folder, held open, and the entry in it.
struct TWalked {
    TFdCloser folder;
    std::string base;
    // The same as text, for messages and the names beside the file: the name with the links of
    // its last entry followed.
    std::string target;
    // The name's last entry is a symbolic link.
    bool linked = false;
};

// Walks name one entry at a time from the root (the working folder for a relative name): each
// entry is opened without following a link and looked at on that descriptor, a link read from its
// own descriptor and walked on in the same way, unless MayFollowLink refuses it; so no entry can
// be swapped between its check and its use. A link as the last entry is followed only with
// followLast (a dangling one to the name it points to). Answers errno, 0 on success; EACCES for a
// refused link, which then goes into refused.
int WalkName(const std::string& name, bool followLast, TWalked& out, TRefusedLink* refused)
{
    out.target = name;
    out.linked = false;
    const auto openRoot = [&](bool absolute) {
        out.folder.Reset(open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
        return out.folder.Get() >= 0;
    };
    if (!openRoot(!name.empty() && name[0] == '/'))
        return errno;
    // The folder reached, as text, for the message on a refused link.
    std::string walked = !name.empty() && name[0] == '/' ? "/" : "";
    std::deque<std::string> todo = NameParts(name);
    if (todo.empty()) {
        out.base = ".";
        return 0;
    }
    for (int hops = 0; !todo.empty();) {
        std::string part = std::move(todo.front());
        todo.pop_front();
        const bool last = todo.empty();
        if (last && (part == "." || part == "..")) {
            out.base = part;
            return 0;
        }
        if (part == ".")
            continue;
        TFdCloser entry(openat(out.folder.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (entry.Get() < 0) {
            if (last && errno == ENOENT) {
                out.base = part;
                return 0;
            }
            return errno;
        }
        struct stat st;
        if (fstat(entry.Get(), &st) != 0)
            return errno;
        if (S_ISLNK(st.st_mode) && (!last || followLast)) {
            // Every link met as a last entry follows the name's own one.
            if (last)
                out.linked = true;
            std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
            const ssize_t n = readlinkat(entry.Get(), "", link.data(), link.size());
            if (n <= 0)
                return n < 0 ? errno : ENOENT;
            link.resize(static_cast<std::size_t>(n));
            struct stat folder;
            if (fstat(out.folder.Get(), &folder) != 0)
                return errno;
            if (!MayFollowLink(folder, st)) {
                if (refused)
                    *refused = {walked + part, link};
                return EACCES;
            }
            if (++hops > kMaxLinkHops)
                return ELOOP;
            if (last)
                out.target = link[0] == '/' ? link : FolderOf(out.target) + link;
            if (link[0] == '/') {
                if (!openRoot(true))
                    return errno;
                walked = "/";
            }
            std::deque<std::string> parts = NameParts(link);
            todo.insert(todo.begin(), parts.begin(), parts.end());
            continue;
        }
        if (last) {
            out.base = part;
            return 0;
        }
        if (!S_ISDIR(st.st_mode))
            return ENOTDIR;
        out.folder = std::move(entry);
        walked += part + "/";
    }
    return 0;
}

// The folder a walk reached as a name for the calls that take names: "/proc/self/fd/N/", which
// the kernel resolves to the folder held open, not by its names; where /proc cannot show it, the
// folder's name as text.
std::string NameOfFolder(int fd, const std::string& text)
{
    const std::string proc = "/proc/self/fd/" + std::to_string(fd) + "/";
    struct stat held, named;
    if (fstat(fd, &held) == 0 && stat(proc.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
        held.st_ino == named.st_ino)
        return proc;
    return FolderOf(text);
}

TFileIdentity IdentityAt(int folder, const std::string& base, bool linked)
{
    TFileIdentity identity;
    identity.reached = true;
    identity.link = linked;
    struct stat st;
    if (fstatat(folder, base.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        identity.exists = true;
        identity.link = identity.link || S_ISLNK(st.st_mode);
        identity.device = st.st_dev;
        identity.inode = st.st_ino;
        identity.owner = st.st_uid;
        identity.names = st.st_nlink;
    }
    return identity;
}

// Where the links of fileName lead, for a name beside the file it stands for (a kept copy's, a
// scratch folder's); the name itself when they cannot be followed.
std::string LinkedFileOr(const std::string& fileName)
{
    TWalked walked;
    return WalkName(fileName, true, walked, nullptr) == 0 ? walked.target : fileName;
}

mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Puts the names changed in folder on disk; answers errno, 0 on success. A folder that may be
// written but not read cannot be opened to sync, and a file system that cannot sync a folder
// answers EINVAL: there, as everywhere before, the names reach the disk when the system writes
// them, and the write goes on.
int SyncFolder(const std::string& folder)
{
    Step("fsync");
    if (const int error = InjectedFailure("syncfolder"))
        return error;
    const TFdCloser dir(open(FolderArg(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() < 0)
        return 0;
    return fsync(dir.Get()) == 0 || errno == EINVAL ? 0 : errno;
}

// A fresh hidden name beside the target.
std::string HiddenName(const std::string& folder, const std::string& base)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[kRandomChars] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        static unsigned counter = 0;
        const unsigned v = static_cast<unsigned>(getpid()) * 2654435761u + ++counter;
        for (int i = 0; i < kRandomChars; ++i)
            random[i] = static_cast<unsigned char>(v >> (i * 5));
    }
    std::string name = folder + "." + base + kTempTag;
    for (unsigned char r : random)
        name += kChars[r % (sizeof kChars - 1)];
    return name;
}

bool IsHiddenTemporaryOf(const std::string& entry, const std::string& base)
{
    const std::string head = "." + base + kTempTag;
    if (entry.size() != head.size() + kRandomChars || entry.compare(0, head.size(), head) != 0)
        return false;
    for (std::size_t i = head.size(); i < entry.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}



// Gives an unnamed file a name; answers errno, 0 on success (EEXIST: the name is taken).
int LinkUnnamed(int fd, const std::string& name)
{
    Step("link");
    if (linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
        return 0;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// A temporary file in folder, unnamed where the file system allows it (name stays empty), else
// hidden; locked for as long as it is open, so that a cleanup by another save leaves it alone
// (one that cannot be locked is not used). Readable too: an in-place write reads content back
// from it. Answers -1 with errno.
int OpenTemporary(const std::string& folder, const std::string& base, std::string& name)
{
    name.clear();
    Step("create");
    int fd = gForceNamed ? -1 : open(FolderArg(folder), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // File systems without unnamed files answer one of these; anything else is a real failure.
    if (fd < 0 && (gForceNamed || errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        name = folder + "." + base + kTempTag + std::string(kRandomChars, 'X');
        fd = mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            name.clear();
    }
    if (fd < 0)
        return -1;
    TFdCloser temporary(fd);
    if (const int error = Lock(fd)) {
        temporary.Reset();
        if (!name.empty()) {
            Step("unlink");
            unlink(name.c_str());
            name.clear();
        }
        errno = error;
        return -1;
    }
    return temporary.Release();
}

// Reads size bytes of fd at offset at, fewer only where the file ends; answers how many, -1 with errno.
ssize_t ReadAt(int fd, char* data, std::size_t size, off_t at)
{
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = pread(fd, data + got, size - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Hands every byte of fd, from its start, to take piece by piece with its offset; answers errno
// (or what take answers), 0 on success.
int ReadPieces(int fd, const std::function<int(const char* data, std::size_t size, off_t at)>& take)
{
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ReadAt(fd, buffer, sizeof buffer, at);
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (const int error = take(buffer, static_cast<std::size_t>(n), at))
            return error;
        at += n;
    }
}

// Copies every byte of from (from its start) over the start of to and cuts to there; answers
// errno, 0 on success.
int CopyContent(int from, int to)
{
    off_t end = 0;
    const int error = ReadPieces(from, [&](const char* data, std::size_t size, off_t at) {
        for (std::size_t done = 0; done < size;) {
            Step("write");
            const ssize_t w = pwrite(to, data + done, size - done, at + static_cast<off_t>(done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return w < 0 ? errno : ENOSPC;
            done += static_cast<std::size_t>(w);
        }
        end = at + static_cast<off_t>(size);
        return 0;
    });
    if (error != 0)
        return error;
    Step("truncate");
    if (ftruncate(to, end) != 0)
        return errno;
    Step("fsync");
    if (fsync(to) != 0)
        return errno;
    return 0;
}

// The extended attributes of the file from go onto to (the new file that replaces it); those
// the process may not set (another user's, the system's) are left.
void CopyAttributes(const char* from, int to)
{
    ssize_t size = listxattr(from, nullptr, 0);
    if (size <= 0)
        return;
    std::string names(static_cast<std::size_t>(size), '\0');
    size = listxattr(from, names.data(), names.size());
    if (size <= 0)
        return;
    names.resize(static_cast<std::size_t>(size));
    for (std::size_t at = 0; at < names.size(); at += std::char_traits<char>::length(names.c_str() + at) + 1) {
        const char* name = names.c_str() + at;
        const ssize_t n = getxattr(from, name, nullptr, 0);
        if (n < 0)
            continue;
        std::string value(static_cast<std::size_t>(n), '\0');
        const ssize_t got = getxattr(from, name, value.data(), value.size());
        if (got >= 0)
            fsetxattr(to, name, value.data(), static_cast<std::size_t>(got), 0);
    }
}

std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(FolderArg(folder))) {
        while (const dirent* e = readdir(d))
            names.emplace_back(e->d_name);
        closedir(d);
    }
    return names;
}

} // namespace atomic_file

using namespace atomic_file;

void TAtomicFile::SetInPlaceHookForTest(std::function<int()> hook) { InPlaceHook() = std::move(hook); }
void TAtomicFile::SetStepHookForTest(std::function<void(const char* call)> hook) { StepHook() = std::move(hook); }
void TAtomicFile::SetFailHookForTest(std::function<int(const char* call)> hook) { FailHook() = std::move(hook); }
void TAtomicFile::ForceNamedTemporariesForTest(bool force) { gForceNamed = force; }
void TAtomicFile::SetNoticeListener(std::function<void(const std::string& notice)> listener)
{
    tNoticeListener = std::move(listener);
}

namespace atomic_file {

// The file is not at fault: nothing can be made in its folder.
[[noreturn]] void FailFolder(const std::string& folder, int error)
{
    throw EAtomicFileError(Format("In den Ordner \"%s\" kann nicht geschrieben werden: %s",
                                  FolderForMessage(folder).c_str(), WriteErrorText(error).c_str()),
                           error);
}

[[noreturn]] void FailRefusedLink(const TRefusedLink& refused)
{
    throw EAtomicFileError(Format("Die symbolische Verknüpfung \"%s\" zeigt auf \"%s\" und gehört einem anderen "
                                  "Benutzer in einem Ordner, in den auch andere schreiben dürfen. Ihr wird zum "
                                  "Schreiben nicht gefolgt.",
                                  refused.link.c_str(), refused.points.c_str()),
                           EACCES);
}

} // namespace atomic_file

void TAtomicFile::CheckLinks(const std::string& fileName, TAtomicName how)
{
    TWalked walked;
    TRefusedLink refused;
    if (WalkName(fileName, how == TAtomicName::FollowLinks, walked, &refused) != 0 && !refused.link.empty())
        FailRefusedLink(refused);
}

TFileIdentity TAtomicFile::IdentityOf(const std::string& fileName)
{
    TWalked walked;
    TRefusedLink refused;
    if (WalkName(fileName, true, walked, &refused) != 0) {
        TFileIdentity identity;
        // A link not followed at the name itself is still a link there.
        identity.link = !refused.link.empty() && refused.link == fileName;
        return identity;
    }
    return IdentityAt(walked.folder.Get(), walked.base, walked.linked);
}

TAtomicFile::TAtomicFile(const std::string& fileName, TAtomicName how) : fileName_(fileName), how_(how)
{
    if (fileName.empty())
        throw EFileError("Kein Dateiname angegeben");
    expected_ = TExpectedFile::For(fileName);
    if (expected_ && how == TAtomicName::FollowLinks)
        how_ = how = expected_->How();
    TRefusedLink refused;
    TWalked walked;
    if (const int error = WalkName(fileName, how == TAtomicName::FollowLinks, walked, &refused)) {
        if (!refused.link.empty())
            FailRefusedLink(refused);
        if (error == ENOENT || error == ENOTDIR)
            FailFolder(FolderOf(walked.target), error);
        Fail("Datei \"%s\" kann nicht angelegt werden", error);
    }
    target_ = walked.target;
    folder_ = FolderOf(target_);
    base_ = walked.base;
    folderFd_ = std::move(walked.folder);
    at_ = NameOfFolder(folderFd_.Get(), target_);
    found_ = IdentityAt(folderFd_.Get(), base_, walked.linked);
    if (expected_ && how == TAtomicName::FollowLinks)
        CheckExpected(found_);
    struct stat& st = walked_;
    if (fstatat(folderFd_.Get(), base_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        walkedFile_ = S_ISREG(st.st_mode);
        if (how == TAtomicName::NewName)
            Fail("Datei \"%s\" kann nicht angelegt werden", EEXIST);
        if (S_ISDIR(st.st_mode))
            throw EFileError(Format("\"%s\" ist ein Ordner und wird nicht überschrieben", fileName.c_str()));
        // A link at a name that is replaced goes with the rename; what it names stays untouched.
        if (!S_ISREG(st.st_mode) && !(how == TAtomicName::ReplaceName && S_ISLNK(st.st_mode)))
            throw EFileError(Format("\"%s\" ist keine reguläre Datei (sondern ein Gerät, eine Pipe oder ein "
                                    "Socket) und wird nicht überschrieben",
                                    fileName.c_str()));
    } else if (errno != ENOENT) {
        Fail("Datei \"%s\" kann nicht angelegt werden", errno);
    }
    fd_.Reset(OpenTemporary(at_, base_, tempName_));
    if (fd_.Get() < 0)
        FailFolder(folder_, errno);
    unnamed_ = tempName_.empty();
}

void TAtomicFile::CheckExpected(const TFileIdentity& now) const
{
    if (now.SameAs(expected_->Identity()))
        return;
    throw EFileReplaced(Format("\"%s\" wurde ersetzt, seit die Datei gelesen wurde; es wurde nichts geschrieben",
                               fileName_.c_str()),
                        ESTALE);
}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::Fail(const char* pattern, int error) const
{
    throw EAtomicFileError(Format(pattern, fileName_.c_str()) + ": " + WriteErrorText(error), error);
}

void TAtomicFile::Write(const char* data, std::size_t size)
{
    if (fd_.Get() < 0)
        throw EFileError(Format("Fehler beim Schreiben von \"%s\"", fileName_.c_str()));
    while (size > 0) {
        Step("write");
        const ssize_t n = ::write(fd_.Get(), data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail("Fehler beim Schreiben von \"%s\"", n < 0 ? errno : ENOSPC);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::WriteFrom(int fd, const std::string& source)
{
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            throw EAtomicFileError(
                Format("Fehler beim Lesen von \"%s\": %s", source.c_str(), SystemErrorText(error).c_str()), error);
        }
        if (n == 0)
            return;
        Write(buffer.data(), static_cast<std::size_t>(n));
    }
}

void TAtomicFile::Commit()
{
    if (fd_.Get() < 0)
        throw EFileError(Format("Fehler beim Schreiben von \"%s\"", fileName_.c_str()));
    Step("fsync");
    if (fsync(fd_.Get()) != 0)
        Fail("Fehler beim Schreiben von \"%s\"", errno);
    struct stat old;
    const std::string named = at_ + base_;
    // A name that is replaced keeps nothing of what was there, but for its permission bits. A
    // name followed was followed when it was walked: what is found there now is taken as it is,
    // but for a file with further names, which is written in place only when it is the one the
    // walk found (CommitInPlace checks on what it opens).
    const bool follow = how_ == TAtomicName::FollowLinks;
    if (follow && expected_)
        CheckExpected(IdentityAt(folderFd_.Get(), base_, found_.link));
    const bool exists = how_ != TAtomicName::NewName && lstat(named.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (follow && walkedFile_ && walked_.st_nlink > 1) {
        CommitInPlace(walked_);
        RemoveStaleTemporaries(at_, base_);
        if (expected_)
            expected_->SetWritten(IdentityAt(folderFd_.Get(), base_, found_.link));
        return;
    }
    if (follow && exists)
        CopyAttributes(named.c_str(), fd_.Get());
    // The owner first: changing it clears set-id bits that the mode then restores. Only a
    // privileged process can keep another user's file his (or a group the user is not in): the
    // file becomes the user's, the text is safe either way, and the user is told. Set-id bits do
    // not go with it, as cp does, since they would now lend the user's own rights.
    bool ownerKept = true;
    if (follow && exists && (old.st_uid != geteuid() || old.st_gid != getegid()) &&
        fchown(fd_.Get(), old.st_uid, old.st_gid) != 0) {
        ownerKept = false;
        Notice(Format("Besitzer und Gruppe von \"%s\" (%s) konnten nicht beibehalten werden: die gespeicherte Datei "
                      "gehört %s.",
                      fileName_.c_str(), OwnerText(old.st_uid, old.st_gid).c_str(),
                      OwnerText(geteuid(), getegid()).c_str()));
    }
    mode_t mode = mode_ >= 0 ? static_cast<mode_t>(mode_) : exists ? (old.st_mode & 07777) : NewFileMode();
    if (!ownerKept)
        mode &= ~static_cast<mode_t>(S_ISUID | S_ISGID);
    if (fchmod(fd_.Get(), mode) != 0)
        Fail("Die Zugriffsrechte von \"%s\" können nicht gesetzt werden", errno);
    if (timesSet_)
        futimens(fd_.Get(), times_);
    if (how_ == TAtomicName::NewName)
        TakeNewName();
    else
        ReplaceTarget();
    if (expected_) {
        TFileIdentity written;
        struct stat st;
        if (fstat(fd_.Get(), &st) == 0)
            written = {true, true, follow && found_.link, st.st_dev, st.st_ino, st.st_uid, st.st_nlink};
        expected_->SetWritten(written);
    }
    // The content is synced; a failing close can lose nothing.
    fd_.Reset();
    // The name itself reaches the disk with the folder; until it has, a crash may bring the old
    // file back (or none), so the save has not succeeded.
    if (const int error = SyncFolder(at_))
        Fail("Fehler beim Schreiben von \"%s\"", error);
    RemoveStaleTemporaries(at_, base_);
}

void TAtomicFile::ReplaceTarget()
{
    if (unnamed_) {
        // The name is given only now, and only for the moment until the rename.
        for (int attempt = 0;; ++attempt) {
            std::string name = HiddenName(at_, base_);
            const int error = LinkUnnamed(fd_.Get(), name);
            if (error == 0) {
                tempName_ = std::move(name);
                break;
            }
            if (error != EEXIST || attempt > 100)
                Fail("Datei \"%s\" kann nicht angelegt werden", error);
        }
    }
    Step("rename");
    if (rename(tempName_.c_str(), (at_ + base_).c_str()) != 0)
        Fail("Datei \"%s\" kann nicht ersetzt werden", errno);
    tempName_.clear();
}

// Whole and at once, never over a file that appeared at the name meanwhile.
void TAtomicFile::TakeNewName()
{
    int error = 0;
    if (unnamed_) {
        error = LinkUnnamed(fd_.Get(), at_ + base_);
    } else {
        Step("rename");
        error = RenameNoReplace(tempName_, at_ + base_) == 0 ? 0 : errno;
        if (error == 0)
            tempName_.clear();
    }
    if (error != 0)
        Fail("Datei \"%s\" kann nicht angelegt werden", error);
}

void TAtomicFile::SetMode(unsigned mode) { mode_ = static_cast<int>(mode & 07777); }

void TAtomicFile::SetTimes(const timespec& accessed, const timespec& modified)
{
    times_[0] = accessed;
    times_[1] = modified;
    timesSet_ = true;
}

void TAtomicFile::Discard()
{
    fd_.Reset();
    if (!tempName_.empty()) {
        Step("unlink");
        unlink(tempName_.c_str());
        tempName_.clear();
    }
}








int RenameNoReplace(const std::string& from, const std::string& to)
{
    const int result = renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
    if (result != 0 && errno == EINVAL) {
        struct stat st;
        if (lstat(to.c_str(), &st) == 0) {
            errno = EEXIST;
            return -1;
        }
        return rename(from.c_str(), to.c_str());
    }
    return result;
}

void IgnoreWriteSignals()
{
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

std::string WriteErrorText(int error)
{
    // A new file's name that cannot be found means its folder is missing.
    if (error == ENOENT || error == ENOTDIR)
        return "Der Ordner existiert nicht";
    return SystemErrorText(error);
}

namespace {
thread_local TExpectedFile* tExpected = nullptr;
} // namespace

TExpectedFile::TExpectedFile(std::string fileName, const TFileIdentity& identity, TAtomicName how)
    : fileName_(std::move(fileName)), identity_(identity), how_(how), outer_(tExpected)
{
    tExpected = this;
}

TExpectedFile::~TExpectedFile() { tExpected = outer_; }

TExpectedFile* TExpectedFile::For(const std::string& fileName)
{
    for (TExpectedFile* e = tExpected; e; e = e->outer_)
        if (e->fileName_ == fileName)
            return e;
    return nullptr;
}
