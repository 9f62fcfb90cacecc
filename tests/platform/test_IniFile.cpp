#include "platform/IniFile.h"
#include "platform/Exception.h"
#include "platform/SystemError.h"
#include "platform/Strings.h"
#include "tests/support/OtherUser.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriterHarness.h"
#include <gtest/gtest.h>
#include <QDir>
#include <QFileInfo>
#include <memory>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const char* kSample =
    "; settings\r\n"
    "stray=before any section\r\n"
    "[Options]\r\n"
    "  Width = 80 \r\n"
    "Quoted=\"  padded  \"\r\n"
    "# note\r\n"
    "Width=999\r\n"
    "\r\n"
    "[Colors]\r\n"
    "Back=-2147483643\r\n"
    "\r\n"
    "[options]\r\n"
    "Hidden=1\r\n";

// Shares one store between objects, as the settings file does.
class SharedIni : public TIniFile {
public:
    explicit SharedIni(const std::string& fileName) : TIniFile(SharedStore(fileName)) {}
};
} // namespace

TEST(IniFileTest, ReadsByPrivateProfileRules)
{
    TempDir dir;
    TIniFile ini(dir.Write("a.ini", kSample));
    EXPECT_EQ(ini.ReadString("OPTIONS", "width", "?"), "80");          // case, blanks, first of duplicates
    EXPECT_EQ(ini.ReadString("Options", "Quoted", "?"), "  padded  ");  // one quote pair removed
    EXPECT_EQ(ini.ReadString("Options", "# note", "?"), "?");
    EXPECT_EQ(ini.ReadString("Options", "Hidden", "?"), "?");            // only the first [Options] counts
    EXPECT_EQ(ini.ReadString("", "stray", "?"), "?");
    EXPECT_EQ(ini.ReadInteger("Colors", "Back", 0), -2147483643);
    EXPECT_TRUE(ini.SectionExists("colors"));
    EXPECT_FALSE(ini.ValueExists("Colors", "Fore"));

    TStringList sections, keys, values;
    ini.ReadSections(sections);
    EXPECT_EQ(sections.ToVector(), (std::vector<std::string>{"Options", "Colors"}));
    ini.ReadSection("Options", keys);
    EXPECT_EQ(keys.ToVector(), (std::vector<std::string>{"Width", "Quoted", "Width"}));
    ini.ReadSectionValues("Colors", values);
    EXPECT_EQ(values.ToVector(), (std::vector<std::string>{"Back=-2147483643"}));
    EXPECT_FALSE(ini.Modified());
}

TEST(IniFileTest, IntegersAndBooleans)
{
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"12", 12},           {"-5", -5},        {"+7", 7},          {" 9 ", 9},
        {"$1F", 31},          {"0x1f", 31},      {"$FFFFFFFF", -1},  {"-$10", -16},
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"2147483648", -42}, {"$123456789", -42},
        {"", -42},            {"abc", -42},      {"12a", -42},       {"$", -42},
        {"-", -42},           {"1.5", -42},
    };
    TIniFile ini("");
    for (const Case& c : cases) {
        ini.WriteString("S", "K", c.text);
        EXPECT_EQ(ini.ReadInteger("S", "K", -42), c.expected) << c.text;
    }
    ini.WriteBool("S", "B", true);
    EXPECT_EQ(ini.ReadString("S", "B", ""), "1");
    ini.WriteString("S", "B", "-3");
    EXPECT_TRUE(ini.ReadBool("S", "B", false));
    ini.WriteString("S", "B", "0");
    EXPECT_FALSE(ini.ReadBool("S", "B", true));
    ini.WriteString("S", "B", "true"); // not a number: the default
    EXPECT_FALSE(ini.ReadBool("S", "B", false));
    EXPECT_TRUE(ini.ReadBool("S", "B", true));
    EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
}

