// The exporter base: runs a highlighter over a range of lines, finds where the appearance changes
// and lets a format write its codes; the document stays in memory for the clipboard, and a file
// export may write it out in pieces as it grows.
#pragma once
#include "editor/TxEditTypes.h"
#include "platform/Color.h"
#include "platform/Fonts.h"
#include "platform/Object.h"
#include <QObject>
#include <QPointer>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class TAtomicFile;
class TClipboardData;
class TStrings;
class TTxCustomHighlighter;
class TTxHighlighterAttributes;

class TTxCustomExporter : public QObject, public TObject {
public:
    explicit TTxCustomExporter(QObject* owner = nullptr);
    ~TTxCustomExporter() override;

    // Empties the document and forgets the appearance of the last token.
    virtual void ClearOutput();
    void ExportAllLines(const TStrings* lines);
    // From start up to (not including) end; positions from 1, clamped to the text.
    void ExportLineRange(const TStrings* lines, TBufferCoord start, TBufferCoord end);
    // Replaces the file only once the document is written completely (TAtomicFile); raises
    // EFileError, and the old file stays as it was.
    void WriteToFile(const std::string& fileName) const;
    // ExportAllLines and WriteToFile in one, with the same bytes in the file. A format whose head
    // does not depend on the body writes the document in pieces as it grows, so a large text is
    // never held whole: afterwards the document is not kept (Output() is empty). Returns the
    // number of bytes written; raises EFileError.
    long long ExportAllLinesToFile(const TStrings* lines, const std::string& fileName);
    // The document in the chosen format, beside the exported lines as plain text. Does nothing
    // without a clipboard.
    void PutOnClipboard() const;

    int OutputSize() const { return static_cast<int>(output_.size()); }
    const std::string& Output() const { return output_; }

    TColor Color() const { return color_; }
    void SetColor(TColor value) { color_ = value; }
    const std::string& DefaultFilter() const { return defaultFilter_; }
    void SetDefaultFilter(const std::string& value) { defaultFilter_ = value; }
    TFont& Font() { return font_; }
    // Copies the font; nullptr restores the default font.
    void SetFont(const TFont* value);
    TTxCustomHighlighter* Highlighter() const { return highlighterGuard_ ? highlighter_ : nullptr; }
    void SetHighlighter(TTxCustomHighlighter* value);
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& value);
    bool UseBackground() const { return useBackground_; }
    void SetUseBackground(bool value);
    bool UseTextOutput() const { return textOutput_; }
    void SetUseTextOutput(bool value);

    virtual std::string ClipboardFormatId() const { return clipboardFormat_; }
    virtual std::string FormatTitle() const { return std::string(); }

protected:
    virtual void CloseAttribute(bool backgroundChanged, bool foregroundChanged, TFontStyles removed) = 0;
    virtual void OpenAttribute(bool backgroundChanged, bool foregroundChanged, TFontStyles added) = 0;
    virtual void CloseLastAttribute() = 0;
    virtual void OpenFirstAttribute(bool backgroundChanged, bool foregroundChanged, TFontStyles styles) = 0;
    virtual void WriteTokenText(const std::string& text) { output_ += text; }
    virtual void WriteLineBreak() = 0;
    virtual std::string FooterText() = 0;
    virtual std::string HeaderText() = 0;
    // Whether HeaderText can be written before the body (it needs nothing the body gathers).
    virtual bool HeaderBeforeBody() const { return false; }
    virtual std::string EncodeDoubleByteChar(unsigned char lead, unsigned char trail);
    virtual void ChangeTokenAttribute(const TTxHighlighterAttributes* attribute);
    // The document and any other data a clipboard copy carries (the base: the document alone).
    virtual void FillClipboard(TClipboardData& data) const;

    // The text with every byte replaced that the format wants replaced; valid until the next call.
    const std::string& Escaped(std::string_view text);
    void SetReplacement(unsigned char b, std::string text);
    void SetClipboardFormat(const std::string& name) { clipboardFormat_ = name; }
    // The colours of the last token, as plain RGB values ($00BBGGRR).
    uint32_t LastBackground() const { return lastBackground_; }
    uint32_t LastForeground() const { return lastForeground_; }
    // Colour values as RGB on a light desktop: no colour of its own gives the fallback.
    static uint32_t ToRGB(TColor c, TColor fallback);
    uint32_t DocumentBackgroundRGB() const { return ToRGB(color_, clWindow); }
    uint32_t FontColorRGB() const { return ToRGB(font_.Color(), clWindowText); }

    std::string output_;
    // The exported text as it stands in the lines, for the plain text beside a copy in a format.
    std::string plainText_;

private:
    void SetDefaultFont();
    void TakeBackgroundFromHighlighter();
    void ExportLine(const std::string& line, int lineNo);
    void UpdateSpecialBytes();
    // Writes the document so far to the file being exported to and empties it.
    void FlushToSink();

    TColor color_ = clWindow;
    std::string clipboardFormat_;
    std::string defaultFilter_;
    bool textOutput_ = false;
    TFont font_;
    // The guard clears itself when the highlighter is destroyed.
    TTxCustomHighlighter* highlighter_ = nullptr;
    QPointer<QObject> highlighterGuard_;
    uint32_t lastBackground_ = 0;
    uint32_t lastForeground_ = 0;
    TFontStyles lastStyle_;
    std::array<std::string, 256> replacements_;
    std::array<bool, 256> hasReplacement_{};
    // Bytes not copied as they are: a replacement, or a lead byte of a double-byte character.
    std::array<bool, 256> special_{};
    std::string escaped_;
    std::string title_;
    bool useBackground_ = false;
    bool firstToken_ = true;
    // The file a streaming export writes to.
    TAtomicFile* sink_ = nullptr;
    long long sunkBytes_ = 0;
};
