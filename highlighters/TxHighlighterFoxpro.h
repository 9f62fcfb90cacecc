// The FoxPro highlighter: keywords, "*" and "&&" comments, logical dot literals, and strings
// in quotes or braces. Every construct ends with its line.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxFoxproSyntax : public TTxFamilyHighlighter {
public:
    enum TFoxproTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown
    };

    explicit TTxFoxproSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;

private:
    void ScanDot();

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atNumber, atSpace, atString, atSymbol };
};
