// Closing an owned file descriptor.
#include "platform/FdCloser.h"
#include <cerrno>
#include <unistd.h>

void TFdCloser::Reset(int fd) noexcept
{
    if (fd_ >= 0 && fd_ != fd) {
        // A failed call before may have left errno for its caller to read.
        const int error = errno;
        ::close(fd_);
        errno = error;
    }
    fd_ = fd;
}
