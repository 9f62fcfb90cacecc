// The Fortran highlighter (fixed layout): column-one comment lines, "!" comments, dot operators.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// Plugs the Fortran rules into the shared family base through the Scan override, which hands dots
// to ScanDot. Scan reports token kinds, the accessors look up attribute rows, and the constructor
// links the two. The class adds no data member of its own to an instance, so position, token kind
// and attributes all live in the base.
class TTxFortranSyntax : public TTxFamilyHighlighter {
public:
    enum TFortranTokenKind {
        tkComment, tkIdentifier, tkKeyword, tkLineEnd, tkNumber, tkSpace, tkString, tkSymbol, tkUnknown
    };

    explicit TTxFortranSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

    // The keywords, separated by blanks.
    static const char* const kKeywords;

protected:
    void Scan() override;

private:
    // Expects pos_ on the dot and moves it on by at least one byte.
    void ScanDot();

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atNumber, atSpace, atString, atSymbol };
};
