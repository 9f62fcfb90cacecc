// The Gembase DML highlighter: words whose kind depends on a "/" or "%" right before them,
// command words paired with their preposition (Add ... To, Find ... In) even across lines, and
// "!" comment lines.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxDmlSyntax : public TTxFamilyHighlighter {
public:
    enum TDmlTokenKind {
        tkBlock,
        tkComment,
        tkForm,
        tkFunction,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkQualifier,
        tkSpace,
        tkSpecialVariable,
        tkString,
        tkSymbol,
        tkUnknown,
        tkVariable
    };
    enum TDmlRange { rsAdd = 1, rsFind, rsNone };

    explicit TTxDmlSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }

    TTxHighlighterAttributes* FormAttri() const { return TableAttribute(atForm); }
    TTxHighlighterAttributes* BlockAttri() const { return TableAttribute(atBlock); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* QualiAttri() const { return TableAttribute(atQuali); }
    TTxHighlighterAttributes* FunctionAttri() const { return TableAttribute(atFunction); }
    TTxHighlighterAttributes* VariableAttri() const { return TableAttribute(atVariable); }
    TTxHighlighterAttributes* SpecialAttri() const { return TableAttribute(atSpecial); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;

private:
    int WordKind();

    // Rows of the attribute table.
    enum TAttributeRow {
        atForm,
        atBlock,
        atKey,
        atComment,
        atQuali,
        atFunction,
        atVariable,
        atSpecial,
        atIdentifier,
        atNumber,
        atSpace,
        atString,
        atSymbol
    };
};
