/*
 * Pins the layout of the settings file: key names, defaults, stored forms, and how damaged or
 * absent values read back. A test typically fills an ini object through the Write functions or
 * SetText, then compares the whole text or reads the values back through the matching Read
 * functions. Two tests also hold the key lists together: one walks the program's lists against a
 * table of defaults kept here, the other compares those lists with the declarations found in the
 * header's source text. The tests share no state, as each builds its own ini object or temporary
 * folder.
 */
#include "app/options/vy_settings.h"
#include "platform/IniFile.h"
#include "shared/kl_ini.h"
#include "tests/support/TempDir.h"
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>

using namespace vy_settings;

namespace {

// The defaults the settings file is described with, by "Section.Key" in their stored form. Every
// key of the program's list must have one here, so a key added without a default fails.
const std::map<std::string, std::string>& DescribedDefaults()
{
    // Built once, on the first call, and handed out by reference, so iterators into it stay valid
    // for the whole run. Numbers and switches are kept as text so that one map can serve all four
    // kinds of setting.
    static const std::map<std::string, std::string> defaults = {
        {"Settings.Userspecific", "1"},
        {"Options.SaveDesktop", "1"},
        {"Options.SaveWindowPos", "1"},
        {"Options.SingleInstance", "0"},
        {"Options.ExtendedSearch", "0"},
        {"Options.DeleteBeforeSave", "0"},
        {"Options.MultipleFileManagerTabs", "0"},
        {"Options.UserDefinedColors", "0"},
        {"Options.Backupfiles", "0"},
        {"Options.FileManagerDblClick", "0"},
        {"Options.Theme", "Default"},
        {"Options.MonitorClipboard", "0"},
        {"Options.FileManagerViewStyle", "0"},
        {"Editor.Background", std::to_string(clWindow)},
        {"Editor.Foreground", std::to_string(clWindowText)},
        {"Editor.AnsiFont", "Courier New"},
        {"Editor.OemFont", "Lucida Console"},
        {"Editor.TabWidth", "2"},
        {"Editor.WordWrap", "0"},
        {"Editor.Gutter", "1"},
        {"Editor.GutterColor", std::to_string(clBtnFace)},
        {"Editor.ShowLineNumbers", "1"},
        {"Editor.ShowLineNumbersMod5", "0"},
        {"Editor.RightEdge", "80"},
        {"Editor.RightEdgeColor", std::to_string(0xC0C0C0)},
        {"Editor.ActiveLine", std::to_string(0x1FFFFFFF)},
        // The window's bounds and divider: their defaults come from the window (below).
        {"Editor.Left", "0"},
        {"Editor.Top", "0"},
        {"Editor.Width", "0"},
        {"Editor.Height", "0"},
        {"Editor.FileManagerDivider", "0"},
        {"Editor.Maximized", "0"},
        {"Editor.FileManagerMin", "190"},
        {"Editor.FileManagerMax", "444"},
        {"Editor.MultiPanelMin", "100"},
        {"Editor.MultiPanelMax", "250"},
        {"Editor.LastDir", ""},
        {"Editor.LastFilter", "0"},
        {"Print.MarginTop", "25"},
        {"Print.MarginLeft", "25"},
        {"Print.MarginBottom", "25"},
        {"Print.MarginRight", "25"},
        {"Print.Orientation", "0"},
        {"Scripts.LastDir", ""},
        {"Scripts.Toolbar", "1"},
        {"FilePanel.Toolbar", "1"},
        {"Tabs.Count", "0"},
        {"Tabs.Active", "0"},
    };
    return defaults;
}

// The dotted form is what the defaults map, ListedKeys and the names taken from the header have in
// common; a change here must be made to all three or the set comparisons fail.
std::string KeyName(const char* section, const char* ident) { return std::string(section) + "." + ident; }

// "Section.Key" of every key the program's list holds.
std::set<std::string> ListedKeys()
{
    // A set, so order does not matter and a key that stands in two lists counts once.
    std::set<std::string> keys;
    for (const auto* k : kBoolSettings)
        keys.insert(KeyName(k->section, k->ident));
    for (const auto* k : kIntSettings)
        keys.insert(KeyName(k->section, k->ident));
    for (const auto* k : kStringSettings)
        keys.insert(KeyName(k->section, k->ident));
    for (const auto* k : kColorSettings)
        keys.insert(KeyName(k->section, k->ident));
    return keys;
}

} // namespace

