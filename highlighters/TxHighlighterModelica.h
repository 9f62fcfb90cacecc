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

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* DirectiveAttri() const { return TableAttribute(atDirective); }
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
    void ContinueString();
    void ContinueQuotedName();
    void ContinueComment();
    bool AtLineBreakOrEnd() const;

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atDirective, atIdentifier, atKey, atNumber, atSpace, atString, atSymbol };
};
