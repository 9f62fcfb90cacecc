// Undo and redo as a user's eye sees them: random edit scripts, where every undo step shows a
// text that stood in the editor after some action, in order, and redo gives back the same steps,
// while the modified flag follows the text last saved; grouping, paste steps, the saved state and
// the mended replays.
#include "editor/TxEdit.h"
#include "editor/TxEditClipboard.h"
#include "editor/TxEditSearch.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/ClipboardFormats.h"
#include "tests/support/DragFixture.h"
#include "tests/support/EditorFixture.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>

namespace {

// How an editor is set up for a script: the defaults and four variations of them, or the
// options the application's editor control fixes.
enum class EditorSetup { Defaults, TabsKept, NoIndentRules, TabIndent, TrimWithoutRoomPastEnd, Application };

// The text with the blanks at its lines' ends removed.
std::string WithoutTrailingBlanks(const std::string& text)
{
    std::string out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        line.erase(line.find_last_not_of(" \t") + 1);
        out += line;
        if (end == std::string::npos)
            return out;
        out += "\r\n";
        start = end + 2;
    }
}

std::string WithoutBlanks(std::string s)
{
    s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t'; }), s.end());
    return s;
}

// Each line as a user sees it: its bytes (escaped where they are not plain, so that no byte
// passes for a break) and the break a save writes after it. No lines read as one empty line.
std::vector<std::string> ShownLines(const TCustomTxEdit& edit)
{
    const TTxEditStringList& lines = *edit.Lines();
    std::vector<std::string> shown;
    std::string scratch;
    for (int i = 0; i < lines.Count(); ++i) {
        // Read in parts, as the key path does, so that a long line's runs stay as they are.
        const std::string_view t = lines.LinePart(i, 0, lines.LineLength(i), scratch);
        std::string s;
        for (char c : t) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u == '\\')
                s += "\\\\";
            else if (u < 32 && u != '\t') {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", u);
                s += hex;
            } else
                s += c;
        }
        if (i + 1 < lines.Count()) {
            const std::string_view b = lines.LineBreak(i);
            s += b == "\r\n" ? "\\r\\n" : b == "\n" ? "\\n" : "\\r";
        }
        shown.push_back(std::move(s));
    }
    if (shown.empty())
        shown.emplace_back();
    return shown;
}

std::string Shown(const TCustomTxEdit& edit)
{
    std::string s;
    for (const std::string& line : ShownLines(edit))
        s += line + "\n";
    return s;
}

// A save writes the lines read back as they stand, each with its own break.
std::string SaveFault(const TCustomTxEdit& edit)
{
    const TTxEditStringList& lines = *edit.Lines();
    std::string want;
    for (int i = 0; i < lines.Count(); ++i) {
        want += lines.Get(i);
        if (i + 1 < lines.Count())
            want += lines.LineBreak(i);
    }
    std::ostringstream out;
    lines.SaveToStream(out);
    return out.str() == want ? std::string() : "the save wrote other bytes than the lines hold:\n" + Shown(edit);
}

QClipboard* Clip() { return QGuiApplication::clipboard(); }

// Which change the undo list stands at: the newest item's change number, group breaks passed
// over (they change no text); 0 for none. A change that leaves the bytes as they were still
// moves it.
uint32_t StandsAt(const TCustomTxEdit& edit)
{
    for (int n = 0;; ++n) {
        const TTxEditUndoItem* item = edit.UndoList()->ItemBelowTop(n);
        if (!item || item->Reason != urGroupBreak)
            return item ? item->ChangeNumber : 0;
    }
}


struct Script {
    TTxEdit& edit;
    std::mt19937 rng;
    std::ostringstream log;
    std::string fault; // what a step found wrong at once
    // The texts after each action, history[pos] the one standing now; an undo goes back to an
    // earlier one, a redo forward, a change cuts off what redo could reach.
    std::vector<std::string> history;
    int pos = 0;
    // The text last marked saved, and where it stands in the history (-1: no undo or redo leads
    // back to it any more).
    std::string savedText{};
    int savedAt = 0;
    uint32_t standsAt = 0; // StandsAt after the last action
    // How many lines at the start and at the end the current action leaves alone (all of them
    // when it changes no text).
    int untouchedHead = INT_MAX;
    int untouchedTail = INT_MAX;
    bool reachAll = false;
    bool replayed = false; // the action was an undo or a redo

