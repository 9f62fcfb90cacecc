// Whole-file reads that never block on what is not a regular file.
#include "platform/RegularFile.h"
#include "platform/FdCloser.h"
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TReadFileResult ReadRegularFile(const std::string& fileName, std::string& bytes, std::int64_t maxBytes, int* error,
                                int extraFlags)
{
    bytes.clear();
    auto failed = [&](TReadFileResult result, int err) {
        if (error)
            *error = err;
        return result;
    };
    // Checked before opening, so that not even the open touches a device.
    struct stat st {};
    const int looked = extraFlags & O_NOFOLLOW ? ::lstat(fileName.c_str(), &st) : ::stat(fileName.c_str(), &st);
    if (looked != 0)
        return failed(errno == ENOENT || errno == ENOTDIR ? TReadFileResult::Missing : TReadFileResult::Failed,
                      errno);
    if (!S_ISREG(st.st_mode))
        return TReadFileResult::NotRegular;
    // Checked again on what was opened: the name may have been replaced in between.
    TReadFileResult why = TReadFileResult::Done;
    const int fd = OpenRegularFile(fileName, st, why, extraFlags);
    if (fd < 0)
        return why == TReadFileResult::NotRegular ? why : failed(why, errno);
    const TFdCloser closer(fd);
    if (st.st_size > maxBytes)
        return TReadFileResult::TooLarge;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failed(TReadFileResult::Failed, errno);
        if (n == 0)
            break;
        // A file that grows while it is read stops at the limit too.
        if (static_cast<std::int64_t>(bytes.size()) + n > maxBytes)
            return TReadFileResult::TooLarge;
        bytes.append(buf, static_cast<std::size_t>(n));
    }
    return TReadFileResult::Done;
}

int OpenRegularFile(const std::string& fileName, struct stat& st, TReadFileResult& why, int extraFlags)
{
    TFdCloser fd(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | extraFlags));
    if (fd.Get() < 0) {
        why = errno == ENOENT ? TReadFileResult::Missing : TReadFileResult::Failed;
        return -1;
    }
    if (::fstat(fd.Get(), &st) != 0) {
        why = TReadFileResult::Failed;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        why = TReadFileResult::NotRegular;
        return -1;
    }
    return fd.Release();
}

bool IsRegularFile(const std::string& fileName)
{
    struct stat st {};
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsFolder(const std::string& fileName)
{
    struct stat st {};
    return !fileName.empty() && ::stat(fileName.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
