// The editor tab: loading, saving with backups, plug-ins, text and hex views, OEM mode, status.
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "app/documents/vy_tabs.h"
#include "app/documents/vy_tabsLoad.h"
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FdCloser.h"
#include "platform/FileColumns.h"
#include "platform/FileTrust.h"
#include "platform/PathNames.h"
#include "platform/TrustedLibrary.h"
#include "platform/IniFile.h"
#include "platform/RegularFile.h"
#include "components/MPHexEditor.h"
#include "platform/ScopeGuard.h"
#include "platform/SystemError.h"
#include "shared/kl_msgbx.h"
#include "shared/kl_procs.h"
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <set>
#include <sstream>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why OpenRegularFile refused a file: the system's words where a call failed; for a file of
// another kind no call did, and errno tells of something else.
std::string RefusalText(TReadFileResult why)
{
    return why == TReadFileResult::NotRegular ? "Keine reguläre Datei" : SystemErrorText(errno);
}

void ShowError(const QString& text)
{
    ShowMessageBox(QString(), text, mkError, {bnOk});
}

// The library of the ABI: 32-bit results, the platform's C convention.
using TPlugInLoad = int32_t (*)(const char*, char*, int32_t);
using TPlugInSave = int32_t (*)(const char*, const char*, int32_t);

template <class Fn>
bool WithPlugIn(const std::string& dllName, const char* symbol, const std::function<bool(Fn)>& call)
{
    // Only an absolute name: a bare one would be searched for along the library path.
    if (dllName.empty() || dllName[0] != '/')
        return false;
    // Its code runs as the user: only a library that another user cannot have planted or changed,
    // the user's own or root's on a path of the same kind, writable by no one else.
    const TTrustedLibrary library(dllName);
    if (!library.Loaded()) {
        if (library.Trust().Refused() && MainHost)
            MainHost->AddMessage(RefusedText(TTrustedUse::PlugIn, dllName, library.Trust()));
        return false;
    }
    auto fn = reinterpret_cast<Fn>(library.Symbol(symbol));
    return fn && call(fn);
}

// The plug-in writes a file of the same name in a scratch folder of ours; what it wrote reaches
// the file as every save does, so that links, permission bits and a kill are dealt with alike.
// False when the plug-in failed; raises EFileError when the file cannot be written.
bool WriteThroughPlugIn(const std::string& plugIn, const std::string& fileName, const std::string& text)
{
    const TScratchFolder scratch(fileName);
    if (!PlugInSaveToFile(plugIn, scratch.File(), text))
        return false;
    struct stat st {};
    TReadFileResult why;
    const int in = OpenRegularFile(scratch.File(), st, why, O_NOFOLLOW);
    if (in < 0)
        return false;
    const TFdCloser closeIn(in);
    TAtomicFile file(fileName);
    file.WriteFrom(in, scratch.File());
    file.Commit();
    return true;
}

} // namespace

TFileStamp FileStampOf(const std::string& fileName)
{
    TFileStamp stamp;
    struct stat st;
    if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0)
        return stamp;
    stamp.valid = true;
    stamp.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.size = static_cast<int64_t>(st.st_size);
    stamp.inode = static_cast<uint64_t>(st.st_ino);
    return stamp;
}

std::string BackupFileName(const std::string& fileName, int mode)
{
    if (mode == 2)
        return fileName + ".bak";
    if (mode != 1)
        return std::string();
    const std::string ext = ExtensionOf(fileName);
    if (ext.empty())
        return fileName + "~";
    return fileName.substr(0, fileName.size() - ext.size()) + ".~" + ext.substr(1);
}

namespace {

// The copy of an opened file that a backup is: the user's own file keeps its mode; another user's
// gets no more than the user's umask gives a new file, never that file's own wider rights.
bool CopyOpenedFile(int in, const struct stat& st, const std::string& from, const std::string& to,
                    std::string* error)
{
    mode_t mode = st.st_mode & 07777;
    if (st.st_uid != geteuid()) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= 0666 & ~mask;
    }
    try {
        // The name is ours to choose, so whatever lies there is replaced, never written through.
        TAtomicFile out(to, TAtomicName::ReplaceName);
        out.SetMode(mode);
        out.WriteFrom(in, from);
        out.Commit();
    } catch (const EFileError& e) {
        if (error)
            *error = e.what();
        return false;
    }
    return true;
}

} // namespace

bool ShellFileOperation(const std::string& from, const std::string& to, TShellFileOperation operation,
                        std::string* error)
{
    if (operation != sfoCopy)
        return false;
    struct stat st {};
    TReadFileResult why;
    const int in = OpenRegularFile(from, st, why);
    if (in < 0) {
        if (error)
            *error = Format("\"%s\" kann nicht gelesen werden: %s", from.c_str(), RefusalText(why).c_str());
        return false;
    }
    const TFdCloser closeIn(in);
    return CopyOpenedFile(in, st, from, to, error);
}

bool ConfirmWriteOverOthersFile(const std::string& fileName, TFileIdentity& identity)
{
    identity = TAtomicFile::IdentityOf(fileName);
    if (!identity.exists || identity.owner == geteuid())
        return true;
    const QString owner = FileNameToQString(UserName(identity.owner));
    QString text = QString::fromUtf8("\"%1\" gehört dem Benutzer \"%2\". Was Sie hineinschreiben, kann %2 lesen")
                       .arg(FileNameToQString(fileName), owner);
    text += identity.names > 1 ? QString::fromUtf8(", auch über die weiteren Namen, die die Datei hat.") : QString(".");
    text += QString::fromUtf8("\n\nWollen Sie die Datei trotzdem überschreiben?");
    auto box = CreateMessageBox(QString::fromUtf8("Die Datei gehört einem anderen Benutzer."), text, mmMessage,
                                mkConfirmation, {bnYes, bnNo}, 0);
    box->SetDefaultButton(bnNo);
    return KvShowModal(*box) == mrYes;
}

