// Search and replace through the editor: scopes, directions, prompts, undo, replacements that
// add lines, and the calls the driver makes on its engine.
#include "editor/TxEdit.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/Exception.h"
#include "tests/support/EditorFixture.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Opts = TTxSearchReplaceOptions;

// Finds runs of the pattern's first char (so every match has its own length) and logs each call.
class TFakeSearch : public TTxEditSearchCustom {
public:
    std::vector<std::string> log;
    std::function<std::string(const std::string&, const std::string&)> replacement;
    int failOnLine = 0; // FindAllIn raises on this call (from 1)

    std::string CurrentPattern() const override { return pattern_; }
    void ChangePattern(const std::string& value) override
    {
        log.push_back("ChangePattern " + value);
        pattern_ = value;
    }
    int PatternLength() const override { return static_cast<int>(pattern_.size()); }
    int PatternLength(int index) const override
    {
        Log("PatternLength " + std::to_string(index));
        return index >= 0 && index < static_cast<int>(runs_.size()) ? runs_[static_cast<std::size_t>(index)].second : 0;
    }
    int MatchPosition(int index) const override
    {
        Log("MatchPosition " + std::to_string(index));
        return index >= 0 && index < static_cast<int>(runs_.size()) ? runs_[static_cast<std::size_t>(index)].first : 0;
    }
    int MatchCount() const override
    {
        Log("MatchCount");
        return static_cast<int>(runs_.size());
    }
    void ApplyOptions(uint32_t bits) override { log.push_back("ApplyOptions " + std::to_string(bits)); }
    int FindAllIn(std::string_view line) override
    {
        log.push_back("FindAllIn " + std::string(line));
        if (++calls_ == failOnLine)
            throw Exception("engine failed");
        runs_.clear();
        for (std::size_t i = 0; i < line.size();) {
            std::size_t j = i;
            while (j < line.size() && line[j] == pattern_[0])
                ++j;
            if (j > i)
                runs_.push_back({static_cast<int>(i) + 1, static_cast<int>(j - i)});
            i = j > i ? j : i + 1;
        }
        return static_cast<int>(runs_.size());
    }
    std::string ReplacementFor(const std::string& found, const std::string& replace) override
    {
        log.push_back("ReplacementFor " + found + " " + replace);
        return replacement ? replacement(found, replace) : replace;
    }

private:
    void Log(const std::string& s) const { const_cast<TFakeSearch*>(this)->log.push_back(s); }
    std::string pattern_;
    std::vector<std::pair<int, int>> runs_;
    int calls_ = 0;
};

struct SearchReplace : ::testing::Test {
    TTxEdit edit;
    TTxEditSearch engine;
    void SetUp() override
    {
        ShowWithTestFont(edit);
        edit.SetMaxUndo(10000);
        edit.SetSearchEngine(&engine);
    }
    void Load(const std::string& text, TBufferCoord caret = {1, 1})
    {
        edit.Lines()->SetText(text);
        edit.UndoList()->Clear();
        edit.MoveCaretTo(caret);
    }
    void Select(TTxSelectionMode mode, TBufferCoord anchor, TBufferCoord focus)
    {
        edit.SetSelectionMode(mode);
        edit.SetCaretAndSelection(focus, anchor, focus);
        ASSERT_EQ(edit.ActiveSelectionMode(), mode);
    }
    std::string Text() const { return edit.Lines()->Text(); }
};

constexpr TBufferCoord kNone{0, 0};

struct ScopeCase {
    const char* name;
    const char* text;
    TBufferCoord caret;
    TTxSelectionMode mode;
    TBufferCoord anchor; // kNone: no selection
    TBufferCoord focus;
    Opts options;
    const char* search;
    const char* replace;
    int wantCount;
    const char* wantText;
    TBufferCoord wantCaret;
    // On the scope's last line a replacement that changes the length selects on to the scope end.
    const char* wantSelected;
};

