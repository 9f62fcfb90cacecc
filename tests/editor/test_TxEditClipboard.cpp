// Clipboard and drag and drop: copy, cut and paste in the three selection modes and through
// plain text, damaged private blocks, text dropped within and between editors, dropped files.
#include "editor/TxEdit.h"
#include "editor/TxEditClipboard.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/ClipboardFormats.h"
#include "platform/CodePage.h"
#include "tests/support/DragFixture.h"
#include "tests/support/EditorFixture.h"
#include <QClipboard>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Sends text through the system clipboard and through simulated drops, then compares the editor
// text, the clipboard content and the undo history. Each copy leaves two forms: plain text for
// other programs and a private block that starts with a byte for the selection mode and ends with
// a NUL. A paste prefers the block and falls back on the plain text. Two shown editors share the
// one clipboard, so setup clears it before each test. The drop tests wrap the source editor in
// drag data and hand it to a target, which may be the same editor.
QClipboard* Clip() { return QGuiApplication::clipboard(); }

// Copies by length and not up to the first NUL, because the block ends in a NUL, may hold others
// in its text and starts with one in normal mode.
std::string ClipboardBlock()
{
    const QByteArray b = Clip()->mimeData()->data(NamedClipboardFormatMime(ClipboardBlockFormat));
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// Plain text and, when given, a private block of these bytes.
void PutOnClipboard(const std::string& plain, const std::string* block)
{
    // Not deleted here: the clipboard takes ownership of the data in setMimeData.
    auto* md = new QMimeData;
    md->setText(QString::fromLatin1(plain.c_str()));
    // A null pointer leaves the private format out altogether, whereas a pointer to an empty
    // string adds the format with zero bytes. The damaged-block test depends on this difference.
    if (block)
        md->setData(NamedClipboardFormatMime(ClipboardBlockFormat),
                    QByteArray(block->data(), static_cast<qsizetype>(block->size())));
    Clip()->setMimeData(md);
}

// Two editors, so that a paste can be checked in one that did not make the copy. The static
// helpers take the editor as an argument and work on either.
struct Clipboard : ::testing::Test {
    TTxEdit a;
    TTxEdit b;
    void SetUp() override
    {
        ShowWithTestFont(a);
        ShowWithTestFont(b);
        Clip()->clear();
    }
    static void Load(TCustomTxEdit& e, const std::string& text, TBufferCoord caret = {1, 1})
    {
        // Clears first and sets the caret last, since its position refers to the new text. Tests
        // rely on no undo step being left from loading.
        e.ClearBufferAndHistory();
        e.Lines()->SetText(text);
        e.MoveCaretTo(caret);
    }
    // The bytes as a file load reads them: the breaks decide the line ends.
    static void LoadBytes(TCustomTxEdit& e, const std::string& bytes, TBufferCoord caret = {1, 1})
    {
        e.ClearBufferAndHistory();
        std::istringstream in(bytes);
        e.Lines()->LoadFromStream(in);
        e.MoveCaretTo(caret);
    }
    static std::string SavedBytes(TCustomTxEdit& e)
    {
        // A save writes the breaks the text was loaded with, so a caller can tell an LF file from
        // a CR LF one.
        std::ostringstream out;
        e.Lines()->SaveToStream(out);
        return out.str();
    }
    static void Select(TCustomTxEdit& e, TTxSelectionMode mode, TBufferCoord anchor, TBufferCoord focus)
    {
        // Sets the mode before the range and puts the caret at the focus end. The anchor may lie
        // to the right of the focus column, as it does in a column or a backward selection.
        e.SetSelectionMode(mode);
        e.SetCaretAndSelection(focus, anchor, focus);
    }
};

// One copy in the first editor and one paste in the second. The source, anchor and focus describe
// the copy; the target, caret and overwrite flag describe the paste, and the wanted text is the
// second editor's.
struct RoundTrip {
    const char* name;
    TTxSelectionMode mode;
    const char* source;
    TBufferCoord anchor, focus;
    const char* copied; // the private block's text
    const char* plain;  // what other programs get
    const char* target;
    TBufferCoord caret;
    bool overwrite;
    const char* want;
};

TEST_F(Clipboard, CopyAndPasteBetweenEditorsKeepTheSelectionMode)
{
    const RoundTrip cases[] = {
        {"normal", smNormal, "hello world", {1, 1}, {6, 1}, "hello", "hello", "XY", {2, 1}, false, "XhelloY"},
        {"normal over lines", smNormal, "ab\r\ncd", {2, 1}, {2, 2}, "b\r\nc", "b\nc", "XY", {2, 1}, false,
         "Xb\r\ncY"},
        {"line, pasted mid-line, goes above the caret line", smLine, "one\r\ntwo\r\nthree", {1, 2}, {2, 2},
         "two\r\n", "two\n", "A\r\nBcd\r\nE", {2, 2}, false, "A\r\ntwo\r\nBcd\r\nE"},
        {"line in overwrite mode replaces lines", smLine, "one\r\ntwo\r\nthree", {1, 1}, {2, 2}, "one\r\ntwo\r\n",
         "one\ntwo\n", "A\r\nB\r\nC\r\nD", {2, 2}, true, "A\r\none\r\ntwo\r\nD"},
        {"column arrives as a column", smColumn, "abcd\r\nefgh", {2, 1}, {4, 2}, "bc\r\nfg", "bc\nfg",
         "1234\r\n5678", {2, 1}, false, "1bc234\r\n5fg678"},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.name);
        Load(a, c.source);
        Select(a, c.mode, c.anchor, c.focus);
        a.ProcessCommand(ecCopy);
        EXPECT_EQ(QStringToAnsi(Clip()->text()), c.plain);
        // The block is the mode byte, the text with CR LF breaks, then one NUL.
        EXPECT_EQ(ClipboardBlock(), std::string(1, static_cast<char>(c.mode)) + c.copied + std::string(1, '\0'));

        Load(b, c.target, c.caret);
        // The target is in normal mode each time, so a line or column result can only come from
        // the mode byte in the block.
        b.SetSelectionMode(smNormal);
        b.SetInsertMode(!c.overwrite);
        EXPECT_TRUE(b.PasteAvailable());
        b.ProcessCommand(ecPaste);
        EXPECT_EQ(b.BufferText(), c.want);
        // A single undo must bring back the whole target, also where the paste replaced lines or
        // touched several rows.
        b.UndoLastChange();
        EXPECT_EQ(b.BufferText(), c.target);
        b.SetInsertMode(true);
    }
}

