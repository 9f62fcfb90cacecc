// Every writer of the program, run in a child process that is killed (SIGKILL) just before one of
// its calls that change the disk: at each such call of a small file, and at every call but the
// bulk of the writes of a large one. Afterwards the file holds its old or its new content whole,
// or the old content lies whole in the named copy beside it; a new file is not there or whole.
// What else the kill left goes at the next save, and a document's next open offers the copy back
// as an interrupted save, "Ja" the default, or removes it unasked when the new text was whole.
#include "app/documents/vy_tabs.h"
#include "app/options/vy_opt.h"
#include "app/options/vy_settings.h"
#include "app/vy_class.h"
#include "app/vy_syn.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "editor/TxExportHTML.h"
#include "editor/TxExportRTF.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "platform/AtomicFile.h"
#include "platform/FileOperations.h"
#include "platform/IniFile.h"
#include "shared/kl_forms.h"
#include "shared/kl_ini.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriterHarness.h"
#include <QCheckBox>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The calls a whole, unkilled run makes, in order; none when it failed.
std::optional<std::vector<std::string>> CallsOf(const std::function<void()>& write)
{
    const TForkedRun run = RunForked([&](std::string& calls) {
        TAtomicFile::SetStepHookForTest([&](const char* call) { calls += std::string(call) + "\n"; });
        write();
        TAtomicFile::SetStepHookForTest(nullptr);
        return 0;
    });
    if (!run.ExitedWith(0))
        return std::nullopt;
    std::vector<std::string> calls;
    for (std::size_t at = 0, end; (end = run.told.find('\n', at)) != std::string::npos; at = end + 1)
        calls.push_back(run.told.substr(at, end - at));
    return calls;
}

// Runs write in a child killed just before its call number at (from 0); false when it was not
// killed there.
bool KilledAt(int at, const std::function<void()>& write)
{
    return RunForked([&](std::string&) {
               int count = 0;
               TAtomicFile::SetStepHookForTest([&](const char*) {
                   if (count++ == at)
                       raise(SIGKILL);
               });
               write();
               return 0;
           })
        .Killed(SIGKILL);
}

// Every call of a short run; of a long one every call that is not a write, the first and last of
// each run of writes and about twenty writes spread over the rest.
std::vector<int> KillPoints(const std::vector<std::string>& calls)
{
    const int n = static_cast<int>(calls.size());
    const int stride = std::max(1, n / 20);
    std::vector<int> points;
    for (int i = 0; i < n; ++i) {
        const bool write = calls[i] == "write";
        if (!write || i % stride == 0 || i == 0 || calls[i - 1] != "write" || i + 1 == n || calls[i + 1] != "write")
            points.push_back(i);
    }
    return points;
}

void ClearFolder(const std::string& folder)
{
    for (const std::string& e : TempDir::Entries(folder)) {
        const std::string path = folder + "/" + e;
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
            ClearFolder(path);
            rmdir(path.c_str());
        } else {
            unlink(path.c_str());
        }
    }
}

bool IsHidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

// What a file holds; none when there is no file.
std::optional<std::string> ContentOf(const std::string& fileName)
{
    struct stat st;
    if (lstat(fileName.c_str(), &st) != 0)
        return std::nullopt;
    return TempDir::Read(fileName);
}

// Plays the main window's part for the tab: the plug-in for ".plg" files, and the save dialog,
// which answers saveAs.
class TKillHost : public TkvMainHost {
public:
    std::string PlugInForFile(const std::string& name) const override
    {
        return name.size() > 4 && name.substr(name.size() - 4) == ".plg" ? TX_TEST_PLUGIN : std::string();
    }
    bool ExecuteSaveDialog(std::string& fileName) override
    {
        fileName = saveAs;
        return !saveAs.empty();
    }
    std::string saveAs;
};

struct TKillCase {
    const char* name;
    // Tab saves: the document's name and the backup mode, with a second hard link or without.
    const char* file;
    int backups;
    bool linked;
    // Lines of the old and of the new text.
    int lines;
    // A new document, saved under a name that has no file yet.
    bool fresh = false;
};
void PrintTo(const TKillCase& c, std::ostream* os) { *os << c.name; }

