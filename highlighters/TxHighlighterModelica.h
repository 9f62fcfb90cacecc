// The Modelica highlighter: keywords, comments, strings and quoted names that may span lines,
// numbers, and '#' directives to the line's end.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxModelicaSyntax : public TTxFamilyHighlighter {
public:
    enum TModelicaTokenKind {
        tkComment,
        tkDirective,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown
    };
    enum TModelicaRange { rsNone, rsQuotedName, rsString, rsComment };

    explicit TTxModelicaSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* DirectiveAttri() const { return directiveAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

protected:
    void Scan() override;

private:
    void Dispatch();
    void ContinueString();
    void ContinueQuotedName();
    void ContinueComment();
    bool AtLineBreakOrEnd() const;

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* directiveAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
};
