// The exporter base: the line and token walk, appearance changes, escaping, file and clipboard.
#include "editor/TxEditExport.h"
#include "editor/TxEditHighlighter.h"
#include "platform/ClipboardFormats.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/ScopeGuard.h"
#include "platform/Strings.h"
#include "platform/AtomicFile.h"
#include <algorithm>
#include <climits>

namespace {
constexpr const char* kUntitled = "Untitled";
constexpr int kSampleLines = 2000;
// A streaming export writes the document whenever it passes this size, reusing the buffer.
constexpr std::size_t kSinkChunk = 4u << 20;

}  // namespace

TTxCustomExporter::TTxCustomExporter(QObject* owner) : QObject(owner), clipboardFormat_(CF_TEXT_NAME)
{
    SetDefaultFont();
    ClearOutput();
    title_ = kUntitled;
}

TTxCustomExporter::~TTxCustomExporter() = default;

void TTxCustomExporter::SetDefaultFont()
{
    TFont f;
    f.SetName("Courier New");
    f.SetSize(10);
    f.SetColor(clWindowText);
    f.SetStyle({});
    font_.Assign(f);
}

void TTxCustomExporter::ClearOutput()
{
    output_.clear();
    plainText_.clear();
    lastBackground_ = ToRGB(clWindow, clWindow);
    lastForeground_ = ToRGB(clWindowText, clWindowText);
    lastStyle_ = {};
}

uint32_t TTxCustomExporter::ToRGB(TColor c, TColor fallback)
{
    if (c == clNone || c == clDefault)
        c = fallback;
    // A document is read on white, whatever the screen's theme.
    return LightDesktopRGB(c);
}

void TTxCustomExporter::SetFont(const TFont* value)
{
    if (value)
        font_.Assign(*value);
    else
        SetDefaultFont();
}

void TTxCustomExporter::TakeBackgroundFromHighlighter()
{
    if (!useBackground_ || !Highlighter())
        return;
    // A whitespace background of no colour of its own keeps the document colour: written as a
    // colour it would be a value no reader knows.
    if (const TTxHighlighterAttributes* space = highlighter_->StandardAttribute(siWhitespace))
        if (space->Background() != clNone)
            color_ = space->Background();
}

void TTxCustomExporter::SetHighlighter(TTxCustomHighlighter* value)
{
    if (Highlighter() != value) {
        highlighter_ = value;
        highlighterGuard_ = value;
        ClearOutput();
    }
    TakeBackgroundFromHighlighter();
}

void TTxCustomExporter::SetUseBackground(bool value)
{
    useBackground_ = value;
    TakeBackgroundFromHighlighter();
}

void TTxCustomExporter::SetTitle(const std::string& value)
{
    if (title_ != value)
        title_ = value.empty() ? kUntitled : value;
}

void TTxCustomExporter::SetUseTextOutput(bool value)
{
    if (textOutput_ != value) {
        textOutput_ = value;
        ClearOutput();
    }
}

void TTxCustomExporter::SetReplacement(unsigned char b, std::string text)
{
    replacements_[b] = std::move(text);
    hasReplacement_[b] = true;
}

void TTxCustomExporter::UpdateSpecialBytes()
{
    for (int b = 0; b < 256; ++b)
        special_[b] = hasReplacement_[b] || IsLeadByte(static_cast<unsigned char>(b));
}

std::string TTxCustomExporter::EncodeDoubleByteChar(unsigned char lead, unsigned char trail)
{
    return std::string{static_cast<char>(lead), static_cast<char>(trail)};
}

const std::string& TTxCustomExporter::Escaped(std::string_view text)
{
    escaped_.clear();
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = i;
        while (run < n && !special_[static_cast<unsigned char>(text[run])])
            ++run;
        escaped_.append(text, i, run - i);
        if (run == n)
            break;
        const auto b = static_cast<unsigned char>(text[run]);
        if (hasReplacement_[b]) {
            escaped_ += replacements_[b];
            i = run + 1;
        } else if (run + 1 < n) {
            escaped_ += EncodeDoubleByteChar(b, static_cast<unsigned char>(text[run + 1]));
            i = run + 2;
        } else {
            escaped_ += static_cast<char>(b);
            i = run + 1;
        }
    }
    return escaped_;
}

void TTxCustomExporter::ChangeTokenAttribute(const TTxHighlighterAttributes* attribute)
{
    const uint32_t bg = ToRGB(attribute ? attribute->Background() : clNone, color_);
    const uint32_t fg = ToRGB(attribute ? attribute->Foreground() : clNone, font_.Color());
    const TFontStyles style = attribute ? attribute->Style() : TFontStyles{};
    if (firstToken_) {
        firstToken_ = false;
        lastBackground_ = bg;
        lastForeground_ = fg;
        lastStyle_ = style;
        OpenFirstAttribute(useBackground_ && bg != DocumentBackgroundRGB(), fg != FontColorRGB(), style);
        return;
    }
    const bool bgChanged = useBackground_ && bg != lastBackground_;
    const bool fgChanged = fg != lastForeground_;
    if (!bgChanged && !fgChanged && style == lastStyle_)
        return;
    CloseAttribute(bgChanged, fgChanged, lastStyle_ - style);
    const TFontStyles added = style - lastStyle_;
    lastBackground_ = bg;
    lastForeground_ = fg;
    lastStyle_ = style;
    OpenAttribute(bgChanged, fgChanged, added);
}

