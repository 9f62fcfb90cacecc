// The Borland Forms highlighter: the text form of form files, with object, inherited, inline and
// end as keywords and { } blocks of binary data that may run over many lines.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxDfmSyntax : public TTxFamilyHighlighter {
public:
    enum TDfmTokenKind {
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
    enum TDfmRange { rsBinaryData = 1, rsNone = 2 };

    explicit TTxDfmSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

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
    void Dispatch();
    void ScanWord();
    void ContinueBlock();

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atNumber, atSpace, atString, atSymbol };
};
