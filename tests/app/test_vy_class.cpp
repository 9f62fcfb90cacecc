/*
 * Exercises the project and favourites classes: filling them through setters, writing them as XML,
 * reading that back, and finding tools and plug-ins by file extension or key. Most XML tests save
 * or hand-write a file in a TempDir, load it into an object and compare single fields or the whole
 * text. The favourites tests also let several instances change and merge into one file with
 * UpdateFile, where the file is all they share. Small helpers print the lists as one short string,
 * so a case can state its whole expected result.
 */
#include "app/vy_class.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "shared/kl_forms.h"
#include "tests/app/ScopedModal.h"
#include "shared/kl_msgbx.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriterHarness.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <functional>

namespace {

// The blank second command line has no element, but Count stays 3 and the numbers in l0 and l2
// keep the others in place. Console is absent because true is its default, while the other flags
// are written even when 0. No main file or tool title is set, and neither leaves an element.
const char* const kGoldenProject =
    "<data PropFormat=\"node\">\r\n"
    "  <TProject>\r\n"
    "    <Title>P</Title>\r\n"
    "    <FilterIndex>0</FilterIndex>\r\n"
    "    <SpecialTool>1</SpecialTool>\r\n"
    "    <SaveDesktop>0</SaveDesktop>\r\n"
    "    <Tools>\r\n"
    "      <o>\r\n"
    "        <Compiler>0</Compiler>\r\n"
    "        <CommandLines Count=\"3\">\r\n"
    "          <l0>a</l0>\r\n"
    "          <l2>b</l2>\r\n"
    "        </CommandLines>\r\n"
    "        <CaptureOutput>0</CaptureOutput>\r\n"
    "        <OutputInNewTab>0</OutputInNewTab>\r\n"
    "        <FireAndForget>0</FireAndForget>\r\n"
    "        <ShortCut>0</ShortCut>\r\n"
    "      </o>\r\n"
    "    </Tools>\r\n"
    "    <Files Count=\"0\" />\r\n"
    "  </TProject>\r\n"
    "</data>\r\n";

// The start for several tests, which change one thing in it or compare against it. It has to stay
// in step with kGoldenProject.
TProject GoldenProject()
{
    TProject p;
    p.SetTitle("P");
    p.SetSpecialTool(true);
    TEditorTool* t = p.Tools().Add();
    t->SetConsole(true);
    // Three lines, not four: the last CR LF ends "b" and starts no further line.
    t->CommandLines().SetText("a\r\n\r\nb\r\n");
    return p;
}

} // namespace

TEST(ProjectXmlTest, GoldenFileIsWrittenByteForByteAndReadsBack)
{
    TempDir dir;
    TProject p = GoldenProject();
    std::string name = dir.File("p.vyj");
    p.SaveToFile(name);
    EXPECT_EQ(TempDir::Read(name), kGoldenProject);

    TProject q;
    q.LoadFromFile(name);
    EXPECT_EQ(q.Title(), "P");
    EXPECT_TRUE(q.SpecialTool());
    // Loading fills the fields but must not count as a change, since the project now equals its
    // file.
    EXPECT_FALSE(q.Modified());
    EXPECT_EQ(q.FileName(), name);
    ASSERT_EQ(q.Tools().Count(), 1);
    const TEditorTool* t = q.Tools().Items(0);
    EXPECT_TRUE(t->Console()) << "a missing Console reads as its declared default";
    EXPECT_EQ(t->CommandLines().ToVector(), (std::vector<std::string>{"a", "", "b"}));
    // Writing what was read gives the same bytes again, so the round trip keeps the blank command
    // line and the omitted Console.
    EXPECT_EQ(q.ToXml(), kGoldenProject);
}

TEST(ProjectXmlTest, ConsoleOffIsWrittenAndReadBack)
{
    TProject p = GoldenProject();
    p.Tools().Items(0)->SetConsole(false);
    std::string xml = p.ToXml();
    // Searching for both elements together also pins the place of Console, directly before
    // FireAndForget.
    EXPECT_NE(xml.find("        <Console>0</Console>\r\n        <FireAndForget>"), std::string::npos);
    TempDir dir;
    std::string name = dir.Write("p.vyj", xml);
    TProject q;
    q.LoadFromFile(name);
    EXPECT_FALSE(q.Tools().Items(0)->Console());
}