TEST(IniFileTest, EditsInPlace)
{
    TempDir dir;
    TIniFile ini(dir.Write("a.ini", kSample));
    ini.WriteString("options", "WIDTH", "100");  // rewritten where it stands, old spelling kept
    ini.WriteString("Colors", "Fore", "0");      // after the section's last key, before the blank line
    ini.WriteString("New", "Key", "a\r\nb\nc");  // new section at the end; line breaks cannot get in
    ini.DeleteKey("Options", "Quoted");
    EXPECT_EQ(ini.Text(),
              "; settings\r\n"
              "stray=before any section\r\n"
              "[Options]\r\n"
              "Width=100\r\n"
              "# note\r\n"
              "Width=999\r\n"
              "\r\n"
              "[Colors]\r\n"
              "Back=-2147483643\r\n"
              "Fore=0\r\n"
              "\r\n"
              "[options]\r\n"
              "Hidden=1\r\n"
              "\r\n"
              "[New]\r\n"
              "Key=a  b c\r\n");
    ini.EraseSection("OPTIONS"); // every [Options] goes, with its comments
    EXPECT_EQ(ini.Text(),
              "; settings\r\n"
              "stray=before any section\r\n"
              "[Colors]\r\n"
              "Back=-2147483643\r\n"
              "Fore=0\r\n"
              "\r\n"
              "[New]\r\n"
              "Key=a  b c\r\n");
}

// An unchanged value is no change; an erase or delete of what this object does not hold is
// kept for the file, which another program may have written meanwhile, but writes nothing when
// the file does not hold it either.
TEST(IniFileTest, UnchangedValueDoesNotModify)
{
    TempDir dir;
    const std::string name = dir.Write("a.ini", "[S]\nK=v\n");
    TIniFile ini(name);
    ini.WriteString("s", "k", "v");
    EXPECT_FALSE(ini.Modified());
    ini.DeleteKey("S", "missing");
    ini.EraseSection("missing");
    struct stat before {}, after {};
    ASSERT_EQ(::stat(name.c_str(), &before), 0);
    ini.UpdateFile();
    ASSERT_EQ(::stat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(ini.Modified());
    ini.WriteString("S", "K", "w");
    EXPECT_TRUE(ini.Modified());
}

// Two programs on one file, each with an object that read it at its start: each write puts in
// only what its object changed, so neither erases the other's keys, and an erased section or
// deleted key stays gone when the other, which still holds it, writes.
TEST(IniFileTest, ObjectsOfTwoProgramsKeepEachOthersChanges)
{
    TempDir dir;
    const std::string name = dir.Write("s.ini", "; kept\n[Options]\nTheme=Default\nOld=1\n[Tabs]\nCount=1\n0_Filename=/a\n");
    TIniFile a(name), b(name);
    a.WriteString("Options", "Theme", "Office");
    a.UpdateFile();
    b.WriteInteger("Editor", "TabWidth", 4);
    b.WriteString("Filter", "syCpp", "0");
    b.UpdateFile();
    EXPECT_EQ(TempDir::Read(name), "; kept\n[Options]\nTheme=Office\nOld=1\n[Tabs]\nCount=1\n0_Filename=/a\n\n"
                                   "[Editor]\nTabWidth=4\n\n[Filter]\nsyCpp=0\n");
    EXPECT_EQ(b.ReadString("Options", "Theme", ""), "Office") << "a write takes in what the file holds";

    b.EraseSection("Tabs");
    b.DeleteKey("Options", "Old");
    b.UpdateFile();
    a.WriteString("Options", "SaveDesktop", "0"); // a still holds [Tabs] and Old
    a.WriteInteger("Editor", "TabWidth", 4);      // the same value as b's: nothing to quarrel over
    a.UpdateFile();
    EXPECT_EQ(TempDir::Read(name), "; kept\n[Options]\nTheme=Office\nSaveDesktop=0\n[Editor]\nTabWidth=4\n\n"
                                   "[Filter]\nsyCpp=0\n");

    // A section erased and written again (a session) holds only what was written since, not
    // entries another wrote there before this write.
    a.EraseSection("Filter");
    a.WriteString("Filter", "syJava", "0");
    b.WriteString("Filter", "syPascal", "0");
    b.UpdateFile();
    a.UpdateFile();
    TIniFile check(name);
    TStringList keys;
    check.ReadSection("Filter", keys);
    EXPECT_EQ(keys.ToVector(), (std::vector<std::string>{"syJava"}));
    EXPECT_EQ(check.ReadInteger("Editor", "TabWidth", 0), 4);
}

TEST(IniFileTest, UpdateFileReplacesAtomicallyAndKeepsModeAndLineBreaks)
{
    TempDir dir;
    std::string name = dir.Write("a.ini", "[S]\nK=v\n");
    ASSERT_EQ(::chmod(name.c_str(), 0640), 0);
    struct stat before {};
    ASSERT_EQ(::stat(name.c_str(), &before), 0);
    {
        TIniFile ini(name);
        ini.WriteString("S", "K", std::string("bytes \xC4\xE4\x80\x01"));
        ini.UpdateFile();
        EXPECT_FALSE(ini.Modified());
    }
    EXPECT_EQ(TempDir::Read(name), std::string("[S]\nK=bytes \xC4\xE4\x80\x01\n"));
    struct stat after {};
    ASSERT_EQ(::stat(name.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, before.st_ino); // replaced by rename, not rewritten in place
    EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files), QStringList{"a.ini"});

    TIniFile again(name);
    EXPECT_EQ(again.ReadString("S", "K", ""), std::string("bytes \xC4\xE4\x80\x01"));
}

