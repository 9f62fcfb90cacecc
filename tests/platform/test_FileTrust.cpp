#include "platform/FileTrust.h"
#include "tests/support/Groups.h"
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
    const bool sharedGroup = GiveSharedGroup(Folder("group", 0775));
    Folder("open/sub", 0755);
    struct Case {
        const char* what;
        std::function<std::string()> make;
        TTrust trust;
        const char* failing; // the name the result blames, relative to the test folder
    };
    // Group write by a group others are in; empty where the test cannot give one.
    auto shared = [&](const std::string& path) { return GiveSharedGroup(path) ? path : std::string(); };
    const Case cases[] = {
        {"own file", [&] { return File("own/a", 0644); }, TTrust::Trusted, "own/a"},
        {"group may write", [&] { return shared(File("own/g", 0664)); }, TTrust::OthersMayWrite, "own/g"},
        {"others may write", [&] { return File("own/o", 0602); }, TTrust::OthersMayWrite, "own/o"},
        {"in an open folder", [&] { return File("open/a", 0644); }, TTrust::OthersMayWrite, "open"},
        {"in a sticky open folder", [&] { return File("sticky/a", 0644); }, TTrust::Trusted, "sticky/a"},
        {"in a group folder", [&] { return sharedGroup ? File("group/a", 0644) : std::string(); },
         TTrust::OthersMayWrite, "group"},
        {"in a folder in an open folder", [&] { return File("open/sub/a", 0644); }, TTrust::OthersMayWrite, "open"},
        {"folder in an open folder", [&] { return dir.File("open/sub"); }, TTrust::OthersMayWrite, "open"},
        {"missing", [&] { return dir.File("own/none"); }, TTrust::Missing, "own/none"},
        {"link to an own file", [&] { return Link("own/l1", dir.File("own/a")); }, TTrust::Trusted, "own/a"},
        {"link to a file others may write", [&] { return Link("own/l2", dir.File("own/o")); },
         TTrust::OthersMayWrite, "own/o"},
        {"link into an open folder", [&] { return Link("own/l3", dir.File("open/a")); }, TTrust::OthersMayWrite,
         "open"},
        {"own link in an open folder", [&] { return Link("open/l", dir.File("own/a")); }, TTrust::OthersMayWrite,
         "open"},
        {"dangling link", [&] { return Link("own/l4", dir.File("own/gone")); }, TTrust::Missing, "own/l4"},
        {"link chain through an open folder",
         [&] {
             Link("open/l2", dir.File("own/a"));
             return Link("own/l5", dir.File("open/l2"));
         },
         TTrust::OthersMayWrite, "open"},
        {"relative link up and down", [&] { return Link("own/l6", "../sticky/../own/./a"); }, TTrust::Trusted, "own/a"},
        {"own link in a sticky folder", [&] { return Link("sticky/l", dir.File("own/a")); }, TTrust::Trusted, "own/a"},
        {"relative link into an open folder", [&] { return Link("own/l7", "../open/sub/a"); }, TTrust::OthersMayWrite,
         "open"},
        {"link loop", [&] { return Link("own/l8", "l8"); }, TTrust::Missing, "own/l8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = c.make();
        if (name.empty())
            continue; // no group here that others are in
        const TTrustResult r = FileTrust(name);
        EXPECT_EQ(r.trust, c.trust);
        EXPECT_EQ(r.path, dir.File(c.failing));
        EXPECT_EQ(r.Refused(), c.trust != TTrust::Trusted && c.trust != TTrust::Missing);
    }
    EXPECT_TRUE(FolderTrust(dir.File("own")).Trusted());
    EXPECT_EQ(FolderTrust(dir.File("own/a")).trust, TTrust::Missing); // a file is no folder
    EXPECT_EQ(FolderTrust(dir.File("sticky")).trust, TTrust::OthersMayWrite); // the folder itself is not
    EXPECT_EQ(TrustProblemText(FileTrust(dir.File("own/o"))),
              QString::fromUtf8("\"%1\" kann auch von anderen Benutzern geändert werden").arg(dir.File("own/o").c_str()));
}