    int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    TBufferCoord RandomPos()
    {
        const int line = Pick(1, std::max(1, edit.LineCount()));
        const int len = static_cast<int>(edit.LineText(line).size());
        // Now and then on a long line's far part, else near the start or the end.
        const int c = len > 1024 && Pick(0, 1) ? Pick(1000, len + 4) : Pick(0, 1) ? Pick(1, 12) : Pick(std::max(1, len - 3), len + 4);
        return BufferCoord(c, line);
    }
    std::string RandomText()
    {
        static const std::string pieces[] = {"x",    "Hello", "a b",  "\t",   "  ",  "\r\n", "Zz\r\nq", "\r\n\r\n",
                                             "\xC4\xD6", "w\r\n", "q \t", " \r\n ", "\r",   "\n",   std::string(1, '\0'),
                                             "\xFF\x80", "ab  \r\ncd"};
        std::string t;
        for (int n = Pick(1, 3); n > 0; --n)
            t += pieces[Pick(0, 16)];
        return t;
    }
    char RandomChar() { return "abc XYZ\xE4\xFF"[Pick(0, 8)]; }
    // The change to come may touch the lines of the caret and the selection (and below them
    // `below` more), one line around: a join takes the line above, a split the line below.
    // Counted from both ends as the change finds the text, so that several changes in one
    // action add up.
    void Reach(int below = 0)
    {
        ReachLines(std::min(edit.CaretLine(), edit.SelectionStart().LineNo),
                   std::max(edit.CaretLine(), edit.SelectionEnd().LineNo) + below);
    }
    void ReachLines(int first, int last)
    {
        untouchedHead = std::min(untouchedHead, first - 2);
        untouchedTail = std::min(untouchedTail, edit.LineCount() - last - 1);
    }
    void Command(TTxEditorCommand c, char ch = 0, const TTxCommandData& d = {})
    {
        log << c << (ch ? std::string(1, ch) : std::string()) << ' ';
        edit.ProcessCommand(c, ch, d);
        Note();
    }
    // Notes the text a command left: a change cuts off what redo could reach.
    void Note()
    {
        if (!fault.empty())
            return;
        const std::string now = Shown(edit);
        const uint32_t standing = StandsAt(edit);
        if (now != history[static_cast<std::size_t>(pos)] || standing != standsAt) {
            if (edit.RedoAvailable())
                fault = "a change after undo kept the redo steps";
            Forget();
            history.push_back(now);
            ++pos;
        } else if (!edit.RedoAvailable()) {
            Forget();
        }
        standsAt = standing;
        CheckSaved();
    }
    // Cuts off what redo could reach, the saved text with it when it lay there.
    void Forget()
    {
        history.resize(static_cast<std::size_t>(pos) + 1);
        if (savedAt > pos)
            savedAt = -1;
    }
    // Not modified exactly when the text is the one saved: never with another text, always where
    // undo and redo lead back to it.
    void CheckSaved()
    {
        if (!fault.empty())
            return;
        if (!edit.Modified() && Shown(edit) != savedText)
            fault = "not modified, yet the text differs from the saved one:\n" + Shown(edit) + "saved:\n" + savedText;
        else if (edit.Modified() && pos == savedAt &&
                 std::count(history.begin(), history.end(), savedText) == 1) // where the history tells it
            fault = "modified, though the text is the saved one:\n" + savedText;
    }
    // As a save marks it.
    void MarkSaved()
    {
        log << "save ";
        edit.MarkModified(false);
        savedText = Shown(edit);
        savedAt = pos;
        CheckSaved();
    }
    // The text replaced or cleared whole, as the tab does when it takes its text back from the hex
    // view (marked modified), reloads its file (marked saved), starts anew or is cleared; the
    // histories go.
    void ReplaceWhole()
    {
        reachAll = true;
        const bool wasModified = edit.Modified();
        const bool hadLines = edit.Lines()->Count() > 0;
        std::ostringstream out;
        edit.Lines()->SaveToStream(out);
        std::string bytes = out.str();
        bool saved = false;
        switch (Pick(0, 4)) {
        case 0: { // a byte changed in the hex view
            log << "hex ";
            bytes.insert(bytes.begin() + Pick(0, static_cast<int>(bytes.size())), "z\0\r"[Pick(0, 2)]);
            std::istringstream in(bytes);
            edit.Lines()->LoadFromStream(in);
            edit.MarkModified(true);
            break;
        }
        case 1:
            log << "settext ";
            edit.ReplaceBufferText(RandomText());
            edit.MarkModified(true);
            break;
        case 2: { // reloaded from disk: the file holds the text saved last
            // No lines loaded into an empty list change nothing: the history stays, the text
            // counts as saved.
            if (!hadLines && savedBytes.empty()) {
                MarkSaved();
                return;
            }
            std::istringstream in(savedBytes);
            if (Pick(0, 1)) {
                log << "reload ";
                edit.Lines()->LoadFromStream(in);
            } else { // read aside, as a big file is, and handed over whole
                log << "reloadaside ";
                TTxEditStringList aside;
                aside.LoadFromStream(in);
                edit.Lines()->TakeLines(aside);
            }
            edit.MarkModified(false);
            saved = true;
            break;
        }
        case 3:
            log << "clearall ";
            edit.ProcessCommand(ecClearAll);
            saved = true;
            break;
        default:
            log << "clear ";
            // An empty list has no lines to clear: the text and its history stay.
            if (!hadLines) {
                if (Pick(0, 1))
                    MarkSaved();
                return;
            }
            edit.Lines()->Clear();
            saved = !wasModified;
            if (Pick(0, 1)) { // as the tab starts anew
                log << "new ";
                edit.MarkModified(false);
                saved = true;
            }
            break;
        }
        history.assign(1, Shown(edit));
        pos = 0;
        standsAt = StandsAt(edit);
        if (saved) {
            savedText = history.front();
            savedAt = 0;
        } else {
            savedAt = -1;
        }
        // An empty list has no lines to clear: what its history holds changed no bytes.
        if (hadLines && (edit.UndoAvailable() || edit.RedoAvailable()))
            fault = "a text replaced whole kept its undo or redo steps";
        CheckSaved();
    }
    // The bytes a save of the text now writes, kept as the file's.
    void Save()
    {
        std::ostringstream out;
        edit.Lines()->SaveToStream(out);
        savedBytes = out.str();
        MarkSaved();
    }
    std::string savedBytes{};
    // An editing command: it reaches the lines around the caret and the selection.
    void Edit(TTxEditorCommand c, char ch = 0, const TTxCommandData& d = {})
    {
        Reach();
        Command(c, ch, d);
    }
    void Select(TTxEditorCommand mode)
    {
        Command(mode);
        Command(ecGotoXY, 0, RandomPos());
        Command(ecSelGotoXY, 0, RandomPos());
    }
    TTxEditorCommand RandomMode()
    {
        static const TTxEditorCommand modes[] = {ecNormalSelect, ecLineSelect, ecColumnSelect};
        return modes[Pick(0, 2)];
    }
    // One typed character; without a selection it lands at the caret, alone in its line, over
    // the one there in overwrite mode.
    void Type()
    {
        const char c = RandomChar();
        if (edit.HasSelection()) {
            Edit(ecChar, c);
            return;
        }
        const TBufferCoord caret = edit.CaretPosition();
        const std::string line = edit.LineText(caret.LineNo);
        const int count = edit.LineCount();
        std::string want = line.substr(0, std::min<std::size_t>(line.size(), caret.CharPos - 1)) + c;
        if (static_cast<std::size_t>(caret.CharPos) <= line.size())
            want += line.substr(caret.CharPos - 1 + (edit.InsertMode() ? 0 : 1));
        Reach();
        Command(ecChar, c);
        if (fault.empty() && (std::max(count, 1) != edit.LineCount() ||
                              WithoutBlanks(edit.LineText(caret.LineNo)) != WithoutBlanks(want)))
            fault = "the typed character did not land at the caret:\n" + Shown(edit);
    }
    // Tab without a selection goes in at the caret in every mode, as a typed character does:
    // the lines stay as many, the caret line keeps its other characters.
    void Tab()
    {
        if (edit.HasSelection()) {
            Edit(ecTab);
            return;
        }
        const int line = edit.CaretLine();
        const std::string before = WithoutBlanks(edit.LineText(line));
        const int count = edit.LineCount();
        Edit(ecTab);
        if (fault.empty() && (std::max(count, 1) != edit.LineCount() || WithoutBlanks(edit.LineText(line)) != before))
            fault = "the tab did not go in at the caret:\n" + Shown(edit);
    }
    void TypeSome()
    {
        for (int n = Pick(1, 3); n > 0 && fault.empty(); --n)
            Type();
    }
    // A selection dragged somewhere in the same editor, moved or (with Ctrl) copied.
    void Drag()
    {
        Select(RandomMode());
        if (Pick(0, 2) == 0)
            Command(ecToggleMode);
        if (!edit.HasSelection())
            return;
        // Often onto the selection's own last line, where a move corrects the drop point.
        TBufferCoord d = RandomPos();
        if (Pick(0, 1)) {
            const int line = edit.SelectionEnd().LineNo;
            d = BufferCoord(Pick(1, static_cast<int>(edit.LineText(line).size()) + 2), line);
        }
        const bool copy = Pick(0, 3) == 0;
        log << "drag" << d.CharPos << ',' << d.LineNo << (copy ? "c " : " ");
        const TViewCoord v = edit.BufferToView(d);
        edit.SetTopRow(v.ViewRow);
        edit.SetFirstColumn(std::max(1, v.ViewColumn - 4));
        // A move of a normal selection inside the lines lands where it was dropped: the text is
        // the old one with the selection cut out and put in again at the drop point.
        const TBufferCoord s = edit.SelectionStart();
        const TBufferCoord e = edit.SelectionEnd();
        const TBufferCoord at = edit.ViewToBuffer(v);
        const bool checked = !copy && edit.ActiveSelectionMode() == smNormal && (at < s || e < at) &&
                             at.CharPos <= static_cast<int>(edit.LineText(at.LineNo).size()) + 1;
        std::string want = edit.BufferText();
        if (checked) {
            const std::size_t is = static_cast<std::size_t>(edit.PositionToCharIndex(s));
            const std::size_t ie = static_cast<std::size_t>(edit.PositionToCharIndex(e));
            std::size_t id = static_cast<std::size_t>(edit.PositionToCharIndex(at));
            const std::string moved = want.substr(is, ie - is);
            want.erase(is, ie - is);
            if (id > ie)
                id -= ie - is;
            want.insert(id, moved);
        }
        // A column block under word wrap has a piece per row, which go into as many lines.
        const int pieces = std::max(e.LineNo - s.LineNo, CountLines(edit.SelectedText()));
        ReachLines(std::min(s.LineNo, at.LineNo), std::max(e.LineNo, at.LineNo + pieces));
        TTxEditDragData data(&edit);
        DragAndDrop(edit, data, PixelOf(edit, d), copy ? Qt::ControlModifier : Qt::NoModifier);
        Note();
        // Trimming may take blanks at the lines' ends on either side.
        if (checked && WithoutTrailingBlanks(edit.BufferText()) != WithoutTrailingBlanks(want))
            fault = "the move did not land where it was dropped:\n" + edit.BufferText() + "\ninstead of\n" + want;
    }
    void ReplaceAll()
    {
        static const char* const pairs[][2] = {{"a", "XY"}, {"x", "\r\n"}, {" ", ""},     {"e", "e\r\n\t"},
                                               {"b", "  "}, {"ab", "\r\n"}, {"\t", "\r\n"}, {"ab", ""}};
        const int i = Pick(0, 7);
        TTxSearchReplaceOptions options{sroReplaceAll, sroEntireScope};
        if (Pick(0, 1))
            options.Include(sroBackwards);
        log << "replace" << i << (options.Contains(sroBackwards) ? "b " : " ");
        reachAll = true;
        edit.SearchAndReplace(pairs[i][0], pairs[i][1], options);
        Note();
    }
    // Copy, cut or paste through the clipboard; the clipboard may hold plain text from another
    // program, with blanks at its lines' ends.
    void Clipboard()
    {
        switch (Pick(0, 6)) {
        case 0: Select(RandomMode()); Command(ecCopy); break;
        case 6: { // another editor's block, NUL bytes inside
            static const char* const texts[] = {"a\0b", "\0\r\n\0", "x\0\0 \r\ny\0"};
            static const int lengths[] = {3, 4, 8};
            const int i = Pick(0, 2);
            const TTxSelectionMode mode = static_cast<TTxSelectionMode>(Pick(0, 2));
            const std::string text(texts[i], static_cast<std::size_t>(lengths[i]));
            log << "block" << i << int(mode) << ' ';
            auto* data = new QMimeData;
            data->setText(QString::fromLatin1(text.c_str()));
            const std::string block = MakeClipboardBlock(mode, text);
            data->setData(NamedClipboardFormatMime(ClipboardBlockFormat), QByteArray(block.data(), static_cast<int>(block.size())));
            Clip()->setMimeData(data);
            Reach(CountLines(text));
            Command(ecPaste);
            break;
        }
        case 5: CutAndPaste(); break;
        case 1: Select(RandomMode()); Edit(ecCut); break;
        case 2: {
            static const char* const plain[] = {"ab  \r\ncd", "x \t", " \r\n ", "\r\n\r\n", "p\rq\n"};
            const int i = Pick(0, 4);
            log << "plain" << i << ' ';
            auto* data = new QMimeData;
            data->setText(QString::fromLatin1(plain[i]));
            Clip()->setMimeData(data);
            Paste();
            break;
        }
        default: Paste(); break;
        }
    }
    // A normal selection cut and pasted in its place gives the text back, but for the blanks
    // trimming takes at the cut and padding puts in at the paste.
    void CutAndPaste()
    {
        Select(ecNormalSelect);
        if (!edit.HasSelection())
            return;
        const std::string before = edit.BufferText();
        Edit(ecCut);
        Paste();
        if (fault.empty() && WithoutBlanks(edit.BufferText()) != WithoutBlanks(before))
            fault = "a cut and paste in place did not give the text back:\n" + Shown(edit);
    }
    // What a paste puts in: the private block's text where there is one (its NUL bytes
    // included), else the plain text.
    void Paste()
    {
        const QMimeData* md = Clip()->mimeData();
        const QByteArray block = md ? md->data(NamedClipboardFormatMime(ClipboardBlockFormat)) : QByteArray();
        const std::string text =
            block.isEmpty() ? Clip()->text().toLatin1().toStdString() : std::string(block.constData(), block.size());
        Reach(CountLines(text));
        Command(ecPaste);
    }
    // At most as many lines as the text has CRs and LFs.
    static int CountLines(const std::string& t)
    {
        return static_cast<int>(std::count(t.begin(), t.end(), '\n') + std::count(t.begin(), t.end(), '\r'));
    }
    // An undo goes back, a redo forward, to a text noted before.
    void Replay(bool back)
    {
        replayed = true;
        log << (back ? "undo " : "redo ");
        if (!(back ? edit.UndoAvailable() : edit.RedoAvailable()))
            return;
        if (back)
            edit.UndoLastChange();
        else
            edit.RedoLastChange();
        const std::string now = Shown(edit);
        const int count = static_cast<int>(history.size());
        // A step that moved the undo list leaves the text standing now, even where it shows the
        // same bytes (a step a whole load left in the history of an empty text changes none).
        const uint32_t standing = StandsAt(edit);
        const bool moved = standing != standsAt;
        standsAt = standing;
        auto find = [&](int j) {
            while (j >= 0 && j < count && history[static_cast<std::size_t>(j)] != now)
                j += back ? -1 : 1;
            return j;
        };
        int j = find(moved ? pos + (back ? -1 : 1) : pos);
        if (moved && (j < 0 || j == count))
            j = find(pos);
        if (j < 0 || j == count)
            fault = std::string(back ? "undo" : "redo") + " showed a text that never stood in the editor:\n" + now;
        else
            pos = j;
        CheckSaved();
    }
    void Undo() { Replay(true); }
    void Redo() { Replay(false); }
    void Step()
    {
        switch (Pick(0, 36)) {
        case 0: case 1: case 2: Type(); break;
        case 3: Edit(ecLineBreak); break;
        case 4: Edit(Pick(0, 1) ? ecDeleteLastChar : ecDeleteChar); break;
        case 5: Edit(static_cast<TTxEditorCommand>(Pick(ecDeleteWord, ecDeleteLine))); break;
        case 6: Command(ecGotoXY, 0, RandomPos()); break;
        case 7: Select(RandomMode()); break;
        case 8: Select(RandomMode()); Edit(Pick(0, 1) ? ecBlockIndent : ecBlockUnindent); break;
        case 9:
            if (Pick(0, 1))
                Tab();
            else
                Edit(ecShiftTab);
            break;
        case 10: { // a case command, then often typing next to what it changed
            static const TTxEditorCommand cases[] = {ecUpperCase, ecLowerCase, ecToggleCase, ecTitleCase,
                                                    ecUpperCaseBlock, ecLowerCaseBlock, ecToggleCaseBlock};
            if (Pick(0, 1))
                Select(RandomMode());
            // A word form takes the word before the caret when none is under it, lines above.
            const TTxEditorCommand c = cases[Pick(0, 6)];
            if (c <= ecTitleCase)
                ReachLines(1, edit.CaretLine());
            Edit(c);
            if (Pick(0, 1))
                TypeSome();
            break;
        }
        case 11: case 12: {
            const TTxSelectionMode mode = static_cast<TTxSelectionMode>(Pick(0, 2));
            const std::string t = RandomText();
            log << "paste" << int(mode) << ' ';
            Reach(CountLines(t));
            edit.InsertTextAsBlock(t, mode);
            Note();
            break;
        }
        case 13: Command(ecToggleMode); break;
        case 14: Edit(ecInsertLine); break;
        case 15: Edit(ecImeStr, 0, std::string(Pick(0, 1) ? "XY" : "q")); break;
        case 16: Command(static_cast<TTxEditorCommand>(Pick(ecLeft, ecDown))); break;
        case 17: Command(ecSelWord); break;
        case 18: // Backspace at a line's start joins it to the line above
            Command(ecGotoXY, 0, BufferCoord(1, Pick(1, std::max(1, edit.LineCount()))));
            Edit(ecDeleteLastChar);
            break;
        case 19: { // a line or column selection made normal (or the other way), then an edit
            Select(RandomMode());
            Command(RandomMode());
            static const TTxEditorCommand edits[] = {ecChar, ecDeleteLastChar, ecDeleteChar, ecBlockIndent,
                                                    ecBlockUnindent, ecUpperCaseBlock, ecLineBreak};
            const TTxEditorCommand e = edits[Pick(0, 6)];
            Edit(e, e == ecChar ? 'X' : 0);
            break;
        }
        case 20: case 21: Drag(); break;
        case 22: ReplaceAll(); break;
        case 23:
            log << "wrap ";
            edit.SetWordWrap(!edit.WordWrap());
            Note();
            break;
        case 24: Select(RandomMode()); TypeSome(); break; // typing over a selection
        case 25: Command(RandomMode()); TypeSome(); break; // typing in each mode, without a selection
        case 26: case 27: Undo(); break;
        case 28: Redo(); break;
        case 29: case 30: Clipboard(); break;
        case 31: // lines emptied and removed, next to other breaks
            Command(ecSelectAll);
            if (Pick(0, 1))
                Select(ecLineSelect);
            Edit(Pick(0, 1) ? ecDeleteChar : ecDeleteLine);
            break;
        case 32: Save(); break;
        case 33: ReplaceWhole(); break;
        case 34: { // group undo switched, as an option may be at any time
            log << "group ";
            TTxEditorOptions o = edit.Options();
            if (o.Contains(eoGroupUndo))
                o.Exclude(eoGroupUndo);
            else
                o.Include(eoGroupUndo);
            edit.SetOptions(o);
            break;
        }
        case 35: { // the keys that look at rows, on an empty text under word wrap
            if (Pick(0, 1)) {
                log << "empty ";
                edit.ProcessCommand(ecClearAll);
                history.assign(1, Shown(edit));
                pos = 0;
                standsAt = StandsAt(edit);
                savedText = history.front();
                savedAt = 0;
                reachAll = true;
                if (!edit.WordWrap()) {
                    log << "wrap ";
                    edit.SetWordWrap(true);
                }
            }
            static const TTxEditorCommand keys[] = {ecLineEnd, ecSelLineEnd, ecLineStart, ecSelLineStart,
                                                   ecRight, ecSelLeft, ecDown, ecSelWordRight};
            for (int n = Pick(1, 3); n > 0 && fault.empty(); --n)
                Command(keys[Pick(0, 7)]);
            break;
        }
        case 36: // a cut given back by undo while another mode is chosen, then an indent and a break
            Select(ecNormalSelect);
            Edit(ecCut);
            Command(RandomMode());
            Command(ecLineStart);
            Undo();
            Edit(Pick(0, 1) ? ecBlockIndent : ecBlockUnindent);
            Edit(ecLineBreak);
            break;
        }
    }
    // Runs one action and checks what a user would see.
    void Act()
    {
        const std::vector<std::string> before = ShownLines(edit);
        untouchedHead = untouchedTail = INT_MAX;
        reachAll = false;
        replayed = false;
        try {
            Step();
        } catch (const std::exception& e) {
            fault = std::string("raised: ") + e.what();
        }
        if (replayed || reachAll || !fault.empty())
            return;
        const std::string now = Shown(edit);
        // The lines outside the action's reach keep their bytes and their own break.
        const std::vector<std::string> after = ShownLines(edit);
        const int nb = static_cast<int>(before.size());
        const int na = static_cast<int>(after.size());
        const int head = std::clamp(untouchedHead, 0, nb);
        const int tail = std::clamp(untouchedTail, 0, nb - head);
        bool kept = head + tail <= na && (head + tail < nb || na == nb);
        for (int i = 0; kept && i < head; ++i)
            kept = before[static_cast<std::size_t>(i)] == after[static_cast<std::size_t>(i)];
        for (int i = 1; kept && i <= tail; ++i)
            kept = before[static_cast<std::size_t>(nb - i)] == after[static_cast<std::size_t>(na - i)];
        if (!kept) {
            std::string was;
            for (const std::string& line : before)
                was += line + "\n";
            fault = "a line out of the action's reach changed:\n" + was + "became\n" + now;
        }
    }
};

