/*
 * Checks TdmEditModule as the registry of highlighters: its component and display orders, the
 * choice of a highlighter by file name, the file dialog filters, and the colour files it saves and
 * loads. The filter tests change switches in the ini file while the module lives and expect its
 * next answers to follow them. The colour tests change one attribute of syCpp, save, put the old
 * colour back in memory and load again, so the colour found afterwards tells whether the file was
 * read. A save that is refused reports through a dialog, which KvModalHook answers in the test's
 * place.
 */
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "editor/TxEditHighlighter.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"
#include "shared/kl_forms.h"
#include "tests/support/TempDir.h"
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini = std::make_unique<TIniFile>(dir.File("tessivo.ini"));
        module = std::make_unique<TdmEditModule>(nullptr, ini.get());
    }
    // The hook outlives a single test, and the lambdas set below refer to local variables of their
    // test, so it must not stay installed.
    void TearDown() override { KvModalHook = nullptr; }
    std::string NameOf(const std::string& file) { return module->ComponentName(module->HighlighterForFile(file)); }

    // Reverse destruction takes down the module first, then the ini file it was given, then the
    // folder.
    TempDir dir;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TdmEditModule> module;
};

TEST_F(RegistryTest, ComponentsAndDisplayListInTheirOrder)
{
    ASSERT_EQ(module->ComponentCount(), 45);
    EXPECT_EQ(module->Components(0)->objectName(), "syCpp");
    EXPECT_EQ(module->Components(42)->objectName(), "SearchEngine");
    EXPECT_EQ(module->Components(44)->objectName(), "suoURIOpener");
    EXPECT_EQ(dmEditModule, module.get());
    // Display order is separate from component order: syCpp is component 0, while display entry 0
    // is syURI.
    EXPECT_EQ(module->Highlighters(0), module->Highlighter("syURI"));
    EXPECT_EQ(module->Highlighters(27), module->Highlighter("syModelicaSS"));
    EXPECT_EQ(module->Highlighters(41), module->Highlighter("syIdl"));
    // Valid display indexes run from 0 to 41. Just past either end the answer is null instead of a
    // failure.
    EXPECT_EQ(module->Highlighters(42), nullptr);
    EXPECT_EQ(module->Highlighters(-1), nullptr);
    // syGeneral exists as a component but has no place in the display list, hence -1.
    EXPECT_EQ(module->IndexOfHighlighter(module->Highlighter("syGeneral")), -1);
    EXPECT_EQ(module->Tag(module->Highlighter("syBatches")), 1);
    EXPECT_EQ(module->Tag(module->Highlighter("syClipper")), 1);
    EXPECT_EQ(module->Tag(module->Highlighter("syCpp")), 0);
    EXPECT_EQ(module->Highlighter("syGeneral")->DefaultFilter(), "");
    EXPECT_EQ(module->Highlighter("syCss")->DefaultFilter(), "Cascading Stylesheets (*.css)|*.css");
    // Destroying the module must also clear the global dmEditModule, or it would dangle.
    module.reset();
    EXPECT_EQ(dmEditModule, nullptr);
}

struct FileCase {
    const char* file;
    const char* component;
    const char* disabled; // switched off in [Filter] first, or nullptr
};

TEST_F(RegistryTest, HighlighterForFileByExtensionAndFilterSwitches)
{
    // Both syPascal and syPhp claim .inc: the first enabled one wins, and switching it off lets
    // the next take over. Case is ignored, as readme.TXT and p.Dsp show. The extension is what
    // follows the last dot of the file name itself, so "a.tar.gz" is looked up as gz and the dot
    // in "/src/d.pas/noext" does not count. Names without a match fall back to syURI.
    const FileCase cases[] = {
        {"unit.inc", "syPascal", nullptr},
        {"unit.inc", "syPhp", "syPascal"},
        {"x.prg", "syClipper", nullptr},
        {"readme.TXT", "syGalaxy", nullptr},
        {"readme.TXT", "syURI", "syGalaxy"},
        {"a.tar.gz", "syURI", nullptr},
        {"README", "syURI", nullptr},
        {"/src/Makefile", "syURI", nullptr},
        {"/src/d.v2/u.pas", "syPascal", nullptr},
        {"/src/d.pas/noext", "syURI", nullptr},
        {"x.asm", "syAssembler", nullptr},
        {"m.mo", "syModelicaSS", nullptr},
        {"p.Dsp", "syADSP21xx", nullptr},
        {"trailing.", "syURI", nullptr},
    };
    for (const FileCase& c : cases) {
        // Clears the switches of the previous case. Otherwise syPascal, turned off for the second
        // case, would still be missing when "/src/d.v2/u.pas" expects it.
        ini->EraseSection(vy_settings::secFilter);
        if (c.disabled)
            vy_settings::WriteHighlighterFilter(*ini, c.disabled, false);
        EXPECT_EQ(NameOf(c.file), c.component) << c.file << (c.disabled ? " without " : "")
                                               << (c.disabled ? c.disabled : "");
    }
}