TEST_F(SearchReplace, ScopesDirectionsAndReplacementsFollowTheTable)
{
    const ScopeCase cases[] = {
        {"forward from the caret skips a match before it", "foo bar foo", {2, 1}, smNormal, kNone, kNone, {},
         "foo", "", 1, "foo bar foo", {12, 1}, "foo"},
        {"entire scope finds the first match", "foo bar foo", {2, 1}, smNormal, kNone, kNone, {sroEntireScope},
         "foo", "", 1, "foo bar foo", {4, 1}, "foo"},
        {"backwards: the last match ending before the caret, caret at its start", "foo foo foo", {7, 1}, smNormal,
         kNone, kNone, {sroBackwards}, "foo", "", 1, "foo foo foo", {1, 1}, "foo"},
        {"replace all grows the line", "aaa", {1, 1}, smNormal, kNone, kNone, {sroReplaceAll}, "a", "bb", 3,
         "bbbbbb", {7, 1}, ""},
        {"replace all shrinks the line", "aa aa aa", {1, 1}, smNormal, kNone, kNone, {sroReplaceAll}, "aa", "", 3,
         "  ", {3, 1}, ""},
        {"one replace stops after the first", "a a", {1, 1}, smNormal, kNone, kNone, {sroReplace}, "a", "bb", 1,
         "bb a", {3, 1}, " a"},
        {"selected only without a selection searches as if not set", "a\r\na", {1, 1}, smNormal, kNone, kNone,
         {sroSelectedOnly, sroReplaceAll}, "a", "b", 2, "b\r\nb", {2, 2}, ""},
        {"selection: the scope end follows growth, a match past it stays", "a a a", {1, 1}, smNormal, {1, 1},
         {4, 1}, {sroSelectedOnly, sroReplaceAll}, "a", "bbb", 2, "bbb bbb a", {8, 1}, ""},
        {"selection: the scope end moves and the selection extends to it", "a a a", {1, 1}, smNormal, {1, 1},
         {5, 1}, {sroSelectedOnly, sroReplaceAll}, "a", "bbb", 2, "bbb bbb a", {8, 1}, " "},
        {"selection: a match crossing the start is not used", "aaa aa", {1, 1}, smNormal, {3, 1}, {7, 1},
         {sroSelectedOnly, sroReplaceAll}, "aa", "X", 1, "aaa X", {6, 1}, ""},
        {"column block: only matches between the columns", "xaxa\r\nxaxa\r\nxaxa", {1, 1}, smColumn, {2, 1},
         {4, 2}, {sroSelectedOnly, sroReplaceAll}, "x", "Y", 2, "xaYa\r\nxaYa\r\nxaxa", {4, 2}, ""},
        {"column block: growth does not push later matches out", "aaaz\r\naaaz", {1, 1}, smColumn, {4, 2},
         {1, 1}, {sroSelectedOnly, sroReplaceAll}, "a", "bb", 6, "bbbbbbz\r\nbbbbbbz", {7, 2}, ""},
        {"line block: every match on its lines, and only the match is replaced", "a x\r\nx b\r\nx", {1, 1}, smLine,
         {3, 1}, {2, 2}, {sroSelectedOnly, sroReplaceAll}, "x", "y", 2, "a y\r\ny b\r\nx", {2, 2}, ""},
        {"backwards replace all from the caret", "a a\r\na a", {2, 2}, smNormal, kNone, kNone,
         {sroBackwards, sroReplaceAll}, "a", "bb", 3, "bb bb\r\nbb a", {1, 1}, ""},
        {"whole word and case go to the engine", "Foo foo food", {1, 1}, smNormal, kNone, kNone,
         {sroMatchCase, sroWholeWord, sroReplaceAll}, "foo", "X", 1, "Foo X food", {6, 1}, " food"},
        {"nothing found leaves caret and text", "abc", {2, 1}, smNormal, kNone, kNone, {sroEntireScope}, "z", "", 0,
         "abc", {2, 1}, ""},
    };
    for (const ScopeCase& c : cases) {
        SCOPED_TRACE(c.name);
        edit.SetSelectionMode(smNormal);
        Load(c.text, c.caret);
        if (c.anchor != kNone)
            Select(c.mode, c.anchor, c.focus);
        EXPECT_EQ(edit.SearchAndReplace(c.search, c.replace, c.options), c.wantCount);
        EXPECT_EQ(Text(), c.wantText);
        EXPECT_EQ(edit.CaretPosition(), c.wantCaret);
        EXPECT_EQ(edit.SelectedText(), c.wantSelected);
        EXPECT_EQ(edit.PaintLock(), 0);
        EXPECT_EQ(edit.UndoList()->BlockCount(), 0);
    }
}