TTxEditorOptions OptionsFor(EditorSetup setup)
{
    TTxEditorOptions options = TxDefaultEditorOptions();
    switch (setup) {
    case EditorSetup::TabsKept: options.Exclude(eoTabsToSpaces); break;
    case EditorSetup::NoIndentRules:
        options.Exclude(eoAutoIndent);
        options.Exclude(eoSmartTabs);
        options.Exclude(eoSmartTabDelete);
        break;
    case EditorSetup::TabIndent:
        options.Include(eoTabIndent);
        options.Exclude(eoGroupUndo);
        break;
    case EditorSetup::TrimWithoutRoomPastEnd:
        // The caret is clamped to lines that trimming shortens.
        options.Include(eoTrimTrailingSpaces);
        options.Exclude(eoScrollPastEol);
        break;
    case EditorSetup::Application:
        // As the application's editor control fixes them.
        options = TTxEditorOptions{eoAutoIndent, eoDragDropEditing, eoGroupUndo, eoScrollPastEol, eoShowScrollHint,
                                   eoTabsToSpaces, eoTrimTrailingSpaces};
        break;
    case EditorSetup::Defaults: break;
    }
    return options;
}

// The file a script starts from: every kind of break in one file, CR breaks next to empty
// lines, NUL and high bytes, tabs and blanks at the lines' ends, an empty document; now and
// then a line past the scroll width.
std::string OriginalFor(unsigned seed)
{
    using namespace std::string_literals;
    static const std::string files[] = {
        "first line\n\tindented text\r    four spaces\r\n\n\rlast (x) end",
        "",
        "a\rx\nb\r\n\rc\n\r ab\t\n",
        std::string("nul\0byte\r\n\xFF\xE4 \x80\t\n\0\rend \r\n"s),
        "first line  \r\n\tindented\ttext\t\r\n    four spaces \r\n \t\r\nx\ty\t\r\nlast (x) end",
        "a\r\rx\r\r\rb  \r",
    };
    std::string text = files[seed % 6];
    if (seed % 16 == 7) {
        std::string wide;
        for (int i = 0; wide.size() < 1100; ++i)
            wide += i % 7 == 0 ? "\tab (" : i % 5 == 0 ? "x)  " : "word ";
        text += "\r\n" + wide + "  \r\nx\ty\t";
    }
    return text;
}