TEST(IniFileTest, UpdateFileFollowsLinks)
{
    TempDir dir;
    std::string target = dir.Write("real.ini", "");
    std::string link = dir.File("link.ini");
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    TIniFile ini(link);
    ini.WriteInteger("S", "K", 5);
    ini.UpdateFile();
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(TempDir::Read(target), "[S]\r\nK=5\r\n");
}

// A write that the file-size limit stops (as a full quota would) names the reason in German,
// not the bare number; the limit binds in a child of its own.
TEST(IniFileTest, AWriteOverTheSizeLimitSaysTheFileIsTooLarge)
{
    TempDir dir;
    const std::string file = dir.File("big.ini");
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string message = "no error";
        try {
            TIniFile ini(file);
            ini.WriteString("S", "K", std::string(1000, 'x'));
            ini.UpdateFile();
        } catch (const std::exception& e) {
            message = e.what();
        }
        if (::write(fds[1], message.data(), message.size()) < 0)
            _exit(2);
        _exit(0);
    }
    close(fds[1]);
    std::string message;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        message.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_NE(message.find("kann nicht geschrieben werden: Datei zu groß."), std::string::npos) << message;
}

TEST(SystemErrorTextTest, CommonReasonsAreWordedInGerman)
{
    const struct {
        int error;
        const char* text;
    } cases[] = {{EFBIG, "Datei zu groß"},
                 {ENOSPC, "Kein Speicherplatz mehr auf dem Datenträger"},
                 {EACCES, "Zugriff verweigert"},
                 {EPERM, "Zugriff verweigert"},
                 {EROFS, "Der Datenträger ist schreibgeschützt"},
                 {EDQUOT, "Das Speicherkontingent ist erschöpft"},
                 {EIO, "Ein-/Ausgabefehler"},
                 {EXDEV, "Das Ziel liegt auf einem anderen Dateisystem"},
                 {9999, "Systemfehler 9999"}};
    for (const auto& c : cases)
        EXPECT_EQ(SystemErrorText(c.error), c.text) << c.error;
}

TEST(IniFileTest, UpdateFileFailuresRaiseGermanMessages)
{
    TempDir dir;
    TIniFile missingFolder(dir.File("no/such/a.ini"));
    missingFolder.WriteString("S", "K", "v");
    try {
        missingFolder.UpdateFile();
        FAIL() << "no error";
    } catch (const EFileError& e) {
        EXPECT_NE(e.Message().find("kann nicht geschrieben werden: Der Ordner existiert nicht"), std::string::npos)
            << e.Message();
    }
    EXPECT_TRUE(missingFolder.Modified());

    // A file that exists but cannot be read is never replaced by what was not seen.
    std::string folder = dir.File("folder.ini");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    TIniFile unreadable(folder);
    EXPECT_EQ(unreadable.ReadString("S", "K", "def"), "def");
    unreadable.WriteString("S", "K", "v");
    EXPECT_THROW(unreadable.UpdateFile(), EFileError);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folder)).isDir());
}

// A settings file beyond the cap is refused before it is read (a 400 MB one took 14 s and more than
// 1 GB), said why in German, and never replaced; one at the cap is read.
TEST(IniFileTest, AFileBeyondTheCapIsReportedAndKept)
{
    TempDir dir;
    const std::string big = dir.File("big.ini");
    const std::string atCap = dir.File("cap.ini");
    ASSERT_EQ(::truncate(dir.Write("big.ini", "[S]\nK=v\n").c_str(), kMaxIniFileBytes + 1), 0);
    ASSERT_EQ(::truncate(dir.Write("cap.ini", "[S]\nK=v\n").c_str(), kMaxIniFileBytes), 0);

    TIniFile ini(big);
    EXPECT_NE(ini.ReadError().find("ist größer als 16 MB und wird nicht gelesen"), std::string::npos)
        << ini.ReadError();
    EXPECT_EQ(ini.ReadString("S", "K", "def"), "def");
    ini.WriteString("S", "K", "new");
    EXPECT_THROW(ini.UpdateFile(), EFileError);
    EXPECT_NO_THROW(ini.UpdateFile()) << "said once per store, not once per object that goes";
    EXPECT_EQ(QFileInfo(QString::fromStdString(big)).size(), kMaxIniFileBytes + 1);

    TIniFile read(atCap);
    EXPECT_EQ(read.ReadError(), "");
    EXPECT_EQ(read.ReadString("S", "K", "def"), "v");
}