class WriterKills : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini = std::make_unique<TIniFile>(settings.File("tessivo.ini"));
        module = std::make_unique<TdmEditModule>(nullptr, ini.get());
        MainHost = &host;
        // Answered as a user in a hurry answers: Return.
        KvModalHook = [this](QDialog& d) {
            ++asked;
            const auto* dialog = dynamic_cast<TKelvraDialog*>(&d);
            pressed = dialog && dialog->DefaultButton() ? dialog->DefaultButton()->text() : QString();
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(&d, &enter);
            return d.result();
        };
    }
    void TearDown() override
    {
        MainHost = nullptr;
        KvModalHook = nullptr;
    }

    // Kills write at every point and checks what is left. prepare puts the old state in place
    // (no file at target for a new one); others are the names besides target that a whole save
    // leaves. For documents, reopen opens the file as the program does (offering the copy back,
    // answered by Return).
    void KillEverywhere(const std::string& target, const std::function<void()>& prepare,
                        const std::function<void()>& write, const std::set<std::string>& others,
                        const std::function<void()>& reopen = nullptr, const std::string& backup = std::string())
    {
        prepare();
        const std::optional<std::string> old = ContentOf(target);
        const std::string oldBackup = backup.empty() ? std::string() : TempDir::Read(backup);
        struct stat st;
        const bool linked = old && stat(target.c_str(), &st) == 0 && st.st_nlink > 1;
        const std::optional<std::vector<std::string>> run = CallsOf(write);
        ASSERT_TRUE(run && !run->empty());
        const std::vector<std::string>& calls = *run;
        const std::optional<std::string> complete = ContentOf(target);
        ASSERT_TRUE(complete);
        ASSERT_NE(complete, old);
        std::set<std::string> whole = others;
        whole.insert(target.substr(target.rfind('/') + 1));
        ASSERT_EQ(TempDir::Entries(dir.Path()), whole);
        const std::string link = target + ".link";
        for (int at : KillPoints(calls)) {
            SCOPED_TRACE("killed before call " + std::to_string(at) + " (" + calls[at] + ") of " +
                         std::to_string(calls.size()));
            ClearFolder(dir.Path());
            prepare();
            const ino_t before = stat(target.c_str(), &st) == 0 ? st.st_ino : 0;
            ASSERT_TRUE(KilledAt(at, write));
            const std::optional<std::string> now = ContentOf(target);
            const std::vector<std::string> copies = TAtomicFile::KeptCopiesOf(target);
            for (const std::string& copy : copies)
                EXPECT_EQ(ContentOf(copy), old) << copy << " holds no whole copy of the old text";
            EXPECT_TRUE(now == old || now == complete || copies.size() == 1)
                << "the file is torn (" << now.value_or("").size() << " bytes) and no copy holds the old text";
            EXPECT_LE(copies.size(), 1u);
            if (linked) {
                EXPECT_EQ(stat(target.c_str(), &st), 0);
                EXPECT_EQ(st.st_ino, before);
                EXPECT_EQ(TempDir::Read(link), now);
            }
            if (!backup.empty()) {
                const std::string b = TempDir::Read(backup);
                EXPECT_TRUE(b == oldBackup || b == old) << "the backup is torn (" << b.size() << " bytes)";
            }
            std::set<std::string> left = TempDir::Entries(dir.Path());
            for (const std::string& copy : copies)
                left.erase(copy.substr(copy.rfind('/') + 1));
            std::erase_if(left, [&](const std::string& e) { return whole.count(e) > 0; });
            for (const std::string& e : left)
                EXPECT_TRUE(IsHidden(e)) << "left beside the file: " << e;
            if (!copies.empty() && reopen) {
                asked = 0;
                pressed.clear();
                reopen();
                if (now == complete) {
                    EXPECT_EQ(asked, 0) << "a copy beside the whole new text was asked about";
                    EXPECT_EQ(ContentOf(target), complete);
                } else {
                    EXPECT_EQ(asked, 1) << "the copy was not offered";
                    EXPECT_EQ(pressed, "&Ja");
                    EXPECT_EQ(ContentOf(target), old);
                }
                EXPECT_TRUE(TAtomicFile::KeptCopiesOf(target).empty());
            }
            // The next save, whole, clears what the kill left; a copy not put back stays.
            if (!left.empty() || at % 7 == 0) {
                // A writer that finds its content in place already writes nothing (and one that
                // copies to a new name asks for the name to be free).
                if (ContentOf(target) == complete) {
                    if (old)
                        dir.Write(target.substr(target.rfind('/') + 1), *old);
                    else
                        unlink(target.c_str());
                }
                if (beforeResave)
                    beforeResave();
                ASSERT_TRUE(CallsOf(write));
                EXPECT_EQ(ContentOf(target), complete);
                std::set<std::string> expected = whole;
                for (const std::string& copy : TAtomicFile::KeptCopiesOf(target))
                    expected.insert(copy.substr(copy.rfind('/') + 1));
                EXPECT_EQ(TempDir::Entries(dir.Path()), expected);
            }
        }
    }

    TempDir settings;
    TempDir dir;
    std::unique_ptr<TIniFile> ini;
    std::unique_ptr<TdmEditModule> module;
    TKillHost host;
    int asked = 0;
    QString pressed; // the default button of the last question
    // Before the save that follows a kill: a tab reads the file the killed save may have replaced.
    std::function<void()> beforeResave;
};