struct ScriptRun {
    std::string fault;
    std::string log;
};

// Runs the first `steps` actions of the script for the seed, then undoes everything and redoes
// it: every step must show a text that stood in the editor, undo all the loaded one with the
// modified flag clear, and redo the steps undo took, one by one.
ScriptRun RunScript(EditorSetup setup, unsigned seed, int steps)
{
    TTxEdit edit;
    ShowWithTestFont(edit);
    edit.SetOptions(OptionsFor(setup));
    edit.SetTabWidth(seed % 2 ? 4 : 8);
    edit.SetMaxUndo(100000);
    TTxEditSearch search;
    edit.SetSearchEngine(&search);
    std::istringstream file(OriginalFor(seed));
    edit.Lines()->LoadFromStream(file);
    if (setup == EditorSetup::Application)
        edit.SetWordWrap(seed % 3 == 0);
    Clip()->clear();
    Script script{edit, std::mt19937(seed), {}, {}, {Shown(edit)}};
    script.savedText = script.history.front();
    script.savedBytes = OriginalFor(seed);
    ScriptRun run;
    auto done = [&](std::string fault) {
        run.fault = std::move(fault);
        run.log = script.log.str();
        return run;
    };
    for (int i = 0; i < steps && script.fault.empty(); ++i)
        script.Act();
    if (!script.fault.empty())
        return done(script.fault);
    // What an undo in the script left to redo comes back first.
    for (int guard = 0; edit.RedoAvailable() && guard < 10000; ++guard) {
        script.Redo();
        if (!script.fault.empty())
            return done(script.fault);
    }
    if (std::string f = SaveFault(edit); !f.empty())
        return done(f);
    const int top = script.pos;
    std::vector<std::string> undone{Shown(edit)};
    for (int guard = 0; edit.UndoAvailable() && guard < 10000; ++guard) {
        script.Undo();
        if (!script.fault.empty())
            return done(script.fault);
        undone.push_back(Shown(edit));
    }
    if (undone.back() != script.history.front())
        return done("undo gave\n" + undone.back());
    if (std::string f = SaveFault(edit); !f.empty())
        return done(f);
    for (std::size_t k = undone.size() - 1; k-- > 0;) {
        edit.RedoLastChange();
        if (Shown(edit) != undone[k])
            return done("redo gave\n" + Shown(edit) + "where undo had shown\n" + undone[k]);
    }
    if (edit.RedoAvailable())
        return done("redo went on past what undo had taken");
    script.pos = top;
    script.CheckSaved();
    return done(script.fault);
}