void TTxCustomExporter::ExportAllLines(const TStrings* lines)
{
    ExportLineRange(lines, BufferCoord(1, 1), BufferCoord(INT_MAX, INT_MAX));
}

void TTxCustomExporter::ExportLine(const std::string& line, int lineNo)
{
    TTxTokenWalk walk(*highlighter_);
    walk.BeginLine(line, lineNo);
    // The bytes after a NUL inside the line come as a last token without an attribute.
    for (TTxLineToken t; walk.Next(t);) {
        const std::string& text = Escaped(t.text);
        ChangeTokenAttribute(t.attr);
        WriteTokenText(text);
    }
    // Only copies in a format carry the text beside; a plain document is its own text.
    if (!textOutput_) {
        plainText_ += line;
        plainText_ += '\n';
    }
    WriteLineBreak();
    if (sink_ && output_.size() >= kSinkChunk)
        FlushToSink();
}

void TTxCustomExporter::FlushToSink()
{
    sink_->Write(output_);
    sunkBytes_ += static_cast<long long>(output_.size());
    output_.clear();
    // The file holds the text already; a second copy of it is of no use.
    plainText_.clear();
}

void TTxCustomExporter::ExportLineRange(const TStrings* lines, TBufferCoord start, TBufferCoord end)
{
    if (!lines || lines->Count() == 0 || !Highlighter() || start.LineNo > lines->Count() || end.LineNo < start.LineNo)
        return;
    start.LineNo = std::max(start.LineNo, 1);
    end.LineNo = std::clamp(end.LineNo, 1, lines->Count());
    const std::string endLine = lines->Get(end.LineNo - 1);
    end.CharPos = std::clamp(end.CharPos, 1, static_cast<int>(endLine.size()) + 1);
    const std::string startLine = start.LineNo == end.LineNo ? endLine : lines->Get(start.LineNo - 1);
    start.CharPos = std::clamp(start.CharPos, 1, static_cast<int>(startLine.size()) + 1);
    if (start.LineNo == end.LineNo && start.CharPos >= end.CharPos)
        return;

    output_.clear();
    plainText_.clear();
    UpdateSpecialBytes();
    const bool streamed = sink_ != nullptr;
    if (streamed) {
        output_.reserve(kSinkChunk + 4096);
        output_ += HeaderText();
    } else {
        output_.reserve(std::max<std::size_t>(4096, static_cast<std::size_t>(end.LineNo - start.LineNo) * 128));
    }
    highlighter_->ClearRange();
    firstToken_ = true;
    for (int i = start.LineNo; i <= end.LineNo; ++i) {
        std::string line = i == end.LineNo ? endLine : i == start.LineNo ? startLine : lines->Get(i - 1);
        if (i == end.LineNo)
            line.resize(static_cast<std::size_t>(end.CharPos - 1));
        if (i == start.LineNo)
            line.erase(0, static_cast<std::size_t>(start.CharPos - 1));
        ExportLine(line, i);
        // Lines longer or richer than the estimate would make the buffer grow by copying
        // everything written so far, more than once on a large file. A sample of lines tells
        // the size better, while there is still little to copy; room for the header is kept.
        // A streamed export never holds more than one piece.
        if (!streamed && i - start.LineNo == kSampleLines && end.LineNo - i > kSampleLines) {
            const double perLine = static_cast<double>(output_.size()) / (kSampleLines + 1);
            const auto needed = static_cast<std::size_t>(perLine * 1.25 * (end.LineNo - start.LineNo + 1)) + 65536;
            if (needed > output_.capacity())
                output_.reserve(needed);
        }
    }
    if (!firstToken_)
        CloseLastAttribute();
    if (!streamed)
        output_.insert(0, HeaderText());
    output_ += FooterText();
}

void TTxCustomExporter::WriteToFile(const std::string& fileName) const
{
    TAtomicFile file(fileName);
    file.Write(output_);
    file.Commit();
}

long long TTxCustomExporter::ExportAllLinesToFile(const TStrings* lines, const std::string& fileName)
{
    // Opened first, so a target that cannot be written stops the export before its work.
    TAtomicFile file(fileName);
    if (!HeaderBeforeBody()) {
        ExportAllLines(lines);
        file.Write(output_);
        file.Commit();
        return static_cast<long long>(output_.size());
    }
    sink_ = &file;
    sunkBytes_ = 0;
    // The sink must not outlive this call, also when writing fails.
    TScopeGuard reset([this] { sink_ = nullptr; });
    ExportAllLines(lines);
    // An empty range exports nothing and leaves the last document, which is written as it is.
    FlushToSink();
    file.Commit();
    return sunkBytes_;
}

void TTxCustomExporter::FillClipboard(TClipboardData& data) const
{
    std::string bytes = output_;
    bytes += '\0';
    data.SetFormat(ClipboardFormatId(), bytes);
    data.SetText(plainText_);
}

void TTxCustomExporter::PutOnClipboard() const
{
    TClipboardData data;
    if (textOutput_)
        data.SetText(output_);
    else
        FillClipboard(data);
    data.PutOnClipboard();
}
