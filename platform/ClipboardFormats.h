// Clipboard data by format: the Windows format names the components use, offered to other
// programs under MIME types through QClipboard.
#pragma once
#include <memory>
#include <string>

class QMimeData;
class QString;

// The standard text format; its data goes on the clipboard as Unicode text.
inline constexpr const char* CF_TEXT_NAME = "CF_TEXT";

// The MIME type Qt uses for data of a named Windows clipboard format, so that the format's own
// bytes are kept under its own name.
QString NamedClipboardFormatMime(const std::string& formatName);

// One set of clipboard data, put on the clipboard at once.
class TClipboardData {
public:
    TClipboardData();
    ~TClipboardData();

    // Text in the ANSI code page, offered as Unicode plain text.
    void SetText(const std::string& ansiText);
    // The bytes of a named format, under NamedClipboardFormatMime.
    void SetFormat(const std::string& formatName, const std::string& bytes);
    void SetMime(const QString& mimeType, const std::string& bytes);

    // Replaces the clipboard's content with the data; false when there is no clipboard (no
    // graphical application). The data is handed over: the object is empty afterwards.
    bool PutOnClipboard();

    const QMimeData& MimeData() const { return *data_; }

private:
    std::unique_ptr<QMimeData> data_;
};