constexpr int kScriptsPerBlock = 500;

struct UndoProperty : ::testing::TestWithParam<std::tuple<EditorSetup, int>> {};

TEST_P(UndoProperty, EveryStepShowsATextThatStoodAndRedoRetracesUndo)
{
    const EditorSetup setup = std::get<0>(GetParam());
    const int steps = 30;
    for (int run = 0; run < kScriptsPerBlock; ++run) {
        const unsigned seed = static_cast<unsigned>(std::get<1>(GetParam()) * kScriptsPerBlock + run);
        if (RunScript(setup, seed, steps).fault.empty())
            continue;
        // Report the shortest failing prefix of the script.
        for (int n = 1; n <= steps; ++n) {
            const ScriptRun r = RunScript(setup, seed, n);
            if (!r.fault.empty())
                FAIL() << "seed " << seed << ", " << n << " actions: " << r.log << "\n" << r.fault;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, UndoProperty,
                         ::testing::Combine(::testing::Values(EditorSetup::Defaults, EditorSetup::TabsKept, EditorSetup::NoIndentRules,
                                                              EditorSetup::TabIndent, EditorSetup::TrimWithoutRoomPastEnd),
                                            ::testing::Range(0, 2)));
INSTANTIATE_TEST_SUITE_P(Application, UndoProperty,
                         ::testing::Combine(::testing::Values(EditorSetup::Application), ::testing::Range(0, 8)));

struct Undo : ::testing::Test {
    TTxEdit edit;
    void SetUp() override { ShowWithTestFont(edit); }
    void Type(const std::string& s)
    {
        for (char c : s)
            edit.ProcessCommand(ecChar, c);
    }
};

// Keys that must change only what they stand for, in every option and mode: a Tab goes in at
// the caret, in overwrite mode too, also in line mode; Backspace at a line's end with
// trimming and no room past the end. Undo gives the text back exactly, unmodified, and redo
// and undo cycles do not drift.
TEST_F(Undo, KeysChangeOnlyTheirPlaceInEveryModeAndUndoExactly)
{
    TTxEditorOptions trimClamped = TxDefaultEditorOptions();
    trimClamped.Include(eoTrimTrailingSpaces);
    trimClamped.Exclude(eoScrollPastEol);
    TTxEditorOptions trimPastEol = trimClamped;
    trimPastEol.Include(eoScrollPastEol);
    const struct {
        const char* what;
        TTxEditorOptions options;
        TTxSelectionMode mode;
        bool insert;
        const char* text;
        TBufferCoord caret;
        TTxEditorCommand key;
        const char* after;
    } cases[] = {
        {"tab normal insert", TxDefaultEditorOptions(), smNormal, true, "one\r\ntwo\r\nthree", {2, 1}, ecTab,
         "o               ne\r\ntwo\r\nthree"},
        {"tab line insert", TxDefaultEditorOptions(), smLine, true, "one\r\ntwo\r\nthree", {2, 1}, ecTab,
         "o               ne\r\ntwo\r\nthree"},
        {"tab normal overwrite", TxDefaultEditorOptions(), smNormal, false, "one\r\ntwo\r\nthree", {2, 1}, ecTab,
         "o               ne\r\ntwo\r\nthree"},
        {"tab line overwrite", TxDefaultEditorOptions(), smLine, false, "one\r\ntwo\r\nthree", {2, 1}, ecTab,
         "o               ne\r\ntwo\r\nthree"},
        {"tab column insert", TxDefaultEditorOptions(), smColumn, true, "one\r\ntwo\r\nthree", {2, 1}, ecTab,
         "o               ne\r\ntwo\r\nthree"},
        {"backspace trimmed, clamped", trimClamped, smNormal, true, "ouou X", {7, 1}, ecDeleteLastChar, "ouou"},
        {"backspace trimmed, past eol", trimPastEol, smNormal, true, "ouou X", {7, 1}, ecDeleteLastChar, "ouou"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        edit.SetOptions(c.options);
        edit.Lines()->SetText(c.text);
        edit.MarkModified(false);
        edit.SetSelectionMode(c.mode);
        edit.SetInsertMode(c.insert);
        edit.MoveCaretTo(c.caret);
        edit.ProcessCommand(c.key);
        if (c.key == ecTab)
            edit.ProcessCommand(ecTab);
        EXPECT_EQ(edit.BufferText(), c.after);
        for (int cycle = 0; cycle < 3; ++cycle) {
            while (edit.UndoAvailable())
                edit.UndoLastChange();
            EXPECT_EQ(edit.BufferText(), c.text) << "cycle " << cycle;
            EXPECT_FALSE(edit.Modified()) << "cycle " << cycle;
            while (edit.RedoAvailable())
                edit.RedoLastChange();
            EXPECT_EQ(edit.BufferText(), c.after) << "cycle " << cycle;
        }
        edit.SetInsertMode(true);
        edit.SetSelectionMode(smNormal);
    }
}

TEST_F(Undo, GroupUndoJoinsTypingUntilTheCaretMoves)
{
    for (bool group : {true, false}) {
        TTxEditorOptions o = TxDefaultEditorOptions();
        if (!group)
            o.Exclude(eoGroupUndo);
        edit.SetOptions(o);
        edit.Lines()->SetText("");
        Type("abc");
        edit.ProcessCommand(ecLeft);
        Type("d");
        EXPECT_EQ(edit.BufferText(), "abdc");
        edit.UndoLastChange();
        EXPECT_EQ(edit.BufferText(), "abc");
        edit.UndoLastChange();
        EXPECT_EQ(edit.BufferText(), group ? "" : "ab") << group;
    }
}

TEST_F(Undo, GroupUndoJoinsTypingAcrossTrimmedBlanks)
{
    TTxEditorOptions o = TxDefaultEditorOptions();
    o.Include(eoTrimTrailingSpaces);
    edit.SetOptions(o);
    edit.Lines()->SetText("abc");
    edit.MoveCaretTo(BufferCoord(4, 1));
    Type("a b ");
    EXPECT_EQ(edit.BufferText(), "abca b");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "abc");
    EXPECT_FALSE(edit.UndoAvailable());
    edit.RedoLastChange();
    EXPECT_EQ(edit.BufferText(), "abca b");
    // A deletion before typed text is a step of its own, with the blanks it trimmed.
    edit.Lines()->SetText("ab\r\n  ");
    edit.MoveCaretTo(BufferCoord(1, 2));
    edit.ProcessCommand(ecDeleteLastChar);
    Type("y");
    EXPECT_EQ(edit.BufferText(), "aby");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "ab");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "ab\r\n  ");
}

