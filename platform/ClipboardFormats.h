// Clipboard data by format: the Windows format names the components use, offered to other
// programs under MIME types through QClipboard.
#pragma once
#include <memory>
#include <string>
#include <vector>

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
    // Lines joined by CR LF, offered with LF between them: the plain text other programs here
    // expect (a terminal would show the CRs).
    void SetLinesText(const std::string& ansiText);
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

// File lists, as file managers exchange them: "text/uri-list", "x-special/gnome-copied-files"
// ("copy" or "cut", then the URLs), "application/x-kde-cutselection" ("1" for cut) and the paths
// as plain text, one a line. Names are file-name bytes (std::string).
void SetFileList(QMimeData& data, const std::vector<std::string>& files, bool cut);
// The local files the data holds, in order, and whether they were cut. Read from the first of
// the GNOME list, the URI list (with KDE's cut mark) and a plain text whose every line is an
// absolute path or a file URL; other URLs are left out.
std::vector<std::string> FileListOf(const QMimeData* data, bool& cut);
