// The x86 assembler highlighter: mnemonics, three comment forms, strings, "h"-suffixed numbers.
#pragma once
#include "editor/TxHighlighterHashEntries.h"
#include "highlighters/TxHighlighterFamily.h"

// Every line is scanned on its own: Scan neither reads nor sets a range, so a string or comment
// leaves nothing behind for the next line.
class TTxAsmSyntax : public TTxFamilyHighlighter {
public:
    // tkLineEnd goes into the language info and is mapped to no attribute; the other kinds each
    // have one row in the attribute table.
    enum TAsmTokenKind { tkComment, tkIdentifier, tkKeyword, tkLineEnd, tkNumber, tkSpace, tkString, tkSymbol };

    explicit TTxAsmSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;

private:
    int KeywordKind(int& len) const;
    void ScanString(char quote);

    // Filled once by the constructor and only read afterwards, by KeywordKind.
    TTxHashEntryList keywords_;
    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atNumber, atSpace, atString, atSymbol };
};