TEST(SettingsLayoutTest, EveryKeyReadsItsDefaultOnAnEmptyFile)
{
    TIniFile ini("");
    const auto& described = DescribedDefaults();
    // Takes the value already turned into text, so the four loops below differ only in how they
    // convert: a switch becomes "1" or "0", and a colour its signed decimal number.
    const auto check = [&](const char* section, const char* ident, const std::string& read) {
        const auto it = described.find(KeyName(section, ident));
        // ADD_FAILURE does not leave the test, so one run names every key that lacks a default
        // instead of stopping at the first. The branch also keeps the end iterator from being
        // dereferenced.
        if (it == described.end())
            ADD_FAILURE() << KeyName(section, ident) << " has no described default in this test";
        else
            EXPECT_EQ(read, it->second) << it->first;
    };
    for (const auto* k : kBoolSettings)
        check(k->section, k->ident, ReadSetting(ini, *k) ? "1" : "0");
    for (const auto* k : kIntSettings)
        check(k->section, k->ident, std::to_string(ReadSetting(ini, *k)));
    for (const auto* k : kStringSettings)
        check(k->section, k->ident, ReadSetting(ini, *k));
    for (const auto* k : kColorSettings)
        check(k->section, k->ident, std::to_string(ReadSetting(ini, *k)));
    // The loops above go from the program's list to the table. This comparison covers the other
    // direction: a default left behind after its key was removed shows up here.
    std::set<std::string> describedNames;
    for (const auto& [name, value] : described)
        describedNames.insert(name);
    EXPECT_EQ(ListedKeys(), describedNames) << "a described default whose key the program does not list";
    // Width has 0 in the table, yet this read gives 640: the third argument takes the place of the
    // stored default when the key is absent.
    EXPECT_EQ(ReadSetting(ini, editor::Width, 640), 640); // the designed bounds come from the window
    const std::string home = QDir::homePath().toStdString();
    // The plain read of LastDir gave an empty string above; the folder read turns the same absent
    // key into the home folder.
    EXPECT_EQ(ReadFolderSetting(ini, editor::LastDir), home);
    EXPECT_EQ(ReadFolderSetting(ini, scripts::LastDir), home);
    EXPECT_TRUE(ReadHighlighterFilter(ini, "syURI"));
    EXPECT_TRUE(ReadRecentFiles(ini, secHistory).empty());
    EXPECT_EQ(ReadPrintOrientation(ini), poPortrait);
    // Must stay after the reads above, since it checks that none of them left a key or a section
    // behind.
    EXPECT_EQ(ini.Text(), ""); // reading writes nothing
}