TEST_F(SearchReplace, ReplaceAllIsUndoneInOneStep)
{
    Load("aaa\r\nxa");
    EXPECT_EQ(edit.SearchAndReplace("a", "bb", {sroReplaceAll, sroEntireScope}), 4);
    EXPECT_EQ(Text(), "bbbbbb\r\nxbb");
    edit.UndoLastChange();
    EXPECT_EQ(Text(), "aaa\r\nxa");
    EXPECT_FALSE(edit.UndoAvailable());
}

// The match is replaced, not the lines or a block around it, and not put beside it.
TEST_F(SearchReplace, MatchesAreReplacedWhateverTheEditorSelects)
{
    for (TTxSelectionMode mode : {smLine, smColumn}) {
        edit.SetSelectionMode(mode);
        Load("a b\r\nb a");
        EXPECT_EQ(edit.SearchAndReplace("a", "xy", {sroReplaceAll, sroEntireScope}), 2);
        EXPECT_EQ(Text(), "xy b\r\nb xy");
    }
    edit.SetSelectionMode(smNormal);
    TTxEditorOptions options = edit.Options();
    edit.SetOptions(options.Include(eoNoSelection));
    Load("a b a");
    EXPECT_EQ(edit.SearchAndReplace("a", "xy", {sroReplaceAll, sroEntireScope}), 2);
    EXPECT_EQ(Text(), "xy b xy");
}

TEST_F(SearchReplace, PromptAnswersSkipReplaceReplaceAllAndCancel)
{
    struct Event {
        int line, column;
    };
    std::vector<Event> events;
    std::vector<TTxReplaceAction> answers;
    edit.OnReplaceText = [&](TObject*, const std::string& s, const std::string& r, int line, int column,
                             TTxReplaceAction& action) {
        EXPECT_EQ(s, "a");
        EXPECT_EQ(r, "bb");
        events.push_back({line, column});
        action = events.size() <= answers.size() ? answers[events.size() - 1] : rpaCancel;
    };
    const Opts prompted{sroReplaceAll, sroPrompt, sroEntireScope};

    Load("a a a a");
    answers = {rpaSkip, rpaReplaceAll};
    EXPECT_EQ(edit.SearchAndReplace("a", "bb", prompted), 4);
    EXPECT_EQ(Text(), "a bb bb bb");
    ASSERT_EQ(events.size(), 2u); // no events once all are replaced
    EXPECT_EQ(events[1].column, 3);
    edit.UndoLastChange(); // the replace-all part is one step
    EXPECT_EQ(Text(), "a a a a");

    events.clear();
    Load("a a a a");
    answers = {rpaReplace, rpaSkip, rpaCancel};
    EXPECT_EQ(edit.SearchAndReplace("a", "bb", prompted), 3);
    EXPECT_EQ(Text(), "bb a a a");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].column, 4); // reported where the match stands after the first replacement
    EXPECT_EQ(edit.SelectedText(), "a");
    EXPECT_EQ(edit.SelectionStart(), BufferCoord(6, 1));

    events.clear();
    Load("a a");
    answers = {rpaSkip};
    EXPECT_EQ(edit.SearchAndReplace("a", "bb", {sroReplace, sroPrompt, sroEntireScope}), 1);
    EXPECT_EQ(Text(), "a a");
    EXPECT_EQ(events.size(), 1u);

    // Without a handler the prompt replaces.
    edit.OnReplaceText = nullptr;
    Load("a a");
    EXPECT_EQ(edit.SearchAndReplace("a", "bb", prompted), 2);
    EXPECT_EQ(Text(), "bb bb");
}

