// Reading and opening files that must be regular ones, without blocking on anything else.
#include "platform/RegularFile.h"
#include "tests/support/TempDir.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A pipe with no writer would block an open without O_NONBLOCK for ever; a link is refused
// where the caller asks for O_NOFOLLOW.
TEST(RegularFile, OnlyARegularFileOpensAndNothingBlocks)
{
    TempDir dir;
    const std::string file = dir.Write("a.txt", "text");
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink(file.c_str(), dir.File("link").c_str()), 0);
    const struct {
        std::string name;
        int flags;
        TReadFileResult read; // what ReadRegularFile gives
        TReadFileResult opened;
    } cases[] = {
        {file, 0, TReadFileResult::Done, TReadFileResult::Done},
        {dir.File("link"), 0, TReadFileResult::Done, TReadFileResult::Done},
        {dir.File("link"), O_NOFOLLOW, TReadFileResult::Done, TReadFileResult::Failed},
        {fifo, 0, TReadFileResult::NotRegular, TReadFileResult::NotRegular},
        {dir.Path(), 0, TReadFileResult::NotRegular, TReadFileResult::NotRegular},
        {dir.File("missing"), 0, TReadFileResult::Missing, TReadFileResult::Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + (c.flags ? " O_NOFOLLOW" : ""));
        std::string bytes;
        EXPECT_EQ(ReadRegularFile(c.name, bytes, 100), c.read);
        EXPECT_EQ(bytes, c.read == TReadFileResult::Done ? "text" : "");
        struct stat st {};
        TReadFileResult why = TReadFileResult::Done;
        const int fd = OpenRegularFile(c.name, st, why, c.flags);
        EXPECT_EQ(fd >= 0, c.opened == TReadFileResult::Done);
        if (fd >= 0) {
            EXPECT_EQ(st.st_size, 4);
            ::close(fd);
        } else {
            EXPECT_EQ(why, c.opened);
            if (c.opened == TReadFileResult::Failed) {
                EXPECT_EQ(errno, ELOOP);
            }
        }
    }
    std::string bytes;
    EXPECT_EQ(ReadRegularFile(file, bytes, 3), TReadFileResult::TooLarge);
}
