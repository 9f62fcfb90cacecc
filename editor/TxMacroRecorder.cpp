// The keyboard-macro recorder and its events.
#include "editor/TxMacroRecorder.h"
#include "editor/TxEditKeyCmds.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include <QIODevice>
#include <cstring>

namespace {

// Turns editor commands into macro events and back again, with a text and a binary form for the
// events. HandleCommand drives the recorder: before a command runs it acts on the two recorder
// commands, and afterwards it records what the editor did through CreateMacroEvent and Initialize.
// PlayMacro sends the stored events back through the editor's ProcessCommand. The helpers first in
// line fix the byte order and the number parsing that the events share. Recording, pausing and
// playing exclude one another through a single state, and an event's command number must have been
// read before its LoadFromStream is called.
constexpr const char* kStreamEnds = "Fehler beim Lesen aus dem Datenstrom: das Makro ist unvollständig";

// Strips blanks and control characters at both ends. Comparing as unsigned keeps bytes above 127,
// which would otherwise count as negative and be cut off; a text of blanks only gives an empty
// string.
std::string Trim(const std::string& s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}

// The whole text as a decimal number, or the default.
int ToIntDef(const std::string& text, int def)
{
    if (text.empty())
        return def;
    std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
    // A sign without digits is not a number.
    if (i == text.size())
        return def;
    long long v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return def;
        v = v * 10 + (text[i] - '0');
        // Checked after each digit, so v cannot overflow however long the text is. The bound
        // applies to the magnitude, so -2147483648 gives the default too.
        if (v > 0x7FFFFFFFLL)
            return def;
    }
    return static_cast<int>(text[0] == '-' ? -v : v);
}

// A missing or malformed count means one repetition: " 3" gives 3, while "" and "x" give 1.
uint8_t CountFrom(const std::string& text) { return static_cast<uint8_t>(ToIntDef(Trim(text), 1)); }

// A short write counts as failure, so a partly written value raises instead of passing unnoticed.
void Put(QIODevice& s, const void* p, int n)
{
    if (s.write(static_cast<const char*>(p), n) != n)
        throw EFileError("Fehler beim Schreiben in den Datenstrom");
}
void PutU8(QIODevice& s, uint8_t v) { Put(s, &v, 1); }
void PutU16(QIODevice& s, uint16_t v)
{
    // The low byte goes first whatever the machine's byte order: 0x0102 is written as 02 01.
    const unsigned char b[2] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)};
    Put(s, b, 2);
}
void PutI32(QIODevice& s, int32_t v)
{
    // Shifting the unsigned value keeps negative numbers well defined; -2 is written as FE FF FF
    // FF.
    const auto u = static_cast<uint32_t>(v);
    const unsigned char b[4] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8),
                                static_cast<unsigned char>(u >> 16), static_cast<unsigned char>(u >> 24)};
    Put(s, b, 4);
}

void Get(QIODevice& s, void* p, qint64 n)
{
    if (s.read(static_cast<char*>(p), n) != n)
        throw EFileError(kStreamEnds);
}
uint8_t GetU8(QIODevice& s)
{
    uint8_t v = 0;
    Get(s, &v, 1);
    return v;
}
int32_t GetI32(QIODevice& s)
{
    unsigned char b[4];
    Get(s, b, 4);
    // Reverses PutI32. The bytes are widened to unsigned before shifting, since b[3] << 24 could
    // overflow a plain int.
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// A command without a name gives an empty string.
std::string NameOf(TTxEditorCommand command) { return CommandToName(command).value_or(std::string()); }

bool IsPositionCommand(TTxEditorCommand c)
{
    // The range test relies on the ten set-marker commands being numbered consecutively.
    return c == ecGotoXY || c == ecSelGotoXY || (c >= ecSetMarker0 && c <= ecSetMarker9);
}

}  // namespace

