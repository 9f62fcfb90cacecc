// The Modula 3 highlighter: keywords and reserved words from a hash-entry list, nesting (* *)
// comments and <* *> pragmas whose depth travels in the range, based and real numbers with
// malformed ones marked.
#pragma once
#include "editor/TxHighlighterHashEntries.h"
#include "highlighters/TxHighlighterFamily.h"

class TTxM3Syntax : public TTxFamilyHighlighter {
public:
    enum TM3TokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkPragma,
        tkReserved,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown,
        tkSyntaxError
    };
    // The low 16 bits of the range; the high 16 bits hold the nesting depth.
    enum TM3Range { rsNone, rsComment, rsPragma };

    explicit TTxM3Syntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    bool IsKnownRange(std::uintptr_t value) const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* PragmaAttri() const { return TableAttribute(atPragma); }
    TTxHighlighterAttributes* ReservedAttri() const { return TableAttribute(atReserved); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* SyntaxErrorAttri() const { return TableAttribute(atSyntaxError); }

protected:
    void Scan() override;
    void ResumeToken(int resume) override { ScanQuotedBody(resume == kResumeChar ? '\'' : '"'); }

private:
    void Dispatch();
    void ScanNumber();
    void ScanQuoted(char quote);
    void ScanQuotedBody(char quote);
    static constexpr int kResumeText = 1;
    static constexpr int kResumeChar = 2;
    // Bytes of an open comment or pragma up to its outermost closer or the line's end.
    void ContinueNested(char opener, char closer);
    unsigned Depth() const { return static_cast<unsigned>(range_ >> 16); }
    void SetRange(unsigned kind, unsigned depth) { range_ = (std::uintptr_t(depth) << 16) | kind; }

    TTxHashEntryList keywords_;
    // Rows of the attribute table.
    enum TAttributeRow {
        atComment,
        atIdentifier,
        atKey,
        atNumber,
        atPragma,
        atReserved,
        atSpace,
        atString,
        atSymbol,
        atSyntaxError
    };
};