// Every handle of the settings flushes at exit: the refusal to write over an unreadable file is
// told once, not once per handle.
TEST(IniFileTest, TheRefusalToWriteAnUnreadableFileIsToldOnce)
{
    TempDir dir;
    const std::string folder = dir.File("folder.ini");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    static int told = 0;
    told = 0;
    SetApplicationExceptionHandler([](const std::string&) { ++told; });
    {
        std::unique_ptr<TIniFile> a = TIniFile::OpenShared(folder);
        std::unique_ptr<TIniFile> b = TIniFile::OpenShared(folder);
        a->SetDeferredWrites(true);
        a->WriteString("S", "K", "v");
        a->BeginUpdate();
        b->WriteString("S", "L", "w");
        RunReportingFailures([&] { a->EndUpdate(); });
        RunReportingFailures([&] { b->UpdateFile(); });
    } // both go, the store still modified
    SetApplicationExceptionHandler(nullptr);
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(QFileInfo(QString::fromStdString(folder)).isDir());
}

TEST(IniFileTest, SharedStoreWithWriteThroughAndBatches)
{
    TempDir dir;
    std::string name = dir.File("s.ini");
    SharedIni a(name);
    std::unique_ptr<TIniFile> plain = TIniFile::OpenShared(dir.Path() + "/./s.ini"); // another spelling
    TIniFile& b = *plain;
    a.SetWriteThrough(true);
    a.WriteString("Toolbar", "Visible", "1");
    b.WriteString("Settings", "Width", "80"); // b sees a's write and keeps it
    EXPECT_EQ(TempDir::Read(name), "[Toolbar]\r\nVisible=1\r\n\r\n[Settings]\r\nWidth=80\r\n");

    b.BeginUpdate();
    a.WriteString("Settings", "Width", "90");
    EXPECT_EQ(TempDir::Read(name).find("90"), std::string::npos); // deferred to the outermost EndUpdate
    b.EndUpdate();
    EXPECT_NE(TempDir::Read(name).find("Width=90"), std::string::npos);

    TIniFile separate(name); // a plain object reads the file on its own
    separate.WriteString("Settings", "Width", "1");
    EXPECT_EQ(a.ReadString("Settings", "Width", ""), "90");
}

