// The MS-DOS batch highlighter: rem and "::" comment lines, "%" variables, numbers, keywords.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// Every token is decided within its own line; Scan uses no range, so nothing has to be restored
// when scanning starts at a later line.
class TTxBatSyntax : public TTxFamilyHighlighter {
public:
    // tkUnknown has no attribute row of its own and is shown with the identifier's. tkLineEnd is
    // mapped to no attribute.
    enum TBatTokenKind { tkComment, tkIdentifier, tkKeyword, tkLineEnd, tkNumber, tkSpace, tkUnknown, tkVariable };

    explicit TTxBatSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* VariableAttri() const { return TableAttribute(atVariable); }

protected:
    // Must test for rem before looking up words, since both start with a letter.
    void Scan() override;

private:
    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atNumber, atSpace, atVariable };
};