// A replacement holding a line break moves the rest of the line down: the walk goes on there,
// never into what it inserted, and the scope and the caret follow.
TEST_F(SearchReplace, ReplacementsWithLineBreaksAreNotSearchedAgain)
{
    for (const char* br : {"\r\n", "\n", "\r"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(br)));
        const std::string by = std::string("a") + br + "x";
        Load("x x\r\nx\r\nend x");
        EXPECT_EQ(edit.SearchAndReplace("x", by, {sroReplaceAll, sroEntireScope}), 4);
        EXPECT_EQ(Text(), "a\r\nx a\r\nx\r\na\r\nx\r\nend a\r\nx");
        EXPECT_EQ(edit.CaretPosition(), BufferCoord(2, 7));
        edit.UndoLastChange();
        EXPECT_EQ(Text(), "x x\r\nx\r\nend x");
        EXPECT_FALSE(edit.UndoAvailable());
    }

    // The scope ends inside the line: its end moves to the line and char the rest now has.
    Load("x x x");
    Select(smNormal, {1, 1}, {5, 1});
    EXPECT_EQ(edit.SearchAndReplace("x", "a\r\nx", {sroSelectedOnly, sroReplaceAll}), 2);
    EXPECT_EQ(Text(), "a\r\nx a\r\nx x");
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(2, 3));
    EXPECT_EQ(edit.SelectionEnd(), BufferCoord(3, 3));

    // The scope ends on a later line: that line moves down by the lines added.
    Load("x x\r\nx y x");
    Select(smNormal, {1, 1}, {2, 2});
    EXPECT_EQ(edit.SearchAndReplace("x", "a\r\nx", {sroSelectedOnly, sroReplaceAll}), 3);
    EXPECT_EQ(Text(), "a\r\nx a\r\nx\r\na\r\nx y x");

    // Backwards from the caret.
    Load("x x\r\nx", {2, 2});
    EXPECT_EQ(edit.SearchAndReplace("x", "a\r\nx", {sroBackwards, sroReplaceAll}), 3);
    EXPECT_EQ(Text(), "a\r\nx a\r\nx\r\na\r\nx");
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(1, 1));
    edit.UndoLastChange();
    EXPECT_EQ(Text(), "x x\r\nx");
}

TEST_F(SearchReplace, AfterOneReplacementTheNextSearchGoesOnPastIt)
{
    Load("x y x");
    EXPECT_EQ(edit.SearchAndReplace("x", "a\r\nx", {sroReplace}), 1);
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(2, 2));
    EXPECT_EQ(edit.SearchAndReplace("x", "", {}), 1);
    EXPECT_EQ(edit.SelectionStart(), BufferCoord(5, 2));

    Load("x y x", {6, 1});
    EXPECT_EQ(edit.SearchAndReplace("x", "a\r\nx", {sroReplace, sroBackwards}), 1);
    EXPECT_EQ(Text(), "x y a\r\nx");
    EXPECT_EQ(edit.CaretPosition(), BufferCoord(5, 1));
    EXPECT_EQ(edit.SearchAndReplace("x", "", {sroBackwards}), 1);
    EXPECT_EQ(edit.SelectionStart(), BufferCoord(1, 1));
}

TEST_F(SearchReplace, DriverCallsTheEngineInOrderWithPerMatchLengths)
{
    TFakeSearch fake;
    edit.SetSearchEngine(&fake);
    fake.replacement = [](const std::string& found, const std::string& r) { return r + "(" + found + ")"; };
    Load("xx a x\r\nb");
    EXPECT_EQ(edit.SearchAndReplace("x", "R", {sroMatchCase, sroReplaceAll, sroEntireScope}), 2);
    EXPECT_EQ(Text(), "R(xx) a R(x)\r\nb");
    const std::vector<std::string> forward = {
        "ApplyOptions 73", "ChangePattern x", "FindAllIn xx a x", "MatchPosition 0", "PatternLength 0",
        "ReplacementFor xx R", "MatchPosition 1", "PatternLength 1", "ReplacementFor x R", "FindAllIn b"};
    EXPECT_EQ(fake.log, forward);

    fake.log.clear();
    Load("xx a xxx", {9, 1});
    EXPECT_EQ(edit.SearchAndReplace("x", "R", {sroBackwards, sroReplaceAll}), 2);
    EXPECT_EQ(Text(), "R(xx) a R(xxx)");
    const std::vector<std::string> backward = {
        "ApplyOptions 68", "ChangePattern x", "FindAllIn xx a xxx", "MatchCount", "MatchPosition 1",
        "PatternLength 1", "ReplacementFor xxx R", "MatchPosition 0", "PatternLength 0", "ReplacementFor xx R"};
    EXPECT_EQ(fake.log, backward);

    // A replacement the engine makes with a line break is handled like one in the replace text.
    fake.replacement = [](const std::string& found, const std::string&) { return "<\n" + found + ">"; };
    Load("x x");
    EXPECT_EQ(edit.SearchAndReplace("x", "R", {sroReplaceAll, sroEntireScope}), 2);
    EXPECT_EQ(Text(), "<\r\nx> <\r\nx>");
    edit.SetSearchEngine(nullptr);
}

