// The INI highlighter: sections, keys before "=", ";" comment lines, strings, numbers.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// Tokenises INI text by first byte and column. Scan does nearly all of the work, with one helper
// for keys and one for plain words. There is no range enum, because strings, sections and comments
// all end with their line at the latest.
class TTxIniSyntax : public TTxFamilyHighlighter {
public:
    // There is no kind for unknown bytes: what fits no other rule becomes tkText.
    enum TIniTokenKind { tkComment, tkText, tkSection, tkKey, tkLineEnd, tkNumber, tkSpace, tkString, tkSymbol };

    explicit TTxIniSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* TextAttri() const { return TableAttribute(atText); }
    TTxHighlighterAttributes* SectionAttri() const { return TableAttribute(atSection); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;

private:
    // Called for tokens at column 0 only, after ';', '=', '[', quotes and blanks have been ruled
    // out.
    void ScanKey();
    void ScanText();

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atText, atSection, atKey, atNumber, atSpace, atString, atSymbol };
};