// The list the test above walks holds every key the layout declares: read from the header itself,
// so that a key declared but not listed is seen.
TEST(SettingsLayoutTest, TheKeyListHoldsEveryDeclaredKey)
{
    // The header is read from the source tree at run time, two levels above the test data folder,
    // so moving either one breaks this path.
    const std::string header = TempDir::Read(std::string(TX_TEST_DATA) + "/../../app/options/vy_settings.h");
    // Stops here if nothing could be read; going on would report every listed key as undeclared
    // and hide the real cause.
    ASSERT_FALSE(header.empty());
    const QString text = QString::fromStdString(header);
    std::map<QString, QString> sections;
    // Maps the name of a section constant to the section's text, so secHistory = "History" gives
    // sections["secHistory"] = "History". The pattern follows the exact spelling and spacing of
    // the declarations; one that is laid out differently is not matched.
    for (auto m = QRegularExpression(R"re(inline constexpr const char\* (sec\w+) = "(\w+)";)re").globalMatch(text);
         m.hasNext();) {
        const QRegularExpressionMatch one = m.next();
        sections[one.captured(1)] = one.captured(2);
    }
    std::set<std::string> declared;
    // Needs the section map from the loop above, because a setting's declaration names its section
    // by the constant and not by its text. The pattern stops after the key's name, so the default
    // that may follow can take any form.
    for (auto m = QRegularExpression(R"re(inline constexpr T\w+Setting \w+\{(sec\w+), "(\w+)")re").globalMatch(text);
         m.hasNext();) {
        const QRegularExpressionMatch one = m.next();
        // Checked before the lookup below, as operator[] would add an unknown constant with an
        // empty name and produce a key such as ".Width".
        ASSERT_TRUE(sections.count(one.captured(1))) << one.captured(1).toStdString();
        declared.insert((sections[one.captured(1)] + "." + one.captured(2)).toStdString());
    }
    // Guards the patterns themselves: the defaults table has 48 keys, so a count of 40 or fewer
    // means that declarations were no longer recognised.
    EXPECT_GT(declared.size(), 40u);
    EXPECT_EQ(ListedKeys(), declared) << "list a new key in its kind's list (kBoolSettings, ...) in vy_settings.h, "
                                         "and its default in the test above";
}

TEST(SettingsLayoutTest, StoredForms)
{
    TIniFile ini("");
    WriteSetting(ini, options::SingleInstance, true);
    WriteSetting(ini, editor::WordWrap, false);
    // System colours have the top bit set, so as a signed 32-bit number clWindow is stored as
    // -2147483643. An ordinary colour stays positive: 0xC0C0C0 becomes 12632256.
    WriteSetting(ini, editor::Background, clWindow);
    WriteSetting(ini, editor::ActiveLine, clNone);
    WriteSetting(ini, editor::RightEdgeColor, 0xC0C0C0);
    // Margins lose their fraction toward zero. 19.9 is stored as 19, where rounding would give 20,
    // and -0.5 as 0, where rounding down would give -1.
    WritePrintMargin(ini, print::MarginTop, 19.9);
    WritePrintMargin(ini, print::MarginLeft, -0.5);
    WritePrintOrientation(ini, poLandscape);
    WriteHighlighterFilter(ini, "syCpp", false);
    // Compares the complete text, so the order counts too: sections and keys stand in the order
    // they were first written, with CR LF line ends and a blank line between sections.
    EXPECT_EQ(ini.Text(),
              "[Options]\r\nSingleInstance=1\r\n\r\n"
              "[Editor]\r\nWordWrap=0\r\nBackground=-2147483643\r\nActiveLine=536870911\r\nRightEdgeColor=12632256\r\n\r\n"
              "[Print]\r\nMarginTop=19\r\nMarginLeft=0\r\nOrientation=1\r\n\r\n"
              "[Filter]\r\nsyCpp=0\r\n");
    // Written as "syCpp" and read as "SYCPP": the highlighter's name is found whatever its case.
    // The stored 0 is what makes this false, since an absent name reads as true.
    EXPECT_FALSE(ReadHighlighterFilter(ini, "SYCPP"));

    // Replaces everything written so far and uses bare LF line ends, which are read as well.
    // SingleInstance is off by default, so its true below comes from the stored 2; SaveWindowPos
    // is on by default, so its false comes from the stored 0. The orientation 7 is neither of the
    // two known values and reads as portrait.
    ini.SetText("[Options]\nSaveDesktop=-1\nSingleInstance=2\nSaveWindowPos=0\nExtendedSearch=yes\n"
                "[Print]\nOrientation=7\n");
    EXPECT_TRUE(ReadSetting(ini, options::SaveDesktop));
    EXPECT_TRUE(ReadSetting(ini, options::SingleInstance));
    EXPECT_FALSE(ReadSetting(ini, options::SaveWindowPos));
    EXPECT_FALSE(ReadSetting(ini, options::ExtendedSearch)); // not a number: the default
    EXPECT_EQ(ReadPrintOrientation(ini), poPortrait);
}

