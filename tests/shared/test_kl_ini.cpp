#include "shared/kl_ini.h"
#include "shared/kl_msgbx.h"
#include "platform/Exception.h"
#include "tests/shared/test_kl_forms.h"
#include "tests/support/Groups.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriterHarness.h"
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <set>
#include <vector>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A program folder and a per-user folder of its own for each test.
class KvIniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(QString::fromStdString(dir.File("bin")));
        QDir().mkpath(QString::fromStdString(dir.File("config")));
        TkvIniFile::SetProgramPathForTest(dir.File("bin/tessivo"));
        const char* old = std::getenv("XDG_CONFIG_HOME");
        hadXdg = old != nullptr;
        oldXdg = old ? old : "";
        ::setenv("XDG_CONFIG_HOME", dir.File("config").c_str(), 1);
    }
    void TearDown() override
    {
        TkvIniFile::SetProgramPathForTest("");
        if (hadXdg)
            ::setenv("XDG_CONFIG_HOME", oldXdg.c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    static bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

    TempDir dir;
    bool hadXdg = false;
    std::string oldXdg;
};
} // namespace

TEST_F(KvIniFileTest, Location)
{
    // Nothing beside the program: the per-user file, its folder created.
    auto perUser = TkvIniFile::CreateBySetting("Settings", "Userspecific", true);
    EXPECT_EQ(perUser->FileName(), dir.File("config/kelvra/tessivo.ini"));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(dir.File("config/kelvra"))).isDir());
    EXPECT_EQ(perUser->LocationMessage(), "");
    perUser.reset();

    // Userspecific=0 beside the program: the file beside it.
    dir.Write("bin/tessivo.ini", "[settings]\r\nuserspecific=0\r\n");
    auto beside = TkvIniFile::CreateBySetting("Settings", "Userspecific", true);
    EXPECT_EQ(beside->FileName(), dir.File("bin/tessivo.ini"));
    beside->WriteString("Options", "Theme", "Dark");
    EXPECT_NE(TempDir::Read(dir.File("bin/tessivo.ini")).find("Theme=Dark"), std::string::npos); // written at once

    EXPECT_EQ(TkvIniFile("x.cfg", 0).FileName(), "x.cfg");
    EXPECT_EQ(TkvIniFile("/a.b/x", TkvIniFile::lfPerUser).FileName(), dir.File("config/kelvra/x"));
    TkvIniFile::SetProgramPathForTest(dir.File("bin/tessivo.exe"));
    EXPECT_EQ(TkvIniFile::Create(false)->FileName(), dir.File("bin/tessivo.ini"));
}