// Other programs get LF between lines whatever breaks the file has; the private block keeps the
// editor's CR LF form, and pasted lines take the breaks of the text they go into.
TEST_F(Clipboard, OtherProgramsGetLfBetweenLinesFromEveryKindOfFile)
{
    const struct {
        const char* name;
        const char* file;
        const char* plain;
    } cases[] = {
        {"LF", "ab\ncd\n", "ab\ncd\n"},
        {"CR LF", "ab\r\ncd\r\n", "ab\ncd\n"},
        {"mixed", "ab\r\ncd\nef\rgh", "ab\ncd\nef\ngh"},
    };
    // Moves on by the length of the new break. Without that, the LF inside a fresh CR LF would be
    // found again and the loop would not end.
    auto withBreak = [](std::string text, const std::string& brk) {
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += brk.size())
            text.replace(at, 1, brk);
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadBytes(a, c.file);
        a.SelectAllText();
        a.ProcessCommand(ecCopy);
        EXPECT_EQ(QStringToAnsi(Clip()->text()), c.plain);
        // The first NUL is the mode byte of a normal selection, the last one the terminator.
        EXPECT_EQ(ClipboardBlock(), '\0' + withBreak(c.plain, "\r\n") + '\0');
        for (const std::string brk : {"\n", "\r\n"}) {
            // The caret stands between the two brackets, so the copied text lands inside them. For
            // the LF file and LF break the result is "<ab\ncd\n>\n".
            LoadBytes(b, "<>" + brk, {2, 1});
            b.ProcessCommand(ecPaste);
            EXPECT_EQ(SavedBytes(b), "<" + withBreak(c.plain, brk) + ">" + brk);
        }
    }
}