namespace {
ino_t Inode(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string reported;
void RecordFailure(const std::string& message) { reported = message; }
} // namespace

// Deferred writes reach the file once per batch, at UpdateFile and when the object goes; each
// write replaces the file, so its inode tells whether it was written.
TEST(IniFileTest, DeferredWritesOnlyWhenNeeded)
{
    TempDir dir;
    const std::string name = dir.Write("d.ini", "[S]\r\nA=0\r\n");
    {
        SharedIni ini(name);
        ini.SetDeferredWrites(true);
        ino_t first = Inode(name);
        ini.WriteString("S", "A", "1");
        ini.WriteInteger("S", "B", 2);
        EXPECT_EQ(Inode(name), first);
        EXPECT_EQ(TempDir::Read(name), "[S]\r\nA=0\r\n");

        ini.BeginUpdate();
        ini.BeginUpdate();
        ini.WriteString("S", "C", "3");
        ini.EndUpdate();
        EXPECT_EQ(Inode(name), first);   // only the outermost EndUpdate writes
        ini.EndUpdate();
        EXPECT_EQ(TempDir::Read(name), "[S]\r\nA=1\r\nB=2\r\nC=3\r\n");

        const ino_t written = Inode(name);
        ini.BeginUpdate();
        ini.EndUpdate();
        ini.UpdateFile();
        ini.WriteString("S", "A", "1");   // unchanged value
        EXPECT_EQ(Inode(name), written);  // nothing changed, nothing written

        ini.WriteString("S", "D", "4");
        ini.UpdateFile();
        EXPECT_NE(TempDir::Read(name).find("D=4"), std::string::npos);
        ini.WriteString("S", "E", "5");
    }
    EXPECT_NE(TempDir::Read(name).find("E=5"), std::string::npos);   // written when the object went
}

TEST(IniFileTest, DeferredWriteFailuresAreReported)
{
    TempDir dir;
    const std::string name = dir.File("gone/x.ini");
    SetApplicationExceptionHandler(RecordFailure);
    reported.clear();
    {
        TIniFile ini(name);
        ini.SetDeferredWrites(true);
        ini.BeginUpdate();
        ini.WriteString("S", "A", "1");
        EXPECT_THROW(ini.EndUpdate(), EFileError);
        EXPECT_THROW(ini.UpdateFile(), EFileError);
        EXPECT_TRUE(ini.Modified());
    }
    SetApplicationExceptionHandler(nullptr);
    EXPECT_NE(reported.find("x.ini"), std::string::npos) << reported;
    EXPECT_NE(reported.find("kann nicht geschrieben werden"), std::string::npos) << reported;
}

// Lookups go through an index of the lines; every kind of edit must leave them answering as a
// reading of the lines would.
TEST(IniFileTest, LookupsFollowEveryEdit)
{
    TempDir dir;
    TIniFile ini(dir.File("none.ini"));
    ini.SetText("[A]\nk=1\n\n[b]\nK=2\n; end of b\n[a]\nk=dup\n");
    EXPECT_EQ(ini.ReadString("a", "K", "?"), "1");
    ini.WriteString("B", "new", "3"); // after b's last key, before its comment
    ini.WriteString("c", "x", "4");   // a section of its own at the end
    ini.WriteString("c", "y", "5");   // and its next key behind it
    ini.WriteString("C", "X", "6");   // in place
    EXPECT_EQ(ini.Text(), "[A]\r\nk=1\r\n\r\n[b]\r\nK=2\r\nnew=3\r\n; end of b\r\n[a]\r\nk=dup\r\n\r\n[c]\r\nx=6\r\ny=5\r\n");
    EXPECT_EQ(ini.ReadString("a", "k", "?"), "1");
    EXPECT_EQ(ini.ReadString("b", "NEW", "?"), "3");
    EXPECT_EQ(ini.ReadString("c", "y", "?"), "5");
    ini.DeleteKey("a", "k");
    EXPECT_EQ(ini.ReadString("a", "k", "?"), "?") << "only the first [a] counts";
    ini.EraseSection("b");
    EXPECT_FALSE(ini.SectionExists("b"));
    EXPECT_EQ(ini.ReadString("c", "x", "?"), "6");
    ini.WriteString("A", "k", "7");
    EXPECT_EQ(ini.Text(), "[A]\r\nk=7\r\n\r\n[a]\r\nk=dup\r\n\r\n[c]\r\nx=6\r\ny=5\r\n");
    ini.SetText("[c]\nz=8\n");
    EXPECT_EQ(ini.ReadString("c", "x", "?"), "?");
    EXPECT_EQ(ini.ReadString("c", "z", "?"), "8");
    // A key that reads as a section header starts one, as it would in the file.
    ini.WriteString("c", "[d", "9");
    EXPECT_TRUE(ini.SectionExists("d=9"));
    ini.WriteString("c", "w", "10");
    EXPECT_EQ(ini.Text(), "[c]\r\nz=8\r\nw=10\r\n[d=9\r\n");

    // A section of many entries, written, rewritten and read back, beside the others.
    TIniFile big(dir.File("big.ini"));
    big.SetText("[Editor]\nFont=Mono\n");
    for (int i = 0; i < 5000; ++i)
        big.WriteInteger("Tabs", std::to_string(i) + "_Line", i);
    big.WriteInteger("Editor", "Size", 10);
    for (int i = 0; i < 5000; i += 7)
        big.WriteInteger("Tabs", std::to_string(i) + "_Line", -i);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(big.ReadInteger("tabs", std::to_string(i) + "_line", 0), i % 7 == 0 ? -i : i) << i;
    EXPECT_EQ(big.ReadString("Editor", "Font", "?"), "Mono");
    EXPECT_EQ(big.ReadInteger("Editor", "Size", 0), 10);
    TStringList keys;
    big.ReadSection("Tabs", keys);
    ASSERT_EQ(keys.Count(), 5000);
    EXPECT_EQ(keys[4999], "4999_Line");
}

// The file's path is resolved when it is opened; a link that another user put in a sticky
// folder is still not followed to write, and that is said once.
TEST(IniFileTest, APlantedLinkInAStickyFolderIsNotWrittenThrough)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user needs root";
    TempDir dir;
    ASSERT_EQ(mkdir(dir.File("home").c_str(), 0700), 0);
    const std::string victim = dir.Write("home/own.ini", "[Own]\nKey=1\n");
    ASSERT_EQ(mkdir(dir.File("shared").c_str(), 0700), 0);
    ASSERT_EQ(chmod(dir.File("shared").c_str(), 01777), 0);
    const std::string link = dir.File("shared/tessivo.ini");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
    TIniFile ini(link);
    ini.WriteString("Options", "Planted", "1");
    try {
        ini.UpdateFile();
        FAIL() << "written";
    } catch (const EFileError& e) {
        EXPECT_NE(std::string(e.what()).find("\"" + link + "\" zeigt auf \"" + victim + "\""), std::string::npos)
            << e.what();
    }
    ini.WriteString("Options", "Again", "1");
    EXPECT_NO_THROW(ini.UpdateFile());
    EXPECT_EQ(TempDir::Read(victim), "[Own]\nKey=1\n");
}

