// The GW-TEL highlighter: a small C-like script language with thirteen keywords, C comments,
// strings, character constants, numbers and C operators. Its open-comment range is 0 and the
// neutral range 1, so callers must start a text from ClearRange, never from 0.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxGWScriptSyntax : public TTxFamilyHighlighter {
public:
    enum TGWScriptTokenKind {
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
    enum TGWScriptRange { rsComment, rsNone };

    explicit TTxGWScriptSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* InvalidAttri() const { return invalidAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

protected:
    void Scan() override;

private:
    void Dispatch();
    void ScanString();
    void ContinueComment();

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* invalidAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
};