TEST(ProjectXmlTest, NamesAreReadInAnyCaseAndItemsOnlyFromLowerO)
{
    TempDir dir;
    // Element and attribute names match in any case here, but a collection item must be a
    // lower-case "o", so the tool titled "ignored" is skipped. The command lines have Count 2 and
    // only L1, which leaves an empty line at index 0.
    std::string name = dir.Write("p.vyj",
        "<data PropFormat=\"node\"><tproject><TITLE>X</TITLE><mainfile>/src/m.pas</mainfile>"
        "<filterindex>2</filterindex><Tools><O><Title>ignored</Title></O>"
        "<o><title>kept</title><commandlines count=\"2\"><L1>two</L1></commandlines>"
        "<shortcut>16504</shortcut></o></Tools>"
        "<FILES Count=\"2\"><l0>/src/b.pas</l0><l1>/other/a.pas</l1></FILES></tproject></data>");
    TProject p;
    p.LoadFromFile(name);
    EXPECT_EQ(p.Title(), "X");
    EXPECT_EQ(p.MainFile(), "/src/m.pas");
    EXPECT_EQ(p.Folder(), "/src") << "a missing folder follows the main file";
    EXPECT_EQ(p.FilterIndex(), 2);
    ASSERT_EQ(p.Tools().Count(), 1);
    EXPECT_EQ(p.Tools().Items(0)->Title(), "kept");
    EXPECT_EQ(p.Tools().Items(0)->CommandLines().ToVector(), (std::vector<std::string>{"", "two"}));
    EXPECT_EQ(p.Tools().Items(0)->ShortCut(), 16504);
    EXPECT_EQ(p.Files().ToVector(), (std::vector<std::string>{"/src/b.pas", "/other/a.pas"}));
}

// Absolute names stay as they are, and an empty name stays empty instead of turning into the
// project's folder. A name starting with dashes is an ordinary relative name and gets the folder
// put in front.
TEST(ProjectXmlTest, RelativeNamesAreTakenFromTheProjectFilesFolder)
{
    TempDir dir;
    const std::string d = dir.Path();
    struct Case {
        std::string stored, mainFile, folder;
    } cases[] = {
        {"--help.zz3", d + "/--help.zz3", d},
        {"src/m.pas", d + "/src/m.pas", d + "/src"},
        {"/abs/m.pas", "/abs/m.pas", "/abs"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        std::string name = dir.Write("p.vyj", "<data><TProject><MainFile>" + c.stored + "</MainFile></TProject></data>");
        TProject p;
        p.LoadFromFile(name);
        EXPECT_EQ(p.MainFile(), c.mainFile) << c.stored;
        EXPECT_EQ(p.Folder(), c.folder) << c.stored;
    }
    // The folder and the files too, whatever the current folder is.
    const std::string name = dir.Write("f.vyj", "<data><TProject><Folder>src</Folder><Files Count=\"3\">"
                                                "<l0>b.pas</l0><l1>/abs/a.pas</l1><l2>-c.pas</l2></Files></TProject></data>");
    TProject f;
    f.LoadFromFile(name);
    EXPECT_EQ(f.Folder(), d + "/src");
    // Loading also sorts: the file stores b.pas, /abs/a.pas, -c.pas. None of them lies directly in
    // the folder src, so the full path alone decides the order.
    EXPECT_EQ(f.Files().ToVector(), (std::vector<std::string>{"/abs/a.pas", d + "/-c.pas", d + "/b.pas"}));
    // A project file named relative to the current folder.
    const QString old = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(QString::fromStdString(d)));
    // Read back from Qt instead of using d, because the system may report the folder with symbolic
    // links resolved, and the expected name has to be built from that form.
    const std::string cwd = QDir::currentPath().toStdString();
    dir.Write("q.vyj", "<data><TProject><MainFile>-x.pas</MainFile></TProject></data>");
    TProject q;
    q.LoadFromFile("q.vyj");
    // The current folder belongs to the whole process, so it is put back before the check and
    // later tests do not run in a folder that is gone.
    QDir::setCurrent(old);
    EXPECT_EQ(q.MainFile(), cwd + "/-x.pas");
}

TEST(ProjectXmlTest, FilterIndexMissingOrNegativeReadsAsZero)
{
    TempDir dir;
    // Unlike the text "x" in the next test, -3 is a proper integer and raises nothing; it is just
    // taken as 0.
    for (const char* body : {"<Title>T</Title>", "<FilterIndex>-3</FilterIndex>"}) {
        std::string name = dir.Write("p.vyj", std::string("<data><TProject>") + body + "</TProject></data>");
        TProject p;
        p.LoadFromFile(name);
        EXPECT_EQ(p.FilterIndex(), 0) << body;
    }
}