bool PlugInLoadFromFile(const std::string& dllName, const std::string& fileName, std::string& text)
{
    text.clear();
    return WithPlugIn<TPlugInLoad>(dllName, "PSP_LoadFromFile", [&](TPlugInLoad load) {
        std::unique_ptr<char[]> buffer(new char[kPlugInBufferSize]());
        const std::string name = fileName;
        if (load(name.c_str(), buffer.get(), kPlugInBufferSize) < 1)
            return false;
        // A library that fills the whole buffer without a zero byte gets exactly the buffer.
        const void* zero = std::memchr(buffer.get(), 0, kPlugInBufferSize);
        const std::size_t length = zero ? static_cast<std::size_t>(static_cast<const char*>(zero) - buffer.get())
                                        : static_cast<std::size_t>(kPlugInBufferSize);
        text.assign(buffer.get(), length);
        return true;
    });
}

bool PlugInSaveToFile(const std::string& dllName, const std::string& fileName, const std::string& text)
{
    if (text.size() > static_cast<std::size_t>(INT32_MAX))
        return false;
    return WithPlugIn<TPlugInSave>(dllName, "PSP_SaveToFile", [&](TPlugInSave save) {
        const std::string name = fileName;
        const std::string copy = text;
        return save(name.c_str(), copy.c_str(), static_cast<int32_t>(copy.size())) != 0;
    });
}

std::string ConvertString(const std::string& text, int kind, bool oem)
{
    switch (kind) {
    case ckAnsiToOem: return AnsiToOem(text);
    case ckOemToAnsi: return OemToAnsi(text);
    case ckUpperCase: return oem ? AnsiToOem(AnsiUpperCase(OemToAnsi(text))) : AnsiUpperCase(text);
    case ckLowerCase: return oem ? AnsiToOem(AnsiLowerCase(OemToAnsi(text))) : AnsiLowerCase(text);
    case ckAnsiToHtml: return EncodeHtmlEntities(text);
    case ckHtmlToAnsi: return DecodeHtmlEntities(text);
    default: return text;
    }
}

QPoint ReplacePromptPosition(const QPoint& caret)
{
    return QPoint(caret.x(), caret.y() < 250 ? caret.y() + 20 : caret.y() - 270);
}

// ---- TEditorTabSheet ----

