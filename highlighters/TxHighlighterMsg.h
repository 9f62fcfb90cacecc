// The TxGen Msg highlighter: the grammar files highlighter classes are generated from, with
// section keywords, { } comments over lines, quoted literals and the |><| terminator.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxMsgSyntax : public TTxFamilyHighlighter {
public:
    enum TMsgTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkSpace,
        tkString,
        tkSymbol,
        tkTerminator,
        tkUnknown
    };
    enum TMsgRange { rsNone, rsComment };

    explicit TTxMsgSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
    TTxHighlighterAttributes* TerminatorAttri() const { return terminatorAttri_; }

protected:
    void Scan() override;

private:
    void Dispatch();
    void ContinueComment();

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* terminatorAttri_;
};
