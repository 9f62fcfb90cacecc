// Lines longer than the scroll width: the caret reaches every char, keys land where it stands,
// and the view follows it.
#include "editor/TxEdit.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "tests/support/EditorFixture.h"
#include <QApplication>
#include <QMouseEvent>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// Words of four letters from column 5 on, one of them "WORD" at hitColumn (a multiple of 5).
std::string LongLine(int length, int hitColumn)
{
    // The first word has three letters and a blank, so each later word starts at a column that is
    // a multiple of 5: 5, 10, 15 and so on. A hitColumn off that grid would make "WORD" straddle
    // two words.
    std::string s = "abc ";
    while (static_cast<int>(s.size()) < length)
        s += "abcd ";
    // The loop overshoots and the cut lands inside a word. For 1200 it builds 4 + 240 * 5 = 1204
    // chars, and dropping four leaves a lone "a" in column 1200.
    s.resize(static_cast<std::size_t>(length));
    // Only the four letters are replaced, so the blank after the word stays and the length does
    // not change.
    s.replace(static_cast<std::size_t>(hitColumn - 1), 4, "WORD");
    return s;
}

// Fixture for one line length, given as the test parameter. The members from length to text are
// initialised in declaration order and each uses the ones before it, so they must not be
// reordered.
struct LongLines : ::testing::TestWithParam<int> {
    TTxEdit edit;
    TTxEditSearch engine;
    int length = GetParam();
    int hit = length > 2600 ? 2500 : 1150; // past column 1025 on either line, a word start
    std::string line = LongLine(length, hit);
    std::string text = "ab\r\n" + line + "\r\n" + line + "\r\nxy";

    // The options as they were after SetUp. Reset puts them back, so a case that switches one on
    // does not affect the cases after it.
    TTxEditorOptions options;

    void SetUp() override
    {
        ShowWithTestFont(edit);
        edit.SetMaxUndo(1000);
        edit.SetSearchEngine(&engine);
        options = edit.Options();
    }
    void Reset()
    {
        edit.SetOptions(options);
        edit.SetInsertMode(true);
        edit.ProcessCommand(ecNormalSelect);
        edit.Lines()->SetText(text);
        edit.MoveCaretTo({1, 2});
        edit.ScrollToColumn(1);
        edit.UndoList()->Clear();
    }
    // Sends one ecChar command per char, so the text takes the path of typed keys and not that of
    // a paste. It stops at the terminating nul.
    void Type(const char* s)
    {
        for (; *s; ++s)
            edit.ProcessCommand(ecChar, *s);
    }
    // Clicks the cell of p through real mouse events on the viewport. The position must already be
    // scrolled into view, as the pixel point is computed from the current scroll position.
    void Click(TBufferCoord p)
    {
        // One pixel to the right and half a line down puts the point inside the cell instead of on
        // its edge, where rounding could choose a neighbour.
        const QPoint at = edit.ViewCoordToPixels(edit.BufferToView(p)) + QPoint(1, edit.LineHeight() / 2);
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(at), edit.viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(edit.viewport(), &e);
        }
    }
    // The second line with s inserted before column at (or overwriting there).
    std::string With(int at, const std::string& s, std::size_t overwritten = 0) const
    {
        std::string l = line;
        // With overwritten at 0 this only inserts. Column length + 1 is allowed too: it maps to
        // the index just past the last char, where replace appends.
        l.replace(static_cast<std::size_t>(at - 1), overwritten, s);
        return "ab\r\n" + l + "\r\n" + line + "\r\nxy";
    }
};

// One row of the table. The expectations are functions of the fixture because the hit column and
// the line differ with the length parameter.
struct Case {
    const char* name;
    std::function<void(LongLines&)> run;
    std::function<std::string(const LongLines&)> wantText;     // null: unchanged
    std::function<TBufferCoord(const LongLines&)> wantCaret;
    std::function<std::string(const LongLines&)> wantSelected; // null: nothing selected
};