TEditorTabSheet::TEditorTabSheet(QWidget* owner) : TkvEditorSheet(owner)
{
    SetKind(tkEditor);
    SetImageIndex(0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    editor_ = new TKelvraTxEdit(this);
    layout->addWidget(editor_);
    hexEditor_ = new TMPHexEditor(this);
    hexEditor_->hide();
    layout->addWidget(hexEditor_);

    // A new tab's font has the default character set, which the settings never reach: start it
    // in ANSI mode explicitly.
    editor_->Font().SetCharset(ANSI_CHARSET);
    editor_->Font().SetName(vy_settings::ReadSetting(ApplicationSettings(), vy_settings::editor::AnsiFont));
    editor_->Font().SetSize(10);
    hexEditor_->Font().SetCharset(ANSI_CHARSET);
    hexEditor_->Font().SetName(editor_->Font().Name());
    hexEditor_->Font().SetSize(10);
    StartNewDocument();

    editor_->OnChange = [this](TObject* s) { EditorChange(s); };
    editor_->OnProgress = [this](TObject* s) { EditorProgress(s); };
    editor_->OnStatusChange = [this](TObject* s, TTxStatusChanges c) { EditorStatusChange(s, c); };
    editor_->OnChangeHighlighter = [this](TObject* s) { EditorHighlighterChanged(s); };
    editor_->OnReplaceText = [this](TObject* s, const std::string& a, const std::string& b, int line, int column,
                                    TTxReplaceAction& action) { EditorReplaceText(s, a, b, line, column, action); };
    editor_->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { EditorKeyDown(s, key, shift); };
    editor_->OnKeyPress = [this](TObject* s, char& key) { EditorKeyPress(s, key); };
    hexEditor_->OnKeyDown = [this](TObject* s, uint16_t& key, TShiftState shift) { EditorKeyDown(s, key, shift); };
    hexEditor_->OnKeyPress = [this](TObject* s, char& key) { EditorKeyPress(s, key); };
    hexEditor_->OnChange = [this](TObject* s) { EditorChange(s); };
    hexEditor_->OnSelectionChanged = [this](TObject* s) { HexSelectionChanged(s); };
}

TEditorTabSheet::~TEditorTabSheet()
{
    // The views go with the sheet; their events must not reach it half destroyed.
    editor_->OnChange = nullptr;
    editor_->OnStatusChange = nullptr;
    editor_->OnChangeHighlighter = nullptr;
    hexEditor_->OnChange = nullptr;
    hexEditor_->OnSelectionChanged = nullptr;
}

void TEditorTabSheet::SetFileName(const std::string& fileName)
{
    // Without a name the tab holds a new document again, which is written as UTF-8.
    if (fileName.empty()) {
        fileName_.clear();
        utf8Form_ = Oem() ? u8None : u8Decoded;
        utf8Mark_ = false;
        StartNewDocument();
    }
    editor_->SetHighlighter(HighlighterForFile(fileName));
    fileName_ = fileName;
    hexEditor_->SetFileName(fileName);
    UpdateStatus(uspFileName);
}

// A text of no file ends its lines with LF, as every program here writes them; the format
// menu still sets any of the three.
void TEditorTabSheet::StartNewDocument() { editor_->Lines()->SetLineEndingFormat(lefLf); }

void TEditorTabSheet::SetModified(bool value)
{
    if (value != modified_ && PageControl())
        PageControl()->update();
    modified_ = value;
    editor_->MarkModified(value);
    hexEditor_->SetModified(value);
    UpdateStatus(uspModified);
}

namespace {
// The tab whose load runs in steps: one at a time, a load meanwhile goes in one go.
TEditorTabSheet* gSteppedLoad = nullptr;
long long gSteppedLoadFrom = 16ll << 20;
int gSteppedLoadInterval = 100;

// A big file the start-up is about to open, read while the window is made; with the file's
// stamp at the start, so that a file changed since is read again.
struct TEarlyLoad {
    TFileStamp stamp;
    std::unique_ptr<TBackgroundLoad> load;
};
TEarlyLoad gEarlyLoad;
// The loop a load wakes at its end, named by the tab that waits: an early load starts before the
// application has one.
std::atomic<QAbstractEventDispatcher*> gLoadWakes{nullptr};

// Called on the worker.
void WakeWaitingLoop()
{
    if (QAbstractEventDispatcher* dispatcher = gLoadWakes.load())
        dispatcher->wakeUp();
}

bool LoadsInSteps(const std::string& fileName)
{
    struct stat st;
    return stat(fileName.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= gSteppedLoadFrom;
}

// The early load of fileName when it reads what a load now would; another load of the same file
// drops it, so that its memory is free before the new one.
std::unique_ptr<TBackgroundLoad> TakeEarlyLoad(const std::string& fileName, bool decode)
{
    if (!gEarlyLoad.load || gEarlyLoad.load->FileName() != fileName)
        return nullptr;
    std::unique_ptr<TBackgroundLoad> load = std::move(gEarlyLoad.load);
    if (!decode || gEarlyLoad.stamp != FileStampOf(fileName))
        load.reset();
    return load;
}
} // namespace

bool TEditorTabSheet::CancelSteppedLoad()
{
    if (!gSteppedLoad)
        return false;
    gSteppedLoad->cancelLoad_ = true;
    return true;
}

void TEditorTabSheet::SetSteppedLoad(long long from, int intervalMs, int pieceDelayMs)
{
    gSteppedLoadFrom = from;
    gSteppedLoadInterval = intervalMs;
    TBackgroundLoad::SetPieceDelayForTest(pieceDelayMs);
}

bool TEditorTabSheet::StartEarlyLoad(const std::string& fileName, int tabWidth)
{
    if (gEarlyLoad.load || !LoadsInSteps(fileName))
        return false;
    gEarlyLoad.stamp = FileStampOf(fileName);
    gEarlyLoad.load = std::make_unique<TBackgroundLoad>(fileName, true, tabWidth, WakeWaitingLoop);
    return true;
}

bool TEditorTabSheet::DropEarlyLoad()
{
    return std::exchange(gEarlyLoad.load, nullptr) != nullptr;
}

void TEditorTabSheet::LoadLines(const std::string& fileName, TUtf8Decoder* decoder)
{
    TTxEditStringList* const lines = editor_->Lines();
    // Before any wait: a load that ends after this wakes it, one that ended before is seen so.
    gLoadWakes = QAbstractEventDispatcher::instance();
    std::unique_ptr<TBackgroundLoad> load = gSteppedLoad ? nullptr : TakeEarlyLoad(fileName, decoder != nullptr);
    if (!load) {
        if (gSteppedLoad || !LoadsInSteps(fileName)) {
            TTxLoadProgress piece;
            if (LoadPieceHookForTest())
                piece = [](std::size_t, std::size_t) {
                    LoadPieceHookForTest()();
                    return true;
                };
            lines->LoadFromFile(fileName, decoder ? TTxFileDecoder(std::ref(*decoder)) : TTxFileDecoder(), piece);
            return;
        }
        load = std::make_unique<TBackgroundLoad>(fileName, decoder != nullptr, lines->TabWidth(), WakeWaitingLoop);
    }
    // A worker reads aside; meanwhile this thread paints and runs timers, the tab showing its
    // old text, whole. User input waits, so nothing edits the tab meanwhile; what comes without
    // it (a posted close, a file handed over) is refused or goes in one go.
    loading_ = true;
    cancelLoad_ = false;
    gSteppedLoad = this;
    const bool wasReadOnly = editor_->ReadOnly();
    editor_->SetReadOnly(true);
    TScopeGuard done([this, wasReadOnly] {
        loading_ = false;
        gSteppedLoad = nullptr;
        editor_->SetReadOnly(wasReadOnly);
        UpdateStatus(uspFileName);
    });
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, [&] {
        SetPanel(3, QString::fromUtf8("Lade %1 … %2 %").arg(FileNameToQString(fileName)).arg(load->Percent()));
    });
    progress.start(gSteppedLoadInterval);
    // At least one round, so that what is due now (a close, a cancel) is seen before the text
    // arrives; the worker's end wakes the loop. An early load may be through already, its wake
    // taken by another loop: then nothing is waited for.
    do {
        QCoreApplication::processEvents(load->Ended() ? QEventLoop::ExcludeUserInputEvents
                                                      : QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
        if (cancelLoad_)
            load->Cancel();
    } while (!load->Ended());
    progress.stop();
    load->TakeInto(*lines, decoder);
    // The text is shown at once: what the open does after it (the panels, the file's folder)
    // would otherwise keep it off the screen for a few frames.
    if (editor_->isVisible())
        editor_->viewport()->repaint();
}

namespace {

// A copy passed over is named in the message list once a run, not at every open of its file.
void ReportPassedOverCopies(const std::string& fileName, const std::vector<TPassedOverCopy>& passedOver)
{
    static std::set<std::string> told;
    for (const TPassedOverCopy& copy : passedOver)
        if (told.insert(copy.name + '\n' + copy.identity).second && MainHost)
            MainHost->AddMessage(QString::fromUtf8("Die Kopie \"%1\" neben \"%2\" wird nicht angeboten: %3.")
                                     .arg(FileNameToQString(copy.name), FileNameToQString(fileName),
                                          QString::fromUtf8(copy.reason.c_str())));
}

QString StampText(int64_t nanoseconds)
{
    return QDateTime::fromMSecsSinceEpoch(nanoseconds / 1000000).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// The dates of the file and of the copy, and which is newer: a copy older than the file would put
// back a text older than the file's, so only a newer copy makes "Ja" the default. After a save cut
// short the file may be newer by its torn writes alone: which is newer says nothing then.
QString KeptCopyDates(const std::string& fileName, const TKeptCopy& copy, bool& copyIsNewer)
{
    const TFileStamp file = FileStampOf(fileName);
    copyIsNewer = !file.valid || copy.Made() > file.mtimeNs;
    const QString dates = QString::fromUtf8("Die Datei wurde zuletzt am %1 geändert, die Kopie am %2 angelegt.")
                              .arg(file.valid ? StampText(file.mtimeNs) : QString::fromUtf8("(unbekannt)"), StampText(copy.Made()));
    if (copy.Save() == TKeptCopySave::Interrupted || copy.Save() == TKeptCopySave::Unverified)
        return dates;
    const QString which = copyIsNewer ? QString::fromUtf8("Die Kopie ist neuer als die Datei.")
                          : copy.Made() == file.mtimeNs ? QString::fromUtf8("Beide sind gleich alt.")
                                                        : QString::fromUtf8("Die Datei ist neuer als die Kopie.");
    return dates + " " + which;
}

} // namespace

bool OfferKeptCopy(const std::string& fileName)
{
    TKeptCopies found = TAtomicFile::OpenKeptCopies(fileName);
    ReportPassedOverCopies(fileName, found.passedOver);
    std::vector<TKeptCopy> copies;
    for (TKeptCopy& copy : found.offered) {
        // The kill came after the new text was whole: the copy holds nothing the file lacks.
        if (copy.Save() == TKeptCopySave::Finished)
            TAtomicFile::DropKeptCopy(copy);
        else if (!copy.Declined())
            copies.push_back(std::move(copy));
    }
    if (copies.empty())
        return false;
    const TKeptCopy& newest = copies.back();
    bool copyIsNewer = false;
    const QString dates = KeptCopyDates(fileName, newest, copyIsNewer);
    // A copy of the last save that did not end: the file may be torn, and the copy is the text;
    // unless something else wrote the file since, or that cannot be told: its text may be newer.
    const TKeptCopySave save = newest.Save();
    const bool interrupted = save == TKeptCopySave::Interrupted;
    const bool changed = save == TKeptCopySave::ChangedSince || save == TKeptCopySave::Unverified;
    const QString name = FileNameToQString(fileName);
    const QString head =
        interrupted ? QString::fromUtf8("Das Speichern von \"%1\" wurde unterbrochen, bevor der neue Inhalt "
                                        "vollständig geschrieben war; die Datei kann unvollständig sein. ")
                          .arg(name)
        : save == TKeptCopySave::ChangedSince
            ? QString::fromUtf8("Das Speichern von \"%1\" wurde unterbrochen, und die Datei wurde seit dem "
                                "unterbrochenen Speichern verändert, wohl von einem anderen Programm: Sie hält "
                                "nicht mehr, was das unterbrochene Speichern hinterlassen haben kann. ")
                  .arg(name)
        : save == TKeptCopySave::Unverified
            ? QString::fromUtf8("Das Speichern von \"%1\" wurde unterbrochen. Ob die Datei seitdem von einem anderen "
                                "Programm verändert wurde, lässt sich nicht feststellen. ")
                  .arg(name)
            : QString();
    QString text;
    if (copies.size() == 1) {
        text = interrupted
                   ? head + QString::fromUtf8("Ihr alter Inhalt liegt vollständig in der Kopie\n\"%1\".")
                                .arg(FileNameToQString(newest.Name()))
               : changed ? head + QString::fromUtf8("Ihr Inhalt vor dem unterbrochenen Speichern liegt in der Kopie\n"
                                                    "\"%1\"; zurückgeholt, ersetzt er, was die Datei jetzt hält.")
                                      .arg(FileNameToQString(newest.Name()))
                         : QString::fromUtf8("Neben \"%1\" liegt die Kopie\n\"%2\"\nmit einem früheren Inhalt der Datei. "
                                             "(Eine solche Kopie legt ein Speichern an und entfernt sie erst, wenn der "
                                             "neue Inhalt vollständig geschrieben ist; die Datei wurde seitdem "
                                             "gespeichert.)")
                               .arg(name, FileNameToQString(newest.Name()));
        text += QString::fromUtf8("\n\n%1\n\nWollen Sie den Inhalt der Kopie zurückholen? Wählen Sie \"Ja\", um ihn "
                                  "in die Datei zurückzuschreiben (die Kopie wird danach entfernt), oder \"Nein\", um "
                                  "die Datei so zu öffnen, wie sie ist (die Kopie bleibt liegen und wird nicht wieder "
                                  "angeboten).")
                    .arg(dates);
    } else {
        QString names;
        for (const TKeptCopy& copy : copies)
            names += "\n\"" + FileNameToQString(copy.Name()) + "\"";
        text = head + QString::fromUtf8("Neben \"%1\" liegen Kopien früherer Inhalte der Datei:%2\n\nDie jüngste ist "
                                        "\"%3\"%4. %5\n\nWollen Sie den Inhalt der jüngsten Kopie zurückholen? Wählen "
                                        "Sie \"Ja\", um ihn in die Datei zurückzuschreiben (diese Kopie wird danach "
                                        "entfernt, die anderen bleiben liegen), oder \"Nein\", um die Datei so zu "
                                        "öffnen, wie sie ist (die Kopien bleiben liegen und werden nicht wieder "
                                        "angeboten).")
                          .arg(name, names, FileNameToQString(newest.Name()),
                               interrupted || changed
                                   ? QString::fromUtf8(" und hält den Inhalt vor dem unterbrochenen Speichern")
                                   : QString(),
                               dates);
    }
    const QString title = interrupted || save == TKeptCopySave::Unverified
                              ? QString::fromUtf8("Das Speichern der Datei wurde unterbrochen.")
                          : changed ? QString::fromUtf8("Die Datei wurde nach einem unterbrochenen Speichern verändert.")
                                    : QString::fromUtf8("Neben der Datei liegt eine Kopie ihres alten Inhalts.");
    auto box = CreateMessageBox(title, text, mmMessage, mkConfirmation, {bnYes, bnNo}, 0);
    // Only where the copy is sure to be the text: one Return must not put it over newer bytes.
    box->SetDefaultButton(interrupted || (!changed && copyIsNewer) ? bnYes : bnNo);
    if (KvShowModal(*box) != mrYes) {
        // The copies stay on disk, as files to open, but are not asked about at every open of
        // their file; noted at once, so that a kill afterwards does not bring them back.
        TAtomicFile::DeclineKeptCopies(copies);
        return false;
    }
    try {
        TAtomicFile::RestoreKeptCopy(fileName, newest);
    } catch (const EFileError& e) {
        ShowError(QString::fromUtf8("%1\n\nDie Kopie \"%2\" bleibt liegen.")
                      .arg(QString::fromUtf8(e.what()), FileNameToQString(newest.Name())));
        return false;
    }
    return true;
}

bool TEditorTabSheet::LoadFromFile(const std::string& fileName)
{
    // A named pipe or a device would block the whole-file read; only regular files load. A tab
    // that is loading takes no other text until that load is through.
    if (loading_ || !IsRegularFile(fileName))
        return false;
    OfferKeptCopy(fileName);
    TUtf8Decoder decoder;
    const auto read = [&] {
        decoder = TUtf8Decoder();
        if (hexMode_) {
            hexEditor_->LoadFromFile(fileName);
            // The hidden text is another file's: the way back decodes these bytes.
            hexFromText_ = false;
            return;
        }
        // The highlighter the name selects is set before the text arrives: set after it, it
        // would scan the whole text a second time. A failed read leaves the old one.
        TTxCustomHighlighter* const oldHighlighter = editor_->Highlighter();
        editor_->SetHighlighter(HighlighterForFile(fileName));
        try {
            const std::string plugIn = MainHost ? MainHost->PlugInForFile(fileName) : std::string();
            std::string text;
            if (!plugIn.empty() && PlugInLoadFromFile(plugIn, fileName, text))
                editor_->ReplaceBufferText(text);
            else if (Oem() || !DecodesUtf8(editor_->Highlighter()))
                LoadLines(fileName, nullptr);
            else
                LoadLines(fileName, &decoder);
        } catch (...) {
            editor_->SetHighlighter(oldHighlighter);
            throw;
        }
    };
    // The stamp is taken before the read and kept: a file replaced, grown or written while it
    // loads then differs from it and counts as changed on disk. One that shrank fails the read
    // at its new end; it is read again, once, as it is now.
    // So is what the name stands for: a file put in its place meanwhile is not the one read.
    TFileStamp before = FileStampOf(fileName);
    TFileIdentity identity = TAtomicFile::IdentityOf(fileName);
    try {
        read();
    } catch (const EFileError&) {
        const TFileStamp now = FileStampOf(fileName);
        if (now == before || !IsRegularFile(fileName))
            throw;
        before = now;
        identity = TAtomicFile::IdentityOf(fileName);
        read();
    }
    utf8Form_ = decoder.Result().form;
    utf8Mark_ = decoder.Result().mark;
    if (utf8Form_ == u8Outside)
        ReportUtf8Outside(FileNameToQString(fileName));
    SetFileName(fileName);
    fileAge_ = before;
    loaded_ = identity;
    return true;
}

bool TEditorTabSheet::TakeText(std::string bytes, const QString& origin)
{
    if (loading_)
        return false;
    TUtf8Decoding decoding;
    if (!Oem() && DecodesUtf8(editor_->Highlighter()))
        decoding = DecodeEditorText(bytes, origin);
    // Read as a file is read, so that the text keeps the breaks it came with; one without any
    // keeps the tab's.
    TTxEditStringList* lines = editor_->Lines();
    const TLineEndingFormat own = lines->LineEndingFormat();
    std::istringstream in(std::move(bytes));
    lines->LoadFromStream(in);
    if (lines->Count() <= 1)
        lines->SetLineEndingFormat(own);
    utf8Form_ = decoding.form;
    utf8Mark_ = decoding.mark;
    SetModified(true);
    return true;
}

bool TEditorTabSheet::MakeBackup(const std::string& fileName)
{
    return BackupOf(fileName, TAtomicFile::IdentityOf(fileName), TAtomicName::FollowLinks);
}

bool TEditorTabSheet::BackupOf(const std::string& fileName, const TFileIdentity& expected, TAtomicName how)
{
    // A link whose name is replaced is no content of the file: what it names is not copied.
    const bool replacesName = how != TAtomicName::FollowLinks;
    if (!expected.exists || (replacesName && expected.link))
        return true;
    const std::string backup =
        BackupFileName(fileName, vy_settings::ReadSetting(ApplicationSettings(), vy_settings::options::Backupfiles));
    if (backup.empty())
        return true;
    const auto failed = [&](const std::string& error) {
        ShowError(QString::fromUtf8("Die Sicherungskopie \"%1\" kann nicht angelegt werden. Die Datei wurde nicht "
                                    "gespeichert.\n\n%2")
                      .arg(FileNameToQString(backup), QString::fromUtf8(error.c_str())));
        return false;
    };
    struct stat st {};
    TReadFileResult why;
    const int in = OpenRegularFile(fileName, st, why, replacesName ? O_NOFOLLOW : 0);
    if (in < 0) {
        if (why == TReadFileResult::Missing)
            return true;
        return failed(Format("\"%s\" kann nicht gelesen werden: %s", fileName.c_str(), RefusalText(why).c_str()));
    }
    const TFdCloser closeIn(in);
    // Only the file the write expects is copied: another put at the name meanwhile may be anyone's.
    if (st.st_dev != expected.device || st.st_ino != expected.inode)
        return failed(Format("\"%s\" wurde eben ersetzt.", fileName.c_str()));
    // The copy replaces an older backup in one rename; a failed copy stops the save.
    std::string error;
    if (!CopyOpenedFile(in, st, fileName, backup, &error))
        return failed(error);
    // DeleteBeforeSave needs no deleting: every write makes a new file and renames it over the old.
    return true;
}

void TEditorTabSheet::WriteFile(const std::string& fileName)
{
    // The hex view shows the file's own bytes, UTF-8 and its mark included: they are written as shown.
    if (hexMode_) {
        hexEditor_->SaveToFile(fileName);
        return;
    }
    const std::string_view head = utf8Mark_ ? kUtf8Mark : std::string_view();
    // When the plug-in fails, the line list writes the file.
    const std::string plugIn = MainHost ? MainHost->PlugInForFile(fileName) : std::string();
    if (!plugIn.empty() && WriteThroughPlugIn(plugIn, fileName, editor_->BufferText()))
        return;
    if (utf8Form_ == u8Decoded)
        editor_->Lines()->SaveToFile(fileName, AppendAnsiAsUtf8, head);
    else
        editor_->Lines()->SaveToFile(fileName);
}

bool TEditorTabSheet::SaveTo(const std::string& fileName, bool rename)
{
    bool result = false;
    // A failed save leaves the document modified.
    TScopeGuard stayModified([this] { SetModified(true); });
    TFileIdentity now;
    TAtomicName how = TAtomicName::FollowLinks;
    const bool loadedName = !fileName_.empty() && fileName == fileName_;
    if (loadedName) {
        now = TAtomicFile::IdentityOf(fileName);
        if (!ConfirmReplacedFile(fileName, now, how))
            return false;
    } else if (!ConfirmWriteOverOthersFile(fileName, now)) {
        return false;
    }
    // A link the write would not follow is told before a backup of what it names is made.
    TAtomicFile::CheckLinks(fileName, how);
    // What the write tells without failing (an owner it could not keep) goes to the message list.
    TAtomicFile::SetNoticeListener([](const std::string& notice) {
        if (MainHost)
            MainHost->AddMessage(QString::fromUtf8(notice.c_str()));
    });
    TScopeGuard quiet([] { TAtomicFile::SetNoticeListener(nullptr); });
    // Every writer of the views reaches the file by its name: held to the file checked here.
    TExpectedFile expected(fileName, now, how);
    if (ConfirmBrokenUtf8(fileName) && BackupOf(fileName, now, how)) {
        WriteFile(fileName);
        if (rename) {
            SetFileName(fileName);
            SetCaption(FileNameToDisplay(BaseNameOf(fileName)));
        }
        SetModified(false);
        fileAge_ = FileStampOf(fileName);
        loaded_ = expected.Written().reached ? expected.Written() : TAtomicFile::IdentityOf(fileName);
        result = true;
    }
    stayModified.Dismiss();
    SetModified(!result);
    return result;
}

bool TEditorTabSheet::ConfirmReplacedFile(const std::string& fileName, const TFileIdentity& now, TAtomicName& how)
{
    // A name that no longer stands for anything leads nowhere else: the file is written anew. One
    // that cannot be reached tells why when it is written.
    if (!loaded_.reached || now.SameAs(loaded_) || (!now.exists && !now.link))
        return true;
    const QString name = FileNameToQString(fileName);
    QString what;
    if (now.link && !loaded_.link) {
        const QString aim = QFile::symLinkTarget(name);
        what = QString::fromUtf8("Unter dem Namen \"%1\" steht jetzt eine symbolische Verknüpfung%2, wo beim Öffnen "
                                 "die Datei stand.")
                   .arg(name, aim.isEmpty() ? QString() : QString::fromUtf8(" auf \"%1\"").arg(aim));
    } else if (!now.link && loaded_.link) {
        what = QString::fromUtf8("\"%1\" war beim Öffnen eine symbolische Verknüpfung und ist jetzt eine Datei.").arg(name);
    } else if (now.link) {
        what = QString::fromUtf8("Die symbolische Verknüpfung \"%1\" zeigt jetzt auf eine andere Datei als beim "
                                 "Öffnen.")
                   .arg(name);
    } else {
        what = QString::fromUtf8("Unter dem Namen \"%1\" steht jetzt eine andere Datei als die geöffnete, etwa weil "
                                 "ein anderes Programm sie durch eine neue ersetzt hat.")
                   .arg(name);
    }
    if (now.exists && now.owner != geteuid())
        what += QString::fromUtf8(" Sie gehört dem Benutzer \"%1\".").arg(FileNameToQString(UserName(now.owner)));
    const QString text =
        what + QString::fromUtf8("\n\nWollen Sie trotzdem speichern? \"Ja\" ersetzt, was jetzt unter dem Namen "
                                 "steht (eine Verknüpfung selbst, nie die Datei, auf die sie zeigt). \"Nein\" "
                                 "speichert nichts; mit \"Speichern unter\" wählen Sie einen anderen Namen.");
    auto box = CreateMessageBox(QString::fromUtf8("Die Datei wurde ersetzt, seit sie geöffnet wurde."), text,
                                mmMessage, mkConfirmation, {bnYes, bnNo}, 0);
    box->SetDefaultButton(bnNo);
    if (KvShowModal(*box) != mrYes)
        return false;
    how = TAtomicName::ReplaceName;
    return true;
}

bool TEditorTabSheet::ConfirmBrokenUtf8(const std::string& fileName)
{
    if (utf8Form_ != u8Outside)
        return true;
    bool valid = true;
    if (hexMode_) {
        valid = IsValidUtf8(hexEditor_->Bytes());
    } else {
        // Line breaks are ASCII, so a sequence never spans two lines.
        const TTxEditStringList& lines = *editor_->Lines();
        for (int i = 0; valid && i < lines.Count(); ++i)
            valid = IsValidUtf8(lines.View(i));
    }
    if (valid)
        return true;
    return ShowMessageBox(QString::fromUtf8("Die Datei ist danach kein gültiges UTF-8 mehr."),
                          QString::fromUtf8("\"%1\" ist eine UTF-8-Datei, aber eingegebene Zeichen stehen als "
                                            "einzelne Bytes im Text. Andere Programme lesen die Datei dann als "
                                            "fehlerhaft.\n\nWollen Sie die Datei trotzdem so speichern?")
                              .arg(FileNameToQString(BaseNameOf(fileName))),
                          mkConfirmation, {bnYes, bnNo}) == mrYes;
}

bool TEditorTabSheet::Save()
{
    // A half-loaded text is never written.
    if (loading_)
        return false;
    if (fileName_.empty())
        return SaveAs();
    return SaveTo(fileName_, false);
}

bool TEditorTabSheet::SaveAs()
{
    if (loading_)
        return false;
    std::string chosen = fileName_.empty() ? QFile::encodeName(Caption()).toStdString() : fileName_;
    // Cancelled, nothing was written: the text is as saved, or as changed, as before.
    if (!MainHost || !MainHost->ExecuteSaveDialog(chosen))
        return false;
    return SaveTo(chosen, true);
}

bool TEditorTabSheet::FileChangedOnDisk() const
{
    // While a load runs the stamp is still the old file's: the question waits for its end.
    if (!fileAge_.valid || loading_)
        return false;
    const TFileStamp now = FileStampOf(fileName_);
    // A deleted file counts as unchanged.
    return now.valid && now != fileAge_;
}

void TEditorTabSheet::SetHexMode(bool value)
{
    if (value == hexMode_)
        return;
    const bool wasModified = modified_;
    hexMode_ = value;
    const bool focus = MainHost && MainHost->MainWindowVisible();
    if (value) {
        // A new document that shows bytes from the start ("Neu (Hex)") holds bytes, not text.
        if (fileName_.empty() && editor_->Lines()->Count() == 0 && utf8Form_ == u8Decoded && !utf8Mark_)
            utf8Form_ = u8None;
        hexEditor_->SetBytesPerColumn(1);
        // The file's own bytes. When the hex view holds them still, as the text view left them,
        // its undo history and saved point stay.
        std::string bytes = TextBytes();
        if (bytes != hexEditor_->Bytes()) {
            std::istringstream in(std::move(bytes));
            hexEditor_->LoadFromStream(in);
        }
        hexEditor_->SetFileName(fileName_);
        hexFromText_ = true;
        editor_->hide();
        hexEditor_->show();
        if (focus && hexEditor_->isEnabled())
            hexEditor_->setFocus();
        SetImageIndex(1);
    } else {
        // Bytes the hex view did not change leave the text, and its undo history, as they were.
        if (!hexFromText_ || hexEditor_->Bytes() != TextBytes())
            LoadTextFromHex();
        editor_->show();
        hexEditor_->hide();
        if (focus && editor_->isEnabled())
            editor_->setFocus();
        SetImageIndex(0);
    }
    SetModified(wasModified);
    UpdateStatus(uspAll);
}

std::string TEditorTabSheet::TextBytes() const
{
    std::ostringstream text;
    editor_->Lines()->SaveToStream(text);
    if (utf8Form_ != u8Decoded)
        return std::move(text).str();
    std::string bytes(utf8Mark_ ? kUtf8Mark : std::string_view());
    AppendAnsiAsUtf8(text.view(), bytes);
    return bytes;
}

void TEditorTabSheet::LoadTextFromHex()
{
    std::string bytes = hexEditor_->Bytes();
    const QString origin = fileName_.empty() ? Caption() : FileNameToQString(fileName_);
    TUtf8Decoding decoding;
    const bool decodes = !Oem() && DecodesUtf8(editor_->Highlighter());
    if (decodes)
        decoding = DecodeEditorText(bytes, origin);
    std::istringstream in(std::move(bytes));
    editor_->Lines()->LoadFromStream(in);
    if (decodes && decoding.form == u8None && utf8Form_ != u8None && MainHost)
        MainHost->AddMessage(
            QString::fromUtf8("Die Datei \"%1\" ist kein gültiges UTF-8 mehr und wird Byte für Byte bearbeitet.")
                .arg(origin));
    utf8Form_ = decoding.form;
    utf8Mark_ = decoding.mark;
}

THexRange TEditorTabSheet::FindInHex(std::string_view text, bool ignoreCase, int first, int last) const
{
    const std::string& data = hexEditor_->Bytes();
    const int length = static_cast<int>(text.size());
    // Bytes that would open decoded hold the text as UTF-8; any others hold it byte for byte.
    if (Oem() || !DecodesUtf8(editor_->Highlighter()) || !IsValidUtf8(data)) {
        const int at = hexEditor_->Find(text.data(), length, ignoreCase, first, last);
        return at < 0 ? THexRange{} : THexRange{at, length};
    }
    first = std::max(first, 0);
    last = std::min(last, hexEditor_->DataSize() - 1);
    if (text.empty() || first > last)
        return {};
    // Compared character by character: folding the bytes of UTF-8 would fold parts of characters.
    const std::string_view range(data.data(), static_cast<std::size_t>(last) + 1);
    for (std::size_t at = static_cast<std::size_t>(first); at < range.size(); ++at) {
        std::size_t pos = at;
        int i = 0;
        for (; i < length; ++i) {
            unsigned char c = 0;
            const std::size_t n = Utf8CharToAnsi(range.substr(pos), c);
            const char found = static_cast<char>(c), typed = text[static_cast<std::size_t>(i)];
            if (n == 0 || (ignoreCase ? AnsiUpChar(found) != AnsiUpChar(typed) : found != typed))
                break;
            pos += n;
        }
        if (i == length)
            return {static_cast<int>(at), static_cast<int>(pos - at)};
    }
    return {};
}

void TEditorTabSheet::SetOem(bool value)
{
    if (value == Oem())
        return;
    StoreOem(value);
    // A document that came from no file takes the form of the text it shows: OEM text is
    // written byte for byte.
    if (fileName_.empty() && !utf8Mark_ && utf8Form_ != u8Outside)
        utf8Form_ = value ? u8None : u8Decoded;
    TFont& font = editor_->Font();
    font.SetCharset(value ? OEM_CHARSET : ANSI_CHARSET);
    font.SetName(vy_settings::ReadSetting(ApplicationSettings(),
                                          value ? vy_settings::editor::OemFont : vy_settings::editor::AnsiFont));
    font.SetSize(10);
    hexEditor_->Font().SetCharset(font.Charset());
    hexEditor_->Font().SetName(font.Name());
    hexEditor_->Font().SetSize(font.Size());
}

void TEditorTabSheet::UpdateStatus(int part)
{
    ShowStatus(part);
    if (StatusPartRunsActionStates(part))
        actionsOwed_ = false;
    FinishStatus(part);
}

void TEditorTabSheet::ShowStatus(int part)
{
    if (part == uspAll || part == uspCaret) {
        if (hexMode_)
            SetPanel(0, QString("%1-%2").arg(hexEditor_->SelStart()).arg(hexEditor_->SelEnd()));
        else
            SetPanel(0, QString("%1:%2").arg(editor_->CaretLine()).arg(editor_->CaretChar()));
    }
    if (part == uspAll || part == uspModified) {
        const bool shownModified = hexMode_ ? hexEditor_->Modified() : editor_->Modified();
        SetPanel(1, shownModified ? QString::fromUtf8("Geändert") : QString());
    }
    if (part == uspAll || part == uspInsertMode || part == uspHexInsertKey) {
        bool insert = hexMode_ ? hexEditor_->InsertMode() : editor_->InsertMode();
        if (part == uspHexInsertKey)
            insert = !insert;
        SetPanel(2, QString::fromUtf8(TkvStatusBar::kInsertTexts[insert ? 0 : 1]));
    }
    if (part == uspAll || part == uspFileName) {
        SetPanel(3, FileNameToQString(fileName_));
        ShowHighlighterInCombo(editor_->Highlighter());
        if (MainHost) {
            MainHost->SetFormatOemChecked(Oem());
            if (!hexMode_ && editor_->SelectionMode() == smNormal)
                MainHost->SetSelectionChecks(true, false);
            else if (!hexMode_ && editor_->SelectionMode() == smColumn)
                MainHost->SetSelectionChecks(false, true);
        }
    }
}

// A command changes the text inside the editor's paint lock, whose end reports the caret: the
// actions then follow once for the key, not once more for each change. A command that reports
// nothing at its end (Delete) has them follow before the next event is handled.
void TEditorTabSheet::EditorChange(TObject* sender)
{
    if (sender != hexEditor_ && editor_->PaintLock() > 0) {
        FollowModified(editor_->Modified(), false);
        if (!actionsOwed_) {
            actionsOwed_ = true;
            const auto settle = [this] {
                if (actionsOwed_)
                    UpdateStatus(uspActions);
            };
            QMetaObject::invokeMethod(this, settle, Qt::QueuedConnection);
        }
        return;
    }
    FollowModified(sender == hexEditor_ ? hexEditor_->Modified() : editor_->Modified());
}

// Every change of either view goes through its undo list, which knows whether undo or redo has
// come back to the saved text; marking the view modified here would lose that point.
void TEditorTabSheet::FollowModified(bool value, bool actions)
{
    if (value != modified_ && PageControl())
        PageControl()->update();
    modified_ = value;
    if (actions)
        UpdateStatus(uspModified);
    else
        ShowStatus(uspModified);
}

// A replace-all (or its undo) over many lines lets the windows repaint now and then. Meanwhile the
// tab counts as loading in steps, so that nothing loads into it, saves or closes it (a close
// comes again later) while the edit is on the stack; user input waits for its end.
void TEditorTabSheet::EditorProgress(TObject*)
{
    if (gSteppedLoad || loading_)
        return;
    loading_ = true;
    gSteppedLoad = this;
    TScopeGuard done([this] {
        loading_ = false;
        gSteppedLoad = nullptr;
    });
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// One report is one key or command: each panel it touches follows in turn, the actions once at
// the end.
void TEditorTabSheet::EditorStatusChange(TObject*, TTxStatusChanges changes)
{
    bool actions = actionsOwed_;
    if (changes.Contains(stcCaretColumn) || changes.Contains(stcCaretLine)) {
        ShowStatus(uspCaret);
        actions = true;
    } else if (changes.Contains(stcSelection)) {
        actions = true; // a click at the caret removes the selection: "Kopieren" follows
    }
    if (changes.Contains(stcInsertMode))
        ShowStatus(uspInsertMode);
    if (changes.Contains(stcModified)) {
        if (!hexMode_)
            FollowModified(editor_->Modified(), false);
        else
            ShowStatus(uspModified);
        actions = true;
    }
    if (actions)
        UpdateStatus(uspActions);
}

void TEditorTabSheet::HexSelectionChanged(TObject*)
{
    UpdateStatus(uspCaret);
}

void TEditorTabSheet::EditorHighlighterChanged(TObject*)
{
    SetOem(dmEditModule && dmEditModule->Tag(editor_->Highlighter()) == 1);
}

void TEditorTabSheet::EditorKeyDown(TObject*, uint16_t& key, TShiftState shift)
{
    if (hexMode_) {
        if (key == VK_INSERT)
            UpdateStatus(uspHexInsertKey);
        return;
    }
    if (key == VK_TAB && shift.Contains(ssCtrl)) {
        if (TjxTBXPageControl* pages = PageControl(); pages && pages->PageCount() > 1) {
            const int step = shift.Contains(ssShift) ? -1 : 1;
            const int count = pages->PageCount();
            pages->SetActivePageIndex((pages->IndexOf(this) + step + count) % count);
        }
        key = 0;
    } else if (key == VK_RETURN && shift.Contains(ssCtrl) && !shift.Contains(ssShift) && !shift.Contains(ssAlt)) {
        OpenFileAtCursor();
        key = 0;
    }
}

void TEditorTabSheet::EditorKeyPress(TObject*, char& key)
{
    if (Oem() && static_cast<unsigned char>(key) >= 32)
        key = AnsiToOem(std::string(1, key))[0];
}

void TEditorTabSheet::OpenFileAtCursor()
{
    if (hexMode_ || !MainHost)
        return;
    // An untitled tab has no folder of its own: the working folder would be a guess.
    if (!fileName_.empty()) {
        const std::string word = editor_->WordAtCaret();
        const std::string candidate = FolderOf(fileName_) + word + ExtensionOf(fileName_);
        if (!word.empty() && IsRegularFile(candidate)) {
            MainHost->OpenFile(candidate);
            return;
        }
    }
    MainHost->ShowOpenDialog();
}

void TEditorTabSheet::EditorReplaceText(TObject*, const std::string& search, const std::string& replace, int, int,
                                        TTxReplaceAction& action)
{
    const std::string a = Oem() ? OemToAnsi(search) : search;
    const std::string b = Oem() ? OemToAnsi(replace) : replace;
    const QPoint local = editor_->ViewCoordToPixels(editor_->CaretViewPosition());
    const QPoint at = ReplacePromptPosition(editor_->viewport()->mapToGlobal(local));
    const QString text =
        QString::fromUtf8("Dieses Vorkommen von '%1' durch '%2' ersetzen?").arg(AnsiToQString(a), AnsiToQString(b));
    const int answer = ShowMessageBoxAt(text, mkConfirmation, {bnYes, bnNo, bnCancel, bnYesToAll}, 0, at.x(), at.y());
    switch (answer) {
    case 2: action = rpaCancel; break;
    case 6: action = rpaReplace; break;
    case 7: action = rpaSkip; break;
    case 10: action = rpaReplaceAll; break;
    default: break;
    }
}

void TEditorTabSheet::ConvertText(int kind)
{
    if (hexMode_)
        return;
    const TBufferCoord caret = editor_->CaretPosition();
    if (editor_->HasSelection()) {
        const TBufferCoord anchor = editor_->SelectionAnchor(), focus = editor_->SelectionFocus();
        editor_->ReplaceSelectedText(ConvertString(editor_->SelectedText(), kind, Oem()));
        editor_->SetCaretAndSelection(caret, anchor, focus);
        return;
    }
    // The whole text as one undoable change, so undo never mixes old and new bytes.
    const std::string text = editor_->Lines()->Text();
    const std::string converted = ConvertString(text, kind, Oem());
    if (converted != text) {
        editor_->SelectAllText();
        editor_->ReplaceSelectedText(converted);
        editor_->SetCaretAndSelection(caret, caret, caret);
    }
    SetModified(true);
}
