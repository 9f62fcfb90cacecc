// The MS-DOS batch highlighter: rem and "::" comment lines, "%" variables, numbers, keywords.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxBatSyntax : public TTxFamilyHighlighter {
public:
    enum TBatTokenKind { tkComment, tkIdentifier, tkKeyword, tkLineEnd, tkNumber, tkSpace, tkUnknown, tkVariable };

    explicit TTxBatSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* VariableAttri() const { return variableAttri_; }

protected:
    void Scan() override;

private:
    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* variableAttri_;
};
