// The keyboard-macro recorder: one shortcut records the commands of an editor, another plays
// them back into an editor; the recorded events with their text and stream forms.
#pragma once
#include "editor/TxEditPlugins.h"
#include "editor/TxEditTypes.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Declares the events a macro consists of and the recorder that collects and replays them. An
// event is created for a command number, then filled from a live command, a text or a stream, and
// finally played into an editor. The recorder is a plugin hooked into editors by two shortcuts,
// and it owns the events of one macro at a time. Its state decides which calls are allowed:
// recording and playback start only from stopped, pausing needs a running recording and resuming a
// paused one.
class QIODevice;

// One recorded step. Saving and loading are not symmetrical: SaveToStream writes the command
// number, which must be consumed before LoadFromStream is called.
class TTxMacroEvent {
public:
    TTxMacroEvent() = default;
    // Virtual because the recorder deletes its events through pointers to this base.
    virtual ~TTxMacroEvent() = default;

    virtual std::string AsText() const = 0;
    // Reads the part of the text form that follows the command's name.
    virtual void ParseText(const std::string& text) = 0;
    // Fills the event from a command the editor has executed; RepeatCount keeps its value.
    virtual void Initialize(TTxEditorCommand command, char aChar, const TTxCommandData& data) = 0;
    // Reads what follows the 2-byte command number; raises EFileError when the stream ends early.
    virtual void LoadFromStream(QIODevice& stream) = 0;
    virtual void SaveToStream(QIODevice& stream) const = 0;
    virtual void Playback(TCustomTxEdit& editor) = 0;

    // Stored as a single byte in the stream, so 255 is the highest count.
    uint8_t RepeatCount = 1;

protected:
    // " N" when the count is above 1.
    std::string RepeatText() const;
};

// A command without data, also the fallback for commands that have no event class of their own.
class TTxBasicEvent : public TTxMacroEvent {
public:
    std::string AsText() const override;
    void ParseText(const std::string& text) override;
    void Initialize(TTxEditorCommand command, char aChar, const TTxCommandData& data) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) const override;
    void Playback(TCustomTxEdit& editor) override;

    TTxEditorCommand Command = ecNone;
};

class TTxPositionEvent : public TTxBasicEvent {
public:
    std::string AsText() const override;
    void ParseText(const std::string& text) override;
    void Initialize(TTxEditorCommand command, char aChar, const TTxCommandData& data) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) const override;
    void Playback(TCustomTxEdit& editor) override;

    // (0, 0) means that no position is passed on playback.
    TBufferCoord Position{0, 0};
};

// Stands for ecChar alone, so it keeps no command number.
class TTxCharEvent : public TTxMacroEvent {
public:
    std::string AsText() const override;
    void ParseText(const std::string& text) override;
    void Initialize(TTxEditorCommand command, char aChar, const TTxCommandData& data) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) const override;
    void Playback(TCustomTxEdit& editor) override;

    char Character = ' ';
};

// Holds a whole text, recorded from ecString or ecImeStr and saved as ecString in either case.
class TTxStringEvent : public TTxMacroEvent {
public:
    std::string AsText() const override;
    void ParseText(const std::string& text) override;
    void Initialize(TTxEditorCommand command, char aChar, const TTxCommandData& data) override;
    void LoadFromStream(QIODevice& stream) override;
    void SaveToStream(QIODevice& stream) const override;
    void Playback(TCustomTxEdit& editor) override;

    std::string Text;
};

// ---------------------------------------------------------------------------------------------

enum TTxMacroRecorderState : uint8_t { mrsStopped = 0, mrsRecording = 1, mrsPlaying = 2, mrsPaused = 3 };

class TCustomTxMacroRecorder;
// The handler may supply the event recorded for a user command; the recorder owns it then.
using TTxUserCommandEvent =
    std::function<void(TCustomTxMacroRecorder* sender, TTxEditorCommand command, TTxMacroEvent*& event)>;

// Records from one editor at a time, though several may be attached and share the shortcuts and
// the macro.
class TCustomTxMacroRecorder : public TAbstractTxHookerPlugin {
public:
    explicit TCustomTxMacroRecorder(QObject* owner = nullptr);
    ~TCustomTxMacroRecorder() override;

    int AttachEditor(TCustomTxEdit* editor) { return AddEditorToList(editor); }
    int DetachEditor(TCustomTxEdit* editor) { return RemoveEditorFromList(editor); }

    void StartRecording(TCustomTxEdit* editor);
    void PauseRecording();
    void ResumeRecording();
    void StopMacro();
    void PlayMacro(TCustomTxEdit* editor);
    void ClearEvents();

    // 0 both without a list and with an empty one; HasEventList tells them apart.
    int EventCount() const { return events_ ? static_cast<int>(events_->size()) : 0; }
    // The recorder keeps ownership; an index out of range gives null. The pointer is invalid after
    // ClearEvents or a new StartRecording.
    TTxMacroEvent* Events(int index) const;
    bool HasEventList() const { return events_ != nullptr; }
    TTxMacroRecorderState State() const { return state_; }
    TCustomTxEdit* RecordingEditor() const { return recordingEditor_; }
    TTxEditorCommand RecordCommand() const { return recordCommand_; }
    TTxEditorCommand PlaybackCommand() const { return playbackCommand_; }
    TShortCut RecordShortCut() const { return recordShortCut_; }
    void SetRecordShortCut(TShortCut value);
    TShortCut PlaybackShortCut() const { return playbackShortCut_; }
    void SetPlaybackShortCut(TShortCut value);
    const std::string& MacroName() const { return name_; }

    // The caller takes ownership of the new event.
    TTxMacroEvent* CreateMacroEvent(TTxEditorCommand command);

    // Called after the state has changed, so State already answers the new value.
    TNotifyEvent OnStateChange;
    TTxUserCommandEvent OnUserCommand;
    // When set, marker commands recorded without data take the caret position.
    bool SaveMarkerPos = false;

protected:
    void EditorAdded(TCustomTxEdit* editor) override;
    void EditorRemoved(TCustomTxEdit* editor) override;
    void HandleCommand(TObject* sender, bool afterProcessing, bool& handled, TTxEditorCommand& command, char& aChar,
                       const TTxCommandData& data, void* handlerData) override;
    void StateChanged();

private:
    // Rehooks the command in the attached editors, then stores the value in field; 0 removes the
    // shortcut.
    void ChangeShortCut(TShortCut& field, TTxEditorCommand command, TShortCut value);

    TShortCut recordShortCut_;
    TShortCut playbackShortCut_;
    std::string name_ = "unnamed";
    // Not owned; cleared by StopMacro and when the editor is removed.
    TCustomTxEdit* recordingEditor_ = nullptr;
    TTxMacroRecorderState state_ = mrsStopped;
    // Null until a recording starts, after ClearEvents and after a recording that stayed empty.
    std::unique_ptr<std::vector<std::unique_ptr<TTxMacroEvent>>> events_;
    // Allocated in the constructor and released in the destructor, so the numbers stay fixed for
    // the recorder's lifetime.
    TTxEditorCommand recordCommand_;
    TTxEditorCommand playbackCommand_;
};

class TTxMacroRecorder : public TCustomTxMacroRecorder {
public:
    using TCustomTxMacroRecorder::TCustomTxMacroRecorder;
};
