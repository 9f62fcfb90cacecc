// The CSS highlighter: selectors, known and unknown property names, values, numbers, colours,
// strings and comments; a comment runs over line ends and returns to the range it interrupted.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxHashEntryList;

class TTxCssSyntax : public TTxFamilyHighlighter {
public:
    enum TCssTokenKind {
        tkComment = 0,
        tkProperty = 1,
        tkKeyword = 2,
        tkLineEnd = 3,
        tkSpace = 4,
        tkString = 5,
        tkSymbol = 6,
        tkUndefProperty = 8,
        tkValue = 9,
        tkColor = 10,
        tkNumber = 11
    };
    // The stored range is this byte; inside a comment the second byte holds the range the comment
    // interrupted, so a line scanned from its stored range alone closes the comment correctly.
    enum TCssRange { rsComment = 0, rsDeclaration = 2, rsSelector = 3, rsNextDeclaration = 4, rsValue = 5 };

    explicit TTxCssSyntax(QObject* owner = nullptr);
    ~TTxCssSyntax() override;

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;
    bool IsKnownRange(std::uintptr_t value) const override;

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* PropertyAttri() const { return propertyAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* UndefPropertyAttri() const { return undefPropertyAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* ColorAttri() const { return colorAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
    TTxHighlighterAttributes* TextAttri() const { return textAttri_; }
    TTxHighlighterAttributes* ValueAttri() const { return valueAttri_; }

protected:
    void Scan() override;

private:
    void ScanByte();
    void ScanSelector();
    void ScanCommentBody();
    void ScanWord();

    std::unique_ptr<TTxHashEntryList> keywords_;
    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* propertyAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* undefPropertyAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* colorAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* textAttri_;
    TTxHighlighterAttributes* valueAttri_;
};