// A load either succeeds as a whole or changes nothing, the file name included.
TEST(ProjectXmlTest, BadValueRaisesAndLeavesTheProjectAsItWas)
{
    TempDir dir;
    struct Case {
        const char* body;
        const char* message;
    } cases[] = {
        {"<FilterIndex>x</FilterIndex>", "Invalid integer value (x)."},
        {"<SpecialTool>ja</SpecialTool>", "Invalid boolean value (ja)."},
        {"<Tools><o><ShortCut>70000</ShortCut></o></Tools>", "Invalid integer value (70000)."},
        {"<Files Count=\"zwei\" />", "Invalid integer value (zwei)."},
    };
    std::string good = dir.File("good.vyj");
    GoldenProject().SaveToFile(good);
    for (const Case& c : cases) {
        TProject p;
        p.LoadFromFile(good);
        // The valid title "Neu" stands before the bad value on purpose: a reader that assigned
        // fields while parsing would leave it behind, and the check for "P" would fail.
        std::string bad = dir.Write("bad.vyj", std::string("<data><TProject><Title>Neu</Title>") + c.body +
                                                   "</TProject></data>");
        try {
            p.LoadFromFile(bad);
            ADD_FAILURE() << "no exception for " << c.body;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(p.Title(), "P") << c.body;
        EXPECT_EQ(p.Tools().Count(), 1) << c.body;
        EXPECT_EQ(p.FileName(), good) << c.body;
    }
}

TEST(ProjectXmlTest, BrokenDocumentRaisesAndMissingFileTakesOnlyTheName)
{
    TempDir dir;
    TProject p = GoldenProject();
    EXPECT_THROW(p.LoadFromFile(dir.Write("broken.vyj", "<data><TProject><Title>X</Tit")), Exception);
    EXPECT_EQ(p.Title(), "P");
    // A name with no file behind it raises nothing. The contents stay and only the name is taken
    // over.
    p.LoadFromFile(dir.File("missing.vyj"));
    EXPECT_EQ(p.Title(), "P");
    EXPECT_EQ(p.Tools().Count(), 1);
    EXPECT_EQ(p.FileName(), dir.File("missing.vyj"));
}

TEST(ProjectXmlTest, TextIsUtf8AndEscapedAndComesBackAsAnsi)
{
    TProject p;
    // Strings in memory hold one byte per character, here E4 for the umlaut. In the XML it becomes
    // the two bytes C3 A4, and loading turns them back into one.
    p.SetTitle("M\xE4rz & <Co>");
    p.SetFiles(TStringList{"/a/\xFC.pas"});
    std::string xml = p.ToXml();
    EXPECT_NE(xml.find("<Title>M\xC3\xA4rz &amp; &lt;Co&gt;</Title>"), std::string::npos);
    // No XML declaration is written; without one, XML is read as UTF-8, which is what the text is.
    EXPECT_EQ(xml.find("<?xml"), std::string::npos);
    TempDir dir;
    TProject q;
    q.LoadFromFile(dir.Write("p.vyj", xml));
    EXPECT_EQ(q.Title(), "M\xE4rz & <Co>");
    EXPECT_EQ(q.Files().First(), "/a/\xFC.pas");
}

TEST(ProjectTest, ClearSettersAndDesktopFile)
{
    TProject p;
    EXPECT_EQ(p.Title(), "neues Projekt");
    EXPECT_FALSE(p.Modified());
    p.SetTitle("neues Projekt");
    EXPECT_FALSE(p.Modified()) << "an unchanged title is no change";
    // Setting the main file fills the folder only while that is empty. Once "/q" is set, a main
    // file in "/r" leaves it alone, and setting the folder to "" derives it again, giving "/r".
    p.SetMainFile("/p/src/main.pas");
    EXPECT_EQ(p.Folder(), "/p/src");
    p.SetFolder("/q");
    p.SetMainFile("/r/x.pas");
    EXPECT_EQ(p.Folder(), "/q") << "a set folder stays";
    p.SetFolder("");
    EXPECT_EQ(p.Folder(), "/r");
    // Fills the remaining parts, so that the checks after Clear can tell what it empties from what
    // it keeps.
    p.SetSaveDesktop(true);
    p.Tools().Add();
    p.SetFiles(TStringList{"/r/x.pas"});
    EXPECT_TRUE(p.Modified());
    EXPECT_EQ(p.DesktopFileName(), "") << "no desktop without a project file";
    p.SetFileName("/r/x.vyj");
    // The desktop file has the project file's path with the extension changed to .vyd.
    EXPECT_EQ(p.DesktopFileName(), "/r/x.vyd");
    p.Clear();
    EXPECT_EQ(p.Title(), "neues Projekt");
    EXPECT_EQ(p.FileName(), "");
    // Clear keeps the main file and the SaveDesktop flag but empties the folder. The folder is
    // therefore a stored value and not worked out from the main file at each read.
    EXPECT_EQ(p.Folder(), "");
    EXPECT_EQ(p.Files().Count(), 0);
    EXPECT_EQ(p.Tools().Count(), 0);
    EXPECT_EQ(p.MainFile(), "/r/x.pas");
    EXPECT_TRUE(p.SaveDesktop());
    EXPECT_FALSE(p.Modified());
    // Creates a tool when the list is empty and hands out the same one on the next call, so asking
    // twice does not add a second.
    TEditorTool* tool = p.ProjectTool();
    EXPECT_EQ(p.Tools().Count(), 1);
    EXPECT_EQ(p.ProjectTool(), tool);
}

TEST(ProjectTest, SavingWithoutSaveDesktopDeletesTheDesktopFile)
{
    TempDir dir;
    for (bool keep : {false, true}) {
        std::string desktop = dir.Write("p.vyd", "[Tabs]\r\n");
        TProject p;
        p.SetSaveDesktop(keep);
        p.SetTitle("T");
        // The project has no file name before this call, so the desktop file to delete has to be
        // found from the name being saved to.
        p.SaveToFile(dir.File("p.vyj"));
        EXPECT_EQ(QFileInfo::exists(QString::fromStdString(desktop)), keep);
        EXPECT_FALSE(p.Modified());
        EXPECT_EQ(p.FileName(), dir.File("p.vyj"));
    }
}

TEST(ProjectTest, FilesInTheProjectFolderComeFirstThenByName)
{
    TProject p;
    p.SetFolder("/p");
    // "/p/sub/c.pas" lies below the project folder but not directly in it, so it gets no
    // precedence and sorts by its full path, between "/a/z.pas" and "/q/b.pas".
    TStringList files{"/q/b.pas", "/p/sub/c.pas", "/p/b.pas", "/a/z.pas", "/p/A.pas", "/p/a.pas"};
    p.SortFiles(files);
    EXPECT_EQ(files.ToVector(), (std::vector<std::string>{"/p/A.pas", "/p/a.pas", "/p/b.pas", "/a/z.pas",
                                                          "/p/sub/c.pas", "/q/b.pas"}));
    // By name alone "/a/x" would come first; the folder puts "/p/x" ahead, and a slash at the
    // folder's end makes no difference.
    EXPECT_LT(CompareProjectFiles("/p/", "/p/x", "/a/x"), 0);
    EXPECT_EQ(CompareProjectFiles("/p", "/p/x", "/p/x"), 0);
    EXPECT_NE(CompareProjectFiles("/p", "/p/A.pas", "/p/a.pas"), 0) << "names differing in case are two files";
}

TEST(FavFilesTest, RoundTripWithToolsAndPlugins)
{
    TFavFiles f;
    f.Files().Add("/home/u/a.txt");
    f.Folders().Add("/home/u|Home|3");
    TEditorTool* t = f.Tools().Add();
    t->SetTitle("fpc");
    t->SetExtensions(".pas;.pp");
    t->SetCompiler(true);
    t->SetCaptureOutput(true);
    t->SetConsole(true);
    t->SetShortCut(ShortCut(VK_F9, TShiftState{ssCtrl}));
    t->CommandLines().Add("fpc %f");
    TLoadSavePlugin* pl = f.LoadSavePlugIns().Add();
    pl->SetFilename("/usr/lib/x.so");
    pl->SetExtensions("htm;html");
    f.LoadSavePlugIns().Add(); // an empty item stays an item
    TempDir dir;
    std::string name = dir.File("tessivo.xml");
    f.SaveToFile(name);
    std::string xml = TempDir::Read(name);
    // With start position 0, rfind can match only at the very beginning, so a result of 0 means
    // the text starts with this prefix.
    EXPECT_EQ(xml.rfind("<data PropFormat=\"node\">\r\n  <TFavFiles>\r\n    <Files Count=\"1\">\r\n", 0), 0u);
    EXPECT_NE(xml.find("      <o />\r\n    </LoadSavePlugIns>\r\n"), std::string::npos);

    TFavFiles g;
    g.LoadFromFile(name);
    // Comparing the whole text covers the fields that have no check of their own, such as the
    // extensions and the flags.
    EXPECT_EQ(g.ToXml(), xml);
    ASSERT_EQ(g.Tools().Count(), 1);
    EXPECT_EQ(g.Tools().Items(0)->ShortCut(), t->ShortCut());
    EXPECT_EQ(g.LoadSavePlugIns().Count(), 2);
    EXPECT_EQ(g.Folders().First(), "/home/u|Home|3");
}

TEST(FavFilesTest, EmptyDocumentWritesNoCollectionsAndBadFileChangesNothing)
{
    // The two string lists are written even when empty, with Count 0, while empty tool and plug-in
    // collections leave no element at all.
    TFavFiles empty;
    EXPECT_EQ(empty.ToXml(), "<data PropFormat=\"node\">\r\n  <TFavFiles>\r\n    <Files Count=\"0\" />\r\n"
                             "    <Folders Count=\"0\" />\r\n  </TFavFiles>\r\n</data>\r\n");

    TFavFiles f;
    f.Files().Add("/x");
    f.Tools().Add()->SetTitle("t");
    f.LoadSavePlugIns().Add()->SetFilename("/p.so");
    TempDir dir;
    // The valid file list comes before the bad Compiler value, so "/y" would show up in f if lists
    // were taken over before the whole document had been read.
    std::string bad = dir.Write("bad.xml", "<data><TFavFiles><Files Count=\"1\"><l0>/y</l0></Files>"
                                           "<Tools><o><Compiler>x</Compiler></o></Tools></TFavFiles></data>");
    EXPECT_THROW(f.LoadFromFile(bad), Exception);
    f.LoadFromFile(dir.File("missing.xml"));
    EXPECT_EQ(f.Files().First(), "/x");
    EXPECT_EQ(f.Tools().Count(), 1);
    EXPECT_EQ(f.LoadSavePlugIns().Count(), 1);
    EXPECT_EQ(FavFilesName("/home/u/.config/kelvra/tessivo.ini"), "/home/u/.config/kelvra/tessivo.xml");
}

// The lists in short: files, folders, tools as title=first command line, plug-ins as
// library=extensions.
std::string Lists(const TFavFiles& f)
{
    std::string s;
    // Appends one group such as "T[t1=c1,t2=c2]", with a blank before each group but the first.
    // Without entries the brackets stay, so empty lists give "F[] D[] T[] P[]".
    auto list = [&](const char* tag, int count, const std::function<std::string(int)>& item) {
        s += std::string(s.empty() ? "" : " ") + tag + "[";
        for (int i = 0; i < count; ++i)
            s += (i ? "," : "") + item(i);
        s += "]";
    };
    list("F", f.Files().Count(), [&](int i) { return f.Files()[i]; });
    list("D", f.Folders().Count(), [&](int i) { return f.Folders()[i]; });
    list("T", f.Tools().Count(), [&](int i) {
        const TEditorTool* t = f.Tools().Items(i);
        // A tool without command lines prints as "title=". Further command lines, flags and
        // shortcuts do not appear, so comparing these strings does not notice a change in them.
        return t->Title() + "=" + (t->CommandLines().Count() ? t->CommandLines()[0] : "");
    });
    list("P", f.LoadSavePlugIns().Count(), [&](int i) {
        return f.LoadSavePlugIns().Items(i)->Filename() + "=" + f.LoadSavePlugIns().Items(i)->Extensions();
    });
    return s;
}

std::string ListsIn(const std::string& fileName)
{
    // A fresh instance does the reading, so the result shows what is in the file and not what some
    // other instance holds in memory.
    TFavFiles f;
    f.LoadFromFile(fileName);
    return Lists(f);
}

// Finds a tool by title because swaps and merges move the indexes. A missing title is recorded as
// a failure, and a new tool is returned so that callers can use the pointer without a null check.
TEditorTool* ToolNamed(TFavFiles& f, const std::string& title)
{
    for (int i = 0; i < f.Tools().Count(); ++i)
        if (f.Tools().Items(i)->Title() == title)
            return f.Tools().Items(i);
    ADD_FAILURE() << "no tool " << title;
    return f.Tools().Add();
}

void AddTool(TFavFiles& f, const std::string& title, const std::string& command)
{
    TEditorTool* t = f.Tools().Add();
    t->SetTitle(title);
    t->CommandLines().Add(command);
}

void SetCommand(TFavFiles& f, const std::string& title, const std::string& command)
{
    // Replaces the first command line, so the tool must already have one, as those made by AddTool
    // do.
    ToolNamed(f, title)->CommandLines().Put(0, command);
}

void RemoveTool(TFavFiles& f, const std::string& title)
{
    f.Tools().Delete(f.Tools().IndexOf(ToolNamed(f, title)));
}

// The common starting point of the merge cases, in the notation of Lists. It must match what
// WriteStartLists builds.
const char* const kStartLists = "F[/x,/y] D[/p|P|0,/q|Q|1] T[t1=c1,t2=c2] P[/l.so=txt]";

void WriteStartLists(const std::string& fileName)
{
    TFavFiles f;
    f.Files().Add("/x");
    f.Files().Add("/y");
    f.Folders().Add("/p|P|0");
    f.Folders().Add("/q|Q|1");
    AddTool(f, "t1", "c1");
    AddTool(f, "t2", "c2");
    TLoadSavePlugin* p = f.LoadSavePlugIns().Add();
    p->SetFilename("/l.so");
    p->SetExtensions("txt");
    // SaveToFile replaces whatever the file held, where UpdateFile merges into it, so each case
    // starts from the same contents.
    f.SaveToFile(fileName);
    // Keeps the constant and the code above in step. ASSERT_EQ needs a function returning void,
    // and on failure it leaves this helper only, not the test calling it.
    ASSERT_EQ(Lists(f), kStartLists);
}

// Two instances read one favourites file, each confirms a change and writes it: the file then
// holds both, whichever wrote first, and the later writer's lists are the file. Of an entry both
// changed, the later change counts.
TEST(FavFilesTest, TwoInstancesOnOneFileKeepEachOthersChanges)
{
    using TChange = std::function<void(TFavFiles&)>;
    auto index = [](const TStrings& list, const std::string& entry) { return list.IndexOf(entry); };
    // Each case runs in both write orders. Order and contents merge separately: when one instance
    // swaps the tools and the other sets t1 to c1b, the file ends as t2=c2,t1=c1b either way.
    // Folder entries are not matched by their whole text, or two edits of "/p|P|0" would leave
    // "/p" in the list twice. An edit written after a removal brings the tool back at its old
    // place; a removal written after an edit drops it.
    const struct {
        const char* name;
        TChange a, b;
        const char* aThenB;
        const char* bThenA; // when it differs
    } cases[] = {
        {"a file added, a tool added", [](TFavFiles& f) { f.Files().Add("/a"); },
         [](TFavFiles& f) { AddTool(f, "t3", "c3"); },
         "F[/x,/y,/a] D[/p|P|0,/q|Q|1] T[t1=c1,t2=c2,t3=c3] P[/l.so=txt]", nullptr},
        {"a file removed, a file added", [&](TFavFiles& f) { f.Files().Delete(index(f.Files(), "/x")); },
         [](TFavFiles& f) { f.Files().Add("/z"); }, "F[/y,/z] D[/p|P|0,/q|Q|1] T[t1=c1,t2=c2] P[/l.so=txt]",
         nullptr},
        {"a folder edited, another removed", [&](TFavFiles& f) { f.Folders().Put(0, "/p|P2|3"); },
         [&](TFavFiles& f) { f.Folders().Delete(index(f.Folders(), "/q|Q|1")); },
         "F[/x,/y] D[/p|P2|3] T[t1=c1,t2=c2] P[/l.so=txt]", nullptr},
        {"tools swapped, one of them edited", [](TFavFiles& f) { f.Tools().Exchange(0, 1); },
         [](TFavFiles& f) { SetCommand(f, "t1", "c1b"); },
         "F[/x,/y] D[/p|P|0,/q|Q|1] T[t2=c2,t1=c1b] P[/l.so=txt]", nullptr},
        {"a plug-in edited, one added", [](TFavFiles& f) { f.LoadSavePlugIns().Items(0)->SetExtensions("txt;log"); },
         [](TFavFiles& f) {
             TLoadSavePlugin* p = f.LoadSavePlugIns().Add();
             p->SetFilename("/m.so");
             p->SetExtensions("md");
         },
         "F[/x,/y] D[/p|P|0,/q|Q|1] T[t1=c1,t2=c2] P[/l.so=txt;log,/m.so=md]", nullptr},
        {"a tool removed, one added", [](TFavFiles& f) { RemoveTool(f, "t1"); },
         [](TFavFiles& f) { AddTool(f, "t3", "c3"); }, "F[/x,/y] D[/p|P|0,/q|Q|1] T[t2=c2,t3=c3] P[/l.so=txt]",
         nullptr},
        {"the same file added by both", [](TFavFiles& f) { f.Files().Add("/a"); },
         [](TFavFiles& f) { f.Files().Add("/a"); }, "F[/x,/y,/a] D[/p|P|0,/q|Q|1] T[t1=c1,t2=c2] P[/l.so=txt]",
         nullptr},
        {"the same tool edited by both, besides an entry each",
         [](TFavFiles& f) {
             // Only the command of t1 is in conflict here, so it depends on who writes last, while
             // the added file and folder survive in both orders.
             SetCommand(f, "t1", "ca");
             f.Files().Add("/a");
         },
         [](TFavFiles& f) {
             SetCommand(f, "t1", "cb");
             f.Folders().Add("/r|R|0");
         },
         "F[/x,/y,/a] D[/p|P|0,/q|Q|1,/r|R|0] T[t1=cb,t2=c2] P[/l.so=txt]",
         "F[/x,/y,/a] D[/p|P|0,/q|Q|1,/r|R|0] T[t1=ca,t2=c2] P[/l.so=txt]"},
        {"the same folder edited by both", [](TFavFiles& f) { f.Folders().Put(0, "/p|PA|0"); },
         [](TFavFiles& f) { f.Folders().Put(0, "/p|PB|2"); },
         "F[/x,/y] D[/p|PB|2,/q|Q|1] T[t1=c1,t2=c2] P[/l.so=txt]",
         "F[/x,/y] D[/p|PA|0,/q|Q|1] T[t1=c1,t2=c2] P[/l.so=txt]"},
        {"a tool removed by one, edited by the other", [](TFavFiles& f) { RemoveTool(f, "t1"); },
         [](TFavFiles& f) { SetCommand(f, "t1", "cb"); }, "F[/x,/y] D[/p|P|0,/q|Q|1] T[t1=cb,t2=c2] P[/l.so=txt]",
         "F[/x,/y] D[/p|P|0,/q|Q|1] T[t2=c2] P[/l.so=txt]"},
    };
    TempDir dir;
    const std::string name = dir.File("tessivo.xml");
    for (const auto& c : cases)
        for (bool aFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (aFirst ? ", a first" : ", b first"));
            WriteStartLists(name);
            TFavFiles a, b;
            // Both must load before either one writes. Otherwise the second would already hold the
            // first one's change and there would be nothing to merge.
            a.LoadFromFile(name);
            b.LoadFromFile(name);
            c.a(a);
            c.b(b);
            TFavFiles& first = aFirst ? a : b;
            TFavFiles& later = aFirst ? b : a;
            first.UpdateFile(name);
            later.UpdateFile(name);
            // The condition groups as (aFirst || !c.bThenA), so aThenB also serves the reverse
            // order when no separate result is given.
            const std::string expected = aFirst || !c.bThenA ? c.aThenB : c.bThenA;
            EXPECT_EQ(ListsIn(name), expected);
            // The later writer takes over the merged lists in memory as well. The first is not
            // compared, since it wrote before the other's change was in the file.
            EXPECT_EQ(Lists(later), expected);
            EXPECT_FALSE(later.Modified());
        }
}