// ---- the editor tab ----------------------------------------------------------------------

class TabKills : public WriterKills, public ::testing::WithParamInterface<TKillCase> {};

TEST_P(TabKills, LeaveTheOldOrTheNewTextOrTheOldInTheNamedCopy)
{
    const TKillCase& c = GetParam();
    vy_settings::WriteSetting(*ini, vy_settings::options::Backupfiles, c.backups);
    const std::string target = dir.File(c.file);
    // A new file has no backup, whatever the setting.
    const std::string backup = c.fresh ? std::string() : BackupFileName(target, c.backups);
    const std::string oldText = SampleText(c.lines, "old");
    auto prepare = [&] {
        if (c.fresh)
            return;
        dir.Write(c.file, oldText);
        if (c.linked) {
            ASSERT_EQ(link(target.c_str(), (target + ".link").c_str()), 0);
        }
        if (!backup.empty())
            dir.Write(backup.substr(backup.rfind('/') + 1), "an older backup\n");
    };
    prepare();
    TEditorTabSheet tab;
    TkvStatusBar status;
    tab.SetStatusBar(&status);
    if (c.fresh)
        host.saveAs = target;
    else
        ASSERT_TRUE(tab.LoadFromFile(target));
    tab.Editor()->Lines()->SetText(SampleText(c.lines, "new"));
    tab.SetModified(true);
    std::set<std::string> others;
    if (c.linked)
        others.insert(std::string(c.file) + ".link");
    if (!backup.empty())
        others.insert(backup.substr(backup.rfind('/') + 1));
    TEditorTabSheet reopened;
    // A file made anew is another than the one read: the tab reads it, or its save asks.
    const auto reload = [&] {
        if (c.fresh)
            return;
        ASSERT_TRUE(tab.LoadFromFile(target));
        tab.Editor()->Lines()->SetText(SampleText(c.lines, "new"));
        tab.SetModified(true);
    };
    beforeResave = reload;
    KillEverywhere(
        target,
        [&] {
            ClearFolder(dir.Path());
            prepare();
            reload();
        },
        [&] { tab.Save(); }, others,
        [&] { reopened.LoadFromFile(target); }, backup);
}

const TKillCase kTabCases[] = {
    {"RenameSmall", "doc.txt", 0, false, 3},
    {"RenameLarge", "doc.txt", 0, false, 45000},
    {"RenameWithBackupSmall", "doc.txt", 2, false, 3},
    {"InPlaceSmall", "doc.txt", 0, true, 3},
    {"InPlaceLarge", "doc.txt", 0, true, 45000},
    {"InPlaceWithBackupSmall", "doc.txt", 1, true, 3},
    {"PlugInSmall", "doc.plg", 0, false, 3},
    {"PlugInInPlaceSmall", "doc.plg", 0, true, 3},
    {"PlugInInPlaceLarge", "doc.plg", 0, true, 45000},
    {"NewSmall", "doc.txt", 2, false, 3, true},
    {"NewLarge", "doc.txt", 0, false, 45000, true},
    {"PlugInNewSmall", "doc.plg", 0, false, 3, true},
};
INSTANTIATE_TEST_SUITE_P(Saves, TabKills, ::testing::ValuesIn(kTabCases), ByCaseName());

