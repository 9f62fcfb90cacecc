// The text comparison frame and tab: two views rebuilt aligned from the diff engine's runs.
#include "app/diff/vy_diff.h"
#include "app/vy_class.h"
#include "app/options/vy_settings.h"
#include "app/vy_syn.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileColumns.h"
#include "platform/Fonts.h"
#include "platform/Themes.h"
#include "platform/IniFile.h"
#include "platform/Pictures.h"
#include "shared/dcOutPanel.h"
#include "shared/kl_fodlg.h"
#include "shared/kl_msgbx.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>
#include <atomic>
#include <chrono>

namespace {

// A file name shortened in the middle to the label's width.
class TPathLabel : public QLabel {
public:
    // Keeps the whole path and shows a shortened copy of it, which resizeEvent makes anew for each
    // width.
    explicit TPathLabel(QWidget* parent) : QLabel(parent)
    {
        // A QLabel otherwise asks for the width of its text as its minimum, so a long path would
        // keep its half of the split from getting narrower and the shortening would not come into
        // play.
        setMinimumWidth(1);
        setTextFormat(Qt::PlainText); // a name is no markup
    }
    void SetPath(const std::string& path)
    {
        path_ = FileNameToDisplay(path);
        setToolTip(FileNameToolTip(path));
        Elide();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        Elide();
    }

private:
    // Shortens from path_, not from the text on show, so a label that widens again gets back what
    // it had dropped. With a minimum width of 1 the subtraction can go below zero, hence the lower
    // bound.
    void Elide() { setText(fontMetrics().elidedText(path_, Qt::ElideMiddle, std::max(0, width() - 4))); }
    QString path_;
};


// True for an existing regular file; an empty name or a folder gives false.
bool FileExists(const std::string& name)
{
    return !name.empty() && QFileInfo(FileNameToQString(name)).isFile();
}

// One aligned view being built: lines joined by CR LF, and the line information beside.
struct TAlignedView {
    std::string Text;
    std::vector<TDiffLineInfo> Info;

    // Adds one row to the text and to the information list, which must stay in step: row i of the
    // view is Info[i - 1]. A number of 0 marks a filler row, whose gutter stays blank.
    void Append(std::string_view line, int number, TColor color)
    {
        // The separator depends on Info and not on Text, because a first row that is empty leaves
        // Text empty too: the rows "" and "a" must give CR LF and then "a", not "a" alone.
        if (!Info.empty())
            Text += "\r\n";
        Text += line;
        Info.push_back(TDiffLineInfo{number > 0 ? std::to_string(number) : std::string(), color});
    }
};

} // namespace

// What one background comparison reads and what it hands back to the user-interface thread.
struct TDiffCompareJob {
    // A side is read from its file when it has one, else taken from its view's text.
    std::string LeftFile, RightFile;
    std::string LeftText, RightText;
    // The left view's background when the run was started. Unchanged rows carry it, and the frame
    // later tells changed rows by their colour being a different one.
    TColor Normal = clNone;
    // The frame's generation_ at the start; CompareDone drops the result when a file has been
    // loaded since.
    int Generation = 0;

    // Set by the worker after the other result fields are written, on failure as well; StopCompare
    // waits for it.
    std::atomic<bool> Done{false};
    // False with an empty Error means that the engine gave no script, for instance after a cancel.
    bool Ok = false;
    std::string Error; // why a file could not be read
    TAlignedView Left, Right;
};