// A file that does not parse when a change is to go into it is not written over: its lists would
// be lost. The change stays and goes in once the file reads again.
TEST(FavFilesTest, AChangeIsNotWrittenOverAFileThatNoLongerParses)
{
    TempDir dir;
    const std::string name = dir.File("tessivo.xml");
    WriteStartLists(name);
    TFavFiles a;
    a.LoadFromFile(name);
    a.Files().Add("/a");
    const std::string broken = "<data PropFormat=\"node\"><TFavFiles><Tools><o><Compiler>x";
    // Goes to the same path as name, behind the back of the instance that has already loaded the
    // good lists.
    dir.Write("tessivo.xml", broken);
    EXPECT_THROW(a.UpdateFile(name), Exception);
    EXPECT_EQ(TempDir::Read(name), broken);
    EXPECT_TRUE(a.Modified());
    WriteStartLists(name);
    // The instance is not loaded again in between, so "/a" can only come from the change it still
    // holds after the failed call.
    a.UpdateFile(name);
    EXPECT_EQ(ListsIn(name), "F[/x,/y,/a] D[/p|P|0,/q|Q|1] T[t1=c1,t2=c2] P[/l.so=txt]");
}

// Instances confirming changes at the same moment, each from no file: none is lost.
TEST(FavFilesTest, InstancesWritingAtOnceLoseNothing)
{
    TempDir dir;
    const std::string name = dir.File("tessivo.xml");
    constexpr int kInstances = 3, kChanges = 15;
    EXPECT_TRUE(RunForkedAtOnce(kInstances, [&](int p) {
        TFavFiles f;
        for (int i = 0; i < kChanges; ++i) {
            // The instance number makes every entry unique, for example "/2/14". Equal entries
            // from two instances would merge into one, and the count could no longer show a loss.
            f.Files().Add("/" + std::to_string(p) + "/" + std::to_string(i));
            // Updating after each single change makes the instances meet at the file often.
            // Reading, merging and writing must act as one step towards the others, or two could
            // start from the same state and the second would drop the first one's entry.
            f.UpdateFile(name);
        }
        AddTool(f, "t" + std::to_string(p), "c");
        f.UpdateFile(name);
    }));
    TFavFiles f;
    f.LoadFromFile(name);
    // 3 instances with 15 files each make 45 entries, and each adds one tool at the end.
    EXPECT_EQ(f.Files().Count(), kInstances * kChanges);
    EXPECT_EQ(f.Tools().Count(), kInstances);
}

