// Replacing a file through a temporary file in its folder.
#include "platform/AtomicFile.h"
#include "platform/SystemError.h"
#include <cerrno>
#include <climits>
#include <csignal>
#include <functional>
#include <string>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

constexpr int kMaxLinkHops = 40;

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string BaseOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Follows a chain of symbolic links to the name the content belongs at; a dangling link gives
// the name it points to. Answers errno on failure, 0 on success.
int ResolveLinks(const std::string& name, std::string& target)
{
    target = name;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st;
        if (lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return 0;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
        const ssize_t n = readlink(target.c_str(), link.data(), link.size());
        if (n < 0)
            return errno;
        link.resize(static_cast<std::size_t>(n));
        target = !link.empty() && link[0] == '/' ? link : FolderOf(target) + link;
    }
    return ELOOP;
}

mode_t NewFileMode()
{
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A fresh hidden name beside the target.
std::string HiddenName(const std::string& folder, const std::string& base)
{
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    unsigned char random[6] = {};
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
        static unsigned counter = 0;
        const unsigned v = static_cast<unsigned>(getpid()) * 2654435761u + ++counter;
        for (int i = 0; i < 6; ++i)
            random[i] = static_cast<unsigned char>(v >> (i * 5));
    }
    std::string name = folder + "." + base + ".";
    for (unsigned char r : random)
        name += kChars[r % (sizeof kChars - 1)];
    return name;
}

// Copies every byte of from (from its start) over the start of to and cuts to there; answers
// errno, 0 on success.
int CopyContent(int from, int to)
{
    char buffer[1 << 16];
    off_t at = 0;
    for (;;) {
        const ssize_t n = pread(from, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = pwrite(to, buffer + done, static_cast<std::size_t>(n - done), at + done);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return w < 0 ? errno : ENOSPC;
            done += w;
        }
        at += n;
    }
    if (ftruncate(to, at) != 0 || fsync(to) != 0)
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

std::function<int()>& InPlaceHook()
{
    static std::function<int()> hook;
    return hook;
}

} // namespace

void TAtomicFile::SetInPlaceHookForTest(std::function<int()> hook) { InPlaceHook() = std::move(hook); }

TAtomicFile::TAtomicFile(const std::string& fileName) : fileName_(fileName)
{
    if (fileName.empty())
        throw EFileError("Kein Dateiname angegeben");
    if (const int error = ResolveLinks(fileName, target_))
        Fail("Datei \"%s\" kann nicht angelegt werden", error);
    struct stat st;
    if (lstat(target_.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            throw EFileError(Format("\"%s\" ist ein Ordner und wird nicht überschrieben", fileName.c_str()));
        if (!S_ISREG(st.st_mode))
            throw EFileError(Format("\"%s\" ist keine reguläre Datei (sondern ein Gerät, eine Pipe oder ein "
                                    "Socket) und wird nicht überschrieben",
                                    fileName.c_str()));
    } else if (errno != ENOENT) {
        Fail("Datei \"%s\" kann nicht angelegt werden", errno);
    }
    folder_ = FolderOf(target_);
    // Readable too: a file with further hard links takes the content from it in place.
    fd_ = open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
        unnamed_ = true;
        return;
    }
    // File systems without unnamed files answer one of these; anything else is a real failure.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        Fail("Datei \"%s\" kann nicht angelegt werden", errno);
    tempName_ = folder_ + "." + BaseOf(target_) + ".XXXXXX";
    fd_ = mkostemp(tempName_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        const int error = errno;
        tempName_.clear();
        Fail("Datei \"%s\" kann nicht angelegt werden", error);
    }
}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::Fail(const char* pattern, int error) const
{
    throw EAtomicFileError(Format(pattern, fileName_.c_str()) + ": " + WriteErrorText(error), error);
}