// A new account: the configuration folder is made (private) and the settings live in it from
// the first start on, never beside the program.
TEST_F(KvIniFileTest, AMissingConfigurationFolderIsCreatedPrivate)
{
    const char* oldHome = std::getenv("HOME");
    const std::string home = oldHome ? oldHome : "";
    struct Restore {
        std::string home;
        bool had;
        ~Restore() { had ? (void)::setenv("HOME", home.c_str(), 1) : (void)::unsetenv("HOME"); }
    } restore{home, oldHome != nullptr};
    auto mode = [](const std::string& path) {
        struct stat st {};
        return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
    };
    QDir().mkpath(QString::fromStdString(dir.File("home")));
    ::setenv("HOME", dir.File("home").c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    auto ini = TkvIniFile::CreateBySetting("Settings", "Userspecific", true);
    EXPECT_EQ(ini->FileName(), dir.File("home/.config/kelvra/tessivo.ini"));
    EXPECT_EQ(ini->LocationMessage(), "");
    EXPECT_EQ(mode(dir.File("home/.config")), 0700);
    ini->WriteString("Options", "Theme", "Dark");
    ini->UpdateFile();
    ini.reset();
    EXPECT_FALSE(Exists(dir.File("bin/tessivo.ini")));
    // The second start reads what the first wrote.
    EXPECT_EQ(TkvIniFile::CreateBySetting("Settings", "Userspecific", true)->ReadString("Options", "Theme", ""), "Dark");

    // A configuration home named but not there yet is made too.
    ::setenv("XDG_CONFIG_HOME", dir.File("xdg").c_str(), 1);
    EXPECT_EQ(TkvIniFile::Create(true)->FileName(), dir.File("xdg/kelvra/tessivo.ini"));
    EXPECT_EQ(mode(dir.File("xdg")), 0700);
}

TEST_F(KvIniFileTest, FolderThatCannotBeCreatedFallsBackWithAMessage)
{
    dir.Write("config/kelvra", "a file in the way");
    QStringList shown;
    ScriptedModal script([&](QDialog& d) {
        shown << dynamic_cast<TwKvMessage&>(d).txMessage->text();
        return int(mrOk);
    });
    auto ini = TkvIniFile::Create(true);
    auto again = TkvIniFile::Create(true);   // the program entry's object and the main window's
    EXPECT_EQ(ini->FileName(), dir.File("bin/tessivo.ini"));
    EXPECT_TRUE(ini->LocationMessage().contains("kann nicht angelegt werden"));
    EXPECT_TRUE(shown.isEmpty());   // not before the event loop runs
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1);     // and once per run
    EXPECT_EQ(shown[0], ini->LocationMessage());
    ini.reset();
    again.reset();

    // Beside a program whose folder cannot be written either: for this run only, never in the
    // temporary folder, where another user could have put a file of that name.
    TkvIniFile::SetProgramPathForTest(dir.File("no/such/bin/tessivo"));
    ini = TkvIniFile::Create(true);
    EXPECT_EQ(ini->FileName(), "");
    EXPECT_TRUE(ini->LocationMessage().contains("nur für diesen Programmlauf")) << ini->LocationMessage().toStdString();
}

// A home that cannot be written, as another user sees it: nothing is written anywhere, not to
// the temporary folder either, and the user is told that the settings last this run only.
TEST_F(KvIniFileTest, AReadOnlyHomeKeepsTheSettingsForThisRunOnly)
{
    const std::string home = dir.File("home"), temp = dir.File("tmp");
    QDir().mkpath(QString::fromStdString(home));
    QDir().mkpath(QString::fromStdString(temp));
    ::chmod(temp.c_str(), 01777);
    ::chmod(home.c_str(), 0555);
    ::chmod(dir.File("bin").c_str(), 0555);
    ::chmod(dir.Path().c_str(), 0755); // so that the other user reaches them
    struct Env {
        const char* name;
        std::string old;
        bool had;
    };
    std::vector<Env> saved;
    for (const char* name : {"HOME", "TMPDIR"}) {
        const char* old = std::getenv(name);
        saved.push_back({name, old ? old : "", old != nullptr});
    }
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("TMPDIR", temp.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    // In a child, as the unprivileged account when the test runs as root (who may write anywhere).
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(10);
        auto ini = TkvIniFile::CreateBySetting("Settings", "Userspecific", true);
        int result = ini->FileName().empty() ? 0 : 1;
        if (!ini->LocationMessage().contains(QString::fromUtf8("Die Einstellungen gelten nur für diesen Programmlauf")))
            result |= 2;
        ini->WriteString("Options", "Theme", "Dark");
        ini->UpdateFile();
        if (ini->ReadString("Options", "Theme", "") != "Dark") // kept for the run
            result |= 4;
        ini.reset();
        ::_exit(result);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    for (const Env& e : saved)
        e.had ? (void)::setenv(e.name, e.old.c_str(), 1) : (void)::unsetenv(e.name);
    ::chmod(home.c_str(), 0755);
    ::chmod(dir.File("bin").c_str(), 0755);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TempDir::Entries(temp), std::set<std::string>{});
    EXPECT_EQ(TempDir::Entries(home), std::set<std::string>{});
    EXPECT_EQ(TempDir::Entries(dir.File("bin")), std::set<std::string>{});
}