TEST_F(RegistryTest, FiltersAndNameListsFollowTheSwitches)
{
    std::string all;
    module->BuildFilter(false, all);
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(all.rfind("Alle Dateien (*.*)|*.*|C++ Dateien", 0), 0u);
    EXPECT_EQ(module->FilterCount(false), 43); // 1 + 42 entries with a filter

    vy_settings::WriteHighlighterFilter(*ini, "syPascal", false);
    std::string filter;
    module->GetFilter(filter);
    EXPECT_EQ(filter.rfind("Alle Dateien (*.*)|*.*", 0), 0u);
    EXPECT_EQ(filter.find("Pascal"), std::string::npos);
    // One less than the 43 above, because syPascal is now off.
    EXPECT_EQ(module->FilterCount(true), 42);

    TStringList names;
    module->GetHighlighterNames(names);
    ASSERT_EQ(names.Count(), 41);
    EXPECT_EQ(names[5], "Visual Basic");
    // The object stored beside a name carries the display index, which need not equal the position
    // in the list: entry 5 holds 6.
    EXPECT_EQ(ObjectDisplayIndex(names.GetObject(5)), 6);

    // Filter-name entry k is the dialog's filter index k + 1 (counted from 1), its k-th pair of
    // description and masks.
    TStringList filterNames;
    module->GetFilterNames(filterNames);
    TStringList parts;
    std::size_t start = 0;
    // Splits at the bars and keeps the last part, which has none behind it. For "a|b" the parts
    // start at 0 and 2; the second search finds nothing, min turns that into the length 3, and
    // start becomes 4, which ends the loop.
    while (start <= filter.size()) {
        const std::size_t bar = std::min(filter.find('|', start), filter.size());
        parts.Add(filter.substr(start, bar - start));
        start = bar + 1;
    }
    // Must hold before the loop, which reads parts at index 2 * k for each filter name.
    ASSERT_EQ(parts.Count() / 2, filterNames.Count());
    for (int k = 0; k < filterNames.Count(); ++k)
        EXPECT_EQ(filterNames[k], parts[2 * k]) << k;
    EXPECT_EQ(ObjectDisplayIndex(filterNames.GetObject(5)), 6);
    EXPECT_EQ(filterNames.IndexOf("Pascal Dateien (*.pas,*.dpr,*.dpk,*.inc)"), -1);
}

TEST_F(RegistryTest, ColourFilesSaveIntoAFreshFolderAndReadBack)
{
    EXPECT_EQ(TdmEditModule::ColourFileName("syCpp"), "Cpp.syn");
    // Just the leading "sy" is cut off and the case of the rest is kept, so "sysSML" becomes
    // "sSML".
    EXPECT_EQ(TdmEditModule::ColourFileName("sysSML"), "sSML.syn");
    EXPECT_EQ(module->SettingsFolder(), dir.File("Filter"));

    TTxHighlighterAttributes* attr = module->Highlighter("syCpp")->AttributeByIndex(0);
    const TColor original = attr->Foreground();
    attr->SetForeground(0x123456);
    ASSERT_TRUE(module->SaveHighlighterSettings());
    const QDir folder(QString::fromStdString(dir.File("Filter")));
    // As many files as display entries. Two highlighters that shared a file name would lower the
    // count.
    EXPECT_EQ(folder.entryList(QDir::Files).size(), 42);
    for (const char* f : {"ModelicaSS.syn", "Modelica.syn", "sSML.syn", "URI.syn"})
        EXPECT_TRUE(folder.exists(f)) << f;

    // Puts the old colour back first, otherwise a load that did nothing would pass.
    attr->SetForeground(original);
    module->LoadHighlighterSettings();
    EXPECT_EQ(attr->Foreground(), 0x123456);
}

