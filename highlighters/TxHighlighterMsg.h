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

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* TerminatorAttri() const { return TableAttribute(atTerminator); }

protected:
    void Scan() override;

private:
    void Dispatch();
    void ContinueComment();

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atSpace, atString, atSymbol, atTerminator };
};