// Settings are read only from a folder and a file that are the user's own and that no one else
// may write; anything else is neither read nor written, and the settings last this run only.
TEST_F(KvIniFileTest, SettingsOthersCouldHaveChangedAreNeitherReadNorWritten)
{
    const std::string folder = dir.File("config/kelvra"), name = folder + "/tessivo.ini";
    const std::string planted = "[Options]\r\nTheme=Planted\r\n";
    TkvIniFile::SetProgramPathForTest(dir.File("no/bin/tessivo")); // nowhere to fall back to
    QDir().mkpath(QString::fromStdString(folder));
    QDir().mkpath(QString::fromStdString(dir.File("elsewhere")));
    struct Case {
        const char* what;
        std::function<bool()> plant; // false where the test cannot set the case up
        const char* blamed; // relative to the test folder
        const char* message;
    };
    auto file = [&](mode_t mode) {
        dir.Write("config/kelvra/tessivo.ini", planted);
        ::chmod(name.c_str(), mode);
    };
    auto linkTo = [&](const std::string& target, mode_t mode) {
        dir.Write(target, planted);
        ::chmod(dir.File(target).c_str(), mode);
        ::symlink(dir.File(target).c_str(), name.c_str());
    };
    const Case cases[] = {
        {"group-writable file",
         [&] {
             file(0664);
             return GiveSharedGroup(name);
         },
         "config/kelvra/tessivo.ini", "werden nicht gelesen"},
        {"world-writable file",
         [&] {
             file(0646);
             return true;
         },
         "config/kelvra/tessivo.ini", "werden nicht gelesen"},
        {"link to a world-writable file",
         [&] {
             linkTo("elsewhere/w.ini", 0666);
             return true;
         },
         "elsewhere/w.ini", "werden nicht gelesen"},
        {"link into a world-writable folder",
         [&] {
             linkTo("elsewhere/o.ini", 0644);
             ::chmod(dir.File("elsewhere").c_str(), 0777);
             return true;
         },
         "elsewhere", "werden nicht gelesen"},
        {"link into a folder in a world-writable folder",
         [&] {
             QDir().mkpath(QString::fromStdString(dir.File("elsewhere/sub")));
             linkTo("elsewhere/sub/o.ini", 0644);
             ::chmod(dir.File("elsewhere").c_str(), 0777);
             return true;
         },
         "elsewhere", "werden nicht gelesen"},
        {"group-writable settings folder",
         [&] {
             file(0644);
             ::chmod(folder.c_str(), 0775);
             return GiveSharedGroup(folder);
         },
         "config/kelvra", "wird nicht benutzt"},
        {"world-writable configuration folder",
         [&] {
             file(0644);
             ::chmod(dir.File("config").c_str(), 0777);
             return true;
         },
         "config", "wird nicht benutzt"},
        {"configuration folder in a world-writable folder",
         [&] {
             file(0644);
             ::chmod(dir.Path().c_str(), 0777);
             return true;
         },
         "", "wird nicht benutzt"},
    };
    std::string skipped; // rows this machine cannot set up, said once the others ran
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(name.c_str());
        if (!c.plant()) {
            skipped += std::string(" \"") + c.what + "\" (no group here that others are in)";
            continue;
        }
        const std::string target = QFileInfo(QString::fromStdString(name)).canonicalFilePath().toStdString();
        auto ini = TkvIniFile::Create(true);
        EXPECT_EQ(ini->FileName(), "");
        EXPECT_EQ(ini->ReadString("Options", "Theme", "Default"), "Default");
        const QString message = ini->LocationMessage();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.message))) << message.toStdString();
        const std::string blamed = *c.blamed ? dir.File(c.blamed) : dir.Path();
        EXPECT_TRUE(message.contains(QString::fromStdString("\"" + blamed + "\" kann auch von anderen")))
            << message.toStdString();
        EXPECT_TRUE(message.contains("nur für diesen Programmlauf")) << message.toStdString();
        ini->WriteString("Options", "Theme", "Mine");
        ini->UpdateFile();
        ini.reset();
        EXPECT_EQ(TempDir::Read(target), planted);
        EXPECT_EQ(TempDir::Entries(folder), std::set<std::string>{"tessivo.ini"});
        ::chmod(folder.c_str(), 0755);
        ::chmod(dir.File("config").c_str(), 0755);
        ::chmod(dir.File("elsewhere").c_str(), 0755);
        ::chmod(dir.Path().c_str(), 0700);
    }

    // The user's own link to the user's own file (as dotfile managers make them) is kept and written through.
    ::unlink(name.c_str());
    linkTo("elsewhere/mine.ini", 0644);
    auto ini = TkvIniFile::Create(true);
    EXPECT_EQ(ini->FileName(), name);
    EXPECT_EQ(ini->ReadString("Options", "Theme", ""), "Planted");
    ini->WriteString("Options", "Theme", "Mine");
    ini.reset();
    EXPECT_NE(TempDir::Read(dir.File("elsewhere/mine.ini")).find("Theme=Mine"), std::string::npos);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(name)).isSymLink());
    if (!skipped.empty())
        GTEST_SKIP() << "not run:" << skipped;
}

