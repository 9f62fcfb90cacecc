// The Inno Setup highlighter: sections, keys, parameters, constants in braces, values, comments.
#pragma once
#include "editor/TxHighlighterHashEntries.h"
#include "highlighters/TxHighlighterFamily.h"

class TTxInnoSyntax : public TTxFamilyHighlighter {
public:
    enum TInnoTokenKind {
        tkComment, tkConstant, tkIdentifier, tkKeyword, tkKeyOrParameter, tkLineEnd, tkNumber, tkParameter,
        tkSection, tkSpace, tkString, tkSymbol, tkUnknown
    };

    explicit TTxInnoSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }

    TTxHighlighterAttributes* ConstantAttri() const { return constantAttri_; }
    TTxHighlighterAttributes* SectionAttri() const { return sectionAttri_; }

protected:
    void Scan() override;

private:
    int KeywordKind(int& len) const;
    void ScanWord();
    void ScanBrace();
    void ScanSemicolon();

    TTxHashEntryList keywords_;
    TTxHighlighterAttributes* constantAttri_;
    TTxHighlighterAttributes* sectionAttri_;
};
