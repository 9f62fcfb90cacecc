// The Baan 4GL highlighter: keywords that may contain "$" and ".", so dotted names are looked up
// whole; "|" comments and "#" directives to the end of the line. Nothing carries between lines.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxBaanSyntax : public TTxFamilyHighlighter {
public:
    enum TBaanTokenKind {
        tkComment,
        tkDirective,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown,
        tkVariable
    };

    explicit TTxBaanSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* DirectiveAttri() const { return TableAttribute(atDirective); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* VariableAttri() const { return TableAttribute(atVariable); }

protected:
    void Scan() override;

private:
    // Rows of the attribute table.
    enum TAttributeRow {
        atComment,
        atDirective,
        atIdentifier,
        atKey,
        atNumber,
        atSpace,
        atString,
        atSymbol,
        atVariable
    };
};