namespace {

void LoadSideLines(TDiffText& lines, const std::string& fileName, const std::string& text)
{
    if (!fileName.empty())
        lines.LoadFromFile(fileName);
    else
        lines.SetText(text);
}

// Reads both sides, compares their line keys and builds both aligned views.
void RunCompareJob(TDiffCompareJob& job, TDiff& diff)
{
    // The rows are appended from views into the bytes of these two, so both have to live until the
    // aligned views are built.
    TDiffText left, right;
    TDiffSequence a, b;
    try {
        // The loaders run at the same time on two threads. Each one touches its own side's fields
        // of the job and nothing shared.
        LoadDiffSides(
            left, right, [&](TDiffText& lines) { LoadSideLines(lines, job.LeftFile, job.LeftText); },
            [&](TDiffText& lines) { LoadSideLines(lines, job.RightFile, job.RightText); }, a, b);
    } catch (const std::exception& e) {
        job.Error = e.what();
        return;
    }
    if (!diff.Execute(a, b))
        return;

    const TColor normal = job.Normal;
    TAlignedView& lv = job.Left;
    TAlignedView& rv = job.Right;
    // The next line of the left and of the right side still to be shown, counted from 0; the
    // gutter numbers are one higher. Example: A = a b c and B = a x b c give one ckAdd run with X
    // = 1, Y = 1, Range = 1. Row 1 pairs a with a, row 2 sets a filler against x (number 2), then
    // n = 1 and m = 2, and the tail pairs b as 2 and 3, c as 3 and 4.
    int n = 0, m = 0;
    for (const TChangeRec& r : diff.ChangeList()) {
        // The lines before a run are unchanged and pair one for one, so both counters move
        // together. This also brings m to the right place for a ckDelete run, whose Y is 0 and
        // says nothing about the right side.
        for (; n < r.X; ++n, ++m) {
            lv.Append(left.View(n), n + 1, normal);
            rv.Append(right.View(m), m + 1, normal);
        }
        switch (r.Kind) {
        case ckAdd:
            for (int i = 0; i < r.Range; ++i, ++m) {
                lv.Append({}, 0, TfrTextDiff::kAddedColor);
                rv.Append(right.View(m), m + 1, TfrTextDiff::kAddedColor);
            }
            n = r.X;
            m = r.Y + r.Range;
            break;
        case ckDelete:
            // m stays where it is, because a deletion uses up no line of the right side.
            for (int i = r.X; i < r.X + r.Range; ++i) {
                lv.Append(left.View(i), i + 1, TfrTextDiff::kDeletedColor);
                rv.Append({}, 0, TfrTextDiff::kDeletedColor);
            }
            n = r.X + r.Range;
            break;
        case ckModify:
            // n and m stand still during the loop and move past the run afterwards; j alone steps
            // through the replaced pairs.
            for (int j = 0; j < r.Range; ++j) {
                lv.Append(left.View(r.X + j), r.X + j + 1, TfrTextDiff::kModifiedColor);
                rv.Append(right.View(m + j), m + j + 1, TfrTextDiff::kModifiedColor);
            }
            n = r.X + r.Range;
            m = r.Y + r.Range;
            break;
        }
    }
    // After the last run what is left of both sides is equally long, so the left count is enough
    // to end the loop.
    for (; n < left.Count(); ++n, ++m) {
        lv.Append(left.View(n), n + 1, normal);
        rv.Append(right.View(m), m + 1, normal);
    }
    // Set once both views are complete; the early returns above leave it false, and CompareDone
    // then reports a failure instead of showing half a result.
    job.Ok = true;
}

// The main window's open-dialog filter and the folder of its folder tree.
int MainOpenFilterIndex() { return MainHost ? MainHost->OpenDialogFilterIndex() : 1; }
std::string MainSelectedFolder() { return MainHost ? MainHost->FolderTreePath() : std::string(); }

// Switches one view between the OEM and the ANSI font. Without the edit module the default names
// of the settings are used. The size becomes 10 either way, whatever it was before.
void ApplyOemFont(TCustomTxEdit* edit, bool oem)
{
    using namespace vy_settings;
    TFont font = edit->Font();
    if (oem) {
        font.SetCharset(OEM_CHARSET);
        font.SetName(dmEditModule ? ReadSetting(*dmEditModule->Settings(), editor::OemFont) : editor::OemFont.def);
    } else {
        font.SetCharset(ANSI_CHARSET);
        font.SetName(dmEditModule ? ReadSetting(*dmEditModule->Settings(), editor::AnsiFont) : editor::AnsiFont.def);
    }
    font.SetSize(10);
    edit->SetFont(font);
}

} // namespace

