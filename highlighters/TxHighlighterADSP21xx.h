// The ADSP-21xx highlighter: reserved words, registers and conditions, two comment forms that span
// lines, "!" line comments, "$" and based numbers, "'" strings.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxADSP21xxSyntax : public TTxFamilyHighlighter {
public:
    enum TADSP21xxTokenKind {
        tkComment, tkCondition, tkIdentifier, tkKeyword, tkLineEnd, tkNumber, tkRegister, tkSpace, tkString,
        tkSymbol, tkUnknown
    };
    enum TADSP21xxRange { rsNone, rsBraceComment, rsCComment, rsHexNumber, rsBinaryNumber };

    explicit TTxADSP21xxSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* RegisterAttri() const { return registerAttri_; }
    TTxHighlighterAttributes* ConditionAttri() const { return conditionAttri_; }

protected:
    void Scan() override;

private:
    void Dispatch();
    void ScanWord();
    void ScanBasedDigits();
    void ScanCommentBody();

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* registerAttri_;
    TTxHighlighterAttributes* conditionAttri_;
};