TEST(EditorToolListTest, FindByExtensionWithAndWithoutChooser)
{
    TEditorToolList tools;
    TEditorTool* a = tools.Add();
    a->SetTitle("Delphi");
    a->SetExtensions(".pas;.dpr");
    TEditorTool* b = tools.Add();
    b->SetTitle("FPC");
    b->SetExtensions(".inc;.pas");
    // A tool without extensions must not turn up as a match for files that have none, such as
    // Makefile below.
    tools.Add()->SetTitle("ohne Erweiterung");

    // Both tools list .pas; without the chooser the first in list order wins. Upper and lower case
    // count as equal.
    EXPECT_EQ(tools.FindByExtension("/s/x.PAS", false), a);
    EXPECT_EQ(tools.FindByExtension("/s/y.inc", true), b) << "one candidate needs no question";
    EXPECT_EQ(tools.FindByExtension("/s/Makefile", true), nullptr) << "no extension matches no tool";
    // The dot belongs to the folder "/s.d", so the file still has no extension.
    EXPECT_EQ(tools.FindByExtension("/s.d/Makefile", false), nullptr);
    EXPECT_EQ(tools.FindByExtension("/s/x.c", false), nullptr);

    QStringList offered;
    int answer = mrOk;
    // Plays the user in the chooser: notes what is offered, picks an entry and closes with answer.
    // That variable is captured by reference, so setting it later changes the next reply.
    ScopedModal modal([&](QDialog& d) {
        auto& box = dynamic_cast<TwKvMessage&>(d);
        offered.clear();
        for (int i = 0; i < box.cbParameterList->count(); ++i)
            offered << box.cbParameterList->itemText(i);
        // Takes the second entry, because the first would give the same tool as a lookup without
        // the chooser.
        box.cbParameterList->setCurrentIndex(1);
        return answer;
    });
    EXPECT_EQ(tools.FindByExtension("/s/x.PAS", true), b);
    EXPECT_EQ(offered, (QStringList{"Delphi", "FPC"}));
    answer = mrCancel;
    // Cancelling gives no tool, even though an entry was selected in the box.
    EXPECT_EQ(tools.FindByExtension("/s/x.pas", true), nullptr);
}