// ---- TfrTextDiff ----

TfrTextDiff::TfrTextDiff(QWidget* owner) : QWidget(owner), diff_(std::make_unique<TDiff>())
{
    setObjectName("frTextDiff");
    // Null when the owner is some other widget; RefreshStatus then does nothing. The cast works
    // although the sheet is still being constructed, because its constructor body is already
    // running when it creates this frame.
    tab_ = dynamic_cast<TTextDiffTabSheet*>(owner);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolbar_ = new QToolBar(this);
    toolbar_->setObjectName("tbDiff");
    toolbar_->setWindowTitle(QStringLiteral("Verzeichnisse"));
    toolbar_->setFloatable(false);
    toolbar_->setMovable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    KeepPicturesShowing(*toolbar_);
    layout->addWidget(toolbar_);

    // Makes one toolbar action. The handler hangs on triggered and not on toggled, so a setChecked
    // from the code does not run it.
    auto makeAction = [this](const char* name, const char* caption, const char* hint, QStyle::StandardPixmap icon,
                             auto handler) {
        auto* action = new QAction(style()->standardIcon(icon), QString::fromUtf8(caption), this);
        action->setObjectName(name);
        action->setToolTip(QString::fromUtf8(hint));
        action->setStatusTip(QString::fromUtf8(hint));
        // No failure may leave a Qt slot: it is reported and the program goes on.
        connect(action, &QAction::triggered, this, [handler] { RunReportingFailures(handler); });
        toolbar_->addAction(action);
        return action;
    };
    acDiffFile1 = makeAction("acDiffFile1", "Datei &1", "Erste Datei öffnen", QStyle::SP_DialogOpenButton,
                             [this] { ChooseFile(1); });
    acDiffFile2 = makeAction("acDiffFile2", "Datei &2", "Zweite Datei öffnen", QStyle::SP_DialogOpenButton,
                             [this] { ChooseFile(2); });
    acDiffCompare = makeAction("acDiffCompare", "&Vergleichen", "Dateien vergleichen", QStyle::SP_BrowserReload,
                               [this] { Compare(); });
    toolbar_->addSeparator();
    acDiffAlignHorz = makeAction("acDiffAlignHorz", "&Nebeneinander", "Dateien nebeneinander anordnen",
                                 QStyle::SP_ToolBarHorizontalExtensionButton, [this] { AlignHorizontally(); });
    acDiffAlignVert = makeAction("acDiffAlignVert", "&Übereinander", "Dateien übereinander anordnen",
                                 QStyle::SP_ToolBarVerticalExtensionButton, [this] { AlignVertically(); });
    // The two are no exclusive group: AlignHorizontally and AlignVertically set both check marks.
    // A click on the action that is already checked first clears its mark, and the handler sets it
    // again.
    acDiffAlignHorz->setCheckable(true);
    acDiffAlignVert->setCheckable(true);
    toolbar_->addSeparator();
    acDiffNext = makeAction("acDiffNext", "&Nächster Unterschied", "Geht zum nächsten Unterschied",
                            QStyle::SP_ArrowDown, [this] { NextDifference(); });
    acDiffPrev = makeAction("acDiffPrev", "V&origer Unterschied", "Geht zum vorigen Unterschied", QStyle::SP_ArrowUp,
                            [this] { PrevDifference(); });
    // Needs the two arrangement actions, so it comes after they are made.
    InkPictures();

    // Gives the two panels that MakeEditor fills below, so the split has to exist first.
    spDiff_ = NewSplitPair(this, "spDiff", spLeft_, "spLeft", spRight_, "spRight");
    layout->addWidget(spDiff_, 1);
    // eventFilter halves the panels again whenever the split is resized.
    spDiff_->installEventFilter(this);

    dOpen_ = new TkvOpenDialog(this);
    dOpen_->ShowPlacesBar = true;
    if (dmEditModule) {
        std::string filter;
        dmEditModule->GetFilter(filter);
        dOpen_->Filter = QString::fromStdString(filter);
        const int count = dmEditModule->FilterCount(true);
        // Keeps the main window's choice within this dialog's list: index 7 with 5 filters becomes
        // 5, and a count of 0 still gives 1, as the index counts from 1.
        dOpen_->FilterIndex = std::max(1, std::min(MainOpenFilterIndex(), count));
    }

    leftEdit_ = MakeEditor(spLeft_, txLeft_);
    rightEdit_ = MakeEditor(spRight_, txRight_);
    leftEdit_->setObjectName("edLeft");
    rightEdit_->setObjectName("edRight");
    // The handlers of both sides share one method each and pass their own information list and
    // view, so the sides cannot differ in behaviour.
    leftEdit_->OnSpecialLineColors = [this](TObject*, int line, bool& special, TColor& fg, TColor& bg) {
        SpecialLineColors(leftInfo_, leftEdit_, line, special, fg, bg);
    };
    rightEdit_->OnSpecialLineColors = [this](TObject*, int line, bool& special, TColor& fg, TColor& bg) {
        SpecialLineColors(rightInfo_, rightEdit_, line, special, fg, bg);
    };
    leftEdit_->OnGutterGetText = [this](TObject*, int line, std::string& text) {
        GutterText(leftInfo_, leftEdit_, line, text);
    };
    rightEdit_->OnGutterGetText = [this](TObject*, int line, std::string& text) {
        GutterText(rightInfo_, rightEdit_, line, text);
    };
    // Each view moves the other; the syncing_ flag in SyncView keeps the answer from coming back.
    leftEdit_->OnScroll = [this](TObject*, TScrollBarKind) { SyncView(leftEdit_, rightEdit_); };
    rightEdit_->OnScroll = [this](TObject*, TScrollBarKind) { SyncView(rightEdit_, leftEdit_); };
    leftEdit_->OnStatusChange = [this](TObject*, TTxStatusChanges c) { EditorStatusChange(leftEdit_, c); };
    rightEdit_->OnStatusChange = [this](TObject*, TTxStatusChanges c) { EditorStatusChange(rightEdit_, c); };
    leftEdit_->OnChangeHighlighter = [this](TObject*) { rightEdit_->SetHighlighter(leftEdit_->Highlighter()); };
    rightEdit_->OnChangeHighlighter = [this](TObject*) { leftEdit_->SetHighlighter(rightEdit_->Highlighter()); };

    acDiffAlignHorz->setChecked(true);
    SetLabel(txLeft_, std::string());
    SetLabel(txRight_, std::string());
}

