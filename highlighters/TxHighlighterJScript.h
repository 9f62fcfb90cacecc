// The JavaScript highlighter: reserved words, the names of the browser object model and event
// handlers, told apart by exact case although they hash without it.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxJScriptSyntax : public TTxFamilyHighlighter {
public:
    enum TJScriptTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown,
        tkNonReservedKey,
        tkEvent
    };
    enum TJScriptRange { rsNone, rsComment };

    explicit TTxJScriptSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NonReservedKeyAttri() const { return nonReservedKeyAttri_; }
    TTxHighlighterAttributes* EventAttri() const { return eventAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

protected:
    void Scan() override;

private:
    void ScanNumber();

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* nonReservedKeyAttri_;
    TTxHighlighterAttributes* eventAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
};