// ---- settings, favourites, sessions, projects, colour files, exports ---------------------

struct TFileWriter {
    const char* name;
    const char* file;
    bool linked;
    std::function<void(const std::string& target, const char* tag)> write;
    // No file at the name before the write.
    bool fresh = false;
};
void PrintTo(const TFileWriter& w, std::ostream* os) { *os << w.name; }

void WriteSettings(const std::string& target, const char* tag)
{
    TIniFile ini(target);
    ini.BeginUpdate();
    for (int i = 0; i < 3000; ++i)
        ini.WriteString("Options", "Key" + std::to_string(i), std::string(tag) + std::to_string(i));
    ini.EndUpdate();
    ini.UpdateFile();
}

void WriteSession(const std::string& target, const char* tag)
{
    TIniFile ini(target);
    for (int i = 0; i < 200; ++i) {
        vy_settings::TSessionEntry entry;
        entry.fileName = "/home/user/" + std::string(tag) + std::to_string(i) + ".txt";
        entry.line = i + 1;
        vy_settings::WriteSessionEntry(ini, i, entry);
    }
    ini.UpdateFile();
}

void WriteFavourites(const std::string& target, const char* tag)
{
    TFavFiles fav;
    for (int i = 0; i < 2000; ++i)
        fav.Files().Add("/home/user/" + std::string(tag) + std::to_string(i) + ".txt");
    fav.SaveToFile(target);
}

// A change merged into the favourites as they stand, as each confirmed change is written.
void MergeFavourites(const std::string& target, const char* tag)
{
    TFavFiles fav;
    fav.LoadFromFile(target);
    for (int i = 0; i < 2000; ++i)
        fav.Files().Add("/home/user/" + std::string(tag) + std::to_string(i) + ".txt");
    fav.Tools().Add()->SetTitle(tag);
    fav.UpdateFile(target);
}

void WriteProject(const std::string& target, const char* tag)
{
    TProject project;
    TStringList files;
    for (int i = 0; i < 2000; ++i)
        files.Add("/home/user/" + std::string(tag) + std::to_string(i) + ".txt");
    project.SetFiles(files);
    project.SetTitle(tag);
    project.SaveToFile(target);
}

void WriteColours(const std::string& target, const char* tag)
{
    std::unique_ptr<TTxCustomHighlighter> h = CreateHighlighter("Cpp");
    h->AttributeByIndex(0)->SetForeground(std::string(tag) == "old" ? 0x112233 : 0x445566);
    ASSERT_TRUE(h->SaveAttributesToIni(target));
}

void Export(TTxCustomExporter& exporter, const std::string& target, const char* tag)
{
    TStringList lines;
    lines.SetText(SampleText(2000, tag));
    std::unique_ptr<TTxCustomHighlighter> h = CreateHighlighter("Cpp");
    exporter.SetUseTextOutput(true);
    exporter.SetHighlighter(h.get());
    exporter.ExportAllLinesToFile(&lines, target);
}

// The file manager's paste of a file of the same name from another folder, replacing it, or
// making it where there is none.
void PasteOver(const std::string& target, const char* tag)
{
    static TempDir sources;
    const std::string folder = sources.File(tag);
    mkdir(folder.c_str(), 0755);
    const std::string name = target.substr(target.rfind('/') + 1);
    const std::string source = sources.Write(std::string(tag) + "/" + name, SampleText(20000, tag));
    TFileOperation paste(fokCopy, {source}, target.substr(0, target.rfind('/')));
    paste.OnConflict = [](const std::string&, const std::string&) { return caReplace; };
    paste.Execute();
    if (!paste.Errors().empty())
        throw EFileError(paste.Errors().front().toStdString());
}

