// The x86 assembler highlighter: mnemonics, three comment forms, strings, "h"-suffixed numbers.
#pragma once
#include "editor/TxHighlighterHashEntries.h"
#include "highlighters/TxHighlighterFamily.h"

class TTxAsmSyntax : public TTxFamilyHighlighter {
public:
    enum TAsmTokenKind { tkComment, tkIdentifier, tkKeyword, tkLineEnd, tkNumber, tkSpace, tkString, tkSymbol };

    explicit TTxAsmSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }

protected:
    void Scan() override;

private:
    int KeywordKind(int& len) const;
    void ScanString(char quote);

    TTxHashEntryList keywords_;
    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* keyAttri_;
};
