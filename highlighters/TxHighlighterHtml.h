// The HTML highlighter: text with character references, comments, known and unknown tag names,
// attribute names and values; tags, comments and quoted values run over line ends.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxHTMLSyntax : public TTxFamilyHighlighter {
public:
    enum THtmlTokenKind {
        tkReference,
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkSpace,
        tkSymbol,
        tkText,
        tkUnknownTag,
        tkValue
    };
    enum THtmlRange {
        rsReference = 0,
        rsComment = 1,
        rsTagName = 2,
        rsInTag = 3,
        rsText = 4,
        rsValue = 6,
        rsSingleQuoted = 7,
        rsDoubleQuoted = 8
    };

    explicit TTxHTMLSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;
    bool IsKnownRange(std::uintptr_t value) const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* TextAttri() const { return TableAttribute(atText); }
    TTxHighlighterAttributes* UndefKeyAttri() const { return TableAttribute(atUndefKey); }
    TTxHighlighterAttributes* ValueAttri() const { return TableAttribute(atValue); }
    TTxHighlighterAttributes* AndAttri() const { return TableAttribute(atAnd); }

protected:
    void Scan() override;
    void ResetLineState() override { entityLen_ = 0; }
    void SaveLineState(std::intptr_t (&extra)[2]) const override { extra[0] = entityLen_; }
    void RestoreLineState(const std::intptr_t (&extra)[2]) override { entityLen_ = static_cast<int>(extra[0]); }

private:
    void ScanByte();
    void ScanSpace();
    void ScanOpenTag();
    void ScanComment();
    void ScanText();
    void ScanReference();
    void ScanWord();
    void ScanValue();
    // Past '&', '#', an 'x' and the digits; answers whether a ';' follows them.
    bool SkipNumericReference();

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atSpace, atSymbol, atText, atUndefKey, atValue, atAnd };
    // Length of the named entity the text scan stopped at, '&' to ';' (0: none); only the next
    // token reads it, so it never outlives the line.
    int entityLen_ = 0;
};
