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

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* PragmaAttri() const { return pragmaAttri_; }
    TTxHighlighterAttributes* ReservedAttri() const { return reservedAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
    TTxHighlighterAttributes* SyntaxErrorAttri() const { return syntaxErrorAttri_; }

protected:
    void Scan() override;

private:
    void Dispatch();
    void ScanNumber();
    void ScanQuoted(char quote);
    // Bytes of an open comment or pragma up to its outermost closer or the line's end.
    void ContinueNested(char opener, char closer);
    unsigned Depth() const { return static_cast<unsigned>(range_ >> 16); }
    void SetRange(unsigned kind, unsigned depth) { range_ = (std::uintptr_t(depth) << 16) | kind; }

    TTxHashEntryList keywords_;
    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* pragmaAttri_;
    TTxHighlighterAttributes* reservedAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* syntaxErrorAttri_;
};