TfrTextDiff::~TfrTextDiff()
{
    // Must come first: the worker uses diff_ and posts to this frame, and destroying a std::thread
    // that is still joinable ends the program.
    StopCompare();
    // The editors go before the lists their handlers read.
    delete leftEdit_;
    delete rightEdit_;
}

// Builds one side, a path label 20 pixels high above a read-only view, and hands the label back
// through the reference. SetLabel relies on that label being a TPathLabel.
TKelvraTxEdit* TfrTextDiff::MakeEditor(QWidget* panel, QLabel*& label)
{
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* head = new QWidget(panel);
    head->setFixedHeight(20);
    auto* headLayout = new QVBoxLayout(head);
    headLayout->setContentsMargins(4, 0, 4, 0);
    auto* pathLabel = new TPathLabel(head);
    headLayout->addWidget(pathLabel);
    label = pathLabel;
    layout->addWidget(head);
    auto* edit = new TKelvraTxEdit(panel);
    edit->SetReadOnly(true);
    // For the focus and Tab handling in eventFilter.
    edit->installEventFilter(this);
    layout->addWidget(edit, 1);
    return edit;
}

void TfrTextDiff::SetLabel(QLabel* label, const std::string& fileName)
{
    static_cast<TPathLabel*>(label)->SetPath(fileName);
}

