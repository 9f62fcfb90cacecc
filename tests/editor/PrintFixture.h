// Printing tests: a printer that records every page on a recording canvas, and a small
// highlighter whose keyword "int" is bold and red.
#pragma once
#include "editor/TxEditHighlighter.h"
#include "editor/TxEditPrint.h"
#include "platform/Printers.h"
#include "tests/support/RecordingCanvas.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

// A4 at 254 dpi, so that a millimetre is exactly 10 pixels; no unprintable border.
class TFakePrinter : public TPrinter {
public:
    TPrinterMetrics M{2100, 2970, 0, 0, 2100, 2970, 254, 254};
    int Installed = 1;
    bool Turned = false; // landscape chosen
    // The drawing of every finished page; the canvas is one for the whole job, as on paper.
    std::vector<std::vector<TDrawOp>> Pages;
    std::vector<std::string> Events;
    TRecordingCanvas Sheet{1, 1};

    int PrinterCount() const override { return Installed; }
    TPrinterMetrics Metrics() const override { return M; }
    bool Landscape() const override { return Turned; }
    void BeginDoc() override
    {
        printing_ = true;
        aborted_ = false;
        Events.push_back("begin " + Title());
        Pages.clear();
        Sheet.Clear();
    }
    void NewPage() override
    {
        Events.push_back("newpage");
        FinishPage();
    }
    void EndDoc() override
    {
        printing_ = false;
        Events.push_back("end");
        FinishPage();
    }
    void Abort() override
    {
        printing_ = false;
        aborted_ = true;
        Events.push_back("abort");
        FinishPage();
    }
    TCanvas* Canvas() override { return printing_ ? &Sheet : nullptr; }

    std::vector<TDrawOp> OpsOf(size_t page, TDrawOp::TKind kind) const
    {
        std::vector<TDrawOp> out;
        for (const TDrawOp& op : Pages.at(page))
            if (op.Kind == kind)
                out.push_back(op);
        return out;
    }

private:
    void FinishPage()
    {
        Pages.push_back(Sheet.Ops);
        Sheet.Clear();
    }
};

// The text written on a canvas, one entry per row (by y), pieces joined left to right.
inline std::vector<std::string> TextRows(const std::vector<TDrawOp>& ops)
{
    std::map<int, std::map<int, std::string>> rows;
    for (const TDrawOp& op : ops)
        if (op.Kind == TDrawOp::ExtText)
            rows[op.Y][op.X] += op.String.toStdString();
    std::vector<std::string> out;
    for (const auto& [y, pieces] : rows) {
        std::string row;
        for (const auto& [x, s] : pieces)
            row += s;
        out.push_back(row);
    }
    return out;
}

inline TFont PrintTestFont()
{
    TFont f;
    f.SetName(TestFontFamily().toStdString());
    f.SetSize(10);
    f.SetColor(clBlack);
    return f;
}

// Words, blanks and single symbols; "int" is a keyword.
class TWordHighlighter : public TTxCustomHighlighter {
public:
    TWordHighlighter()
    {
        keyword_ = new TTxHighlighterAttributes("Keyword");
        keyword_->SetStyle({fsBold});
        keyword_->SetForeground(clRed);
        RegisterAttribute(keyword_);
        plain_ = new TTxHighlighterAttributes("Text");
        RegisterAttribute(plain_);
    }
    TTxHighlighterAttributes* StandardAttribute(int kind) const override { return kind == 2 ? keyword_ : plain_; }
    bool AtLineEnd() const override { return start_ >= static_cast<int>(line_.size()); }
    std::string CurrentTokenText() const override { return line_.substr(static_cast<size_t>(start_), static_cast<size_t>(end_ - start_)); }
    TTxHighlighterAttributes* CurrentTokenAttribute() const override
    {
        return CurrentTokenText() == "int" ? keyword_ : plain_;
    }
    int CurrentTokenKind() const override { return CurrentTokenText() == "int" ? 2 : 1; }
    int CurrentTokenStart() const override { return start_; }
    void ScanNextToken() override
    {
        start_ = end_;
        Scan();
    }
    void BeginLine(const std::string& lineText, int) override
    {
        line_ = lineText;
        end_ = 0;
        ScanNextToken();
    }

private:
    void Scan()
    {
        const int n = static_cast<int>(line_.size());
        if (end_ >= n)
            return;
        auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; };
        if (word(line_[static_cast<size_t>(end_)]))
            while (end_ < n && word(line_[static_cast<size_t>(end_)]))
                ++end_;
        else
            ++end_;
    }
    std::string line_;
    int start_ = 0;
    int end_ = 0;
    TTxHighlighterAttributes* keyword_;
    TTxHighlighterAttributes* plain_;
};
