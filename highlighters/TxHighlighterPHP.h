// The PHP highlighter: keywords, variables, numbers, operators, comments, and strings in which
// double-quoted text is cut at every interpolated variable; strings and comments run over line ends.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxPHPSyntax : public TTxFamilyHighlighter {
public:
    enum TPhpTokenKind {
        tkComment,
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
    enum TPhpRange { rsNone, rsSingleQuoted, rsDoubleQuoted, rsComment, rsInterpolation };

    explicit TTxPHPSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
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
    void ScanByte();
    void ScanString();
    void ScanInterpolation();
    void ScanBraced();
    void ScanBlockComment();
    // Whether the byte at i follows an odd run of backslashes within the current token.
    bool IsEscaped(int i) const;

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atNumber, atSpace, atString, atSymbol, atVariable };
};