TEST(SettingsLayoutTest, LastDirThatNoLongerExistsReadsAsTheHomeFolder)
{
    TempDir dir;
    TIniFile ini("");
    // Both folder keys go through the same two steps: an existing folder comes back unchanged,
    // then a path that was never created falls back. File() merely builds a path, so nothing has
    // to be deleted.
    for (const TStringSetting& key : {editor::LastDir, scripts::LastDir}) {
        WriteSetting(ini, key, dir.Path());
        EXPECT_EQ(ReadFolderSetting(ini, key), dir.Path());
        WriteSetting(ini, key, dir.File("deleted"));
        EXPECT_EQ(ReadFolderSetting(ini, key), QDir::homePath().toStdString());
    }
}

TEST(SettingsLayoutTest, RecentFilesCloseUpAndStayAtTen)
{
    TIniFile ini("");
    // The entries are out of order, one is empty and one lies past the tenth. Reading goes by
    // number and not by position in the file, so MRU1 comes before MRU3; the empty MRU2 is dropped
    // and MRU11 is not looked at.
    ini.SetText("[History]\r\nMRU3=/c.txt\r\nMRU1=/a.txt\r\nMRU2=\r\nMRU11=/beyond.txt\r\n");
    std::vector<std::string> files = ReadRecentFiles(ini, secHistory);
    EXPECT_EQ(files, (std::vector<std::string>{"/a.txt", "/c.txt"}));
    WriteRecentFiles(ini, secHistory, files);
    // Writing two names refills MRU1 and MRU2 and removes the leftover MRU3, which would otherwise
    // list /c.txt twice. MRU11 is outside the ten entries the list owns and is left as it was.
    EXPECT_EQ(ini.Text(), "[History]\r\nMRU1=/a.txt\r\nMRU2=/c.txt\r\nMRU11=/beyond.txt\r\n");

    std::vector<std::string> many;
    // Twelve names are two more than the list holds. The first ten are kept and the tail is cut,
    // so a caller has to put the names that matter most in front.
    for (int i = 1; i <= 12; ++i)
        many.push_back("/f" + std::to_string(i));
    WriteRecentFiles(ini, secProjectHistory, many);
    std::vector<std::string> back = ReadRecentFiles(ini, secProjectHistory);
    ASSERT_EQ(back.size(), 10u);
    EXPECT_EQ(back.front(), "/f1");
    EXPECT_EQ(back.back(), "/f10");
    EXPECT_FALSE(ini.ValueExists(secProjectHistory, "MRU11"));
}