const TFileWriter kFileWriters[] = {
    {"Settings", "tessivo.ini", false, WriteSettings},
    {"SettingsLinked", "tessivo.ini", true, WriteSettings},
    {"Session", "desk.vyd", false, WriteSession},
    {"Favourites", "tessivo.xml", false, WriteFavourites},
    {"FavouritesMerged", "tessivo.xml", false, MergeFavourites},
    {"Project", "work.vyj", false, WriteProject},
    {"ColourFile", "Cpp.syn", false, WriteColours},
    {"HtmlExport", "doc.html", false, [](const std::string& t, const char* tag) {
         TTxExporterHTML e;
         Export(e, t, tag);
     }},
    {"RtfExport", "doc.rtf", true, [](const std::string& t, const char* tag) {
         TTxExporterRTF e;
         Export(e, t, tag);
     }},
    {"FileManagerPaste", "doc.txt", false, PasteOver},
    {"NewSettings", "tessivo.ini", false, WriteSettings, true},
    {"NewHtmlExport", "doc.html", false,
     [](const std::string& t, const char* tag) {
         TTxExporterHTML e;
         Export(e, t, tag);
     },
     true},
    {"NewFileManagerPaste", "doc.txt", false, PasteOver, true},
};

class FileWriterKills : public WriterKills, public ::testing::WithParamInterface<TFileWriter> {};

TEST_P(FileWriterKills, LeaveTheOldOrTheNewFile)
{
    const TFileWriter& w = GetParam();
    const std::string target = dir.File(w.file);
    std::set<std::string> others;
    if (w.linked)
        others.insert(std::string(w.file) + ".link");
    auto prepare = [&] {
        ClearFolder(dir.Path());
        if (w.fresh)
            return;
        w.write(target, "old");
        if (w.linked) {
            ASSERT_EQ(link(target.c_str(), (target + ".link").c_str()), 0);
        }
    };
    KillEverywhere(target, prepare, [&] { w.write(target, "new"); }, others);
}

INSTANTIATE_TEST_SUITE_P(Writers, FileWriterKills, ::testing::ValuesIn(kFileWriters), ByCaseName());

// ---- the options dialog ------------------------------------------------------------------

// Options confirmed with OK are in the settings file when the dialog returns, in one write: a
// kill right after it keeps them.
TEST_F(WriterKills, OptionsConfirmedWithOkSurviveAKillRightAfter)
{
    const std::string file = settings.File("kept.ini");
    settings.Write("kept.ini", "[Options]\nSaveDesktop=1\n[Editor]\nTabWidth=2\n");
    auto confirm = [](QDialog& d) {
        auto& options = dynamic_cast<TwOptions&>(d);
        options.cbSaveDesktop->setChecked(false);
        options.edTabBreite->setValue(7);
        return static_cast<int>(mrOk);
    };
    const TForkedRun run = RunForked([&](std::string&) {
        KvModalHook = confirm;
        TkvIniFile ini(file, 0);
        TwOptions dialog(nullptr, &ini, nullptr);
        if (dialog.Execute())
            raise(SIGKILL);
        return 1;
    });
    ASSERT_TRUE(run.Killed(SIGKILL));
    TIniFile written(file);
    EXPECT_FALSE(vy_settings::ReadSetting(written, vy_settings::options::SaveDesktop));
    EXPECT_EQ(vy_settings::ReadSetting(written, vy_settings::editor::TabWidth), 7);

    settings.Write("kept.ini", "[Options]\nSaveDesktop=1\n");
    int renames = 0;
    TAtomicFile::SetStepHookForTest([&](const char* call) { renames += std::string(call) == "rename"; });
    KvModalHook = confirm;
    {
        TkvIniFile ini(file, 0);
        TwOptions dialog(nullptr, &ini, nullptr);
        EXPECT_TRUE(dialog.Execute());
    }
    TAtomicFile::SetStepHookForTest(nullptr);
    EXPECT_EQ(renames, 1) << "one write for the whole dialog";
}

} // namespace