std::string TTxMacroEvent::RepeatText() const
{
    std::string text;
    if (RepeatCount > 1) {
        text = ' ';
        text += std::to_string(RepeatCount);
    }
    return text;
}

// ---- basic ----

std::string TTxBasicEvent::AsText() const { return NameOf(Command) + RepeatText(); }
// Command is left alone, because CreateMacroEvent has already set it when the text behind the name
// is parsed.
void TTxBasicEvent::ParseText(const std::string& text) { RepeatCount = CountFrom(text); }
void TTxBasicEvent::Initialize(TTxEditorCommand command, char, const TTxCommandData&) { Command = command; }
void TTxBasicEvent::LoadFromStream(QIODevice& stream) { RepeatCount = GetU8(stream); }

// Three bytes in all: the command number, which the reader consumes to choose the event class,
// then the count that LoadFromStream expects.
void TTxBasicEvent::SaveToStream(QIODevice& stream) const
{
    PutU16(stream, Command);
    PutU8(stream, RepeatCount);
}

void TTxBasicEvent::Playback(TCustomTxEdit& editor)
{
    for (int i = 0; i < RepeatCount; ++i)
        editor.ProcessCommand(Command, 0, {});
}

// ---- position ----

std::string TTxPositionEvent::AsText() const
{
    return TTxBasicEvent::AsText() + Format(" (%d, %d)", Position.CharPos, Position.LineNo) + RepeatText();
}

void TTxPositionEvent::ParseText(const std::string& text)
{
    // Covers a text without a position, where " 3" sets the count to 3. With a position, the count
    // found behind the parenthesis replaces this one.
    TTxBasicEvent::ParseText(text);
    const std::string t = Trim(text);
    const std::size_t comma = t.find(','), open = t.find('('), close = t.find(')');
    // Without a well-formed pair of parentheses around a comma, Position keeps its former value.
    if (comma == std::string::npos || open == std::string::npos || close == std::string::npos || !(open < comma && comma < close))
        return;
    // For "(12, 7) 3" the comma is at 3 and the closing parenthesis at 6, so CharPos becomes 12,
    // LineNo 7 and RepeatCount 3. An unreadable coordinate becomes 1.
    Position.CharPos = ToIntDef(Trim(t.substr(open + 1, comma - open - 1)), 1);
    const std::size_t next = t.find(')', comma);
    Position.LineNo = ToIntDef(Trim(t.substr(comma + 1, next - comma - 1)), 1);
    RepeatCount = CountFrom(t.substr(next + 1));
}

void TTxPositionEvent::Initialize(TTxEditorCommand command, char aChar, const TTxCommandData& data)
{
    TTxBasicEvent::Initialize(command, aChar, data);
    const TBufferCoord* p = data.Position();
    // (0, 0) stands for a command that came without a position; Playback tests for it.
    Position = p ? *p : TBufferCoord{0, 0};
}

void TTxPositionEvent::LoadFromStream(QIODevice& stream)
{
    TTxBasicEvent::LoadFromStream(stream);
    Position.CharPos = GetI32(stream);
    Position.LineNo = GetI32(stream);
}

// The base part comes first, in the order LoadFromStream reads it: command, count, column, line,
// 11 bytes together.
void TTxPositionEvent::SaveToStream(QIODevice& stream) const
{
    TTxBasicEvent::SaveToStream(stream);
    PutI32(stream, Position.CharPos);
    PutI32(stream, Position.LineNo);
}

void TTxPositionEvent::Playback(TCustomTxEdit& editor)
{
    // A command recorded without a position is replayed without one, so that the editor does not
    // receive (0, 0) as a target.
    if (Position.CharPos == 0 && Position.LineNo == 0)
        editor.ProcessCommand(Command, 0, {});
    else
        editor.ProcessCommand(Command, 0, Position);
}

// ---- character ----

std::string TTxCharEvent::AsText() const { return "ecChar " + std::string(1, Character) + RepeatText(); }

