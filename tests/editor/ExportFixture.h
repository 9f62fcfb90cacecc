// Exporter tests: a small language whose tokens and attributes are known, and a helper that
// exports text given as lines.
#pragma once
#include "editor/TxEditExport.h"
#include "editor/TxEditHighlighter.h"
#include "platform/CodePage.h"
#include "platform/Strings.h"
#include <string>

// Words: "begin", "end" keywords (bold, blue); other words identifiers; digits numbers (red);
// blanks whitespace; "#" comments to the line end (italic, green); any other byte a symbol.
// Identifiers and symbols look the same. A NUL byte ends the line as most scanners do.
class TTxWordSyntax : public TTxCustomHighlighter {
public:
    TTxWordSyntax()
    {
        comment = Add("Comment");
        comment->SetForeground(clGreen);
        comment->SetStyle({fsItalic});
        ident = Add("Identifier");
        key = Add("Reserved Word");
        key->SetForeground(clBlue);
        key->SetStyle({fsBold});
        number = Add("Number");
        number->SetForeground(clRed);
        space = Add("Space");
        symbol = Add("Symbol");
    }
    TTxHighlighterAttributes* StandardAttribute(int kind) const override
    {
        switch (kind) {
        case 0: return comment;
        case 1: return ident;
        case 2: return key;
        case 4: return space;
        case 5: return symbol;
        default: return nullptr;
        }
    }
    void BeginLine(const std::string& text, int) override
    {
        line_ = &text;
        end_ = 0;
        ScanNextToken();
    }
    void ScanNextToken() override
    {
        const std::string& s = *line_;
        start_ = end_;
        if (start_ >= s.size() || s[start_] == '\0') {
            atEnd_ = true;
            return;
        }
        atEnd_ = false;
        auto run = [&](auto pred) {
            while (end_ < s.size() && pred(static_cast<unsigned char>(s[end_])))
                ++end_;
        };
        const auto c = static_cast<unsigned char>(s[start_]);
        if (c == '#') {
            run([](unsigned char b) { return b != 0; });
            attr_ = comment;
        } else if (c == ' ') {
            run([](unsigned char b) { return b == ' '; });
            attr_ = space;
        } else if (c >= '0' && c <= '9') {
            run([](unsigned char b) { return b >= '0' && b <= '9'; });
            attr_ = number;
        } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') {
            run([](unsigned char b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; });
            const std::string w = s.substr(start_, end_ - start_);
            attr_ = w == "begin" || w == "end" ? key : ident;
        } else {
            // A double-byte character stays whole.
            end_ += IsLeadByte(c) && end_ + 1 < s.size() ? 2 : 1;
            attr_ = symbol;
        }
    }
    bool AtLineEnd() const override { return atEnd_; }
    std::string CurrentTokenText() const override { return atEnd_ ? std::string() : line_->substr(start_, end_ - start_); }
    TTxHighlighterAttributes* CurrentTokenAttribute() const override { return atEnd_ ? nullptr : attr_; }
    int CurrentTokenKind() const override { return 0; }
    int CurrentTokenStart() const override { return static_cast<int>(start_); }

    TTxHighlighterAttributes *comment, *ident, *key, *number, *space, *symbol;

private:
    TTxHighlighterAttributes* Add(const char* name)
    {
        auto* a = new TTxHighlighterAttributes(name);
        RegisterAttribute(a);
        return a;
    }
    const std::string* line_ = nullptr;
    std::size_t start_ = 0, end_ = 0;
    bool atEnd_ = true;
    TTxHighlighterAttributes* attr_ = nullptr;
};

// Black on white in Courier New 10, so that documents do not depend on the palette.
inline void UseFixedLook(TTxCustomExporter& e, TTxCustomHighlighter& h)
{
    TFont f;
    f.SetName("Courier New");
    f.SetSize(10);
    f.SetColor(clBlack);
    e.SetFont(&f);
    e.SetColor(clWhite);
    e.SetHighlighter(&h);
}

// The document an exporter makes of all lines.
inline std::string ExportAll(TTxCustomExporter& e, const TStrings& lines)
{
    e.ExportAllLines(&lines);
    return e.Output();
}
