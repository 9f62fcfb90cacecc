#include "platform/FileTrust.h"
#include "tests/support/TempDir.h"
#include <gtest/gtest.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The nobody account's id, which only a privileged test can give a file.
constexpr uid_t kOtherUser = 65534;

class FileTrustTest : public ::testing::Test {
protected:
    std::string Folder(const std::string& name, mode_t mode) const
    {
        const std::string path = dir.File(name);
        ::mkdir(path.c_str(), 0700);
        ::chmod(path.c_str(), mode);
        return path;
    }
    std::string File(const std::string& name, mode_t mode) const
    {
        const std::string path = dir.Write(name, "x");
        ::chmod(path.c_str(), mode);
        return path;
    }
    std::string Link(const std::string& name, const std::string& target) const
    {
        const std::string path = dir.File(name);
        EXPECT_EQ(::symlink(target.c_str(), path.c_str()), 0);
        return path;
    }
    TempDir dir;
};

TEST_F(FileTrustTest, OnlyWhatNoOneElseMayWriteIsTrusted)
{
    Folder("own", 0755);
    Folder("open", 0777);
    Folder("sticky", 01777);
    Folder("group", 0775);
    struct Case {
        const char* what;
        std::function<std::string()> make;
        TTrust trust;
        const char* failing; // the name the result blames, relative to the test folder
    };
    const Case cases[] = {
        {"own file", [&] { return File("own/a", 0644); }, TTrust::Trusted, "own/a"},
        {"group may write", [&] { return File("own/g", 0664); }, TTrust::OthersMayWrite, "own/g"},
        {"others may write", [&] { return File("own/o", 0602); }, TTrust::OthersMayWrite, "own/o"},
        {"in an open folder", [&] { return File("open/a", 0644); }, TTrust::OthersMayWrite, "open"},
        {"in a sticky open folder", [&] { return File("sticky/a", 0644); }, TTrust::OthersMayWrite, "sticky"},
        {"in a group folder", [&] { return File("group/a", 0644); }, TTrust::OthersMayWrite, "group"},
        {"missing", [&] { return dir.File("own/none"); }, TTrust::Missing, "own/none"},
        {"link to an own file", [&] { return Link("own/l1", dir.File("own/a")); }, TTrust::Trusted, "own/a"},
        {"link to a file others may write", [&] { return Link("own/l2", dir.File("own/o")); },
         TTrust::OthersMayWrite, "own/o"},
        {"link into an open folder", [&] { return Link("own/l3", dir.File("open/a")); }, TTrust::OthersMayWrite,
         "open"},
        {"own link in an open folder", [&] { return Link("open/l", dir.File("own/a")); }, TTrust::OthersMayWrite,
         "open"},
        {"dangling link", [&] { return Link("own/l4", dir.File("own/gone")); }, TTrust::Missing, "own/l4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TTrustResult r = FileTrust(c.make());
        EXPECT_EQ(r.trust, c.trust);
        EXPECT_EQ(r.path, dir.File(c.failing));
        EXPECT_EQ(r.Refused(), c.trust != TTrust::Trusted && c.trust != TTrust::Missing);
    }
    EXPECT_TRUE(FolderTrust(dir.File("own")).Trusted());
    EXPECT_EQ(FolderTrust(dir.File("own/a")).trust, TTrust::Missing); // a file is no folder
    EXPECT_EQ(TrustProblemText(FileTrust(dir.File("own/g"))),
              QString::fromUtf8("\"%1\" kann auch von anderen Benutzern geändert werden").arg(dir.File("own/g").c_str()));
}

TEST_F(FileTrustTest, WhatAnotherUserOwnsIsNotTrusted)
{
    const std::string own = Folder("own", 0755);
    const std::string theirs = Folder("theirs", 0755);
    const std::string file = File("own/planted", 0644);
    const std::string link = Link("own/link", dir.File("own/mine"));
    File("own/mine", 0644);
    if (::chown(theirs.c_str(), kOtherUser, kOtherUser) != 0 || ::chown(file.c_str(), kOtherUser, kOtherUser) != 0 ||
        ::lchown(link.c_str(), kOtherUser, kOtherUser) != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    EXPECT_EQ(FileTrust(file).trust, TTrust::OtherOwner);
    EXPECT_EQ(FolderTrust(theirs).trust, TTrust::OtherOwner);
    // A link another user made counts against what it names, though that is the user's own.
    const TTrustResult r = FileTrust(link);
    EXPECT_EQ(r.trust, TTrust::OtherOwner);
    EXPECT_EQ(r.path, link);
    EXPECT_EQ(FileTrust(File("theirs/a", 0644)).trust, TTrust::OtherOwner);
    // Root's own are trusted.
    EXPECT_TRUE(FileTrust("/bin/sh").Trusted());
}

} // namespace
