// Replacing a file through a temporary file: links, non-regular targets, permission bits, names
// that are no UTF-8, and nothing left behind.
#include "platform/AtomicFile.h"
#include "tests/support/TempDir.h"
#include <gtest/gtest.h>
#include <cerrno>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

void Replace(const std::string& name, const std::string& bytes)
{
    TAtomicFile f(name);
    f.Write(bytes);
    f.Commit();
}

std::string LinkTarget(const std::string& link)
{
    char buf[4096];
    const ssize_t n = readlink(link.c_str(), buf, sizeof buf);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

} // namespace

TEST(AtomicFile, ReplacesContentKeepsModeAndLeavesNoOtherFile)
{
    TempDir dir;
    const std::string f = dir.Write("doc.txt", "old");
    ASSERT_EQ(chmod(f.c_str(), 0640), 0);
    Replace(f, "new content");
    EXPECT_EQ(TempDir::Read(f), "new content");
    struct stat st;
    ASSERT_EQ(stat(f.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(TempDir::Entries(dir.Path()), std::set<std::string>{"doc.txt"});
}

TEST(AtomicFile, NewFileTakesTheUmask)
{
    TempDir dir;
    const mode_t old = umask(027);
    Replace(dir.File("fresh.txt"), "x");
    umask(old);
    struct stat st;
    ASSERT_EQ(stat(dir.File("fresh.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(AtomicFile, UncommittedContentIsThrownAway)
{
    TempDir dir;
    const std::string f = dir.Write("doc.txt", "old");
    {
        TAtomicFile file(f);
        file.Write("half of the new");
    }
    EXPECT_EQ(TempDir::Read(f), "old");
    EXPECT_EQ(TempDir::Entries(dir.Path()), std::set<std::string>{"doc.txt"});
}

TEST(AtomicFile, UnnamedWhileWritingWhereTheFileSystemAllows)
{
    TempDir dir;
    TAtomicFile file(dir.File("doc.txt"));
    file.Write("abc");
    if (!file.Unnamed())
        GTEST_SKIP() << "no unnamed temporary files on this file system";
    EXPECT_TRUE(TempDir::Entries(dir.Path()).empty());
}

TEST(AtomicFile, WritesThroughLinksAndKeepsThem)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    dir.Write("sub/real.txt", "old");
    ASSERT_EQ(symlink("sub/real.txt", dir.File("link").c_str()), 0);
    // A chain: a link to a link.
    ASSERT_EQ(symlink(dir.File("link").c_str(), dir.File("link2").c_str()), 0);
    Replace(dir.File("link2"), "new");
    EXPECT_EQ(TempDir::Read(dir.File("sub/real.txt")), "new");
    EXPECT_EQ(LinkTarget(dir.File("link")), "sub/real.txt");
    EXPECT_EQ(LinkTarget(dir.File("link2")), dir.File("link"));
    EXPECT_EQ(TempDir::Entries(dir.File("sub")), std::set<std::string>{"real.txt"});
}

TEST(AtomicFile, DanglingLinkCreatesItsTarget)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("sub/missing.txt", dir.File("link").c_str()), 0);
    Replace(dir.File("link"), "made");
    EXPECT_EQ(TempDir::Read(dir.File("sub/missing.txt")), "made");
    EXPECT_EQ(LinkTarget(dir.File("link")), "sub/missing.txt");

    // A link into a folder that does not exist creates nothing.
    ASSERT_EQ(symlink("nowhere/x.txt", dir.File("lost").c_str()), 0);
    try {
        Replace(dir.File("lost"), "x");
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("Ordner existiert nicht"), std::string::npos) << e.what();
    }
    EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"link", "lost", "sub"}));
}

TEST(AtomicFile, LinkLoopIsRefused)
{
    TempDir dir;
    ASSERT_EQ(symlink("b", dir.File("a").c_str()), 0);
    ASSERT_EQ(symlink("a", dir.File("b").c_str()), 0);
    EXPECT_THROW(Replace(dir.File("a"), "x"), EFileError);
    EXPECT_EQ(LinkTarget(dir.File("a")), "b");
}