TEST_F(SearchReplace, FailuresLeaveTheEditorUnlocked)
{
    edit.SetSearchEngine(nullptr);
    Load("a");
    try {
        edit.SearchAndReplace("a", "b", {});
        FAIL() << "no error";
    } catch (const ETxEditError& e) {
        EXPECT_STREQ(e.what(), "No search engine has been assigned");
    }

    TFakeSearch fake;
    edit.SetSearchEngine(&fake);
    EXPECT_EQ(edit.SearchAndReplace("", "b", {sroReplaceAll}), 0);
    EXPECT_TRUE(fake.log.empty());

    // The engine fails on the second line: the batch is closed, what was replaced is one step.
    std::vector<TTransientType> transients;
    edit.OnPaintTransient = [&](TObject*, TCanvas*, TTransientType t) { transients.push_back(t); };
    fake.failOnLine = 2;
    Load("a\r\na");
    transients.clear();
    EXPECT_THROW(edit.SearchAndReplace("a", "b", {sroReplaceAll, sroEntireScope}), Exception);
    EXPECT_EQ(edit.PaintLock(), 0);
    EXPECT_EQ(edit.UndoList()->BlockCount(), 0);
    ASSERT_FALSE(transients.empty());
    EXPECT_EQ(transients.front(), ttpBeforePaint);
    EXPECT_EQ(transients.back(), ttpAfterPaint);
    EXPECT_EQ(Text(), "b\r\na");
    edit.UndoLastChange();
    EXPECT_EQ(Text(), "a\r\na");
    edit.SetSearchEngine(nullptr);
}

// Listing every match equals finding again and again from each match while the text is searched
// from the caret; in a selection it lists the selection's matches, which repeated finding cannot
// (the first match becomes the selection). Caret and selection stay as they were.
TEST_F(SearchReplace, AllMatchesAreTheOnesRepeatedFindingVisits)
{
    struct Case {
        const char* name;
        const char* text;
        TBufferCoord caret;
        Opts options;
    };
    const Case cases[] = {
        {"forwards from the caret", "aa x aa\r\n\r\naaaa a", {2, 1}, {}},
        {"backwards from the caret", "aa x aa\r\n\r\naaaa a", {4, 3}, {sroBackwards}},
        {"whole words ignoring case", "Ab ab abc\r\nAB", {1, 1}, {sroWholeWord}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.text, c.caret);
        const std::vector<TTxSearchMatch> listed = edit.FindAllMatches(c.text[0] == 'A' ? "ab" : "aa", c.options);
        std::vector<TTxSearchMatch> visited;
        while (edit.SearchAndReplace(c.text[0] == 'A' ? "ab" : "aa", "", c.options) > 0)
            visited.push_back({edit.CaretPosition(), edit.SelectionStart(), edit.SelectionEnd()});
        EXPECT_EQ(listed, visited);
        EXPECT_FALSE(listed.empty());
    }

    Load("a a\r\na a\r\na", {1, 1});
    Select(smNormal, {3, 1}, {2, 2});
    const TBufferCoord caret = edit.CaretPosition();
    const std::vector<TTxSearchMatch> inSelection = edit.FindAllMatches("a", {sroSelectedOnly});
    EXPECT_EQ(inSelection, (std::vector<TTxSearchMatch>{{{4, 1}, {3, 1}, {4, 1}}, {{2, 2}, {1, 2}, {2, 2}}}));
    EXPECT_EQ(edit.CaretPosition(), caret);
    EXPECT_EQ(edit.SelectedText(), "a\r\na");
    Select(smLine, {2, 2}, {2, 2});
    EXPECT_EQ(edit.FindAllMatches("a", {sroSelectedOnly}).size(), 2u);
}

// Equal texts, or where the first difference lies (texts of thousands of lines are not printed).
::testing::AssertionResult Same(const std::string& a, const std::string& b)
{
    if (a == b)
        return ::testing::AssertionSuccess();
    const auto d = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    const std::size_t at = static_cast<std::size_t>(d.first - a.begin());
    return ::testing::AssertionFailure() << "texts differ from byte " << at << ": \""
                                         << a.substr(at, 40) << "\" against \"" << b.substr(at, 40) << "\"";
}