TEST(SettingsLayoutTest, ToolbarLayout)
{
    TIniFile ini("");
    // The tests below depend on these two places in the table, one a toolbar and one a panel, so
    // the names are checked first; a reordered table then fails here and not in the long text
    // comparison.
    const TLayoutWindow& toolbar = kLayoutWindows[1];
    const TLayoutWindow& panel = kLayoutWindows[15];
    ASSERT_STREQ(toolbar.name, "tbFileToolbar");
    ASSERT_STREQ(panel.name, "dpMessages");

    TToolbarLayout t;
    t.dockedTo = "dkTop";
    t.dockRow = 1;
    t.dockPos = 120;
    t.floatRightX = 300;
    t.dpSplitWidth = 99; // not a toolbar key
    WriteToolbarLayout(ini, toolbar, t);
    TToolbarLayout p;
    p.dockedTo = "+";
    p.visible = false;
    p.dpFloatingWidth = 400;
    WriteToolbarLayout(ini, panel, p);
    TToolbarLayout nowhere;
    // A window that is not placed gets no section at all, which the text below shows and the last
    // check of this test relies on.
    nowhere.placed = false;
    WriteToolbarLayout(ini, kLayoutWindows[0], nowhere);
    // Both kinds share the keys from Rev to FloatTop. After those a toolbar has FloatRightX, while
    // a panel has the six DP keys, so the dpSplitWidth of 99 set above leaves no trace.
    EXPECT_EQ(ini.Text(),
              "[Toolbar_tbFileToolbar]\r\nRev=2000\r\nVisible=1\r\nDockedTo=dkTop\r\nLastDock=\r\nDockRow=1\r\n"
              "DockPos=120\r\nFloatLeft=0\r\nFloatTop=0\r\nFloatRightX=300\r\n\r\n"
              "[Toolbar_dpMessages]\r\nRev=2000\r\nVisible=0\r\nDockedTo=+\r\nLastDock=\r\nDockRow=0\r\nDockPos=0\r\n"
              "FloatLeft=0\r\nFloatTop=0\r\nDPDockedWidth=0\r\nDPDockedHeight=0\r\nDPFloatingWidth=400\r\n"
              "DPFloatingHeight=0\r\nDPSplitWidth=0\r\nDPSplitHeight=0\r\n");

    TToolbarLayout r;
    // The third argument is the visibility to assume when the key is absent. It is given here as
    // the opposite of the stored value, and again for the panel, so the results show that the
    // stored value wins.
    ASSERT_TRUE(ReadToolbarLayout(ini, toolbar, false, r));
    EXPECT_EQ(r.dockedTo, "dkTop");
    EXPECT_EQ(r.dockPos, 120);
    EXPECT_EQ(r.floatRightX, 300);
    EXPECT_TRUE(r.visible);
    ASSERT_TRUE(ReadToolbarLayout(ini, panel, true, r));
    EXPECT_EQ(r.dpFloatingWidth, 400);
    EXPECT_FALSE(r.visible);

    ini.DeleteKey("Toolbar_dpMessages", "Visible");
    ASSERT_TRUE(ReadToolbarLayout(ini, panel, true, r));
    EXPECT_TRUE(r.visible); // missing: the window's current visibility

    // A section with another Rev is refused as a whole. The number is then put back to 2000, so
    // that the next refusal can come only from the empty DockedTo.
    ini.WriteInteger("Toolbar_tbFileToolbar", "Rev", 1999);
    EXPECT_FALSE(ReadToolbarLayout(ini, toolbar, true, r));
    ini.WriteInteger("Toolbar_tbFileToolbar", "Rev", 2000);
    ini.WriteString("Toolbar_tbFileToolbar", "DockedTo", "");
    EXPECT_FALSE(ReadToolbarLayout(ini, toolbar, true, r));
    EXPECT_FALSE(ReadToolbarLayout(ini, kLayoutWindows[0], true, r)); // no section
}

TEST(SettingsLayoutTest, SessionEntries)
{
    TIniFile ini("");
    TSessionEntry text;
    text.fileName = "/a b/\"quoted\".txt";
    text.line = 12;
    text.column = 5;
    // The order is set, x, y, which gives 2_BookMark7X=3 and 2_BookMark7Y=40. Bookmarks that are
    // not set write no keys.
    text.bookmarks[7] = {true, 3, 40};
    WriteSessionEntry(ini, 2, text);
    TSessionEntry hex;
    hex.fileName = "/bin.dat";
    hex.hex = true;
    hex.line = 99;
    hex.bookmarks[0] = {true, 1, 1};
    WriteSessionEntry(ini, 0, hex);
    EXPECT_EQ(ini.Text(), "[Tabs]\r\n2_Filename=/a b/\"quoted\".txt\r\n2_Hex=0\r\n2_Line=12\r\n2_Column=5\r\n"
                          "2_BookMark7X=3\r\n2_BookMark7Y=40\r\n0_Filename=/bin.dat\r\n0_Hex=1\r\n");

    TSessionEntry r = ReadSessionEntry(ini, 2);
    EXPECT_EQ(r.fileName, text.fileName);
    EXPECT_EQ(r.line, 12);
    EXPECT_TRUE(r.bookmarks[7].set);
    EXPECT_EQ(r.bookmarks[7].y, 40);
    EXPECT_FALSE(r.bookmarks[6].set);
    // The line and column of a hex entry were not stored, so they read as 1, the first position,
    // and not as 99 or 0.
    r = ReadSessionEntry(ini, 0);
    EXPECT_TRUE(r.hex);
    EXPECT_EQ(r.line, 1);
    EXPECT_EQ(r.column, 1);
    ini.WriteInteger(secTabs, "5_BookMark1X", 4); // a line of 0 is no bookmark
    EXPECT_FALSE(ReadSessionEntry(ini, 5).bookmarks[1].set);
}