void TAtomicFile::Write(const char* data, std::size_t size)
{
    if (fd_ < 0)
        throw EFileError(Format("Fehler beim Schreiben von \"%s\"", fileName_.c_str()));
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            Fail("Fehler beim Schreiben von \"%s\"", n < 0 ? errno : ENOSPC);
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

void TAtomicFile::Commit()
{
    if (fd_ < 0)
        throw EFileError(Format("Fehler beim Schreiben von \"%s\"", fileName_.c_str()));
    if (fsync(fd_) != 0)
        Fail("Fehler beim Schreiben von \"%s\"", errno);
    struct stat old;
    const bool exists = stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (exists && old.st_nlink > 1) {
        CommitInPlace();
        return;
    }
    if (exists)
        CopyAttributes(target_.c_str(), fd_);
    // The owner first: changing it clears set-id bits that the mode then restores. Only a
    // privileged process can keep another user's file his; the text is safe either way.
    if (exists && (old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd_, old.st_uid, old.st_gid) != 0) {
    }
    if (fchmod(fd_, exists ? (old.st_mode & 07777) : NewFileMode()) != 0)
        Fail("Die Zugriffsrechte von \"%s\" können nicht gesetzt werden", errno);
    if (unnamed_) {
        // The name is given only now, and only for the moment until the rename.
        const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0;; ++attempt) {
            std::string name = HiddenName(folder_, BaseOf(target_));
            if (linkat(fd_, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0 ||
                linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                tempName_ = std::move(name);
                break;
            }
            if (errno != EEXIST || attempt > 100)
                Fail("Datei \"%s\" kann nicht angelegt werden", errno);
        }
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        Fail("Fehler beim Schreiben von \"%s\"", errno);
    if (rename(tempName_.c_str(), target_.c_str()) != 0)
        Fail("Datei \"%s\" kann nicht ersetzt werden", errno);
    tempName_.clear();
    committed_ = true;
    // The rename itself reaches the disk with the folder.
    const int dir = open(folder_.empty() ? "." : folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        ::close(dir);
    }
}

// A renamed new file would leave the other names of the file with the old text: the bytes go
// into the file itself, its old content kept beside it until they are on disk, and put back
// when the write fails.
void TAtomicFile::CommitInPlace()
{
    const int target = open(target_.c_str(), O_RDWR | O_CLOEXEC);
    if (target < 0)
        Fail("Datei \"%s\" kann nicht ersetzt werden", errno);
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closeTarget{target};
    std::string keep;
    int keepFd = -1;
    for (int attempt = 0; keepFd < 0; ++attempt) {
        keep = HiddenName(folder_, BaseOf(target_));
        keepFd = open(keep.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (keepFd < 0 && (errno != EEXIST || attempt > 100))
            Fail("Der alte Inhalt von \"%s\" kann nicht gesichert werden", errno);
    }
    Closer closeKeep{keepFd};
    if (const int error = CopyContent(target, keepFd)) {
        unlink(keep.c_str());
        Fail("Der alte Inhalt von \"%s\" kann nicht gesichert werden", error);
    }
    int error = CopyContent(fd_, target);
    if (error == 0 && InPlaceHook())
        error = InPlaceHook()();
    if (error != 0) {
        if (CopyContent(keepFd, target) == 0) {
            unlink(keep.c_str());
            throw EAtomicFileError(Format("Fehler beim Schreiben von \"%s\": %s. Der alte Inhalt der Datei ist "
                                          "wiederhergestellt.",
                                          fileName_.c_str(), WriteErrorText(error).c_str()),
                                   error);
        }
        throw EAtomicFileError(Format("Fehler beim Schreiben von \"%s\": %s. Der alte Inhalt der Datei steht in "
                                      "\"%s\".",
                                      fileName_.c_str(), WriteErrorText(error).c_str(), keep.c_str()),
                               error);
    }
    unlink(keep.c_str());
    Discard();
    committed_ = true;
}

void TAtomicFile::Discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempName_.empty()) {
        unlink(tempName_.c_str());
        tempName_.clear();
    }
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