TEST_F(Undo, TheSavedStateFollowsUndoAndRedo)
{
    edit.Lines()->SetText("x");
    edit.MarkModified(false);
    Type("a");
    EXPECT_TRUE(edit.Modified());
    edit.UndoLastChange();
    EXPECT_FALSE(edit.Modified());
    edit.RedoLastChange();
    EXPECT_TRUE(edit.Modified());
    EXPECT_EQ(edit.BufferText(), "ax");
}

TEST_F(Undo, AGroupBreakAloneMovesToRedoAndAChangeAfterUndoClearsRedo)
{
    edit.Lines()->SetText("x");
    edit.UndoList()->AddGroupBreak();
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "x");
    EXPECT_FALSE(edit.UndoList()->CanUndo());
    EXPECT_EQ(edit.RedoList()->LastChangeReason(), urGroupBreak);

    Type("ab");
    edit.UndoLastChange();
    EXPECT_TRUE(edit.RedoAvailable());
    edit.RedoLastChange();
    EXPECT_FALSE(edit.RedoAvailable());
    edit.UndoLastChange();
    Type("z");
    EXPECT_FALSE(edit.RedoAvailable());
    edit.SetReadOnly(true);
    EXPECT_FALSE(edit.UndoAvailable());
}

TEST_F(Undo, AnOverwritingInputMethodStringIsRedoneOverwriting)
{
    edit.Lines()->SetText("abcd");
    edit.SetInsertMode(false);
    edit.ProcessCommand(ecImeStr, 0, std::string("XY"));
    EXPECT_EQ(edit.BufferText(), "XYcd");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "abcd");
    edit.RedoLastChange();
    EXPECT_EQ(edit.BufferText(), "XYcd");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "abcd");
}

TEST_F(Undo, RedoOfALineBreakReplaysTheRecordedBreak)
{
    edit.Lines()->SetText("    abcd");
    edit.MoveCaretTo(BufferCoord(7, 1));
    edit.ProcessCommand(ecLineBreak);
    EXPECT_EQ(edit.BufferText(), "    ab\r\n    cd");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "    abcd");

    // Neither hooks, a cancelling event, nor a changed indent setting reach the redo.
    int seen = 0;
    edit.OnProcessCommand = [&](TObject*, TTxEditorCommand& c, char&, const TTxCommandData&) {
        ++seen;
        c = ecNone;
    };
    TTxEditorOptions o = edit.Options();
    o.Exclude(eoAutoIndent);
    edit.SetOptions(o);
    edit.RedoLastChange();
    EXPECT_EQ(edit.BufferText(), "    ab\r\n    cd");
    EXPECT_EQ(seen, 0);
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "    abcd");

    // A break past the line end is undone without leaving padding behind.
    edit.OnProcessCommand = nullptr;
    edit.Lines()->SetText("ab");
    edit.MoveCaretTo(BufferCoord(8, 1));
    edit.ProcessCommand(ecLineBreak);
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "ab");
}

TEST_F(Undo, APasteOverASelectionIsUndoneInOneStepWithTheSelectionBack)
{
    edit.Lines()->SetText("one two");
    edit.SetCaretAndSelection(BufferCoord(4, 1), BufferCoord(1, 1), BufferCoord(4, 1));
    edit.InsertTextAsBlock("1\r\n2", smNormal);
    EXPECT_EQ(edit.BufferText(), "1\r\n2 two");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "one two");
    EXPECT_EQ(edit.SelectedText(), "one");
    EXPECT_FALSE(edit.UndoAvailable());
}

// With the application's options: what trimming and tab expansion took comes back with undo,
// and the modified flag follows the bytes.
TEST_F(Undo, TrimmedBlanksAndTabsComeBackWithUndo)
{
    struct Case {
        const char* name;
        const char* text;
        TBufferCoord caret;
        TTxEditorCommand command;
        char typed;
        const char* edited;
    };
    const Case cases[] = {
        {"typing before trailing blanks", "abc   ", {1, 1}, ecChar, 'Q', "Qabc"},
        {"deleting to the line end before a tab", "x\ty\t", {3, 1}, ecDeleteEOL, 0, "x"},
        {"backspace joining a blank line", "ab  \r\n \t", {1, 2}, ecDeleteLastChar, 0, "ab"},
        {"a line break before blanks", "ab  \t cd", {5, 1}, ecLineBreak, 0, "ab\r\n\t cd"},
    };
    edit.SetOptions(TTxEditorOptions{eoAutoIndent, eoDragDropEditing, eoGroupUndo, eoScrollPastEol, eoShowScrollHint,
                                     eoTabsToSpaces, eoTrimTrailingSpaces});
    edit.SetTabWidth(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.Lines()->SetText(c.text);
        edit.MarkModified(false);
        edit.MoveCaretTo(c.caret);
        edit.ProcessCommand(c.command, c.typed);
        EXPECT_EQ(edit.BufferText(), c.edited);
        EXPECT_TRUE(edit.Modified());
        edit.UndoLastChange();
        EXPECT_EQ(edit.BufferText(), c.text);
        EXPECT_FALSE(edit.Modified());
        EXPECT_FALSE(edit.UndoAvailable());
        edit.RedoLastChange();
        EXPECT_EQ(edit.BufferText(), c.edited);
        EXPECT_TRUE(edit.Modified());
    }
}