TEST_P(LongLines, CaretMovesAndEditsReachEveryChar)
{
    const int n = length;
    const Case cases[] = {
        {"End", [](LongLines& t) { t.edit.ProcessCommand(ecLineEnd); }, nullptr,
         [n](const LongLines&) { return TBufferCoord{n + 1, 2}; }, nullptr},
        {"End, Left", [](LongLines& t) { t.edit.ProcessCommand(ecLineEnd); t.edit.ProcessCommand(ecLeft); },
         nullptr, [n](const LongLines&) { return TBufferCoord{n, 2}; }, nullptr},
        {"End, Right stays at the end",
         [](LongLines& t) { t.edit.ProcessCommand(ecLineEnd); t.edit.ProcessCommand(ecRight); }, nullptr,
         [n](const LongLines&) { return TBufferCoord{n + 1, 2}; }, nullptr},
        {"Right from the last char", [n](LongLines& t) { t.edit.MoveCaretTo({n, 2}); t.edit.ProcessCommand(ecRight); },
         nullptr, [n](const LongLines&) { return TBufferCoord{n + 1, 2}; }, nullptr},
        {"typing at the end", [](LongLines& t) { t.edit.ProcessCommand(ecLineEnd); t.Type("123"); },
         [n](const LongLines& t) { return t.With(n + 1, "123"); },
         [n](const LongLines&) { return TBufferCoord{n + 4, 2}; }, nullptr},
        {"typing blanks at the end while trailing blanks are trimmed",
         [](LongLines& t) { t.edit.SetOptions(t.options + TTxEditorOptions{eoTrimTrailingSpaces});
                            // After "1  " the line ends in two blanks for a moment. They must
                            // survive the trim option, because the "2" that follows makes them
                            // inner blanks: four chars are added and the caret ends at n + 5.
                            t.edit.ProcessCommand(ecLineEnd); t.Type("1  2"); },
         [n](const LongLines& t) { return t.With(n + 1, "1  2"); },
         [n](const LongLines&) { return TBufferCoord{n + 5, 2}; }, nullptr},
        {"typing at the end, then Home",
         [](LongLines& t) { t.edit.ProcessCommand(ecLineEnd); t.Type("ab"); t.edit.ProcessCommand(ecLineStart); },
         [n](const LongLines& t) { return t.With(n + 1, "ab"); },
         [](const LongLines&) { return TBufferCoord{1, 2}; }, nullptr},
        {"typing in the middle", [](LongLines& t) { t.edit.MoveCaretTo({t.hit, 2}); t.Type("xyz"); },
         [](const LongLines& t) { return t.With(t.hit, "xyz"); },
         [](const LongLines& t) { return TBufferCoord{t.hit + 3, 2}; }, nullptr},
        {"paste in the middle",
         [](LongLines& t) { t.edit.MoveCaretTo({t.hit, 2}); t.edit.InsertTextAsBlock("pq", smNormal); t.Type("r"); },
         [](const LongLines& t) { return t.With(t.hit, "pqr"); },
         [](const LongLines& t) { return TBufferCoord{t.hit + 3, 2}; }, nullptr},
        {"overwrite",
         [](LongLines& t) { t.edit.SetInsertMode(false); t.edit.MoveCaretTo({t.hit, 2}); t.Type("XY"); },
         [](const LongLines& t) { return t.With(t.hit, "XY", 2); },
         [](const LongLines& t) { return TBufferCoord{t.hit + 2, 2}; }, nullptr},
        {"overwrite at the end appends",
         [](LongLines& t) { t.edit.SetInsertMode(false); t.edit.ProcessCommand(ecLineEnd); t.Type("XY"); },
         [n](const LongLines& t) { return t.With(n + 1, "XY"); },
         [n](const LongLines&) { return TBufferCoord{n + 3, 2}; }, nullptr},
        {"undo of keys at the end",
         [](LongLines& t) { t.edit.ProcessCommand(ecLineEnd); t.Type("1"); t.edit.ProcessCommand(ecLeft); t.Type("2");
                            // Left puts the caret before the "1", so "2" makes the tail "21". One
                            // undo must take back the "2" alone and return the caret to n + 1,
                            // which shows that the caret move split the typing into two undo
                            // steps.
                            t.edit.ProcessCommand(ecUndo); },
         [n](const LongLines& t) { return t.With(n + 1, "1"); },
         [n](const LongLines&) { return TBufferCoord{n + 1, 2}; }, nullptr},
        {"undo, redo",
         [](LongLines& t) { t.edit.ProcessCommand(ecLineEnd); t.Type("12"); t.edit.ProcessCommand(ecUndo);
                            // One redo answers one undo, so the expected text holds whether the
                            // two keys form one undo step or two.
                            t.edit.ProcessCommand(ecRedo); },
         [n](const LongLines& t) { return t.With(n + 1, "12"); },
         [n](const LongLines&) { return TBufferCoord{n + 3, 2}; }, nullptr},
        {"Ctrl+Left from the end",
         [](LongLines& t) { t.edit.ProcessCommand(ecLineEnd); t.edit.ProcessCommand(ecWordLeft); }, nullptr,
         [n](const LongLines&) { return TBufferCoord{n, 2}; }, nullptr}, // the line ends in "a"
        {"Ctrl+Right from the hit",
         [](LongLines& t) { t.edit.MoveCaretTo({t.hit, 2}); t.edit.ProcessCommand(ecWordRight); }, nullptr,
         [](const LongLines& t) { return TBufferCoord{t.hit + 5, 2}; }, nullptr},
        {"Goto", [](LongLines& t) { t.edit.ProcessCommand(ecGotoXY, 0, TBufferCoord{t.hit, 3}); }, nullptr,
         [](const LongLines& t) { return TBufferCoord{t.hit, 3}; }, nullptr},
        {"search hit", [](LongLines& t) { t.edit.SearchAndReplace("WORD", "", {}); }, nullptr,
         [](const LongLines& t) { return TBufferCoord{t.hit + 4, 2}; },
         [](const LongLines&) { return std::string("WORD"); }},
        {"bookmark", [](LongLines& t) { t.edit.PlaceBookmark(1, t.hit, 3); t.edit.JumpToBookmark(1); }, nullptr,
         [](const LongLines& t) { return TBufferCoord{t.hit, 3}; }, nullptr},
        {"click", [](LongLines& t) { t.edit.MoveCaretTo({t.hit + 2, 3}); t.Click({t.hit, 3}); }, nullptr,
         [](const LongLines& t) { return TBufferCoord{t.hit, 3}; }, nullptr},
        {"Shift+End", [](LongLines& t) { t.edit.MoveCaretTo({t.hit, 2}); t.edit.ProcessCommand(ecSelLineEnd); },
         nullptr, [n](const LongLines&) { return TBufferCoord{n + 1, 2}; },
         [](const LongLines& t) { return t.line.substr(static_cast<std::size_t>(t.hit - 1)); }},
        {"column selection",
         [](LongLines& t) { t.edit.ProcessCommand(ecColumnSelect); t.edit.MoveCaretTo({t.hit, 2});
                            t.edit.ProcessCommand(ecSelDown); t.edit.ProcessCommand(ecSelRight);
                            t.edit.ProcessCommand(ecSelRight); },
         nullptr, [](const LongLines& t) { return TBufferCoord{t.hit + 2, 3}; },
         [](const LongLines&) { return std::string("WO\r\nWO"); }},
        {"line selection keeps the caret's char",
         [](LongLines& t) { t.edit.ProcessCommand(ecLineSelect); t.edit.MoveCaretTo({t.hit, 2});
                            // Whole lines are selected whatever the column, including the break
                            // after the second one, while the caret stays at column hit.
                            t.edit.ProcessCommand(ecSelDown); },
         nullptr, [](const LongLines& t) { return TBufferCoord{t.hit, 3}; },
         [](const LongLines& t) { return t.line + "\r\n" + t.line + "\r\n"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        c.run(*this);
        // Compared as a bool, so a failure reports the case name and not two texts of more than
        // 2400 chars each.
        EXPECT_TRUE(edit.BufferText() == (c.wantText ? c.wantText(*this) : text));
        EXPECT_EQ(edit.CaretPosition(), c.wantCaret(*this));
        EXPECT_EQ(edit.SelectedText(), c.wantSelected ? c.wantSelected(*this) : std::string());
        if (edit.HasSelection()) {
            // The moving end of a selection must be where the caret is, otherwise the next Shift
            // move would extend from another place.
            EXPECT_EQ(edit.SelectionFocus(), edit.CaretPosition());
        }
        // The whole caret cell lies inside the window.
        EXPECT_GE(edit.CaretViewColumn(), edit.FirstColumn());
        // The sum is the first column past the right edge, hence the strict comparison. For a
        // caret behind the last char of the 1200 line, column 1201 itself must have been scrolled
        // in.
        EXPECT_LT(edit.CaretViewColumn(), edit.FirstColumn() + edit.CharsInWindow());
    }
}

// Both lengths are multiples of 5, which the Ctrl+Left case relies on: only then is the last char
// a word start. With 1201 the line would end in "ab" and the word would start at n - 1. A length
// must also leave room for "WORD" at its hit column, 1150 up to length 2600 and 2500 above.
INSTANTIATE_TEST_SUITE_P(Lengths, LongLines, ::testing::Values(1200, 3000));

} // namespace