// A group that holds the user alone gives no one else a way in: under a umask of 002 every
// folder and file of the user's is group-writable.
TEST_F(FileTrustTest, TheUsersPrivateGroupMayWrite)
{
    if (!HasPrivateGroup())
        GTEST_SKIP() << "the user's primary group is not one of the user alone";
    Folder("config", 0775);
    const std::string file = File("config/a", 0664);
    EXPECT_TRUE(FolderTrust(dir.File("config")).Trusted());
    EXPECT_TRUE(FileTrust(file).Trusted());
    EXPECT_EQ(FileTrust(Link("config/l", file)).path, file);
}

// What is read is what was checked: the descriptor stays on the file it was checked as.
TEST_F(FileTrustTest, AnOpenedTrustedFileIsTheOneChecked)
{
    Folder("own", 0755);
    const std::string file = dir.Write("own/a", "checked");
    TTrustResult result;
    const int fd = OpenTrustedFile(file, result);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(result.Trusted());
    ASSERT_EQ(::rename(dir.Write("own/b", "swapped").c_str(), file.c_str()), 0);
    char bytes[16] = {};
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 7);
    EXPECT_STREQ(bytes, "checked");
    ::close(fd);
    // Neither a folder nor a file in an open folder is opened.
    Folder("open", 0777);
    EXPECT_EQ(OpenTrustedFile(dir.File("own"), result), -1);
    EXPECT_EQ(OpenTrustedFile(File("open/a", 0644), result), -1);
    EXPECT_EQ(result.trust, TTrust::OthersMayWrite);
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
    // In a sticky folder what another user put there is theirs to swap.
    Folder("sticky", 01777);
    const std::string planted = File("sticky/planted", 0644);
    const std::string plantedLink = Link("sticky/link", dir.File("own/mine"));
    ASSERT_EQ(::chown(planted.c_str(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::lchown(plantedLink.c_str(), kOtherUser, kOtherUser), 0);
    for (const std::string& name : {planted, plantedLink}) {
        const TTrustResult sticky = FileTrust(name);
        EXPECT_EQ(sticky.trust, TTrust::OtherOwner) << name;
        EXPECT_EQ(sticky.path, name);
    }
    // Nor is a link of the user's own followed through a folder of theirs.
    EXPECT_EQ(FileTrust(Link("own/through", dir.File("theirs/a"))).path, theirs);
    // Root's own are trusted.
    EXPECT_TRUE(FileTrust("/bin/sh").Trusted());
}

} // namespace

// Every refusal is worded alike: what is not used, the name in quotes, why after a colon.
TEST(FileTrustText, RefusalsNameWhatIsNotUsedAndWhy)
{
    const TTrustResult others{TTrust::OthersMayWrite, "/home/u/.config"};
    const QString why = QString::fromUtf8("\"/home/u/.config\" kann auch von anderen Benutzern geändert werden.");
    const struct {
        TTrustedUse use;
        const char* name;
        const char* text;
    } cases[] = {
        {TTrustedUse::Settings, "/home/u/.config/kelvra/tessivo.ini",
         "Die Einstellungen in \"/home/u/.config/kelvra/tessivo.ini\" werden nicht gelesen: "},
        {TTrustedUse::SettingsFolder, "/home/u/.config/kelvra",
         "Der Ordner \"/home/u/.config/kelvra\" für die Einstellungen wird nicht benutzt: "},
        {TTrustedUse::Favourites, "/home/u/.config/kelvra/tessivo.xml",
         "Die Favoriten in \"/home/u/.config/kelvra/tessivo.xml\" werden nicht gelesen und nicht gespeichert: "},
        {TTrustedUse::Colours, "/home/u/.config/kelvra/Filter/Cpp.syn",
         "Die Farbeinstellungen in \"/home/u/.config/kelvra/Filter/Cpp.syn\" werden nicht gelesen: "},
        {TTrustedUse::PlugIn, "/opt/p%1.so", "Das Plug-in \"/opt/p%1.so\" wird nicht geladen: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RefusedText(c.use, c.name, others), QString::fromUtf8(c.text) + why);
    }
}
