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

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* DatatypeAttri() const { return datatypeAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

protected:
    void Scan() override;

private:
    void Dispatch();
    void ContinueComment();

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* datatypeAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* symbolAttri_;
};
