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

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* InvalidAttri() const { return TableAttribute(atInvalid); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;

private:
    void Dispatch();
    void ScanString();
    void ContinueComment();

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atInvalid, atKey, atNumber, atSpace, atString, atSymbol };
};