// A line or column selection switched to normal mode ends at its lines' ends, so what is typed
// or deleted there, and its undo, cover only text that exists.
TEST_F(Undo, ASelectionMadeNormalEndsAtTheLineEnd)
{
    struct Case {
        TTxEditorCommand mode;
        TTxEditorCommand command;
        char typed;
        const char* edited;
    };
    const Case cases[] = {
        {ecLineSelect, ecChar, 'X', "abXgh\r\nij"},
        {ecColumnSelect, ecChar, 'X', "abXgh\r\nij"},
        {ecColumnSelect, ecDeleteLastChar, 0, "abgh\r\nij"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.command);
        edit.SetOptions(TxDefaultEditorOptions());
        edit.Lines()->SetText("ab\r\ncdefgh\r\nij");
        edit.ProcessCommand(c.mode);
        edit.MoveCaretTo(BufferCoord(5, 2));
        edit.ProcessCommand(ecSelUp);
        edit.ProcessCommand(ecNormalSelect);
        EXPECT_EQ(edit.SelectedText(), "\r\ncdef");
        edit.ProcessCommand(c.command, c.typed);
        EXPECT_EQ(edit.BufferText(), c.edited);
        edit.UndoLastChange();
        EXPECT_EQ(edit.BufferText(), "ab\r\ncdefgh\r\nij");
    }
}

// With the options the application's editor control fixes, and the text as a save writes it.
struct UndoAsInTheApplication : Undo {
    void SetUp() override
    {
        Undo::SetUp();
        edit.SetOptions(TTxEditorOptions{eoAutoIndent, eoDragDropEditing, eoGroupUndo, eoScrollPastEol,
                                         eoShowScrollHint, eoTabsToSpaces, eoTrimTrailingSpaces});
    }
    void Load(const std::string& bytes)
    {
        edit.ClearBufferAndHistory();
        std::istringstream file(bytes);
        edit.Lines()->LoadFromStream(file);
        edit.MarkModified(false);
    }
    std::string Saved()
    {
        std::ostringstream out;
        edit.Lines()->SaveToStream(out);
        return out.str();
    }
    void Undo() { edit.ProcessCommand(ecUndo); }
    void Redo() { edit.ProcessCommand(ecRedo); }
};

// One undo step is a whole change: typing over a selection gives the selection back, a case
// change stays when only what was typed after it goes, and so does a replace-all.
TEST_F(UndoAsInTheApplication, AStepNeverTakesBackPartOfAChange)
{
    Load("hello world");
    edit.SetCaretAndSelection(BufferCoord(6, 1), BufferCoord(1, 1), BufferCoord(6, 1));
    Type("bye");
    EXPECT_EQ(Saved(), "bye world");
    Undo();
    EXPECT_EQ(Saved(), "hello world");
    EXPECT_FALSE(edit.Modified());

    Load("hello world");
    edit.MoveCaretTo(BufferCoord(3, 1));
    edit.ProcessCommand(ecUpperCase);
    Type("Z");
    EXPECT_EQ(Saved(), "HEZLLO world");
    Undo();
    EXPECT_EQ(Saved(), "HELLO world");
    Undo();
    EXPECT_EQ(Saved(), "hello world");

    TTxEditSearch search;
    edit.SetSearchEngine(&search);
    Load("ab\r\nab");
    edit.SearchAndReplace("ab", "\r\n", {sroReplaceAll, sroEntireScope});
    EXPECT_EQ(Saved(), "\r\n\r\n\r\n");
    Type("y");
    EXPECT_EQ(Saved(), "\r\n\r\n\r\ny");
    Undo();
    EXPECT_EQ(Saved(), "\r\n\r\n\r\n");
    Undo();
    EXPECT_EQ(Saved(), "ab\r\nab");
    Redo();
    EXPECT_EQ(Saved(), "\r\n\r\n\r\n");
    Redo();
    EXPECT_EQ(Saved(), "\r\n\r\n\r\ny");
    edit.SetSearchEngine(nullptr);
}

// Redo gives back what one undo took, one step at a time, trimmed as it was.
TEST_F(UndoAsInTheApplication, RedoGivesBackOneStepAtATime)
{
    Load("");
    for (int i = 0; i < 2; ++i)
        edit.InsertPlainText("ab  \r\ncd");
    EXPECT_EQ(Saved(), "ab\r\ncdab\r\ncd");
    Undo();
    EXPECT_EQ(Saved(), "ab\r\ncd");
    Undo();
    EXPECT_EQ(Saved(), "");
    Redo();
    EXPECT_EQ(Saved(), "ab\r\ncd");
    Redo();
    EXPECT_EQ(Saved(), "ab\r\ncdab\r\ncd");
    EXPECT_FALSE(edit.RedoAvailable());
}

// Each line keeps its own break through undo, also where a CR break, an emptied line and an
// LF break stand next to each other.
TEST_F(UndoAsInTheApplication, EachLineKeepsItsOwnBreakThroughUndo)
{
    struct Case {
        const char* name;
        const char* text;
        TBufferCoord caret;
        TTxEditorCommand first;
    };
    const Case cases[] = {
        {"a join, then everything deleted", "a\rx\nb", {2, 1}, ecDeleteChar},
        {"an emptied line between CR and LF", "a\rx\nb", {1, 2}, ecDeleteChar},
        {"a line deleted after a CR", "a\r\rx\nb", {1, 2}, ecDeleteLine},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.text);
        edit.MoveCaretTo(c.caret);
        edit.ProcessCommand(c.first);
        const std::string between = Saved();
        edit.ProcessCommand(ecSelectAll);
        edit.ProcessCommand(ecDeleteChar);
        EXPECT_EQ(Saved(), "");
        Undo();
        EXPECT_EQ(Saved(), between);
        Undo();
        EXPECT_EQ(Saved(), c.text);
        EXPECT_FALSE(edit.Modified());
        Redo();
        Redo();
        EXPECT_EQ(Saved(), "");
    }
}

// Typing in overwrite mode replaces one character at the caret in every selection mode.
TEST_F(UndoAsInTheApplication, OverwriteTypingReplacesCharactersInEveryMode)
{
    for (TTxEditorCommand mode : {ecNormalSelect, ecLineSelect, ecColumnSelect}) {
        SCOPED_TRACE(mode);
        Load("abc\r\ndef\r\nghi");
        edit.ProcessCommand(mode);
        edit.SetInsertMode(false);
        edit.MoveCaretTo(BufferCoord(1, 1));
        Type("xy");
        EXPECT_EQ(Saved(), "xyc\r\ndef\r\nghi");
        edit.ProcessCommand(ecGotoXY, 0, BufferCoord(3, 3));
        Type("jk");
        EXPECT_EQ(Saved(), "xyc\r\ndef\r\nghjk");
        // An overwritten character's change ends with its deletion, so grouping (by the reason
        // of the item just undone) stops after it: "k", typed past the end, joins the "j" before
        // it, while "y" and "x" are a step each.
        for (const char* want : {"xyc\r\ndef\r\nghi", "xbc\r\ndef\r\nghi", "abc\r\ndef\r\nghi"}) {
            Undo();
            EXPECT_EQ(Saved(), want);
        }
        EXPECT_FALSE(edit.Modified());
        edit.SetInsertMode(true);
    }
}

