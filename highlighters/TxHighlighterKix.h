// The KiXtart highlighter: commands and functions, "$" variables, "@" macros, numbers, strings in
// either quote, '#' character codes and ';' comments, line by line.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxKixSyntax : public TTxFamilyHighlighter {
public:
    enum TKixTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkMacro,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,  // never produced: punctuation is drawn as identifier
        tkVariable,
        tkUnknown
    };

    explicit TTxKixSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* MiscellaneousAttri() const { return miscellaneousAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
    TTxHighlighterAttributes* VariableAttri() const { return variableAttri_; }

protected:
    void Scan() override;

private:
    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* miscellaneousAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* variableAttri_;
};
