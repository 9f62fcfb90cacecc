// The KiXtart highlighter: commands and functions, "$" variables, "@" macros, numbers, strings in
// either quote, '#' character codes and ';' comments, line by line.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxKixSyntax : public TTxFamilyHighlighter {
public:
    enum TKixTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkMacro,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,  // never produced: punctuation is drawn as identifier
        tkVariable,
        tkUnknown
    };

    explicit TTxKixSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* MiscellaneousAttri() const { return TableAttribute(atMiscellaneous); }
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
        atIdentifier,
        atKey,
        atMiscellaneous,
        atNumber,
        atSpace,
        atString,
        atSymbol,
        atVariable
    };
};
