// The Perl highlighter: keywords, word operators, pragmas and special variables in one table
// hashed by raw byte values, punctuation variables, numbers, strings, comments and operators.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// Splits Perl source into coloured tokens, one per Scan call, choosing a branch by the first byte.
// Anything that starts like a word, sigils included, goes through ScanWord, which tries
// punctuation variables and the '%' and 'x' operators before it looks the word up in a shared
// table. Numbers and leading dots go through ScanNumberOrDot. No state is carried from one line to
// the next.
class TTxPerlSyntax : public TTxFamilyHighlighter {
public:
    enum TPerlTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkOperator,
        tkPragma,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown,
        tkVariable
    };

    explicit TTxPerlSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* InvalidAttri() const { return TableAttribute(atInvalid); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* OperatorAttri() const { return TableAttribute(atOperator); }
    TTxHighlighterAttributes* PragmaAttri() const { return TableAttribute(atPragma); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* VariableAttri() const { return TableAttribute(atVariable); }

protected:
    void Scan() override;

private:
    // Expects the current byte to be a Perl word character other than a digit.
    void ScanWord();
    // Expects a digit or '.' at the current byte, and takes at least that byte.
    void ScanNumberOrDot();

    // Rows of the attribute table.
    enum TAttributeRow {
        atComment,
        atIdentifier,
        atInvalid,
        atKey,
        atNumber,
        atOperator,
        atPragma,
        atSpace,
        atString,
        atSymbol,
        atVariable
    };
};
