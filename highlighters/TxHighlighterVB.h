// The Visual Basic highlighter, and the scanner it shares with its VBScript twin: keywords,
// "rem" and apostrophe comments, strings, "#" date literals, numbers and symbols, line by line.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// What the two Basic dialects share; they differ in their words, texts and one kind.
class TTxBasicSyntax : public TTxFamilyHighlighter {
public:
    enum TVBTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown
    };

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    // A dialect's table of 134 slots, compared without regard to case; the comment word gets tkComment.
    static TTxKeywordTable MakeWords(const char* keywords, const char* commentWord);

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    // words: the dialect's keywords and its comment word (of kind tkComment).
    TTxBasicSyntax(QObject* owner, const TTxLanguageInfo& info, const TTxKeywordTable& words, int unknownKind);
    void Scan() override;

private:
    void ScanDelimited(char delimiter, bool tripled);

    const TTxKeywordTable& words_;
    int unknownKind_;
    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atNumber, atSpace, atString, atSymbol };
};

class TTxVBSyntax : public TTxBasicSyntax {
public:
    explicit TTxVBSyntax(QObject* owner = nullptr);
    std::string SampleSourceText() const override;
};