// Colour files that others may write are not read, and nothing is written into a colour
// folder that others may write (a link planted there would be written through).
TEST_F(RegistryTest, ColourFilesOthersCouldHaveChangedAreNeitherReadNorWritten)
{
    TTxHighlighterAttributes* attr = module->Highlighter("syCpp")->AttributeByIndex(0);
    const TColor original = attr->Foreground();
    attr->SetForeground(0x123456);
    ASSERT_TRUE(module->SaveHighlighterSettings());
    attr->SetForeground(original);
    const std::string folder = dir.File("Filter"), cpp = folder + "/Cpp.syn";
    // Mode 0666 lets group and others write the file. The load must skip it and leave the colour
    // in memory alone.
    ASSERT_EQ(::chmod(cpp.c_str(), 0666), 0);
    module->LoadHighlighterSettings();
    EXPECT_EQ(attr->Foreground(), original);

    // The file gets its strict mode back before the folder is opened up, so the folder alone can
    // be the reason for the refusal.
    ASSERT_EQ(::chmod(cpp.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    module->LoadHighlighterSettings();
    EXPECT_EQ(attr->Foreground(), original);
    const std::string before = TempDir::Read(cpp);
    QString shown;
    // Collects the text of the dialog's labels and returns a result at once, so the test does not
    // wait for a user.
    KvModalHook = [&](QDialog& dialog) {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            shown += label->text() + "\n";
        return 1;
    };
    // Differs from the 0x123456 already in the file, so a write that did take place would show in
    // the comparison with before.
    attr->SetForeground(0x654321);
    EXPECT_FALSE(module->SaveHighlighterSettings());
    EXPECT_TRUE(shown.contains(QString::fromUtf8("kann auch von anderen Benutzern geändert werden"))) << shown.toStdString();
    EXPECT_EQ(TempDir::Read(cpp), before);
    attr->SetForeground(original);
}

// The whole way to a colour file counts: the user's own link to one in a folder that lies in a
// world-writable folder is not followed, though the same link through the user's own folders is.
TEST_F(RegistryTest, AColourFileReachedThroughAWorldWritableFolderIsNotRead)
{
    TTxHighlighterAttributes* attr = module->Highlighter("syCpp")->AttributeByIndex(0);
    const TColor original = attr->Foreground();
    attr->SetForeground(0x123456);
    ASSERT_TRUE(module->SaveHighlighterSettings());
    attr->SetForeground(original);
    const std::string cpp = dir.File("Filter/Cpp.syn"), moved = dir.File("open/sub/Cpp.syn");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.File("open/sub"))));
    // The file moves away first, because symlink fails if the name is already taken.
    ASSERT_EQ(::rename(cpp.c_str(), moved.c_str()), 0);
    ASSERT_EQ(::symlink(moved.c_str(), cpp.c_str()), 0);
    // Neither the link, the file nor its direct folder changes mode. The open folder lies one
    // level higher, so checking the file and its parent would not be enough.
    ASSERT_EQ(::chmod(dir.File("open").c_str(), 0777), 0);
    module->LoadHighlighterSettings();
    EXPECT_EQ(attr->Foreground(), original);
    // The link stays and just this mode changes, which proves that the folder, not the link,
    // stopped the first load.
    ASSERT_EQ(::chmod(dir.File("open").c_str(), 0755), 0);
    module->LoadHighlighterSettings();
    EXPECT_EQ(attr->Foreground(), 0x123456);
    attr->SetForeground(original);
}

TEST_F(RegistryTest, AColourFolderThatIsAFileIsReported)
{
    // A plain file occupies the name of the colour folder, so the folder cannot be created.
    dir.Write("Filter", "not a folder");
    QString shown;
    KvModalHook = [&](QDialog& dialog) {
        for (QLabel* label : dialog.findChildren<QLabel*>())
            shown += label->text() + "\n";
        return 1;
    };
    EXPECT_FALSE(module->SaveHighlighterSettings());
    // The message has to name the path that is in the way.
    EXPECT_TRUE(shown.contains("Filter")) << shown.toStdString();
    module->LoadHighlighterSettings(); // no folder: nothing is read, nothing fails
}

} // namespace