// Loads one side, 1 for the left and any other number for the right. If the file does not exist it
// returns false with the view, name and label as they were.
bool TfrTextDiff::LoadSide(int side, const std::string& fileName)
{
    if (!FileExists(fileName))
        return false;
    TKelvraTxEdit* edit = side == 1 ? leftEdit_ : rightEdit_;
    // Decoded as the comparison reads it, so both show the same text.
    LoadEditorFile(*edit->Lines(), fileName);
    edit->SetHighlighter(dmEditModule ? dmEditModule->HighlighterForFile(fileName) : nullptr);
    (side == 1 ? file1_ : file2_) = fileName;
    SetLabel(side == 1 ? txLeft_ : txRight_, fileName);
    // Makes the result of a comparison started before this load out of date.
    ++generation_;
    return true;
}

// Loads each side on its own: if one file is missing, the other is still shown. No comparison is
// started here.
void TfrTextDiff::LoadFiles(const std::string& file1, const std::string& file2)
{
    LoadSide(1, file1);
    LoadSide(2, file2);
    RefreshStatus(uspFileName);
}

void TfrTextDiff::ChooseFile(int side)
{
    if (Comparing())
        return;
    std::string fileName;
    if (!ExecuteOpenDialog(fileName) || !LoadSide(side, fileName))
        return;
    // The runs and the row information belong to the previous pair of files. With empty lists the
    // gutter goes back to the editor's own numbers and no row is coloured.
    diff_->Clear();
    leftInfo_.clear();
    rightInfo_.clear();
    leftEdit_->Invalidate();
    rightEdit_->Invalidate();
    RefreshStatus(uspFileName);
    // The first file chosen just shows up; the comparison starts by itself once both sides have
    // one.
    if (!file1_.empty() && !file2_.empty())
        Compare();
}

bool TfrTextDiff::ExecuteOpenDialog(std::string& fileName)
{
    dOpen_->InitialDir = MainSelectedFolder();
    if (!dOpen_->Execute())
        return false;
    fileName = dOpen_->FileName;
    return true;
}

void TfrTextDiff::ReportFailure(const std::string& text)
{
    ShowMessageBox(QStringLiteral("Vergleich nicht möglich"), QString::fromStdString(text), mkError,
                   TMessageBoxButtons{bnOk});
}

void TfrTextDiff::Compare()
{
    if (Comparing())
        return;
    // Shared by the frame, the thread and the queued call, so it lives until the last of them has
    // let go.
    auto job = std::make_shared<TDiffCompareJob>();
    job->LeftFile = file1_;
    job->RightFile = file2_;
    // The views' texts are copied here on the user-interface thread, because the worker must not
    // touch widgets. A side with a file is read by the worker itself.
    if (file1_.empty())
        job->LeftText = leftEdit_->Lines()->Text();
    if (file2_.empty())
        job->RightText = rightEdit_->Lines()->Text();
    job->Normal = leftEdit_->Color();
    job->Generation = generation_;
    // Set before the thread starts, because StopCompare reads Done through it and CompareDone
    // recognises its run by it.
    job_ = job;
    SetComparing(true);
    // The worker works on the job and diff_ alone. An exception leaving the thread function would
    // end the program, so it is turned into the job's error text.
    worker_ = std::thread([this, job] {
        try {
            RunCompareJob(*job, *diff_);
        } catch (const std::exception& e) {
            job->Ok = false;
            job->Error = e.what();
        }
        // The thread still uses the frame after this, to post the call; StopCompare therefore
        // joins it after seeing the flag and does not rely on the flag alone.
        job->Done = true;
        // Dropped unrun when the frame is destroyed first.
        QMetaObject::invokeMethod(this, [this, job] { CompareDone(job); }, Qt::QueuedConnection);
    });
}

