// The Gembase DML highlighter: words whose kind depends on a "/" or "%" right before them,
// command words paired with their preposition (Add ... To, Find ... In) even across lines, and
// "!" comment lines.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxDmlSyntax : public TTxFamilyHighlighter {
public:
    enum TDmlTokenKind {
        tkBlock,
        tkComment,
        tkForm,
        tkFunction,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkQualifier,
        tkSpace,
        tkSpecialVariable,
        tkString,
        tkSymbol,
        tkUnknown,
        tkVariable
    };
    enum TDmlRange { rsAdd = 1, rsFind, rsNone };

    explicit TTxDmlSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }

    TTxHighlighterAttributes* FormAttri() const { return TableAttribute(atForm); }
    TTxHighlighterAttributes* BlockAttri() const { return TableAttribute(atBlock); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* QualiAttri() const { return TableAttribute(atQuali); }
    TTxHighlighterAttributes* FunctionAttri() const { return TableAttribute(atFunction); }
    TTxHighlighterAttributes* VariableAttri() const { return TableAttribute(atVariable); }
    TTxHighlighterAttributes* SpecialAttri() const { return TableAttribute(atSpecial); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;
    void ResetLineState() override { leading_ = true; }
    // Inside a token leading_ is as it was before it; every token marked inside holds a byte other
    // than blanks, so after it none is leading.
    void SaveLineState(std::intptr_t (&extra)[2]) const override { extra[0] = leading_ && pos_ == tokenStart_; }
    void RestoreLineState(const std::intptr_t (&extra)[2]) override { leading_ = extra[0] != 0; }

private:
    void Dispatch();
    int WordKind();

    // Only blanks and tabs stand before the current token, so a '!' here opens a comment. Kept as
    // the scan goes, so a scan resumed far into the line need not read back to its start.
    bool leading_ = true;

    // Rows of the attribute table.
    enum TAttributeRow {
        atForm,
        atBlock,
        atKey,
        atComment,
        atQuali,
        atFunction,
        atVariable,
        atSpecial,
        atIdentifier,
        atNumber,
        atSpace,
        atString,
        atSymbol
    };
};
