// The one owner of a file descriptor.
#include "platform/FdCloser.h"
#include <cerrno>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

int OpenNull() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

} // namespace

TEST(FdCloser, ClosesWhatItHoldsOnceAndNothingElse)
{
    const int a = OpenNull(), b = OpenNull();
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    {
        TFdCloser owner(a);
        owner.Reset(a); // the one it holds already: kept open
        EXPECT_TRUE(IsOpen(a));
        owner.Reset(b);
        EXPECT_FALSE(IsOpen(a));
        TFdCloser moved(std::move(owner));
        EXPECT_EQ(owner.Get(), -1);
        EXPECT_EQ(moved.Get(), b);
        TFdCloser assigned;
        assigned = std::move(moved);
        EXPECT_TRUE(IsOpen(b));
    }
    EXPECT_FALSE(IsOpen(b));

    const int c = OpenNull();
    ASSERT_GE(c, 0);
    {
        TFdCloser owner(c);
        EXPECT_EQ(owner.Release(), c);
        EXPECT_EQ(owner.Get(), -1);
    }
    EXPECT_TRUE(IsOpen(c));
    ::close(c);
}

// A caller reads errno after a failed call; closing on the way out must not change it, even
// where the close itself fails.
TEST(FdCloser, KeepsErrno)
{
    const int fd = OpenNull();
    ASSERT_GE(fd, 0);
    {
        TFdCloser owner(fd);
        ASSERT_EQ(::close(fd), 0); // so that the owner's close fails with EBADF
        errno = EACCES;
    }
    EXPECT_EQ(errno, EACCES);
    {
        TFdCloser owner(OpenNull());
        errno = ENOSPC;
        owner.Reset();
        EXPECT_EQ(errno, ENOSPC);
    }
}
