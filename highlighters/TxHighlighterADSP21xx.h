// The ADSP-21xx highlighter: reserved words, registers and conditions, two comment forms that span
// lines, "!" line comments, "$" and based numbers, "'" strings.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// Turns a line into typed tokens and offers the attribute of each kind. Scan overrides the base
// class hook and picks a scanner by the range carried over from the previous token, then by the
// current character. The private scanners share the inherited position, token kind and range, so a
// scanner that sets a range decides how the next call begins.
class TTxADSP21xxSyntax : public TTxFamilyHighlighter {
public:
    enum TADSP21xxTokenKind {
        tkComment, tkCondition, tkIdentifier, tkKeyword, tkLineEnd, tkNumber, tkRegister, tkSpace, tkString,
        tkSymbol, tkUnknown
    };
    // The two comment ranges can last over many lines; the two number ranges last from the letter
    // "h" or "b" to the "#" part after it.
    enum TADSP21xxRange { rsNone, rsBraceComment, rsCComment, rsHexNumber, rsBinaryNumber };

    explicit TTxADSP21xxSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* RegisterAttri() const { return TableAttribute(atRegister); }
    TTxHighlighterAttributes* ConditionAttri() const { return TableAttribute(atCondition); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }

protected:
    void Scan() override;

private:
    void Dispatch();
    void ScanWord();
    void ScanBasedDigits();
    void ScanCommentBody();

    // Rows of the attribute table.
    enum TAttributeRow {
        atComment,
        atIdentifier,
        atKey,
        atNumber,
        atRegister,
        atCondition,
        atSpace,
        atSymbol,
        atString,
        // This row and the next have no accessor above.
        atNull,
        atUnknownWord
    };
};