// More replacements than the undo list keeps steps: one undo gives back the text as it was,
// one redo the replaced text, and the steps before stay whole.
TEST_F(SearchReplace, ReplaceAllBeyondTheUndoLimitIsOneWholeStep)
{
    TTxEditorOptions options = edit.Options();
    edit.SetOptions(options.Include(eoGroupUndo));
    edit.SetMaxUndo(3);
    std::string original;
    for (int i = 0; i < 1500; ++i)
        original += "\tconst a; const b; x const\r\n";
    original += "end";
    Load(original);
    edit.SetModified(false);
    edit.MoveCaretTo(BufferCoord(1, 1501));
    edit.ProcessCommand(ecChar, 'Z'); // a step before the run
    const std::string typed = Text();
    ASSERT_NE(typed, original);
    EXPECT_EQ(edit.SearchAndReplace("const", "CONST", {sroReplace, sroReplaceAll, sroEntireScope}), 4500);
    const std::string replaced = Text();
    EXPECT_EQ(replaced.find("const"), std::string::npos);
    EXPECT_EQ(edit.SearchAndReplace("CONST", "const", {sroReplace, sroReplaceAll, sroEntireScope}), 4500);
    EXPECT_TRUE(Same(Text(), typed));
    EXPECT_LE(edit.UndoList()->StepCount(), 3);

    edit.UndoLastChange();
    EXPECT_TRUE(Same(Text(), replaced)); // two runs in a row are two steps, grouping or not
    edit.UndoLastChange();
    EXPECT_TRUE(Same(Text(), typed));
    EXPECT_TRUE(edit.Modified());
    edit.RedoLastChange();
    EXPECT_TRUE(Same(Text(), replaced));
    edit.UndoLastChange();
    edit.UndoLastChange();
    EXPECT_TRUE(Same(Text(), original));
    EXPECT_FALSE(edit.Modified());
    EXPECT_FALSE(edit.UndoAvailable());
    edit.RedoLastChange();
    edit.RedoLastChange();
    EXPECT_TRUE(Same(Text(), replaced));
    edit.RedoLastChange();
    EXPECT_TRUE(Same(Text(), typed));
    EXPECT_FALSE(edit.RedoAvailable());
}

