// The AWK highlighter: keywords, built-in functions and variables, "next file", "$" fields,
// numbers, strings, '#' comments and operators, line by line.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxAWKSyntax : public TTxFamilyHighlighter {
public:
    enum TAwkTokenKind {
        tkComment,
        tkIdentifier,
        tkInternalFunction,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkSystemValue
    };

    explicit TTxAWKSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* InterFuncAttri() const { return interFuncAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
    TTxHighlighterAttributes* SysVarAttri() const { return sysVarAttri_; }

protected:
    void Scan() override;

private:
    void ScanWord();
    void ScanString();
    void ScanOperator(unsigned char c);

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* interFuncAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* sysVarAttri_;
};
