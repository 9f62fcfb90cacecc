// The AWK highlighter: keywords, built-in functions and variables, "next file", "$" fields,
// numbers, strings, '#' comments and operators, line by line.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// Splits AWK text into tokens within one line, keeping no range from line to line. Scan chooses by
// the current character and hands words, quotes and leftover signs to ScanWord, ScanString and
// ScanOperator, which advance the position and set the kind.
class TTxAWKSyntax : public TTxFamilyHighlighter {
public:
    enum TAwkTokenKind {
        tkComment,
        // Also given to brackets, a lone "&", "|" or "?", a "$" that starts no one-digit field,
        // and an unclosed string.
        tkIdentifier,
        tkInternalFunction,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkSystemValue
    };

    explicit TTxAWKSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* InterFuncAttri() const { return TableAttribute(atInterFunc); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* SysVarAttri() const { return TableAttribute(atSysVar); }

protected:
    void Scan() override;
    // The argument can be ignored because kResumeStringBody is the only resume value this class
    // marks; the opening quote is already behind, so the body scanner is entered directly.
    void ResumeToken(int) override { ScanStringBody(); }

private:
    void ScanWord();
    void ScanString();
    void ScanStringBody();
    static constexpr int kResumeStringBody = 1;
    void ScanOperator(unsigned char c);

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atInterFunc, atKey, atNumber, atSpace, atString, atSymbol, atSysVar };
};