void TfrTextDiff::StopCompare()
{
    // No run in progress, so there is no job to wait for either.
    if (!worker_.joinable())
        return;
    // The run clears the flag when it starts, so it is set until the run has ended.
    while (!job_->Done) {
        diff_->SetCancelled(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker_.join();
    // A CompareDone call that is already queued for this run then no longer matches job_ and
    // returns at once.
    job_.reset();
}

void TfrTextDiff::CompareDone(const std::shared_ptr<TDiffCompareJob>& job)
{
    if (job != job_)
        return;
    // Waits briefly at most, as posting this call was the last thing the thread did. The join must
    // precede the next Compare: assigning to a thread that is still joinable ends the program.
    worker_.join();
    job_.reset();
    // Comes before the returns below, so that the actions are usable again after a failed or
    // outdated run too.
    SetComparing(false);
    if (job->Generation != generation_)
        return; // a file was replaced meanwhile
    if (!job->Ok) {
        std::string text = "Die Dateien konnten nicht verglichen werden.";
        if (!job->Error.empty())
            text += "\n" + job->Error;
        ReportFailure(text);
        return;
    }
    for (auto [edit, view] : {std::pair{leftEdit_, &job->Left}, std::pair{rightEdit_, &job->Right}}) {
        TTxEditStringList* lines = edit->Lines();
        lines->BeginUpdate();
        lines->Clear();
        // Two rows "a" and a filler give "a" and CR LF, which the list reads as one line while
        // Info has two entries; the loop below adds the second.
        lines->SetText(view->Text);
        // A text ending in a filler row (or one that is only one) gives one line fewer than rows
        // it has: every row of the information list keeps its line.
        while (lines->Count() < static_cast<int>(view->Info.size()))
            lines->Add(std::string());
        lines->EndUpdate();
    }
    leftInfo_ = std::move(job->Left.Info);
    rightInfo_ = std::move(job->Right.Info);
    // Colours and gutter numbers come from the lists just replaced, not from the text, so both
    // views have to be painted again.
    leftEdit_->Invalidate();
    rightEdit_->Invalidate();
}

void TfrTextDiff::SetComparing(bool comparing)
{
    for (QAction* a : {acDiffCompare, acDiffFile1, acDiffFile2})
        a->setEnabled(!comparing);
}

void TfrTextDiff::RefreshStatus(int part)
{
    if (tab_)
        tab_->UpdateStatus(part);
}

// Takes top row and first column over from one view to the other. Scrolling the target raises its
// own OnScroll, which would call back here with the roles swapped; syncing_ ends that at the first
// step.
void TfrTextDiff::SyncView(TKelvraTxEdit* from, TKelvraTxEdit* to)
{
    if (syncing_)
        return;
    syncing_ = true;
    to->SetTopRow(from->TopRow());
    to->SetFirstColumn(from->FirstColumn());
    syncing_ = false;
}

void TfrTextDiff::EditorStatusChange(TKelvraTxEdit* edit, TTxStatusChanges changes)
{
    if (!changes.Contains(stcCaretColumn) && !changes.Contains(stcCaretLine)) {
        if (changes.Contains(stcSelection))
            RefreshStatus(uspActions); // "Kopieren" follows the side's selection
        return;
    }
    RefreshStatus(uspCaret);
    // Off while GoToDifference places both carets itself.
    if (syncScroll_)
        SyncView(edit, edit == leftEdit_ ? rightEdit_ : leftEdit_);
}

void TfrTextDiff::SpecialLineColors(const std::vector<TDiffLineInfo>& info, TKelvraTxEdit* edit, int line,
                                    bool& special, TColor& fg, TColor& bg)
{
    // Lines count from 1, the list from 0. A line without an entry, such as any line before a
    // comparison, keeps its normal colours.
    if (line < 1 || line > static_cast<int>(info.size()))
        return;
    const TColor color = info[static_cast<std::size_t>(line - 1)].Color;
    if (color != edit->Color()) {
        special = true;
        bg = color;
        // The line colours are fixed; the editor's text colour follows the theme.
        fg = ReadableOn(bg, fg);
    }
}

void TfrTextDiff::GutterText(const std::vector<TDiffLineInfo>& info, TKelvraTxEdit* edit, int line,
                             std::string& text)
{
    // Before a comparison a view shows its file as it is, with the editor's own numbers.
    if (info.empty()) {
        edit->GutterGetText(edit, line, text);
        return;
    }
    text = line >= 1 && line <= static_cast<int>(info.size()) ? info[static_cast<std::size_t>(line - 1)].Number
                                                               : std::string();
}

bool TfrTextDiff::LineEqual(int line) const
{
    const TColor normal = leftEdit_->Color();
    const auto at = static_cast<std::size_t>(line - 1);
    const bool leftNormal = at >= leftInfo_.size() || leftInfo_[at].Color == normal;
    const bool rightNormal = at >= rightInfo_.size() || rightInfo_[at].Color == normal;
    return leftNormal && rightNormal;
}

// Goes to the first row of the next block of changed rows: the rest of the block under the caret
// is skipped, then the equal rows after it. With rows 3 to 5 and 9 changed, caret 4 leads to 9 and
// caret 1 to 3. Blocks of different kinds that touch count as one. After the last block, or before
// any comparison, the caret stays.
void TfrTextDiff::NextDifference()
{
    const int count = static_cast<int>(leftInfo_.size());
    const int caret = FocusedEdit()->CaretLine();
    int line = caret + 1;
    if (!LineEqual(caret))
        while (line <= count && !LineEqual(line))
            ++line;
    while (line <= count && LineEqual(line))
        ++line;
    if (line <= count)
        GoToDifference(line);
}

// The mirror image of NextDifference, but it stops at the last row of the block above, the first
// one met on the way up: with rows 3 to 5 and 9 changed, caret 9 leads to 5.
void TfrTextDiff::PrevDifference()
{
    const int caret = FocusedEdit()->CaretLine();
    int line = caret - 1;
    if (!LineEqual(caret))
        while (line >= 1 && !LineEqual(line))
            --line;
    while (line >= 1 && LineEqual(line))
        --line;
    if (line >= 1)
        GoToDifference(line);
}

void TfrTextDiff::GoToDifference(int line)
{
    // The views get the same line one after the other. With the flag on, the caret report of the
    // first would scroll the second before it has its own new line.
    syncScroll_ = false;
    leftEdit_->GoToLineCentered(line);
    rightEdit_->GoToLineCentered(line);
    syncScroll_ = true;
}

void TfrTextDiff::AlignHorizontally()
{
    // The left panel alone is given a side and a size, half of the split rounded down: 901 pixels
    // give 450.
    spLeft_->SetAlign(alLeft);
    spLeft_->SetWidth(spDiff_->width() / 2);
    acDiffAlignHorz->setChecked(true);
    acDiffAlignVert->setChecked(false);
}

void TfrTextDiff::AlignVertically()
{
    spLeft_->SetAlign(alTop);
    spLeft_->SetHeight(spDiff_->height() / 2);
    acDiffAlignVert->setChecked(true);
    acDiffAlignHorz->setChecked(false);
}

// Restores equal halves after a resize, in height when the views are stacked and in width
// otherwise.
void TfrTextDiff::KeepHalves()
{
    if (spLeft_->GetAlign() == alTop)
        spLeft_->SetHeight(spDiff_->height() / 2);
    else
        spLeft_->SetWidth(spDiff_->width() / 2);
}

// The view that commands and the status bar refer to. When neither has the focus, for example
// while another control holds it, the view last used counts, and the left one until a view has
// been focused.
TKelvraTxEdit* TfrTextDiff::FocusedEdit() const
{
    if (leftEdit_->hasFocus() || rightEdit_->hasFocus())
        return rightEdit_->hasFocus() ? rightEdit_ : leftEdit_;
    return lastFocused_ ? lastFocused_ : leftEdit_;
}

// Redraws the two arrangement pictures in the button text colour. Each call starts from the
// style's own icon, so repeated calls do not build on an already inked picture.
void TfrTextDiff::InkPictures()
{
    const QColor ink = palette().color(QPalette::ButtonText);
    const std::pair<QAction*, QStyle::StandardPixmap> pictures[] = {
        {acDiffAlignHorz, QStyle::SP_ToolBarHorizontalExtensionButton},
        {acDiffAlignVert, QStyle::SP_ToolBarVerticalExtensionButton}};
    // A palette or style change can arrive through changeEvent before the actions exist, hence the
    // test.
    for (const auto& [action, picture] : pictures)
        if (action)
            action->setIcon(InkedPicture(style()->standardIcon(picture), ink));
}

void TfrTextDiff::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        InkPictures();
}

bool TfrTextDiff::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == spDiff_ && event->type() == QEvent::Resize) {
        KeepHalves();
    } else if ((watched == leftEdit_ || watched == rightEdit_) && event->type() == QEvent::FocusIn) {
        // A click moves the caret before the view takes the focus: the status bar then showed
        // the other view's caret.
        lastFocused_ = static_cast<TKelvraTxEdit*>(watched);
        RefreshStatus(uspAll);
    } else if ((watched == leftEdit_ || watched == rightEdit_) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Plain Tab moves to the other view and is consumed, so the view does not see it. With a
        // modifier, and for all other keys, the event goes on as usual.
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            (watched == leftEdit_ ? rightEdit_ : leftEdit_)->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- TTextDiffTabSheet ----

TTextDiffTabSheet::TTextDiffTabSheet(QWidget* owner) : TkvEditorSheet(owner)
{
    SetKind(tkTextDiff);
    SetCaption("Vergleich");
    SetImageIndex(5);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    frame_ = new TfrTextDiff(this);
    layout->addWidget(frame_);
}

void TTextDiffTabSheet::LoadFiles(const std::string& file1, const std::string& file2)
{
    frame_->LoadFiles(file1, file2);
}

TKelvraTxEdit* TTextDiffTabSheet::ActiveDiffEditor() const
{
    return frame_->FocusedEdit();
}

void TTextDiffTabSheet::UpdateStatus(int part)
{
    if (!frame_)
        return; // a report from the views while the frame is being made
    TKelvraTxEdit* edit = ActiveDiffEditor();
    if (part == uspAll || part == uspCaret) {
        // The line as the gutter numbers it, in the side's own file (a compared view also holds
        // filler rows): nothing for a filler row, the view's row before any comparison.
        const std::vector<TDiffLineInfo>& info = edit == frame_->RightEdit() ? frame_->RightInfo() : frame_->LeftInfo();
        const int row = edit->CaretLine();
        QString line = QString::number(row);
        if (row >= 1 && row <= static_cast<int>(info.size()))
            line = QString::fromStdString(info[static_cast<size_t>(row - 1)].Number);
        SetPanel(0, line.isEmpty() ? QString() : QStringLiteral("%1:%2").arg(line).arg(edit->CaretChar()));
    }
    // The views are read-only, so the panels for the modified state and the insert mode stay
    // blank.
    if (part == uspAll || part == uspModified)
        SetPanel(1, QString());
    if (part == uspAll || part == uspInsertMode || part == uspHexInsertKey)
        SetPanel(2, QString());
    if (part == uspAll || part == uspFileName) {
        SetPanel(3, QString());
        ShowHighlighterInCombo(edit->Highlighter());
        if (MainHost)
            MainHost->SetFormatOemChecked(Oem());
    }
    FinishStatus(part);
}

// Changes the fonts of both views; the loaded texts are not read again. An unchanged value returns
// early, so the fonts are not set anew.
void TTextDiffTabSheet::SetOem(bool value)
{
    if (value == Oem())
        return;
    TkvEditorSheet::SetOem(value);
    ApplyOemFont(frame_->LeftEdit(), value);
    ApplyOemFont(frame_->RightEdit(), value);
}
