// The 68HC11 assembler highlighter: upper-case mnemonics and directives, comments by line layout.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxHC11Syntax : public TTxFamilyHighlighter {
public:
    enum THC11TokenKind {
        tkComment, tkDirective, tkIdentifier, tkKeyword, tkLineEnd, tkNumber, tkSpace, tkString, tkSymbol, tkUnknown
    };

    explicit TTxHC11Syntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* InvalidAttri() const { return TableAttribute(atInvalid); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* DirecAttri() const { return TableAttribute(atDirec); }

protected:
    void Scan() override;
    void ResetLineState() override { operand_ = 0; }
    void SaveLineState(std::intptr_t (&extra)[2]) const override { extra[0] = operand_; }
    void RestoreLineState(const std::intptr_t (&extra)[2]) override { operand_ = static_cast<int>(extra[0]); }
    // A body resumed from inside is never empty.
    void ResumeToken(int resume) override { ScanStringBody(resume == kResumeSingle ? '\'' : '"', -1); }

private:
    void ScanWord();
    void ScanToComment();
    // body: where the body began.
    void ScanStringBody(char quote, int body);
    static constexpr int kResumeSingle = 1;
    static constexpr int kResumeDouble = 2;

    // 0 nothing, 1 a word that takes an operand was read, 2 inside the operand, 3 a word without one.
    int operand_ = 0;
    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atInvalid, atKey, atNumber, atSpace, atString, atSymbol, atDirec };
};