TEST(EditorToolListTest, ShortCutsExchangeAndLegacyImport)
{
    TEditorToolList tools;
    TEditorTool* a = tools.Add();
    a->SetTitle("a");
    a->SetShortCut(ShortCut(VK_F9, TShiftState{ssCtrl}));
    TEditorTool* b = tools.Add();
    b->SetTitle("b");
    b->CommandLines().Add("make");
    EXPECT_EQ(tools.FindByShortCut(VK_F9, TShiftState{ssCtrl}), a);
    // The modifiers have to match exactly: neither a missing Ctrl nor an extra Shift finds the
    // tool.
    EXPECT_EQ(tools.FindByShortCut(VK_F9, TShiftState{}), nullptr);
    EXPECT_EQ(tools.FindByShortCut(VK_F9, TShiftState{ssCtrl, ssShift}), nullptr);
    tools.Exchange(0, 1);
    EXPECT_EQ(tools.Items(0)->Title(), "b");
    EXPECT_EQ(tools.Items(0)->CommandLines().First(), "make");
    EXPECT_EQ(tools.Items(1)->ShortCut(), ShortCut(VK_F9, TShiftState{ssCtrl}));
    EXPECT_EQ(tools.Count(), 2);

    TIniFile ini("");
    // The key is the extension and "^" separates the command lines, so this entry becomes a tool
    // titled "c-Compiler" for ".c" with the two lines "cc -c %f" and "ld %b.o".
    ini.WriteString("Tools", ".c", "cc -c %f^ld %b.o");
    EXPECT_FALSE(tools.ImportLegacyTools(ini)) << "a list with tools imports nothing";
    TEditorToolList fresh;
    EXPECT_FALSE(fresh.ImportLegacyTools(TIniFile("")));
    ASSERT_TRUE(fresh.ImportLegacyTools(ini));
    ASSERT_EQ(fresh.Count(), 1);
    const TEditorTool* t = fresh.Items(0);
    EXPECT_EQ(t->Title(), "c-Compiler");
    EXPECT_EQ(t->Extensions(), ".c");
    EXPECT_EQ(t->CommandLines().ToVector(), (std::vector<std::string>{"cc -c %f", "ld %b.o"}));
    EXPECT_TRUE(t->Compiler());
    EXPECT_TRUE(t->CaptureOutput());
    EXPECT_FALSE(t->Console());
    EXPECT_FALSE(t->FireAndForget());
}