TEST(AtomicFile, NonRegularTargetsAreRefused)
{
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("folder").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0644), 0);
    std::vector<std::string> targets{"folder", "fifo"};
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sock = dir.File("sock");
    if (s >= 0 && sock.size() < sizeof addr.sun_path) {
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
        if (bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0)
            targets.push_back("sock");
    }
    // A copy of /dev/full; only a privileged process may make one.
    if (mknod(dir.File("full").c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0)
        targets.push_back("full");
    for (const std::string& t : targets) {
        struct stat before;
        ASSERT_EQ(lstat(dir.File(t).c_str(), &before), 0);
        try {
            Replace(dir.File(t), "x");
            ADD_FAILURE() << t << ": no error";
        } catch (const EFileError& e) {
            EXPECT_NE(std::string(e.what()).find("wird nicht überschrieben"), std::string::npos) << e.what();
        }
        struct stat after;
        ASSERT_EQ(lstat(dir.File(t).c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << t;
        EXPECT_EQ(after.st_ino, before.st_ino) << t;
    }
    if (s >= 0)
        close(s);
    EXPECT_EQ(TempDir::Entries(dir.File("folder")), std::set<std::string>{});
}

TEST(AtomicFile, NameKeepsBytesThatAreNoUtf8)
{
    TempDir dir;
    const std::string name = "\xff\xfe.txt";
    Replace(dir.File(name), "bytes");
    EXPECT_EQ(TempDir::Entries(dir.Path()), std::set<std::string>{name});
    EXPECT_EQ(TempDir::Read(dir.File(name)), "bytes");
    // The folder's own cleanup goes through QString and cannot name it.
    unlink(dir.File(name).c_str());
}

// A file with a second hard link is written in place: both names show the new text, the link
// stays, and a write that fails puts the old content back and says so. Nothing is left beside.
TEST(AtomicFile, AFileWithHardLinksIsWrittenInPlace)
{
    TempDir dir;
    const std::string h1 = dir.Write("h1.txt", "old text\n");
    const std::string h2 = dir.File("h2.txt");
    ASSERT_EQ(link(h1.c_str(), h2.c_str()), 0);
    ASSERT_EQ(chmod(h1.c_str(), 0640), 0);
    struct stat before;
    ASSERT_EQ(stat(h1.c_str(), &before), 0);

    Replace(h1, "new, longer text\n");
    EXPECT_EQ(TempDir::Read(h2), "new, longer text\n");
    struct stat after;
    ASSERT_EQ(stat(h1.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    Replace(h2, "short");
    EXPECT_EQ(TempDir::Read(h1), "short");
    EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"h1.txt", "h2.txt"}));

    // The write fails after the file was written over: the old content is back.
    TAtomicFile::SetInPlaceHookForTest([] { return ENOSPC; });
    try {
        Replace(h1, "never seen");
        ADD_FAILURE() << "the failed write was not reported";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("wiederhergestellt"), std::string::npos) << e.what();
    }
    TAtomicFile::SetInPlaceHookForTest(nullptr);
    EXPECT_EQ(TempDir::Read(h2), "short");
    EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"h1.txt", "h2.txt"}));
}

TEST(AtomicFile, ExtendedAttributesStay)
{
    TempDir dir;
    const std::string f = dir.Write("doc.txt", "old");
    if (setxattr(f.c_str(), "user.tessivo", "kept", 4, 0) != 0)
        GTEST_SKIP() << "no user attributes on this file system";
    Replace(f, "new");
    char value[16] = {};
    ASSERT_EQ(getxattr(f.c_str(), "user.tessivo", value, sizeof value), 4);
    EXPECT_EQ(std::string(value, 4), "kept");
}

// A write into a file with hard links that the file system stops half-way (here the file-size
// limit, as a full disk would): the file gets its old content back, whole.
TEST(AtomicFile, AnInPlaceWriteStoppedHalfWayPutsTheOldContentBack)
{
    TempDir dir;
    const std::string old(4096, 'o');
    const std::string h1 = dir.Write("h1.txt", old);
    ASSERT_EQ(link(h1.c_str(), dir.File("h2.txt").c_str()), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        IgnoreWriteSignals();
        int code = 1;
        try {
            TAtomicFile f(h1);
            f.Write(std::string(100000, 'n'));
            rlimit limit{8192, 8192};
            setrlimit(RLIMIT_FSIZE, &limit);
            f.Commit();
        } catch (const EFileError& e) {
            code = std::string(e.what()).find("wiederhergestellt") != std::string::npos ? 0 : 2;
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TempDir::Read(dir.File("h2.txt")), old);
    EXPECT_EQ(TempDir::Entries(dir.Path()), (std::set<std::string>{"h1.txt", "h2.txt"}));
}
