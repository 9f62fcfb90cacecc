// The Semanta Data Dictionary highlighter: structure keywords and data types, { } comments over
// lines, numbers and symbols. Its open-comment range is 0 and the neutral range 1, so callers
// must start a text from ClearRange, never from 0.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxSDDSyntax : public TTxFamilyHighlighter {
public:
    enum TSDDTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkDatatype,
        tkNumber,
        tkLineEnd,
        tkSpace,
        tkSymbol,
        tkUnknown
    };
    enum TSDDRange { rsComment, rsNone };

    explicit TTxSDDSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* DatatypeAttri() const { return TableAttribute(atDatatype); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;

private:
    void Dispatch();
    void ContinueComment();

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atDatatype, atSpace, atNumber, atSymbol };
};
