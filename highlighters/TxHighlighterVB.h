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

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

protected:
    // words: the dialect's keywords and its comment word (of kind tkComment).
    TTxBasicSyntax(QObject* owner, const TTxLanguageInfo& info, const TTxKeywordTable& words, int unknownKind);
    void Scan() override;

private:
    void ScanDelimited(char delimiter, bool tripled);

    const TTxKeywordTable& words_;
    int unknownKind_;
    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
};

class TTxVBSyntax : public TTxBasicSyntax {
public:
    explicit TTxVBSyntax(QObject* owner = nullptr);
    std::string SampleSourceText() const override;
};