// Under a umask of 002 the user's folders and files are group-writable, by a group of the user
// alone: the settings are the user's own, read and kept.
TEST_F(KvIniFileTest, GroupWriteByTheUsersPrivateGroupKeepsTheSettings)
{
    if (!HasPrivateGroup())
        GTEST_SKIP() << "the user's primary group is not one of the user alone";
    const std::string folder = dir.File("config/kelvra"), name = folder + "/tessivo.ini";
    QDir().mkpath(QString::fromStdString(folder));
    dir.Write("config/kelvra/tessivo.ini", "[Options]\r\nTheme=Mine\r\n");
    for (const auto& [path, mode] : {std::pair{dir.File("config"), 0775}, {folder, 0775}, {name, 0664}})
        ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(mode)), 0);
    auto ini = TkvIniFile::Create(true);
    EXPECT_EQ(ini->FileName(), name);
    EXPECT_EQ(ini->LocationMessage(), "");
    EXPECT_EQ(ini->ReadString("Options", "Theme", ""), "Mine");
    ini->WriteString("Options", "Theme", "Kept");
    ini.reset();
    EXPECT_NE(TempDir::Read(name).find("Theme=Kept"), std::string::npos);
}

// Planted by another user: a settings folder of theirs, and a link of theirs to a file of the
// user's own. Neither is read or written.
TEST_F(KvIniFileTest, ASettingsFolderOrLinkOfAnotherUserIsNotUsed)
{
    const std::string folder = dir.File("config/kelvra"), name = folder + "/tessivo.ini";
    TkvIniFile::SetProgramPathForTest(dir.File("no/bin/tessivo"));
    QDir().mkpath(QString::fromStdString(folder));
    dir.Write("config/kelvra/tessivo.ini", "[Options]\r\nTheme=Planted\r\n");
    if (::chown(folder.c_str(), 65534, 65534) != 0 || ::chown(name.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    auto ini = TkvIniFile::Create(true);
    EXPECT_EQ(ini->FileName(), "");
    EXPECT_EQ(ini->ReadString("Options", "Theme", "Default"), "Default");
    EXPECT_TRUE(ini->LocationMessage().contains(QString::fromStdString("\"" + folder + "\" gehört einem anderen Benutzer")))
        << ini->LocationMessage().toStdString();
    ini.reset();

    // The user's own folder, with the other user's link in it to a file of the user's.
    ::unlink(name.c_str());
    ASSERT_EQ(::chown(folder.c_str(), ::geteuid(), ::getegid()), 0);
    const std::string mine = dir.Write("mine.ini", "[Options]\r\nTheme=Mine\r\n");
    ASSERT_EQ(::symlink(mine.c_str(), name.c_str()), 0);
    ASSERT_EQ(::lchown(name.c_str(), 65534, 65534), 0);
    ini = TkvIniFile::Create(true);
    EXPECT_EQ(ini->FileName(), "");
    EXPECT_EQ(ini->ReadString("Options", "Theme", "Default"), "Default");
    ini->WriteString("Options", "Theme", "Changed");
    ini.reset();
    EXPECT_EQ(TempDir::Read(mine), "[Options]\r\nTheme=Mine\r\n");
}

TEST_F(KvIniFileTest, ASettingsFileBeyondTheCapIsReportedAndNeverReplaced)
{
    const std::string name = dir.File("config/kelvra/tessivo.ini");
    QDir().mkpath(QString::fromStdString(dir.File("config/kelvra")));
    ASSERT_EQ(::truncate(dir.Write("config/kelvra/tessivo.ini", "[Options]\r\n").c_str(), kMaxIniFileBytes + 1), 0);
    QStringList shown;
    ScriptedModal script([&](QDialog& d) {
        shown << dynamic_cast<TwKvMessage&>(d).txMessage->text();
        return int(mrOk);
    });
    auto ini = TkvIniFile::CreateBySetting("Settings", "Userspecific", true);
    ASSERT_EQ(ini->FileName(), name);
    QCoreApplication::processEvents();
    // Only this file's message counts: a box an earlier test left queued may show here too.
    EXPECT_EQ(shown.filter(QString::fromUtf8("ist größer als 16 MB und wird nicht gelesen")).size(), 1)
        << shown.join('|').toStdString();
    EXPECT_THROW(ini->WriteString("Options", "Theme", "Dark"), EFileError);
    EXPECT_NO_THROW(ini->WriteString("Options", "Theme", "Light")) << "told once";
    EXPECT_EQ(QFileInfo(QString::fromStdString(name)).size(), kMaxIniFileBytes + 1);
}

TEST_F(KvIniFileTest, EveryValueRoundTrips)
{
    std::vector<std::string> values = {"", "\"", "\"\"", "\"\"\"", "\"a\"", "\"\"a\"\"", "a\"", "\"a", " a", "a\t",
                                       " ", "\" \"", "'a'", "x=y;z"};
    for (int b = 0; b < 256; ++b) {
        if (b == '\r' || b == '\n')
            continue; // a line break cannot be kept in a line of the file
        std::string c(1, static_cast<char>(b));
        for (const std::string& v : {c, "\"" + c + "\"", "\"\"" + c + "\"\"", "\"" + c, c + "\"", " " + c + " "})
            values.push_back(v);
    }
    std::string name = dir.File("q.ini");
    {
        TkvIniFile ini(name, 0);
        ini.BeginUpdate();
        for (std::size_t i = 0; i < values.size(); ++i)
            ini.WriteString("Q", "K" + std::to_string(i), values[i]);
        ini.EndUpdate();
    }
    TkvIniFile again(name, 0); // read from the file, not from the store of the first object
    for (std::size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(again.ReadString("Q", "K" + std::to_string(i), "?"), values[i]) << i;
}

TEST_F(KvIniFileTest, StoredFormsAndOldRule)
{
    std::string name = dir.Write("o.ini", "[Q]\r\nOld=\"\"abc\"\"\r\nPlain=abc\r\n");
    TkvIniFile ini(name, 0);
    EXPECT_EQ(ini.ReadString("q", "old", ""), "\"abc\"");
    ini.WriteString("Q", "Two", "\"\"");
    ini.WriteString("Q", "One", "\"");
    ini.WriteString("Q", "Letter", "\"a\"");
    ini.WriteString("Q", "Half", "a\"");
    ini.UpdateFile();
    EXPECT_EQ(TempDir::Read(name), "[Q]\r\nOld=\"\"abc\"\"\r\nPlain=abc\r\nTwo=\"\"\"\"\r\nOne=\"\r\n"
                                   "Letter=\"\"a\"\"\r\nHalf=a\"\r\n");
}

// A value written by hand with three quotes at each end loses one pair to the store's read and one
// quote at each end to the settings file's; the older rule's doubled quotes read as before.
TEST_F(KvIniFileTest, HandWrittenQuotesReadByTheRule)
{
    std::string name = dir.Write("h.ini", "[Q]\r\nHand=\"\"\"abc\"\"\"\r\nOld=\"\"abc\"\"\r\nShort=\"\"\"\"\"\"\r\n"
                                          "Five=\"\"\"\"\"\"\"\r\n");
    TkvIniFile ini(name, 0);
    EXPECT_EQ(ini.ReadString("Q", "Hand", ""), "\"abc\"");
    EXPECT_EQ(ini.ReadString("Q", "Old", ""), "\"abc\"");
    EXPECT_EQ(ini.ReadString("Q", "Short", ""), "\"\"\"\"");   // four are not longer than four
    EXPECT_EQ(ini.ReadString("Q", "Five", ""), "\"\"\"");
}

TEST_F(KvIniFileTest, CaseInsensitiveKeysAndTypedValues)
{
    dir.Write("bin/tessivo.ini", "[options]\nsingleinstance=1\n");
    auto ini = TkvIniFile::Create(false);
    EXPECT_TRUE(ini->ReadBool("Options", "SingleInstance", false));
    ini->WriteBool("Options", "SaveDesktop", false);
    ini->WriteInteger("Editor", "Background", static_cast<int>(0x80000005u));
    ini.reset();
    EXPECT_EQ(TempDir::Read(dir.File("bin/tessivo.ini")),
              "[options]\nsingleinstance=1\nSaveDesktop=0\n\n[Editor]\nBackground=-2147483643\n");
}

TEST_F(KvIniFileTest, ObjectsOnOneFileShareTheirWrites)
{
    auto settings = TkvIniFile::Create(true);
    auto entry = TkvIniFile::Create(true);                            // the program entry's own object
    std::unique_ptr<TIniFile> toolbars = TIniFile::OpenShared(settings->FileName()); // the layout's plain one
    settings->WriteString("Options", "Theme", "Office");
    toolbars->WriteInteger("Toolbar_tbFileToolbar", "Rev", 2000);
    entry->WriteBool("Options", "SingleInstance", true);
    settings->WriteInteger("Editor", "TabWidth", 4);
    toolbars.reset();
    entry.reset();
    settings.reset();

    TIniFile file(dir.File("config/kelvra/tessivo.ini"));
    EXPECT_EQ(file.ReadString("Options", "Theme", ""), "Office");
    EXPECT_EQ(file.ReadInteger("Toolbar_tbFileToolbar", "Rev", 0), 2000);
    EXPECT_TRUE(file.ReadBool("Options", "SingleInstance", false));
    EXPECT_EQ(file.ReadInteger("Editor", "TabWidth", 0), 4);
}

// Two programs on one settings folder, both started on the same file: what one writes is in the
// file at once, before it ends (here it is killed), and the other's writes at its end neither
// erase it nor bring back the section it erased.
TEST_F(KvIniFileTest, TwoProgramsOnOneSettingsFolderKeepEachOthersSettings)
{
    TkvIniFile::Create(true); // makes the folder
    const std::string name = dir.File("config/kelvra/tessivo.ini");
    dir.Write("config/kelvra/tessivo.ini", "[Tabs]\nCount=1\n0_Filename=/a.txt\n");
    auto a = TkvIniFile::Create(true);
    const TForkedRun b = RunForked([](std::string&) {
        auto ini = TkvIniFile::Create(true);
        ini->WriteString("Options", "Theme", "Office");
        ini->EraseSection("Tabs");
        raise(SIGKILL);
        return 1;
    });
    ASSERT_TRUE(b.Killed(SIGKILL));
    a->Batch([&] {
        a->WriteInteger("Editor", "Left", 10);
        a->WriteInteger("Tabs", "Count", 1); // unchanged: this program's session stays as the other left it
    });
    a.reset();
    EXPECT_EQ(TempDir::Read(name), "[Options]\nTheme=Office\n\n[Editor]\nLeft=10\n");
}