// A NUL is a byte like any other inside the program: every byte comes back from the block.
TEST_F(Clipboard, NulBytesComeBackFromCopyCutAndPaste)
{
    using namespace std::string_literals;
    // The texts are std::string values with the s suffix, since a plain literal would stop at its
    // first NUL. In the column case the target has one line only, so the paste adds a second and
    // pads it with one blank to reach column 2.
    const struct {
        const char* name;
        TTxSelectionMode mode;
        std::string text;
        TBufferCoord anchor, focus;
        std::string pasted; // into "XY" at (2,1) of another editor
    } cases[] = {
        {"all of one line", smNormal, "a\0b"s, {1, 1}, {4, 1}, "Xa\0bY"s},
        {"over lines", smNormal, "x\0\r\n\0y"s, {1, 1}, {2, 2}, "Xx\0\r\n\0Y"s},
        {"lines", smLine, "\0\r\nb\0\r\nz"s, {1, 1}, {1, 2}, "\0\r\nb\0\r\nXY"s},
        {"column", smColumn, "a\0c\r\nd\0f"s, {2, 1}, {3, 2}, "X\0Y\r\n \0"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Load(a, c.text);
        Select(a, c.mode, c.anchor, c.focus);
        a.ProcessCommand(ecCut);
        // Stops here if the cut removed nothing, as the comparison after pasting back would
        // otherwise prove little.
        ASSERT_NE(a.BufferText(), c.text);
        a.ProcessCommand(ecPaste);
        EXPECT_EQ(a.BufferText(), c.text);
        Load(b, "XY", {2, 1});
        b.SetSelectionMode(smNormal);
        b.ProcessCommand(ecPaste);
        EXPECT_EQ(b.BufferText(), c.pasted);
    }
}

TEST_F(Clipboard, PlainTextFromOtherProgramsPastesInTheSelectionMode)
{
    Clip()->setText(QStringLiteral("xy\r\nzw"));
    // Without the private format there is no mode byte, so the paste has to take the mode of the
    // editor it goes into.
    ASSERT_FALSE(Clip()->mimeData()->hasFormat(NamedClipboardFormatMime(ClipboardBlockFormat)));

    Load(a, "1234\r\n5678", {2, 1});
    a.ProcessCommand(ecPaste);
    EXPECT_EQ(a.BufferText(), "1xy\r\nzw234\r\n5678");

    Load(a, "1234\r\n5678", {2, 1});
    a.SetSelectionMode(smColumn);
    a.ProcessCommand(ecPaste);
    // In column mode each pasted line goes to column 2 of its own row, where normal mode above
    // broke the first row in two.
    EXPECT_EQ(a.BufferText(), "1xy234\r\n5zw678");
    a.UndoLastChange();
    EXPECT_EQ(a.BufferText(), "1234\r\n5678");

    // Bytes beyond ASCII go through the code page both ways.
    Clip()->setText(QString::fromUtf8("Größe €"));
    Load(a, "");
    a.ProcessCommand(ecPaste);
    // Each of the three special characters becomes one byte. The literal is split before the e
    // because that letter is a hex digit and would be read as part of the escape.
    EXPECT_EQ(a.BufferText(), "Gr\xF6\xDF" "e \x80");
    a.SelectAllText();
    a.ProcessCommand(ecCopy);
    EXPECT_EQ(Clip()->text(), QString::fromUtf8("Größe €"));
}

TEST_F(Clipboard, UndoAfterAPasteOverASelectionRestoresItInOneStep)
{
    Clip()->setText(QStringLiteral("NEW"));
    Load(a, "one two\r\nthree");
    // Selects "two", the break and "th". The paste removes this and inserts the new word, and one
    // undo must reverse both and select the old text again.
    Select(a, smNormal, {5, 1}, {3, 2});
    a.ProcessCommand(ecPaste);
    EXPECT_EQ(a.BufferText(), "one NEWree");
    a.UndoLastChange();
    EXPECT_EQ(a.BufferText(), "one two\r\nthree");
    EXPECT_EQ(a.SelectedText(), "two\r\nth");
    a.RedoLastChange();
    EXPECT_EQ(a.BufferText(), "one NEWree");
}

TEST_F(Clipboard, DamagedPrivateBlocksAreReadWithinTheirBounds)
{
    struct Case {
        const char* name;
        std::string block;
        std::string want;
    };
    using namespace std::string_literals;
    // Mode 3 is not known and pastes nothing. Text runs to the last NUL, so in the fifth case the
    // NUL between XY and Z is kept as text; with no NUL at all it runs to the end of the block.
    const Case cases[] = {
        {"empty block: the plain text", ""s, "abPLAINcd\r\nefgh"},
        {"only a mode byte: empty text", "\x00"s, "abcd\r\nefgh"},
        {"unknown mode: nothing", "\x03XYZ\x00"s, "abcd\r\nefgh"},
        {"no NUL: up to the end", "\x00XYZ"s, "abXYZcd\r\nefgh"},
        {"only the final NUL ends the text", "\x00XY\x00Z\x00"s, "abXY\0Zcd\r\nefgh"s},
        {"column without NUL", "\x02X\r\nY"s, "abXcd\r\nefYgh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same plain text accompanies each block, so a fallback is visible in the result. Only
        // the block of zero bytes may cause one; a block with a mode byte is used or rejected by
        // itself.
        PutOnClipboard("PLAIN", &c.block);
        Load(a, "abcd\r\nefgh", {3, 1});
        EXPECT_TRUE(a.PasteAvailable());
        a.ProcessCommand(ecPaste);
        EXPECT_EQ(a.BufferText(), c.want);
        // Some cases insert nothing and leave no undo step, so the number of steps is not fixed.
        while (a.UndoAvailable())
            a.UndoLastChange();
        EXPECT_EQ(a.BufferText(), "abcd\r\nefgh");
    }
}

// The answer is kept between questions; every change of the clipboard, ours or another
// program's, must still show at once.
TEST_F(Clipboard, PasteAvailableFollowsEveryClipboardChange)
{
    EXPECT_FALSE(a.PasteAvailable());
    Clip()->setText(QStringLiteral("x"));
    EXPECT_TRUE(a.PasteAvailable());
    Clip()->clear();
    EXPECT_FALSE(a.PasteAvailable());
    const std::string block = MakeClipboardBlock(smColumn, "y");
    // The plain text is empty, so a positive answer must come from the private block.
    PutOnClipboard("", &block);
    EXPECT_TRUE(b.PasteAvailable());
    Clip()->clear();
    Load(a, "abc");
    Select(a, smNormal, {1, 1}, {2, 1});
    a.ProcessCommand(ecCut);
    // The cut happens in one editor and the question goes to the other, which must not answer from
    // before the change.
    EXPECT_TRUE(b.PasteAvailable());
}

TEST_F(Clipboard, CutIsOneUndoStepAndRefusedReadOnly)
{
    Load(a, "abc\r\ndef");
    // The selection covers "bc", the break and "d", so the cut joins the two lines into "aef".
    Select(a, smNormal, {2, 1}, {2, 2});
    a.ProcessCommand(ecCut);
    EXPECT_EQ(a.BufferText(), "aef");
    EXPECT_EQ(QStringToAnsi(Clip()->text()), "bc\nd");
    a.UndoLastChange();
    EXPECT_EQ(a.BufferText(), "abc\r\ndef");
    EXPECT_FALSE(a.UndoAvailable());

    // This text serves as a witness: a refused cut must leave the clipboard as it was, not only
    // the editor.
    Clip()->setText(QStringLiteral("kept"));
    Select(a, smNormal, {1, 1}, {3, 1});
    a.SetReadOnly(true);
    a.ProcessCommand(ecCut);
    // The direct call is tried beside the command, so that both ways into a cut are refused.
    a.CutSelectionToClipboard();
    a.ProcessCommand(ecPaste);
    EXPECT_EQ(a.BufferText(), "abc\r\ndef");
    EXPECT_EQ(Clip()->text(), QStringLiteral("kept"));
    EXPECT_FALSE(a.PasteAvailable());
    // Copying does not change the text and stays allowed.
    a.ProcessCommand(ecCopy);
    EXPECT_EQ(Clip()->text(), QStringLiteral("ab"));
}

TEST_F(Clipboard, AColumnCopyWithTrimmingPadsShortRowsAndLeavesCaretAndViewAlone)
{
    std::string text = "abcdefgh\r\nab\r\nabcdefgh";
    // The extra lines make the text long enough to scroll row 30 to the top.
    for (int i = 0; i < 60; ++i)
        text += "\r\nline";
    int reports = 0;
    a.OnStatusChange = [&](TObject*, TTxStatusChanges) { ++reports; };
    Load(a, text, {7, 1});
    TTxEditorOptions o = a.Options();
    // Together these options strip blanks at line ends and keep the caret from standing beyond the
    // text, the two things that work against a padded column.
    o.Include(eoTrimTrailingSpaces);
    o.Exclude(eoScrollPastEol);
    a.SetOptions(o);
    a.SetSelectionMode(smColumn);
    a.SetCaretAndSelection(BufferCoord(7, 1), BufferCoord(3, 1), BufferCoord(7, 1));
    a.ProcessCommand(ecSelDown); // onto the short line: the caret is clamped, the goal column kept
    ASSERT_EQ(a.CaretPosition(), BufferCoord(3, 2));
    const int goal = a.GoalColumn();
    ASSERT_EQ(goal, 7);
    // Scrolls the caret out of view, so a copy that moved it or brought it back into view would
    // change the top row. The report count restarts afterwards, because the steps so far may have
    // reported.
    a.SetTopRow(30);
    reports = 0;

    a.ProcessCommand(ecCopy);
    // The column runs from 3 up to the goal column 7, not to the clamped caret. Row 1 gives
    // "cdef"; row 2 ends after "ab" and is filled with four blanks.
    EXPECT_EQ(QStringToAnsi(Clip()->text()), "cdef\n    ");
    EXPECT_EQ(a.Options(), o);
    EXPECT_EQ(a.CaretPosition(), BufferCoord(3, 2));
    EXPECT_EQ(a.GoalColumn(), goal);
    EXPECT_EQ(a.TopRow(), 30);
    EXPECT_EQ(reports, 0);
}

// ---- drag and drop ----

TEST_F(Clipboard, DroppedSelectionsMoveOrCopyAsTheKeysSay)
{
    // A null target text means that the source editor is also the target. A null selected text
    // means that the drop must change nothing.
    struct Case {
        const char* name;
        bool sameEditor;
        Qt::KeyboardModifiers keys;
        TBufferCoord drop;
        const char* wantSource; // the source editor's text (for the same editor: the only one)
        const char* wantTarget;
        const char* wantSelected;
    };
    // The source text is "one two three" with "two" selected (chars 5 to 8).
    const Case cases[] = {
        {"same editor moves after the selection", true, Qt::NoModifier, {14, 1}, "one  threetwo", nullptr, "two"},
        {"same editor moves before the selection", true, Qt::NoModifier, {1, 1}, "twoone  three", nullptr, "two"},
        {"with Ctrl a copy", true, Qt::ControlModifier, {1, 1}, "twoone two three", nullptr, "two"},
        {"with Ctrl onto its own end copies", true, Qt::ControlModifier, {8, 1}, "one twotwo three", nullptr, "two"},
        {"with Ctrl onto its own start copies", true, Qt::ControlModifier, {5, 1}, "one twotwo three", nullptr,
         "two"},
        {"without Ctrl onto its own end nothing", true, Qt::NoModifier, {8, 1}, "one two three", nullptr, nullptr},
        {"inside the selection nothing", true, Qt::ControlModifier, {6, 1}, "one two three", nullptr, nullptr},
        {"another editor copies", false, Qt::NoModifier, {2, 1}, "one two three", "XtwoY", "two"},
        {"another editor moves with Shift", false, Qt::ShiftModifier, {2, 1}, "one  three", "XtwoY", "two"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(a, "one two three");
        Load(b, "XY");
        Select(a, smNormal, {5, 1}, {8, 1});
        TCustomTxEdit& target = c.sameEditor ? a : b;
        TTxEditDragData data(&a);
        // True also for the drops that do nothing, so acceptance does not tell whether the text
        // changed. Example of a move: column 14 is the end of the line, and with "two" removed the
        // same spot is column 11.
        EXPECT_TRUE(DragAndDrop(target, data, PixelOf(target, c.drop), c.keys));
        EXPECT_EQ(a.BufferText(), c.wantSource);
        if (c.wantTarget) {
            EXPECT_EQ(b.BufferText(), c.wantTarget);
        }
        // No change means no undo step either, and there is nothing further to compare.
        if (!c.wantSelected) {
            EXPECT_FALSE(a.UndoAvailable());
            continue;
        }
        EXPECT_EQ(target.SelectedText(), c.wantSelected);
        target.UndoLastChange();
        EXPECT_EQ(target.BufferText(), c.sameEditor ? "one two three" : "XY");
        // A move between editors leaves one step in each history, so the source needs its own undo
        // to get the word back.
        if (!c.sameEditor && a.UndoAvailable()) {
            a.UndoLastChange();
            EXPECT_EQ(a.BufferText(), "one two three");
        }
        // The single undo above must have been the only step, even for a move that both removes
        // and inserts.
        EXPECT_FALSE(target.UndoAvailable());
    }
}

TEST_F(Clipboard, AMoveOverLinesCorrectsTheDropPointForTheRemovedText)
{
    // The start, end and drop points refer to the text before the move, the caret and the selected
    // text to the result. The caret is expected at the start of the dropped text.
    struct Case {
        const char* text;
        TBufferCoord start, end, drop;
        const char* moved;
        TBufferCoord caret;
        const char* selected;
        bool trim = false;
    };
    // When the drop lies on the selection's last line, its new column is the drop column minus the
    // end column plus the start column, on the start line. The first case gives 4 - 3 + 2 = 3 and
    // the second 5 - 2 + 5 = 8.
    const Case cases[] = {
        // After the selection on its last line, between X and e.
        {"ab\r\ncdXef\r\ngh", {2, 1}, {3, 2}, {4, 2}, "aXb\r\ncdef\r\ngh", {3, 1}, "b\r\ncd"},
        // Ending left of where it starts: the last line's rest lands after the first line's head.
        {"abcdefgh\r\nxy123456", {5, 1}, {2, 2}, {5, 2}, "abcdy12efgh\r\nx3456", {8, 1}, "efgh\r\nx"},
        // With trimming, behind blanks that the removal leaves at the joined line's end: they are
        // no trailing blanks yet, and a tab among them stays.
        {"one\r\n \t\r\nend", {1, 1}, {1, 2}, {3, 2}, " \tone\r\n\r\nend", {3, 1}, "one\r\n", true},
        {"ab\r\ncd \t", {2, 1}, {3, 2}, {5, 2}, "a \tb\r\ncd", {4, 1}, "b\r\ncd", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        TTxEditorOptions options = a.Options();
        // Set or cleared for each case, since the same editor is used throughout and would carry
        // the option over.
        if (c.trim)
            options.Include(eoTrimTrailingSpaces);
        else
            options.Exclude(eoTrimTrailingSpaces);
        a.SetOptions(options);
        Load(a, c.text);
        Select(a, smNormal, c.start, c.end);
        TTxEditDragData data(&a);
        EXPECT_TRUE(DragAndDrop(a, data, PixelOf(a, c.drop), Qt::NoModifier));
        EXPECT_EQ(a.BufferText(), c.moved);
        EXPECT_EQ(a.CaretPosition(), c.caret);
        EXPECT_EQ(a.SelectedText(), c.selected);
        a.UndoLastChange();
        EXPECT_EQ(a.BufferText(), c.text);
    }
}

// In overwrite mode a dropped line block replaces the lines it lands on as the text stood at the
// drop: a move's own lines are no others', so a move drops over fewer, and none that its
// removal pulled up under it.
TEST_F(Clipboard, ALineBlockDroppedInOverwriteModeReplacesOnlyTheLinesUnderIt)
{
    struct Case {
        const char* name;
        // Whole lines are meant; the column used for selecting them has no effect on the block.
        int first, last; // the selected lines
        TBufferCoord drop;
        Qt::KeyboardModifiers keys;
        const char* want;
    };
    const Case cases[] = {
        {"moved up onto the line above it", 5, 6, {1, 4}, Qt::NoModifier, "1 2 3 5 6 7 8"},
        {"moved up over two lines", 5, 6, {1, 2}, Qt::NoModifier, "1 5 6 4 7 8"},
        {"moved up onto its own first line", 5, 6, {1, 5}, Qt::NoModifier, "1 2 3 4 5 6 7 8"},
        {"moved onto its own last line past the end", 5, 6, {3, 6}, Qt::NoModifier, "1 2 3 4 5 6 7 8"},
        {"moved down", 2, 3, {1, 6}, Qt::NoModifier, "1 4 5 2 3 8"},
        {"moved down onto the last line", 2, 3, {1, 8}, Qt::NoModifier, "1 4 5 6 7 2 3 8"},
        {"copied down", 2, 3, {1, 6}, Qt::ControlModifier, "1 2 3 4 5 2 3 8"},
    };
    const std::string text = "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(a, text);
        a.SetInsertMode(false);
        Select(a, smLine, {2, c.first}, {2, c.last});
        TTxEditDragData data(&a);
        EXPECT_TRUE(DragAndDrop(a, data, PixelOf(a, c.drop), c.keys));
        std::string want = c.want;
        // The wanted texts are written with blanks for breaks. The search may resume at the same
        // place because the inserted break contains no blank.
        for (std::size_t at = 0; (at = want.find(' ', at)) != std::string::npos;)
            want.replace(at, 1, "\r\n");
        EXPECT_EQ(a.BufferText(), want);
        while (a.UndoAvailable())
            a.UndoLastChange();
        EXPECT_EQ(a.BufferText(), text);
        // Redoing must reach the same text as the drop did, so the line replacement has to be
        // recorded in full.
        while (a.RedoAvailable())
            a.RedoLastChange();
        EXPECT_EQ(a.BufferText(), want);
    }
}

TEST_F(Clipboard, ReadOnlyTargetsAndForeignDataAreRefused)
{
    Load(a, "one two");
    Load(b, "XY");
    Select(a, smNormal, {1, 1}, {4, 1});
    b.SetReadOnly(true);
    TTxEditDragData data(&a);
    // Shift asks for a move, so a refusal must also leave the source untouched; both texts are
    // compared.
    EXPECT_FALSE(DragAndDrop(b, data, PixelOf(b, {2, 1}), Qt::ShiftModifier));
    EXPECT_EQ(b.BufferText(), "XY");
    EXPECT_EQ(a.BufferText(), "one two");

    // Plain text from another program is not taken.
    b.SetReadOnly(false);
    QMimeData text;
    text.setText(QStringLiteral("foreign"));
    EXPECT_FALSE(DragAndDrop(b, text, PixelOf(b, {2, 1}), Qt::NoModifier));
    EXPECT_EQ(b.BufferText(), "XY");

    // A read-only source gives its text as a copy even with Shift.
    a.SetReadOnly(true);
    // The same drag data serves again after the refused drop, and the source selection is still
    // there to be read.
    EXPECT_TRUE(DragAndDrop(b, data, PixelOf(b, {2, 1}), Qt::ShiftModifier));
    EXPECT_EQ(b.BufferText(), "XoneY");
    EXPECT_EQ(a.BufferText(), "one two");
}

TEST_F(Clipboard, TheCaretFollowsADragOverAnotherEditor)
{
    Load(a, "one two");
    Load(b, "abcdef\r\nghijkl");
    Select(a, smNormal, {1, 1}, {4, 1});
    TTxEditDragData data(&a);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(PixelOf(b, {3, 2}), actions, &data, Qt::LeftButton, Qt::ControlModifier);
    // Events go to the viewport, where Qt delivers drags over a scroll area.
    QCoreApplication::sendEvent(b.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    EXPECT_EQ(b.CaretPosition(), BufferCoord(3, 2));
    EXPECT_TRUE(b.SelectionDragRunning());
    QDragMoveEvent move(PixelOf(b, {5, 1}), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(b.viewport(), &move);
    // The action is worked out again from the keys held at each event: copy with Ctrl on entering,
    // move once Ctrl is released.
    EXPECT_EQ(move.dropAction(), Qt::MoveAction);
    EXPECT_EQ(b.CaretPosition(), BufferCoord(5, 1));
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(b.viewport(), &leave);
    // Leaving ends the drag state of the target only. The selection in the source must survive, as
    // the drag may go on elsewhere.
    EXPECT_FALSE(b.SelectionDragRunning());
    EXPECT_EQ(a.SelectedText(), "one");

    // The source may be gone before the drop arrives.
    auto* gone = new TTxEdit;
    TTxEditDragData orphan(gone);
    // The drag data outlives its editor here. The drop must notice this and refuse, without
    // reading from the deleted control.
    delete gone;
    EXPECT_FALSE(DragAndDrop(b, orphan, PixelOf(b, {2, 1}), Qt::NoModifier));
}

TEST_F(Clipboard, DroppedFilesReachTheEventWithTheirWholeNames)
{
    std::vector<std::string> got;
    QPoint at;
    a.OnDropFiles = [&](TObject* sender, int x, int y, const std::vector<std::string>& files) {
        EXPECT_EQ(sender, &a);
        at = QPoint(x, y);
        got = files;
    };
    // The name is 309 characters long and has to arrive uncut.
    const std::string longName = "/tmp/" + std::string(300, 'n') + ".txt";
    QMimeData files;
    // The web address in the middle is not a local file and is left out, while the two names
    // around it keep their order. The blank in the last name must come through as a blank.
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(longName)), QUrl(QStringLiteral("https://example.org/x")),
                   QUrl::fromLocalFile(QStringLiteral("/tmp/b c.txt"))});

    EXPECT_FALSE(DragAndDrop(a, files, QPoint(40, 20), Qt::NoModifier)); // eoDropFiles is off
    EXPECT_TRUE(got.empty());

    TTxEditorOptions o = a.Options();
    o.Include(eoDropFiles);
    // The changed option set takes effect only when it is given back, because the code above
    // worked on a copy.
    a.SetOptions(o);
    EXPECT_TRUE(DragAndDrop(a, files, QPoint(40, 20), Qt::NoModifier));
    EXPECT_EQ(got, (std::vector<std::string>{longName, "/tmp/b c.txt"}));
    // The handler gets the drop point in the same pixel coordinates that were sent, not as a text
    // position.
    EXPECT_EQ(at, QPoint(40, 20));

    // Answered also without a handler.
    a.OnDropFiles = nullptr;
    EXPECT_TRUE(DragAndDrop(a, files, QPoint(40, 20), Qt::NoModifier));
}

TEST_F(Clipboard, ADragThatEndsWithoutADropLeavesNothingRunning)
{
    Load(a, "one two");
    Select(a, smNormal, {1, 1}, {4, 1});
    a.StartSelectionDrag(); // the offscreen platform ends every drag at once, unanswered
    // The running state has to be reset by the end of the drag itself, since no drop or leave
    // event follows to do it.
    EXPECT_FALSE(a.SelectionDragRunning());
    // An unanswered drag counts as cancelled: the selection stays and no text is removed.
    EXPECT_EQ(a.SelectedText(), "one");
    EXPECT_EQ(a.BufferText(), "one two");
}

} // namespace