// Only the matched bytes change: tabs before them and blanks after them stay, under the
// application's options that trim blanks and turn typed tabs into spaces.
TEST_F(SearchReplace, ReplaceAllKeepsTheRestOfEachLine)
{
    edit.SetOptions(TTxEditorOptions{eoAutoIndent, eoDragDropEditing, eoGroupUndo, eoScrollPastEol, eoShowScrollHint,
                                     eoTabsToSpaces, eoTrimTrailingSpaces});
    struct Case {
        const char* text;
        Opts options;
        const char* want;
    };
    const Opts all{sroReplace, sroReplaceAll, sroEntireScope};
    const Case cases[] = {
        {"\t\tconst a; const b;", all, "\t\tCONST a; CONST b;"},
        {"\t\t const _Tp& v) const", all, "\t\t CONST _Tp& v) CONST"},
        {"\tconst", all, "\tCONST"},
        {"\t x const  ", all, "\t x CONST  "},
        {"\t\tconst a; const", {sroReplace, sroReplaceAll, sroBackwards, sroEntireScope}, "\t\tCONST a; CONST"},
        {"\t\tconst", {sroReplace, sroEntireScope}, "\t\tCONST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.text)));
        Load(c.text, c.options.Contains(sroBackwards) ? BufferCoord(static_cast<int>(std::strlen(c.text)) + 1, 1) : BufferCoord(1, 1));
        EXPECT_GT(edit.SearchAndReplace("const", "CONST", c.options), 0);
        EXPECT_EQ(Text(), c.want);
        edit.UndoLastChange();
        EXPECT_EQ(Text(), c.text);
        edit.RedoLastChange();
        EXPECT_EQ(Text(), c.want);
    }
}

// What replacing every match in each line (left to right, never overlapping) gives, the breaks
// put in read back as CR LF; with trim, each line the replacements end loses its trailing blanks:
// a line a new break ends, and one whose last bytes were a match.
std::string ReplacedModel(const std::string& text, const std::string& search, const std::string& by, bool trim)
{
    std::string out;
    for (std::size_t start = 0;;) {
        const std::size_t brk = text.find("\r\n", start);
        const std::string line = text.substr(start, brk == std::string::npos ? std::string::npos : brk - start);
        std::string piece;
        bool endsWithMatch = false;
        auto endPiece = [&](bool last) {
            if (trim && (!last || endsWithMatch))
                piece.erase(piece.find_last_not_of(" \t") + 1);
            out += piece;
            if (!last)
                out += "\r\n";
            piece.clear();
        };
        for (std::size_t i = 0; i < line.size();) {
            endsWithMatch = false;
            if (line.compare(i, search.size(), search) != 0) {
                piece += line[i++];
                continue;
            }
            endsWithMatch = i + search.size() == line.size();
            for (std::size_t j = 0; j < by.size(); ++j) {
                if (by[j] != '\r' && by[j] != '\n')
                    piece += by[j];
                else if (by[j] == '\n' || j + 1 == by.size() || by[j + 1] != '\n')
                    endPiece(false);
            }
            i += search.size();
        }
        endPiece(true);
        if (brk == std::string::npos)
            return out;
        out += "\r\n";
        start = brk + 2;
    }
}

std::string Repeated(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// Replacements that shorten lines, empty them or break them, forwards and backwards, with and
// without trimming: the text as if each line were replaced at once, undone in one step to the
// bytes before, redone to the same text; each line keeps its own break.
TEST_F(SearchReplace, ReplaceAllThatShortensOrBreaksLinesReplacesEachLineAsAWhole)
{
    struct Case {
        const char* name;
        std::string text;
        const char* search;
        const char* by;
    };
    const Case cases[] = {
        {"tabs by breaks after a blank", " \t\t", "\t", "\r\n"},
        {"a break after each comma", "a,b,c\r\n,", ",", ",\r\n"},
        {"blanks by nothing", "x  y  z\r\n  ", " ", ""},
        {"words by breaks before blanks", "ab  ab  ", "ab", "\r\n"},
        {"lone LF and CR in the replacement", "k=1;k=2\r\n=", "=", " =\n  \r"},
        {"blanks by breaks between tabs", "\t \t", " ", "\r"},
        {"overlapping matches", "aaa", "aa", "b\r\n"},
        {"shorter lines keep their trailing blanks", "a, b,  \r\nc", ",", ""},
        {"breaks after blanks trimmed into the text before", "x\r\n  ,  ,  ", ",", "\r\n"},
        {"blanks that end their line", "ab\r\nb  b\r\nb c", "b", "  "},
        {"a break whose rest ends the line", "xa\r\na a", "a", "\r\n  "},
        {"a long line broken many times", Repeated("{\"k\": 1}, ", 2000) + "end", ",", ",\r\n"},
    };
    const TTxEditorOptions plain{eoAutoIndent, eoGroupUndo, eoScrollPastEol, eoTabsToSpaces};
    for (bool trim : {false, true}) {
        TTxEditorOptions options = plain;
        edit.SetOptions(trim ? options.Include(eoTrimTrailingSpaces) : options);
        for (bool backwards : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + (trim ? ", trimmed" : "") + (backwards ? ", backwards" : ""));
                Load(c.text);
                Opts opts{sroMatchCase, sroReplace, sroReplaceAll, sroEntireScope};
                if (backwards)
                    opts.Include(sroBackwards);
                const std::string want = ReplacedModel(c.text, c.search, c.by, trim);
                ASSERT_NO_THROW(edit.SearchAndReplace(c.search, c.by, opts));
                EXPECT_TRUE(Same(Text(), want));
                EXPECT_EQ(edit.PaintLock(), 0);
                edit.UndoLastChange();
                EXPECT_TRUE(Same(Text(), c.text));
                EXPECT_FALSE(edit.UndoAvailable());
                edit.RedoLastChange();
                EXPECT_TRUE(Same(Text(), want));
            }
        }
    }

    // Lines with breaks of their own keep them, the new breaks take the file's format.
    const std::string mixed = "a,b\nc,d\r\ne,\rf";
    std::istringstream in(mixed);
    edit.Lines()->LoadFromStream(in);
    auto saved = [&] {
        std::ostringstream out;
        edit.Lines()->SaveToStream(out);
        return out.str();
    };
    for (bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "own breaks, backwards" : "own breaks");
        Opts opts{sroReplace, sroReplaceAll, sroEntireScope};
        if (backwards)
            opts.Include(sroBackwards);
        EXPECT_EQ(edit.SearchAndReplace(",", ",\r\n", opts), 3);
        EXPECT_EQ(saved(), "a,\r\nb\nc,\r\nd\r\ne,\r\n\rf");
        edit.UndoLastChange();
        EXPECT_EQ(saved(), mixed);
        EXPECT_FALSE(edit.UndoAvailable());
        edit.RedoLastChange();
        EXPECT_EQ(saved(), "a,\r\nb\nc,\r\nd\r\ne,\r\n\rf");
        edit.UndoLastChange();
    }
}

