/*
 * The tests drive a macro recorder attached to two editors: commands processed by one are captured
 * as events, and playback sends them to the other. Recording, pausing and playing are reached both
 * through key shortcuts and through direct calls, with the recorder's state and its change
 * notifications checked along the way. A second group builds events by hand and takes each through
 * its text form and its byte stream and back. Failing input, early stream ends and exceptions
 * during playback are covered in both groups.
 */
#include "editor/TxMacroRecorder.h"
#include "editor/TxEditKeyCmds.h"
#include "editor/TxEditTextBuffer.h"
#include "platform/Exception.h"
#include "tests/support/EditorFixture.h"
#include <QBuffer>
#include <gtest/gtest.h>

namespace {

// Each test gets fresh editors and a fresh recorder, so events and state never carry over.
// stateChanges counts notifications until a test replaces the handler.
struct Recorder : ::testing::Test {
    TTxEdit source, target;
    TTxMacroRecorder rec;
    int stateChanges = 0;
    void SetUp() override
    {
        source.Lines()->SetText("");
        target.Lines()->SetText("");
        rec.AttachEditor(&source);
        rec.AttachEditor(&target);
        rec.OnStateChange = [this](TObject*) { ++stateChanges; };
    }
    // What the key map makes of a shortcut, run as the editor runs a pressed key's command.
    void Press(TCustomTxEdit& e, TShortCut sc)
    {
        const int i = e.Keystrokes()->FindShortCut(sc);
        // A fatal assertion leaves only this helper, not the calling test, but it does keep a
        // failed lookup from being used as an index.
        ASSERT_GE(i, 0);
        e.ProcessCommand(e.Keystrokes()->Items(i).Command());
    }
    void Type(TCustomTxEdit& e, const std::string& s)
    {
        for (char c : s)
            e.ProcessCommand(ecChar, c);
    }
    const TShortCut ctrlShiftR = ShortCut('R', {ssCtrl, ssShift});
    const TShortCut ctrlShiftP = ShortCut('P', {ssCtrl, ssShift});
};

TEST_F(Recorder, ASessionRecordedByShortcutReplaysIntoAnotherEditor)
{
    Press(source, ctrlShiftR);
    EXPECT_EQ(rec.State(), mrsRecording);
    EXPECT_EQ(rec.RecordingEditor(), &source);
    Type(source, "ab");
    source.ProcessCommand(ecLineBreak);
    Type(source, "cd");
    source.ProcessCommand(ecDeleteLastChar);
    source.ProcessCommand(ecImeStr, 0, std::string("\xE4x"));
    // The caret steps back over the "x" that came with the input-method text, so the "!" lands
    // between the two bytes' characters and the line ends as c, 0xE4, !, x.
    source.ProcessCommand(ecLeft);
    Type(source, "!");
    Press(source, ctrlShiftR);
    EXPECT_EQ(rec.State(), mrsStopped);
    EXPECT_EQ(source.BufferText(), "ab\r\nc\xE4!x");

    // Each typed character one event, the input-method text one string event, no shortcut press.
    ASSERT_EQ(rec.EventCount(), 9);
    std::vector<std::string> texts;
    for (int i = 0; i < rec.EventCount(); ++i)
        texts.push_back(rec.Events(i)->AsText());
    EXPECT_EQ(texts, (std::vector<std::string>{"ecChar a", "ecChar b", "ecLineBreak", "ecChar c", "ecChar d",
                                               "ecDeleteLastChar", "ecString '\xE4x'", "ecLeft", "ecChar !"}));

    Press(target, ctrlShiftP);
    // Equal text alone would not show that ecLeft was replayed correctly at the end, so the caret
    // is compared too.
    EXPECT_EQ(target.BufferText(), source.BufferText());
    EXPECT_EQ(target.CaretPosition(), source.CaretPosition());
    EXPECT_EQ(rec.State(), mrsStopped);
    // Start, stop, play, end of playback; the played commands were not recorded.
    EXPECT_EQ(stateChanges, 4);
    EXPECT_EQ(rec.EventCount(), 9);
}

TEST_F(Recorder, PlaybackShortcutPausesAndResumesWhileRecording)
{
    rec.StartRecording(&source);
    Type(source, "a");
    Press(source, ctrlShiftP);
    EXPECT_EQ(rec.State(), mrsPaused);
    // This "b" reaches the editor but not the recording, which is why two events remain below: "a"
    // and "c".
    Type(source, "b");
    // While paused the record shortcut is a user command like any other.
    Press(source, ctrlShiftR);
    EXPECT_EQ(rec.State(), mrsPaused);
    Press(source, ctrlShiftP);
    EXPECT_EQ(rec.State(), mrsRecording);
    Type(source, "c");
    rec.StopMacro();
    ASSERT_EQ(rec.EventCount(), 2);
    EXPECT_EQ(rec.Events(1)->AsText(), "ecChar c");
}

TEST_F(Recorder, StateErrorsLeaveTheStateAlone)
{
    // The inner handler checks the message and then rethrows, so the outer macro still sees the
    // exception.
    EXPECT_THROW(
        {
            try {
                rec.PauseRecording();
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Can only pause when recording");
                throw;
            }
        },
        Exception);
    EXPECT_THROW(rec.ResumeRecording(), Exception);
    EXPECT_EQ(rec.State(), mrsStopped);
    rec.StartRecording(&source);
    EXPECT_THROW(rec.StartRecording(&source), Exception);
    EXPECT_THROW(rec.PlayMacro(&target), Exception);
    EXPECT_EQ(rec.State(), mrsRecording);
    // The one notification comes from StartRecording; none of the four refused calls adds another.
    EXPECT_EQ(stateChanges, 1);
}

TEST_F(Recorder, AnEmptyRecordingLeavesNoListAndPlaysNothing)
{
    rec.StartRecording(&source);
    rec.StopMacro();
    EXPECT_FALSE(rec.HasEventList());
    stateChanges = 0;
    std::vector<TTxMacroRecorderState> seen;
    rec.OnStateChange = [&](TObject*) { seen.push_back(rec.State()); };
    rec.PlayMacro(&target);
    // Playback with no events still passes through the playing state, so listeners get the same
    // pair of notifications as for a full macro.
    EXPECT_EQ(seen, (std::vector<TTxMacroRecorderState>{mrsPlaying, mrsStopped}));
}

TEST_F(Recorder, AFailingEventEndsPlaybackStopped)
{
    rec.StartRecording(&source);
    Type(source, "ab");
    rec.StopMacro();
    // The hook runs before the command takes effect, so throwing at "b" leaves the target with
    // just "a". The exception must reach the caller of PlayMacro, with the recorder already back
    // in the stopped state.
    target.OnProcessCommand = [](TObject*, TTxEditorCommand&, char& c, const TTxCommandData&) {
        if (c == 'b')
            throw Exception("kaputt");
    };
    EXPECT_THROW(rec.PlayMacro(&target), Exception);
    EXPECT_EQ(rec.State(), mrsStopped);
    EXPECT_EQ(target.BufferText(), "a");
}

TEST_F(Recorder, MarkerPositionsWithAndWithoutSaveMarkerPos)
{
    source.Lines()->SetText("one\ntwo\nthree");
    target.Lines()->SetText("one\ntwo\nthree");
    for (bool save : {true, false}) {
        rec.SaveMarkerPos = save;
        source.SetCaretPosition(BufferCoord(2, 2));
        rec.StartRecording(&source);
        source.ProcessCommand(ecSetMarker3);
        rec.StopMacro();
        // The command toggles, so a marker left set would be removed rather than placed when the
        // second pass records it again.
        source.ProcessCommand(ecSetMarker3);  // off again
        target.SetCaretPosition(BufferCoord(1, 3));
        rec.PlayMacro(&target);
        int c = 0, l = 0;
        ASSERT_TRUE(target.FindBookmark(3, c, l));
        EXPECT_EQ(l, save ? 2 : 3) << save;
        target.ProcessCommand(ecSetMarker3, 0, BufferCoord(c, l));  // off again
        ASSERT_FALSE(target.FindBookmark(3, c, l));
    }
}

TEST_F(Recorder, UserCommandsMayGetTheApplicationsEvent)
{
    // The handler receives the event pointer by reference and may put its own object there. For
    // 2001 it leaves the pointer alone and a plain command event results. Either way the caller
    // owns what CreateMacroEvent returns, hence the unique_ptr wrappers.
    rec.OnUserCommand = [](TCustomTxMacroRecorder*, TTxEditorCommand cmd, TTxMacroEvent*& e) {
        if (cmd == 2000) {
            auto* s = new TTxStringEvent;
            s->Text = "u";
            e = s;
        }
    };
    EXPECT_EQ(std::unique_ptr<TTxMacroEvent>(rec.CreateMacroEvent(2000))->AsText(), "ecString 'u'");
    std::unique_ptr<TTxMacroEvent> other(rec.CreateMacroEvent(2001));
    ASSERT_TRUE(dynamic_cast<TTxBasicEvent*>(other.get()));
    EXPECT_EQ(static_cast<TTxBasicEvent*>(other.get())->Command, 2001);
}

// ---- text and stream forms ----

std::unique_ptr<TTxMacroEvent> Basic(TTxEditorCommand cmd, int count)
{
    // The repeat count is a single byte, so these builders keep only the low eight bits of count;
    // the tests stay within 1 to 4.
    auto e = std::make_unique<TTxBasicEvent>();
    e->Command = cmd;
    e->RepeatCount = static_cast<uint8_t>(count);
    return e;
}
std::unique_ptr<TTxMacroEvent> Position(TTxEditorCommand cmd, int x, int y, int count)
{
    auto e = std::make_unique<TTxPositionEvent>();
    e->Command = cmd;
    e->Position = BufferCoord(x, y);
    e->RepeatCount = static_cast<uint8_t>(count);
    return e;
}
std::unique_ptr<TTxMacroEvent> Char(char c, int count)
{
    auto e = std::make_unique<TTxCharEvent>();
    e->Character = c;
    e->RepeatCount = static_cast<uint8_t>(count);
    return e;
}
std::unique_ptr<TTxMacroEvent> String(const std::string& s, int count)
{
    auto e = std::make_unique<TTxStringEvent>();
    e->Text = s;
    e->RepeatCount = static_cast<uint8_t>(count);
    return e;
}
// A fresh event of the same class.
std::unique_ptr<TTxMacroEvent> Blank(const TTxMacroEvent& e)
{
    // The position class must be tested before the basic one: it derives from it, so the basic
    // cast would succeed for both and yield an event without coordinates.
    if (dynamic_cast<const TTxPositionEvent*>(&e))
        return std::make_unique<TTxPositionEvent>();
    if (dynamic_cast<const TTxBasicEvent*>(&e))
        return std::make_unique<TTxBasicEvent>();
    if (dynamic_cast<const TTxCharEvent*>(&e))
        return std::make_unique<TTxCharEvent>();
    return std::make_unique<TTxStringEvent>();
}

TEST(MacroEvents, TextAndStreamFormsRoundTripWithTheirExactBytes)
{
    struct Row {
        std::unique_ptr<TTxMacroEvent> event;
        std::string text;
        std::string stream;
    };
    // Numbers are stored low byte first: 300 is 2C 01 00 00 and 70000 is 70 11 01 00. A basic
    // event is a two-byte command and a count byte; a position event puts the count before its
    // coordinates. Character and string events end with the count instead. The string length
    // includes the closing zero byte, so "it's" is stored with length 5 and the empty string with
    // 1.
    Row rows[] = {
        {Basic(ecUp, 1), "ecUp", std::string("\x03\x00\x01", 3)},
        {Basic(ecDeleteLastChar, 4), "ecDeleteLastChar 4", std::string("\xF5\x01\x04", 3)},
        {Position(ecGotoXY, 5, 7, 3), "ecGotoXY 3 (5, 7) 3", std::string("\x11\x00\x03\x05\x00\x00\x00\x07\x00\x00\x00", 11)},
        {Position(ecSetMarker3, 300, 70000, 1), "ecSetMarker3 (300, 70000)",
         std::string("\x62\x01\x01\x2C\x01\x00\x00\x70\x11\x01\x00", 11)},
        {Char('x', 1), "ecChar x", std::string("\xFF\x01x\x01", 4)},
        {Char(' ', 2), "ecChar   2", std::string("\xFF\x01 \x02", 4)},
        {String("it's", 2), "ecString 'it''s' 2", std::string("\x76\x02\x05\x00\x00\x00it's\x00\x02", 12)},
        {String("", 1), "ecString ''", std::string("\x76\x02\x01\x00\x00\x00\x00\x01", 8)},
    };
    for (Row& r : rows) {
        EXPECT_EQ(r.event->AsText(), r.text);
        // The part after the name and its blank parses back into the same text form.
        const std::size_t blank = r.text.find(' ');
        std::unique_ptr<TTxMacroEvent> parsed = Blank(*r.event);
        if (dynamic_cast<TTxBasicEvent*>(parsed.get()))
            static_cast<TTxBasicEvent*>(parsed.get())->Command = static_cast<TTxBasicEvent*>(r.event.get())->Command;
        // Only the first blank separates the name. For a blank character repeated twice the
        // remainder is two blanks and "2": the first is the character itself, the second a
        // separator.
        parsed->ParseText(blank == std::string::npos ? std::string() : r.text.substr(blank + 1));
        EXPECT_EQ(parsed->AsText(), r.text);

        QBuffer buf;
        buf.open(QIODevice::ReadWrite);
        r.event->SaveToStream(buf);
        EXPECT_EQ(buf.data().toStdString(), r.stream) << r.text;
        // Loading starts behind the two command bytes, so they are skipped here and the command is
        // copied over by hand below.
        buf.seek(2);
        std::unique_ptr<TTxMacroEvent> loaded = Blank(*r.event);
        if (dynamic_cast<TTxBasicEvent*>(loaded.get()))
            static_cast<TTxBasicEvent*>(loaded.get())->Command = static_cast<TTxBasicEvent*>(r.event.get())->Command;
        loaded->LoadFromStream(buf);
        EXPECT_EQ(loaded->AsText(), r.text);
        // Reaching the end shows that the loader reads exactly what was saved; one byte too few or
        // too many would upset the next event in a longer stream.
        EXPECT_TRUE(buf.atEnd());
    }
}

TEST(MacroEvents, ParsingFallsBackOrFailsCleanly)
{
    TTxPositionEvent p;
    p.ParseText("7, (1 2)");  // not in the order "(", ",", ")"
    EXPECT_EQ(p.Position, BufferCoord(0, 0));
    // A coordinate that is no number becomes 1, and the unreadable repeat count after the bracket
    // does too.
    p.ParseText("(x, 4) y");
    EXPECT_EQ(p.Position, BufferCoord(1, 4));
    EXPECT_EQ(p.RepeatCount, 1);

    TTxCharEvent c;
    c.ParseText("");
    EXPECT_EQ(c.Character, ' ');

    TTxStringEvent s;
    s.Text = "kept";
    EXPECT_THROW(s.ParseText("'only one quote"), Exception);
    EXPECT_THROW(s.ParseText("none"), Exception);
    // Neither failed parse touched the old text, so a caller that catches the exception still
    // holds a usable event.
    EXPECT_EQ(s.Text, "kept");
}

TEST(MacroEvents, StreamsThatEndEarlyRaise)
{
    // The lengths are given explicitly because the data contains zero bytes. The literals are
    // split because a hex escape would otherwise swallow the following letters "a", "b" and "c" as
    // further digits. The first length reads as 2147483647, which must not be taken at its word.
    const std::string damaged[] = {
        std::string("\xFF\xFF\xFF\x7F" "abc", 7),  // a count far beyond the stream
        std::string("\xFF\xFF\xFF\xFF", 4),        // a negative count
        std::string("\x03\x00\x00\x00" "ab\x00", 7),  // the repeat count is missing
    };
    for (const std::string& d : damaged) {
        QBuffer buf;
        buf.setData(QByteArray(d.data(), static_cast<qsizetype>(d.size())));
        buf.open(QIODevice::ReadOnly);
        TTxStringEvent s;
        EXPECT_THROW(s.LoadFromStream(buf), EFileError);
    }
    QBuffer buf;
    // One byte serves as the repeat count, leaving a single byte where eight are needed for the
    // two coordinates.
    buf.setData(QByteArray("\x01\x02", 2));
    buf.open(QIODevice::ReadOnly);
    TTxPositionEvent p;
    EXPECT_THROW(p.LoadFromStream(buf), EFileError);
}

TEST(MacroEvents, StringPlaybackTypesEachByte)
{
    TTxEdit edit;
    std::vector<char> typed;
    edit.OnProcessCommand = [&](TObject*, TTxEditorCommand& cmd, char& c, const TTxCommandData&) {
        if (cmd == ecChar)
            typed.push_back(c);
    };
    // The repeat count applies to the whole string, giving a'ba'b rather than each byte doubled.
    // The temporary event lives until the end of this statement, which covers the playback.
    String("a'b", 2)->Playback(edit);
    EXPECT_EQ(std::string(typed.begin(), typed.end()), "a'ba'b");
    EXPECT_EQ(edit.BufferText(), "a'ba'b");
}

}  // namespace
