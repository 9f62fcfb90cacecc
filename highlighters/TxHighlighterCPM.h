// The COAS Product Manager report highlighter: four keyword kinds, S_ and V_ variables, and
// brace comments that nest across lines with their depth carried in the range value.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// Splits CPM report source into coloured tokens, carrying an unfinished brace comment from one
// line to the next. The state between lines is the inherited range plus braceDepth_, and
// RangeState and RestoreRange must pack and unpack the two the same way. For a scan resumed inside
// a line, SaveLineState and RestoreLineState carry the depth, and ResumeToken goes on with a
// string body. The attribute getters read rows of one table, by the indexes in TAttributeRow.
class TTxCPMSyntax : public TTxFamilyHighlighter {
public:
    enum TCPMTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkSpace,
        tkSQLKeyword,
        tkString,
        tkSymbol,
        tkSpecialVariable,
        tkSystem,
        tkVariable,
        tkNumber,
        tkUnknown
    };
    // The comment range is 0 and the neutral one 1, so a zeroed range byte means "inside a
    // comment". A comment two braces deep is stored as 2 * 65536 + 0 = 131072.
    enum TCPMRange { rsBraceComment, rsNone };

    explicit TTxCPMSyntax(QObject* owner = nullptr);

    // The brace depth times 65536 plus the range byte.
    std::uintptr_t RangeState() const override;
    void RestoreRange(std::uintptr_t value) override;
    void ClearRange() override;
    bool IsKnownRange(std::uintptr_t value) const override;
    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* SQLKeyAttri() const { return TableAttribute(atSQLKey); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* SpecialVarAttri() const { return TableAttribute(atSpecialVar); }
    TTxHighlighterAttributes* SystemAttri() const { return TableAttribute(atSystem); }
    TTxHighlighterAttributes* VariableAttri() const { return TableAttribute(atVariable); }

protected:
    void Scan() override;
    // Only the first slot is used; extra[1] is left as the caller had it.
    void SaveLineState(std::intptr_t (&extra)[2]) const override { extra[0] = braceDepth_; }
    void RestoreLineState(const std::intptr_t (&extra)[2]) override { braceDepth_ = static_cast<int>(extra[0]); }
    // The resume code is ignored because kResumeStringBody is the only one declared here.
    void ResumeToken(int) override { ScanStringBody(); }

private:
    void ScanBraceComment();
    void ScanStringBody();
    static constexpr int kResumeStringBody = 1;

    int braceDepth_ = 0;

    // Rows of the attribute table.
    enum TAttributeRow {
        atComment,
        atIdentifier,
        atKey,
        atNumber,
        atSpace,
        atSQLKey,
        atString,
        atSymbol,
        atSpecialVar,
        atSystem,
        atVariable
    };
};
