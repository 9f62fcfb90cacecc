// The Cache Object Script highlighter: labels in the first column, commands looked up only in
// command position, "$" functions, "##" class references, directives, indirection, and embedded
// SQL and HTML blocks that may run over several lines.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxCacheSyntax : public TTxFamilyHighlighter {
public:
    enum TCacheTokenKind {
        tkClass,
        tkComment,
        tkFunction,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkDirective,
        tkSpace,
        tkString,
        tkSymbol,
        tkIndirect,
        tkLabel,
        tkMacro,
        tkUserFunction,
        tkEmbedded,
        tkEmbeddedText,
        tkUnknown
    };
    enum TCacheRange { rsNone, rsEmbeddedSQL, rsEmbeddedHTML, rsCommand };

    explicit TTxCacheSyntax(QObject* owner = nullptr);

    // The low byte is the range; inside an embedded block bit 8 holds the first-bracket flag and
    // the bits from 16 up the bracket depth, so a block continued on later lines needs nothing else.
    std::uintptr_t RangeState() const override;
    void RestoreRange(std::uintptr_t value) override;
    void ClearRange() override;
    bool IsKnownRange(std::uintptr_t value) const override;
    TTxCharSet IdentifierCharSet() const override;

    TTxHighlighterAttributes* ClassAttri() const { return TableAttribute(atClass); }
    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* FunctionAttri() const { return TableAttribute(atFunction); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* PreprocesorAttri() const { return TableAttribute(atPreprocesor); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* IndirectAttri() const { return TableAttribute(atIndirect); }
    TTxHighlighterAttributes* LabelAttri() const { return TableAttribute(atLabel); }
    TTxHighlighterAttributes* MacroAttri() const { return TableAttribute(atMacro); }
    TTxHighlighterAttributes* UserFunctionAttri() const { return TableAttribute(atUserFunction); }
    TTxHighlighterAttributes* EmbededSQLandHTMLAttri() const { return TableAttribute(atEmbededSQLandHTML); }
    TTxHighlighterAttributes* EmbededTextAttri() const { return TableAttribute(atEmbededText); }

protected:
    void Scan() override;
    void ResetLineState() override;
    void SaveLineState(std::intptr_t (&extra)[2]) const override;
    void RestoreLineState(const std::intptr_t (&extra)[2]) override;

private:
    void Dispatch();
    void ScanSpace();
    void ScanWord();
    void ScanHash();
    void ScanDollar();
    void ScanAmpersand();
    void ScanEmbedded();

    int bracketDepth_ = 0;
    bool firstBracket_ = false;
    bool commandPosition_ = false;
    // Only blanks and '#' stand before the current token, so a '#' here is a directive. Kept as
    // the scan goes, so a scan resumed far into the line need not read back to its start.
    bool leading_ = true;

    // Rows of the attribute table.
    enum TAttributeRow {
        atClass,
        atComment,
        atFunction,
        atIdentifier,
        atKey,
        atNumber,
        atPreprocesor,
        atSpace,
        atString,
        atSymbol,
        atIndirect,
        atLabel,
        atMacro,
        atUserFunction,
        atEmbededSQLandHTML,
        atEmbededText
    };
};
