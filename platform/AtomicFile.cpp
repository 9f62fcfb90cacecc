// Replacing a file through a temporary file in its folder.
#include "platform/AtomicFile.h"
#include "platform/SystemError.h"
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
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

} // namespace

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
    fd_ = open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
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
