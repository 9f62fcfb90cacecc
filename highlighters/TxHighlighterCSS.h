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

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* PropertyAttri() const { return TableAttribute(atProperty); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* UndefPropertyAttri() const { return TableAttribute(atUndefProperty); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* ColorAttri() const { return TableAttribute(atColor); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* TextAttri() const { return TableAttribute(atText); }
    TTxHighlighterAttributes* ValueAttri() const { return TableAttribute(atValue); }

protected:
    void Scan() override;
    void ResumeToken(int resume) override { ScanRun(resume); }

private:
    void ScanByte();
    void ScanSelector();
    void ScanCommentBody();
    void ScanWord();
    // The rest of a selector, a value or a property name, each up to a byte of its own; the run's
    // resume code names it.
    enum TRun { ruSelector = 1, ruValue, ruProperty };
    void ScanRun(int run);

    std::unique_ptr<TTxHashEntryList> keywords_;
    // Rows of the attribute table.
    enum TAttributeRow {
        atComment,
        atProperty,
        atKey,
        atUndefProperty,
        atSpace,
        atColor,
        atNumber,
        atString,
        atSymbol,
        atText,
        atValue
    };
};