// Programs writing one file at the same moment take turns: each one's read, merge and rename is
// whole before the next one reads, so no write of either is lost.
TEST(IniFileTest, ProgramsWritingAtOnceLoseNothing)
{
    TempDir dir;
    const std::string name = dir.File("s.ini");
    constexpr int kPrograms = 3, kWrites = 40;
    EXPECT_TRUE(RunForkedAtOnce(kPrograms, [&](int p) {
        TIniFile ini(name);
        ini.SetWriteThrough(true);
        for (int i = 0; i < kWrites; ++i)
            ini.WriteInteger("P" + std::to_string(p), "K" + std::to_string(i), i);
    }));
    TIniFile ini(name);
    for (int p = 0; p < kPrograms; ++p) {
        TStringList keys;
        ini.ReadSection("P" + std::to_string(p), keys);
        EXPECT_EQ(keys.Count(), kWrites) << "program " << p;
    }
}

// Where a name leads is looked at when it is written, by the writer's rules, not when it was
// read: in a folder both users may write, the other user's name that was a link to the user's
// file when a session was read and is a file of theirs when it is written, or the other way
// round, leads nothing into the user's file, and none of its text out of it.
TEST(IniFileTest, ANameIsFollowedAsItStandsWhenWritten)
{
    if (!CanActAsOtherUser())
        GTEST_SKIP() << "another user's files need root";
    TempDir home;
    const std::string bashrc = home.Write("bashrc", "alias ls='ls -F'\n");
    const struct {
        const char* name;
        mode_t folder;
        bool linkWhenRead;
    } cases[] = {
        {"sticky folder, a link when read", 01777, true},
        {"shared folder, a link when read", 0777, true},
        {"sticky folder, a link when written", 01777, false},
        {"shared folder, a link when written", 0777, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir shared;
        ASSERT_EQ(chmod(shared.Path().c_str(), c.folder), 0);
        const std::string demo = shared.File("demo.vyd");
        auto plantLink = [&] {
            unlink(demo.c_str());
            ASSERT_EQ(symlink(bashrc.c_str(), demo.c_str()), 0);
            ASSERT_EQ(lchown(demo.c_str(), 65534, 65534), 0);
        };
        auto plantFile = [&] {
            unlink(demo.c_str());
            ASSERT_TRUE(PlantAsOtherUser(demo, "[Tabs]\nCount=3\n"));
        };
        c.linkWhenRead ? plantLink() : plantFile();
        TIniFile session(demo);
        session.EraseSection("Tabs");
        session.WriteInteger("Tabs", "Count", 0);
        c.linkWhenRead ? plantFile() : plantLink();
        try {
            session.UpdateFile();
        } catch (const EFileError& e) {
            EXPECT_FALSE(c.linkWhenRead) << e.what(); // a refused link is told
        }
        EXPECT_EQ(TempDir::Read(bashrc), "alias ls='ls -F'\n");
        if (c.linkWhenRead) {
            EXPECT_EQ(TempDir::Read(demo), "[Tabs]\nCount=0\n");
        }
    }
}