TEST(SettingsLayoutTest, OldTools)
{
    TIniFile ini("");
    // The part before "=" is the extension with its dot. The command text is kept whole, with "^"
    // between its command lines, so splitting is left to whoever uses it.
    ini.SetText("[Tools]\n.pas=dcc32 %f^echo done\n.c=cc %f\n");
    std::vector<TOldTool> tools = ReadOldTools(ini);
    ASSERT_EQ(tools.size(), 2u);
    EXPECT_EQ(tools[0].extension, ".pas");
    EXPECT_EQ(tools[0].commandLines, "dcc32 %f^echo done");
    EXPECT_EQ(tools[1].extension, ".c");
}

TEST(SettingsLayoutTest, ThroughTheSettingsFileQuotedValuesSurvive)
{
    TempDir dir;
    std::string name = dir.File("s.ini");
    {
        // The block ends this object before a second one opens the same file, so the values
        // compared below come from the disk and not from memory.
        TkvIniFile ini(name, 0);
        WriteSetting(ini, options::Theme, "\"Office\"");
        // Quotes around a value and blanks in front of it are what ini readers commonly strip, so
        // both have to survive the round trip.
        WriteRecentFiles(ini, secHistory, {"\"x\"", " lead.txt"});
    }
    TkvIniFile ini(name, 0);
    EXPECT_EQ(ReadSetting(ini, options::Theme), "\"Office\"");
    EXPECT_EQ(ReadRecentFiles(ini, secHistory), (std::vector<std::string>{"\"x\"", " lead.txt"}));
}

// Names are bytes: a line break, a leading "%", a tab or bytes that are no UTF-8 come back whole
// from the recent-file lists and the last folders, as they do from [Tabs].
TEST(SettingsLayoutTest, StoredNamesKeepEveryByte)
{
    TempDir dir;
    const std::vector<std::string> names = {"/a\nb.txt", "/cr\r.txt", "%lead", "/tab\there", "/latin\xE4\xFF.txt",
                                            "/plain.txt"};
    const std::string folder = dir.File("new\nline \xFF");
    // The folder must really exist, because ReadFolderSetting answers with the home folder for a
    // missing one and the comparison below would then say nothing about the bytes.
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string name = dir.File("s.ini");
    {
        TkvIniFile ini(name, 0);
        WriteRecentFiles(ini, secHistory, names);
        WriteRecentFiles(ini, secProjectHistory, {names[0]});
        WriteFolderSetting(ini, editor::LastDir, folder);
    }
    TkvIniFile ini(name, 0);
    EXPECT_EQ(ReadRecentFiles(ini, secHistory), names);
    EXPECT_EQ(ReadRecentFiles(ini, secProjectHistory), (std::vector<std::string>{names[0]}));
    EXPECT_EQ(ReadFolderSetting(ini, editor::LastDir), folder);
    // Reads past ReadRecentFiles to see the raw value: the sixth name needs no special form, so
    // other readers of the file still find it as plain text.
    EXPECT_EQ(ini.ReadString(secHistory, "MRU6", ""), "/plain.txt") << "a plain name is stored as it is";
}