// The first character is taken as it stands, even a digit or a blank, so the caller must have
// removed the separator behind the name. "7 3" gives the character 7 with a count of 3.
void TTxCharEvent::ParseText(const std::string& text)
{
    Character = text.empty() ? ' ' : text[0];
    RepeatCount = CountFrom(text.empty() ? text : text.substr(1));
}

void TTxCharEvent::Initialize(TTxEditorCommand, char aChar, const TTxCommandData&) { Character = aChar; }

void TTxCharEvent::LoadFromStream(QIODevice& stream)
{
    Character = static_cast<char>(GetU8(stream));
    RepeatCount = GetU8(stream);
}

// The character comes before the count here, unlike in the basic event; LoadFromStream depends on
// that order.
void TTxCharEvent::SaveToStream(QIODevice& stream) const
{
    PutU16(stream, ecChar);
    PutU8(stream, static_cast<uint8_t>(Character));
    PutU8(stream, RepeatCount);
}

void TTxCharEvent::Playback(TCustomTxEdit& editor)
{
    for (int i = 0; i < RepeatCount; ++i)
        editor.ProcessCommand(ecChar, Character, {});
}

// ---- string ----

std::string TTxStringEvent::AsText() const
{
    std::string quoted = "'";
    // Quotes inside the text are doubled so that ParseText can tell them from the enclosing ones:
    // it's becomes 'it''s'.
    for (char c : Text) {
        quoted += c;
        if (c == '\'')
            quoted += c;
    }
    return "ecString " + quoted + "'" + RepeatText();
}

void TTxStringEvent::ParseText(const std::string& text)
{
    // The text spans the first to the last quote, so quotes in between need no search of their
    // own. '' is valid and gives an empty text.
    const std::size_t first = text.find('\''), last = text.rfind('\'');
    if (first == std::string::npos || last == first)
        throw Exception(Format("Der Text eines Makro-Ereignisses ecString braucht zwei Hochkommas: %s", text.c_str()));
    std::string t;
    for (std::size_t i = first + 1; i < last; ++i) {
        t += text[i];
        // A doubled quote has been added once; its second half is skipped.
        if (text[i] == '\'' && i + 1 < last && text[i + 1] == '\'')
            ++i;
    }
    Text = t;
    RepeatCount = CountFrom(text.substr(last + 1));
}

void TTxStringEvent::Initialize(TTxEditorCommand, char, const TTxCommandData& data)
{
    const std::string* s = data.Text();
    Text = s ? *s : std::string();
}

void TTxStringEvent::LoadFromStream(QIODevice& stream)
{
    const int32_t n = GetI32(stream);
    // A count beyond what the stream still holds is a damaged macro, not a request for memory.
    if (n < 0 || n > stream.bytesAvailable())
        throw EFileError(kStreamEnds);
    std::string bytes(static_cast<std::size_t>(n), '\0');
    Get(stream, bytes.data(), n);
    // The count is read before any member is assigned, so a stream that ends early leaves the
    // event unchanged.
    const uint8_t count = GetU8(stream);
    // Going through c_str drops the terminating zero that SaveToStream counts and writes.
    Text = std::string(bytes.c_str());
    RepeatCount = count;
}

void TTxStringEvent::SaveToStream(QIODevice& stream) const
{
    PutU16(stream, ecString);
    // The length includes the terminating zero: "ab" is stored with length 3, followed by three
    // bytes and the count.
    PutI32(stream, static_cast<int32_t>(Text.size() + 1));
    Put(stream, Text.c_str(), static_cast<int>(Text.size() + 1));
    PutU8(stream, RepeatCount);
}

void TTxStringEvent::Playback(TCustomTxEdit& editor)
{
    // The text is sent as single ecChar commands, one per byte; "ab" with a count of 2 types abab.
    for (int i = 0; i < RepeatCount; ++i)
        for (char c : Text)
            editor.ProcessCommand(ecChar, c, {});
}

