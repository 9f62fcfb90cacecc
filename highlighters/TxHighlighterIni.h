// The INI highlighter: sections, keys before "=", ";" comment lines, strings, numbers.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxIniSyntax : public TTxFamilyHighlighter {
public:
    enum TIniTokenKind { tkComment, tkText, tkSection, tkKey, tkLineEnd, tkNumber, tkSpace, tkString, tkSymbol };

    explicit TTxIniSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* SectionAttri() const { return sectionAttri_; }

protected:
    void Scan() override;

private:
    void ScanKey();
    void ScanText();

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* sectionAttri_;
};