TEST(LoadSavePluginListTest, FindForFile)
{
    TLoadSavePluginList list;
    TLoadSavePlugin* a = list.Add();
    a->SetExtensions("txt;.log");
    TLoadSavePlugin* b = list.Add();
    b->SetExtensions(".htm;html");
    // Extensions may be listed with or without the dot and match in any case, but only as a whole:
    // "xt" does not match inside "txt". A name ending in a bare dot has an empty extension and
    // finds nothing.
    struct Case {
        const char* file;
        TLoadSavePlugin* expected;
    } cases[] = {
        {"/d/a.TXT", a}, {"/d/b.log", a}, {"/d/c.HTML", b}, {"/d/d.htm", b},
        {"/d/README", nullptr}, {"/d.txt/README", nullptr}, {"/d/e.", nullptr}, {"/d/f.xt", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.FindForFile(c.file), c.expected) << c.file;
    TLoadSavePluginList copy;
    // The item added beforehand shows that CopyFrom replaces the list: two items remain, not
    // three.
    copy.Add();
    copy.CopyFrom(list);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(1)->Extensions(), ".htm;html");
}

TEST(FavFolderTest, SplitFavFolder)
{
    // An entry reads path|title|index. Blanks around the index are ignored, an index that is
    // missing or no number gives 0, and without a title the path serves as one.
    struct Case {
        const char* entry;
        const char* title;
        const char* folder;
        int index;
    } cases[] = {
        {"/home/u/src|Quellen|3", "Quellen", "/home/u/src", 3},
        {"/home/u/src|Quellen| 7 ", "Quellen", "/home/u/src", 7},
        {"/home/u/src|Quellen|x", "Quellen", "/home/u/src", 0},
        {"/home/u/src|Quellen", "Quellen", "/home/u/src", 0},
        {"/home/u/src", "/home/u/src", "/home/u/src", 0},
    };
    for (const Case& c : cases) {
        std::string title, folder;
        // Starts at -1, so an expected 0 proves that the call set the index.
        int index = -1;
        SplitFavFolder(c.entry, title, folder, index);
        EXPECT_EQ(title, c.title) << c.entry;
        EXPECT_EQ(folder, c.folder) << c.entry;
        EXPECT_EQ(index, c.index) << c.entry;
    }
    // An entry without bars is a path as a whole, and the paths come out in the order of the
    // entries.
    TStringList entries{"/a|A|1", "/b"}, paths;
    GetFavFolderPaths(entries, paths);
    EXPECT_EQ(paths.ToVector(), (std::vector<std::string>{"/a", "/b"}));
}