// ---------------------------------------------------------------------------------------------

TCustomTxMacroRecorder::TCustomTxMacroRecorder(QObject* owner)
    : TAbstractTxHookerPlugin(owner),
      recordShortCut_(ShortCut('R', {ssCtrl, ssShift})),
      playbackShortCut_(ShortCut('P', {ssCtrl, ssShift}))
{
    recordCommand_ = AllocPluginCommand();
    playbackCommand_ = AllocPluginCommand();
}

TCustomTxMacroRecorder::~TCustomTxMacroRecorder()
{
    ClearEvents();
    // Detached here, while EditorRemoved is still this class's.
    while (EditorCount() > 0)
        RemoveEditorFromList(Editors(0));
    // The commands are given back only after the loop, because EditorRemoved still needs their
    // numbers to unhook them.
    FreePluginCommand(playbackCommand_);
    FreePluginCommand(recordCommand_);
}

TTxMacroEvent* TCustomTxMacroRecorder::Events(int index) const
{
    if (index < 0 || index >= EventCount())
        return nullptr;
    return (*events_)[static_cast<std::size_t>(index)].get();
}

void TCustomTxMacroRecorder::EditorAdded(TCustomTxEdit* editor)
{
    // A shortcut of 0 means none, so nothing is hooked; ChangeShortCut hooks the command later if
    // one is set.
    if (recordShortCut_ != 0)
        HookEditorCommand(editor, recordCommand_, recordShortCut_, 0);
    if (playbackShortCut_ != 0)
        HookEditorCommand(editor, playbackCommand_, playbackShortCut_, 0);
}

void TCustomTxMacroRecorder::EditorRemoved(TCustomTxEdit* editor)
{
    // Done before the early return, so the pointer is also dropped for an editor that is going
    // away.
    if (editor == recordingEditor_)
        recordingEditor_ = nullptr;
    if (EditorIsGoing(editor))
        return;
    UnhookEditorCommand(editor, recordCommand_, recordShortCut_);
    UnhookEditorCommand(editor, playbackCommand_, playbackShortCut_);
}

void TCustomTxMacroRecorder::ChangeShortCut(TShortCut& field, TTxEditorCommand command, TShortCut value)
{
    if (value == field)
        return;
    for (int i = 0; i < EditorCount(); ++i) {
        if (value != 0)
            HookEditorCommand(Editors(i), command, value, field);
        else
            UnhookEditorCommand(Editors(i), command, field);
    }
    // Stored last: field is a reference to the member, and the loop needs the old shortcut to
    // replace or remove it.
    field = value;
}

void TCustomTxMacroRecorder::SetRecordShortCut(TShortCut value) { ChangeShortCut(recordShortCut_, recordCommand_, value); }
void TCustomTxMacroRecorder::SetPlaybackShortCut(TShortCut value)
{
    ChangeShortCut(playbackShortCut_, playbackCommand_, value);
}

void TCustomTxMacroRecorder::StateChanged()
{
    if (OnStateChange)
        OnStateChange(this);
}

void TCustomTxMacroRecorder::ClearEvents() { events_.reset(); }

void TCustomTxMacroRecorder::StartRecording(TCustomTxEdit* editor)
{
    if (state_ != mrsStopped)
        throw Exception("Cannot record macro; already recording or playing");
    // The previous macro is discarded only once the state check has passed, so a refused call
    // keeps it.
    ClearEvents();
    events_ = std::make_unique<std::vector<std::unique_ptr<TTxMacroEvent>>>();
    events_->reserve(512);
    state_ = mrsRecording;
    recordingEditor_ = editor;
    StateChanged();
}

void TCustomTxMacroRecorder::PauseRecording()
{
    if (state_ != mrsRecording)
        throw Exception("Can only pause when recording");
    state_ = mrsPaused;
    StateChanged();
}