// Asked match by match and answered "replace" each time, a run gives what the same run gives
// unasked, in both directions: trimming never takes the bytes of a match still to come, and a
// replacement that ends its line is trimmed as typed text is.
TEST_F(SearchReplace, PromptedRunsAnsweredYesGiveWhatUnpromptedRunsGive)
{
    edit.SetOptions(TTxEditorOptions{eoAutoIndent, eoGroupUndo, eoScrollPastEol, eoTabsToSpaces, eoTrimTrailingSpaces});
    int asked = 0;
    edit.OnReplaceText = [&](TObject*, const std::string&, const std::string&, int, int, TTxReplaceAction& action) {
        ++asked;
        action = rpaReplace;
    };
    struct Case {
        const char* text;
        const char* search;
        const char* by;
        const char* want;
        int count;
    };
    const Case cases[] = {
        {"x\t\t\r\n \t\t", "\t", "\r\n", "x\r\n\r\n\r\n\r\n\r\n", 4},
        {"x  y", " ", " \r\n", "x\r\n\r\ny", 2},
        {"a  ", " ", "", "a", 2},
        {"ab", "b", "  ", "a", 1},
        {"ab  b", "b", "", "a", 2},
    };
    for (const Case& c : cases) {
        for (bool backwards : {false, true}) {
            for (bool prompt : {false, true}) {
                SCOPED_TRACE(::testing::PrintToString(std::string(c.text)) + (backwards ? " backwards" : "") +
                             (prompt ? " prompted" : ""));
                Load(c.text);
                Opts opts{sroReplaceAll, sroEntireScope};
                if (backwards)
                    opts.Include(sroBackwards);
                if (prompt)
                    opts.Include(sroPrompt);
                asked = 0;
                EXPECT_EQ(edit.SearchAndReplace(c.search, c.by, opts), c.count);
                EXPECT_EQ(asked, prompt ? c.count : 0);
                EXPECT_EQ(Text(), c.want);
                while (edit.UndoAvailable())
                    edit.UndoLastChange();
                EXPECT_EQ(Text(), c.text);
            }
        }
    }
}

// Under word wrap the rows follow a replace-all that changes how many rows its lines take, for
// a few lines and for many, with and without breaking them, in both directions, and its undo and
// redo: as if wrapped anew.
TEST_F(SearchReplace, WrappedRowsFollowReplaceAllAndItsUndo)
{
    edit.SetWordWrap(true);
    ASSERT_GT(edit.CharsInWindow(), 10);
    const std::string longer(static_cast<std::size_t>(edit.CharsInWindow()) * 2, 'w');
    auto rowsAnew = [&] {
        edit.SetWordWrap(false);
        edit.SetWordWrap(true);
        return edit.RowCount();
    };
    for (int lines : {3, 300}) {
        for (const std::string& by : {longer, longer + "\r\n" + longer}) {
            for (bool backwards : {false, true}) {
                SCOPED_TRACE(std::to_string(lines) + (by.size() > longer.size() ? " broken" : "") +
                             (backwards ? " backwards" : ""));
                std::string text;
                for (int i = 0; i < lines; ++i)
                    text += "x const y\r\n";
                Load(text + "end");
                const int before = edit.RowCount();
                Opts opts{sroReplaceAll, sroEntireScope};
                if (backwards)
                    opts.Include(sroBackwards);
                EXPECT_EQ(edit.SearchAndReplace("const", by, opts), lines);
                const int after = edit.RowCount();
                EXPECT_GT(after, before);
                EXPECT_EQ(rowsAnew(), after);
                edit.UndoLastChange();
                EXPECT_EQ(edit.RowCount(), before);
                edit.RedoLastChange();
                EXPECT_EQ(edit.RowCount(), after);
                EXPECT_EQ(rowsAnew(), after);
            }
        }
    }
    edit.SetWordWrap(false);
}

} // namespace