// A line selection given back by undo and then extended in normal mode ends at the line end,
// so typing over it and undoing leaves nothing behind.
TEST_F(UndoAsInTheApplication, ASelectionExtendedAfterAModeSwitchIsClamped)
{
    Load("ab\r\ncd\r\nef");
    edit.ProcessCommand(ecLineSelect);
    edit.MoveCaretTo(BufferCoord(8, 1));
    edit.ProcessCommand(ecSelDown);
    edit.ProcessCommand(ecDeleteChar);
    EXPECT_EQ(Saved(), "ef");
    edit.ProcessCommand(ecNormalSelect);
    Undo();
    EXPECT_EQ(Saved(), "ab\r\ncd\r\nef");
    edit.ProcessCommand(ecSelRight);
    Type("X");
    Undo();
    EXPECT_EQ(Saved(), "ab\r\ncd\r\nef");
    EXPECT_FALSE(edit.Modified());
}

// Undo in an empty document gives back the empty document.
TEST_F(UndoAsInTheApplication, AnEmptyDocumentStaysEmptyAfterUndo)
{
    Load("");
    edit.ProcessCommand(ecLineSelect);
    edit.ProcessCommand(ecSelLineEnd);
    edit.ProcessCommand(ecSelRight);
    Type("a");
    EXPECT_TRUE(edit.Modified());
    Undo();
    EXPECT_EQ(Saved(), "");
    EXPECT_FALSE(edit.Modified());

    for (int column : {1, 4}) {
        Load("");
        edit.ProcessCommand(ecColumnSelect);
        edit.ProcessCommand(ecGotoXY, 0, BufferCoord(column, 1));
        edit.InsertTextAsBlock("ab\r\ncd", smColumn);
        EXPECT_EQ(Saved(), column == 1 ? "ab\r\ncd" : "   ab\r\n   cd");
        Undo();
        EXPECT_EQ(Saved(), "") << column;
        EXPECT_FALSE(edit.Modified());
    }
}

// Whatever replaces the whole text takes the saved point along: the new text counts as saved
// exactly when the editor was unmodified before, so an undo back to it tells the truth.
TEST_F(UndoAsInTheApplication, AWholeTextReplacementMovesOrForgetsTheSavedPoint)
{
    struct Case {
        const char* name;
        bool saveFirst;
        std::function<void(TCustomTxEdit&)> replace;
        bool modified; // after the replacement, and again after typing and undoing
    };
    auto handOver = [](TCustomTxEdit& e) { // as the tab takes text back from its hex view
        std::istringstream in("zabc\n");
        e.Lines()->LoadFromStream(in);
        e.MarkModified(true);
    };
    const Case cases[] = {
        {"a load handed over while modified", false, handOver, true},
        {"a load handed over after a save", true, handOver, true},
        {"the text set whole while modified", false,
         [](TCustomTxEdit& e) {
             e.ReplaceBufferText("zabc");
             e.MarkModified(true);
         },
         true},
        {"cleared with its history after a save", true, [](TCustomTxEdit& e) { e.ProcessCommand(ecClearAll); }, false},
        {"cleared with its history while modified", false, [](TCustomTxEdit& e) { e.ProcessCommand(ecClearAll); },
         false},
        {"the lines cleared after a save", true, [](TCustomTxEdit& e) { e.Lines()->Clear(); }, false},
        {"the lines cleared while modified", false, [](TCustomTxEdit& e) { e.Lines()->Clear(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load("abc\n");
        Type("x");
        if (c.saveFirst)
            edit.MarkModified(false);
        c.replace(edit);
        const std::string replaced = Saved();
        EXPECT_EQ(edit.Modified(), c.modified);
        edit.ProcessCommand(ecLineEnd);
        Type("y");
        EXPECT_TRUE(edit.Modified());
        Undo();
        EXPECT_EQ(Saved(), replaced);
        EXPECT_EQ(edit.Modified(), c.modified);
        Redo();
        EXPECT_TRUE(edit.Modified());
    }
}

// A drop is one change, its caret move included: undone and redone, it leaves the saved point
// where a later undo finds it again.
TEST_F(UndoAsInTheApplication, ADropKeepsTheSavedPointReachable)
{
    for (Qt::KeyboardModifiers keys : {Qt::KeyboardModifiers(Qt::ControlModifier), Qt::KeyboardModifiers()}) {
        SCOPED_TRACE(keys == Qt::ControlModifier ? "copy" : "move");
        Load("ab\ncd\nef");
        edit.SetCaretAndSelection(BufferCoord(3, 1), BufferCoord(1, 1), BufferCoord(3, 1));
        TTxEditDragData data(&edit);
        ASSERT_TRUE(DragAndDrop(edit, data, PixelOf(edit, BufferCoord(2, 2)), keys));
        const std::string dropped = Saved();
        edit.MarkModified(false);
        Undo();
        EXPECT_TRUE(edit.Modified());
        Redo();
        EXPECT_EQ(Saved(), dropped);
        EXPECT_FALSE(edit.Modified());
        edit.ProcessCommand(ecRight);
        Type("q");
        EXPECT_TRUE(edit.Modified());
        Undo();
        EXPECT_EQ(Saved(), dropped);
        EXPECT_FALSE(edit.Modified());
        // One undo takes the whole drop back.
        Undo();
        EXPECT_EQ(Saved(), "ab\ncd\nef");
    }
}

// An indent or unindent of a normal selection that undo gave back while another mode was chosen
// leaves the selection inside its lines, so what comes next, and undoing it all, gives the text
// back as it was.
TEST_F(UndoAsInTheApplication, IndentsOfASelectionUndoGaveBackStayInsideTheLines)
{
    struct Case {
        const char* name;
        const char* text;
        TBufferCoord anchor, focus;
        std::vector<TTxEditorCommand> commands;
    };
    const Case cases[] = {
        {"unindent after a cut given back", "\tx\t\r\nab", {4, 1}, {1, 2},
         {ecCut, ecLineSelect, ecLineStart, ecUndo, ecBlockUnindent, ecLineBreak}},
        {"indent after a cut given back", "\tx\r\nab", {3, 1}, {1, 2},
         {ecCut, ecColumnSelect, ecLineStart, ecUndo, ecBlockIndent, ecLineBreak}},
    };
    edit.SetTabWidth(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.text);
        edit.SetCaretAndSelection(c.focus, c.anchor, c.focus);
        for (TTxEditorCommand command : c.commands)
            edit.ProcessCommand(command);
        for (int guard = 0; edit.UndoAvailable() && guard < 20; ++guard)
            Undo();
        EXPECT_EQ(Saved(), c.text);
        EXPECT_FALSE(edit.Modified());
    }
}

TEST_F(Undo, AColumnUnindentIsUndoneByCharNotByDisplayColumn)
{
    edit.SetTabWidth(4);
    edit.Lines()->SetText("\t  x\r\na  y");
    edit.SetSelectionMode(smColumn);
    edit.SetCaretAndSelection(BufferCoord(4, 2), BufferCoord(2, 1), BufferCoord(4, 2));
    edit.ProcessCommand(ecBlockUnindent);
    EXPECT_EQ(edit.BufferText(), "\tx\r\nay");
    edit.UndoLastChange();
    EXPECT_EQ(edit.BufferText(), "\t  x\r\na  y");
    edit.RedoLastChange();
    EXPECT_EQ(edit.BufferText(), "\tx\r\nay");
}

} // namespace