void TCustomTxMacroRecorder::ResumeRecording()
{
    if (state_ != mrsPaused)
        throw Exception("Can only resume when paused");
    state_ = mrsRecording;
    StateChanged();
}

void TCustomTxMacroRecorder::StopMacro()
{
    if (state_ == mrsStopped)
        return;
    state_ = mrsStopped;
    recordingEditor_ = nullptr;
    // A recording without events leaves no list at all, so HasEventList then answers false.
    if (events_ && events_->empty())
        events_.reset();
    StateChanged();
}

void TCustomTxMacroRecorder::PlayMacro(TCustomTxEdit* editor)
{
    if (state_ != mrsStopped)
        throw Exception("Cannot playback macro; already playing or recording");
    state_ = mrsPlaying;
    StateChanged();
    // Returns to stopped even when an event raises. If StopMacro ended the playback, the state has
    // already changed and no second notification is sent.
    TScopeGuard finish([this] {
        if (state_ == mrsPlaying) {
            state_ = mrsStopped;
            StateChanged();
        }
    });
    const int count = EventCount();
    for (int i = 0; editor && i < count; ++i) {
        Events(i)->Playback(*editor);
        // A replayed command or a handler may have called StopMacro; the remaining events are then
        // dropped.
        if (state_ != mrsPlaying)
            break;
    }
}

// Makes an event without its data, which the caller adds by Initialize, ParseText or
// LoadFromStream. The caller owns the result.
TTxMacroEvent* TCustomTxMacroRecorder::CreateMacroEvent(TTxEditorCommand command)
{
    if (IsPositionCommand(command)) {
        auto* e = new TTxPositionEvent;
        e->Command = command;
        return e;
    }
    if (command == ecChar)
        return new TTxCharEvent;
    // Text composed by an input method types like a string.
    if (command == ecString || command == ecImeStr)
        return new TTxStringEvent;
    // If the handler supplies nothing, the user command falls through to a basic event.
    if (command >= ecUserFirst && OnUserCommand) {
        TTxMacroEvent* e = nullptr;
        OnUserCommand(this, command, e);
        if (e)
            return e;
    }
    auto* e = new TTxBasicEvent;
    e->Command = command;
    return e;
}

void TCustomTxMacroRecorder::HandleCommand(TObject* sender, bool afterProcessing, bool& handled, TTxEditorCommand& command,
                                           char& aChar, const TTxCommandData& data, void*)
{
    auto* editor = dynamic_cast<TCustomTxEdit*>(sender);
    if (afterProcessing) {
        // The recorder may be hooked into several editors, but only the one being recorded counts.
        // The list can be missing because ClearEvents may be called in any state.
        if (!editor || editor != recordingEditor_ || state_ != mrsRecording || handled || !events_)
            return;
        std::unique_ptr<TTxMacroEvent> event(CreateMacroEvent(command));
        event->Initialize(command, aChar, data);
        // A marker command without data would be stored as (0, 0); the caret position replaces it,
        // so playback sets the marker at the recorded place.
        if (SaveMarkerPos && command >= ecSetMarker0 && command <= ecSetMarker9 && data.Empty())
            if (auto* p = dynamic_cast<TTxPositionEvent*>(event.get()))
                p->Position = editor->CaretPosition();
        events_->push_back(std::move(event));
        return;
    }
    bool ran = true;
    // The playback command depends on the state: it plays when stopped, pauses while recording and
    // resumes when paused.
    if (state_ == mrsStopped && command == recordCommand_)
        StartRecording(editor);
    else if (state_ == mrsStopped && command == playbackCommand_)
        PlayMacro(editor);
    else if (state_ == mrsRecording && command == playbackCommand_)
        PauseRecording();
    else if (state_ == mrsRecording && command == recordCommand_)
        StopMacro();
    else if (state_ == mrsPaused && command == playbackCommand_)
        ResumeRecording();
    else
        ran = false;
    if (ran)
        handled = true;
}
