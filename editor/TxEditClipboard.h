// The editor's private clipboard block and the data a text drag between editors carries.
#pragma once
#include "editor/TxEditTypes.h"
#include <QMimeData>
#include <QPointer>
#include <optional>
#include <string>
#include <string_view>

class TCustomTxEdit;

// The private format that keeps the selection mode beside the text. On the clipboard it is the
// named format of NamedClipboardFormatMime(ClipboardBlockFormat), so that other instances (and
// on Windows the native format of that name) find it.
inline constexpr const char* ClipboardBlockFormat = "TxEdit Control Block Type";

// The block: one byte of TTxSelectionMode, the text (lines joined by CR LF), a NUL.
std::string MakeClipboardBlock(TTxSelectionMode mode, std::string_view text);

struct TTxClipboardBlock {
    int Mode = 0; // the raw byte: 0 normal, 1 line, 2 column, anything else is unknown
    std::string Text;
};
// The text runs to the block's final NUL or, without one, to its end: the block knows its length,
// so NUL bytes inside the text come back. Nothing for a block too short to hold the mode byte.
std::optional<TTxClipboardBlock> ParseClipboardBlock(std::string_view block);

// The data of a text drag: it names the editor the drag came from (an event's source() is not
// reliable for that: synthesized events have none), which the target asks for the text.
class TTxEditDragData : public QMimeData {
public:
    // The MIME type that marks the drag; it carries no bytes.
    static const char* MimeType();

    explicit TTxEditDragData(TCustomTxEdit* source);
    // Null once the source editor is gone.
    TCustomTxEdit* Source() const;

private:
    QPointer<QObject> source_;
};
