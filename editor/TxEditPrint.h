// The print component: lays an editor's text out into pages of the current printer, wraps long
// lines, and prints them with styles, colours, line numbers, header and footer, in copies.
#pragma once
#include "editor/TxEditPrintHeaderFooter.h"
#include "editor/TxEditPrintMargins.h"
#include "editor/TxEditPrintTypes.h"
#include "editor/TxEditPrinterInfo.h"
#include "editor/TxEditTypes.h"
#include "platform/Color.h"
#include "platform/Fonts.h"
#include "platform/Strings.h"
#include <QFont>
#include <QObject>
#include <QPointer>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TCanvas;
class TCustomTxEdit;
class TPrinter;
class TTxCustomHighlighter;

class TTxEditPrint : public QObject, public TObject {
public:
    explicit TTxEditPrint(QObject* owner = nullptr);
    ~TTxEditPrint() override;

    // Where a page begins: a line (from 0) and the wrapped row of that line (from 0).
    struct TPageStart {
        int Line = 0;
        int Row = 0;
        bool operator==(const TPageStart&) const = default;
    };

    int Copies() const { return copies_; }
    void SetCopies(int v) { copies_ = v; }
    THeader& Header() { return header_; }
    void SetHeader(const THeader& v) { header_.Assign(v); }
    TFooter& Footer() { return footer_; }
    void SetFooter(const TFooter& v) { footer_.Assign(v); }
    TTxEditPrintMargins& Margins() { return margins_; }
    void SetMargins(const TTxEditPrintMargins& v) { margins_.Assign(v); }
    const TStrings& Lines() const { return lines_; }
    // Tabs expanded for TabWidth, any tab left becomes a blank.
    void SetLines(const TStrings& v);
    const TFont& Font() const { return font_; }
    void SetFont(const TFont& v);
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& v) { title_ = v; }
    const std::string& DocTitle() const { return docTitle_; }
    void SetDocTitle(const std::string& v) { docTitle_ = v; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool v) { wrap_ = v; }
    bool Highlight() const { return highlight_; }
    void SetHighlight(bool v) { highlight_ = v; }
    bool SelectedOnly() const { return selectedOnly_; }
    void SetSelectedOnly(bool v) { selectedOnly_ = v; }
    bool Colors() const { return colors_; }
    void SetColors(bool v) { colors_ = v; }
    bool LineNumbers() const { return lineNumbers_; }
    void SetLineNumbers(bool v) { lineNumbers_ = v; }
    int LineOffset() const { return lineOffset_; }
    void SetLineOffset(int v) { lineOffset_ = v; }
    int PageOffset() const { return pageOffset_; }
    void SetPageOffset(int v) { pageOffset_ = v; }
    TTxCustomHighlighter* Highlighter() const;
    void SetHighlighter(TTxCustomHighlighter* v);
    bool LineNumbersInMargin() const { return lineNumbersInMargin_; }
    void SetLineNumbersInMargin(bool v) { lineNumbersInMargin_ = v; }
    int TabWidth() const { return tabWidth_; }
    void SetTabWidth(int v) { tabWidth_ = v; }
    TColor Color() const { return color_; }
    void SetColor(TColor v) { color_ = v; }

    TPrintLineEvent OnPrintLine;
    TPrintStatusEvent OnPrintStatus;

    // The printer printed on and measured; nullptr is the process's printer.
    TPrinter* Printer() const;
    void SetPrinter(TPrinter* printer);
    TTxEditPrinterInfo& PrinterInfo() { return printerInfo_; }

    void TakeSettingsFromEditor(const TCustomTxEdit& editor);
    // The selection, lines from 1 and chars from 1 in the tab-expanded lines.
    void SetSelection(bool present, TBufferCoord begin, TBufferCoord end, TTxSelectionMode mode);

    void PrintAllPages() { PrintPages(1, -1); }
    // Pages from first to last (-1: the last page), clamped to the document.
    void PrintPages(int firstPage, int lastPage);
    // Lays out on a screen canvas when the pages are not ready.
    int CountPages();
    // Raises ETxEditPrintError when the margins leave no room for one character or one line.
    void PrepareLayout(TCanvas& canvas);
    void PrintPageToCanvas(TCanvas& canvas, int pageNumber);

    int PageCount() const { return static_cast<int>(pages_.size()); }
    TPageStart PageStart(int pageNumber) const { return pages_.at(static_cast<size_t>(pageNumber - 1)); }
    int CharWidth() const { return charWidth_; }
    int LineHeight() const { return lineHeight_; }
    int MaxCharsPerRow() const { return maxChars_; }
    bool Printing() const { return printing_; }

    // Where the rows after the first begin (0-based offsets) when text is wrapped into rows of at
    // most maxChars characters: at the last blank, tab, comma or hyphen of a row, else at its last
    // ")", "." or ";", else cut hard. Every row fits.
    static std::vector<int> WrapBreaks(const std::string& text, int maxChars);

protected:
    virtual void DoPrintStatus(TTxPrintStatus status, int pageNumber, bool& abort);
    virtual void DoPrintLine(int lineNumber, int pageNumber);

private:
    void InvalidateRanges();
    void ScanRanges();
    void ComputePages();
    bool Considered(int line) const;
    std::string LineTextOf(int line) const;
    int RowCount(int line) const { return static_cast<int>(breaks_[static_cast<size_t>(line)].size()) + 1; }
    void PrintPage(int pageNumber);
    void PrintLineRows(int line, int fromRow, int toRow, int& y);
    void WritePiece(int x, int y, std::string_view piece);
    const QFont& StyledFont(TFontStyles style);
    TCanvas& Target() const { return *canvas_; }

    int copies_ = 1;
    THeader header_;
    TFooter footer_;
    TTxEditPrintMargins margins_;
    TStringList lines_;
    TFont font_;
    std::string title_;
    std::string docTitle_;
    bool wrap_ = true;
    bool highlight_ = true;
    bool selectedOnly_ = false;
    bool colors_ = false;
    bool lineNumbers_ = false;
    int lineOffset_ = 0;
    int pageOffset_ = 0;
    QPointer<QObject> highlighter_;
    TTxCustomHighlighter* highlighterRaw_ = nullptr;
    bool lineNumbersInMargin_ = false;
    int tabWidth_ = 8;
    TColor color_ = clWhite;

    TPrinter* printer_ = nullptr;
    TTxEditPrinterInfo printerInfo_;
    std::vector<TPageStart> pages_;
    std::vector<std::uintptr_t> ranges_;
    std::vector<std::vector<int>> breaks_; // per line: where its rows after the first begin
    TCanvas* canvas_ = nullptr;
    int charWidth_ = 0;
    std::vector<int> advances_;
    int lineHeight_ = 0;
    bool canHighlight_ = false;
    TColor fontColor_ = clBlack;
    int textWidth_ = 0;
    int maxChars_ = 0;
    int fontPixelsPerInch_ = kScreenPixelsPerInch;
    std::array<QFont, 16> styledFonts_;
    std::array<bool, 16> styledFontsReady_{};
    bool rangesReady_ = false;
    bool pagesReady_ = false;
    bool printing_ = false;
    bool abort_ = false;

    bool selAvail_ = false;
    TBufferCoord blockBegin_;
    TBufferCoord blockEnd_;
    TTxSelectionMode selMode_ = smNormal;
};
