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

    TTxHighlighterAttributes* ClassAttri() const { return classAttri_; }
    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* FunctionAttri() const { return functionAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* PreprocesorAttri() const { return preprocesorAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }
    TTxHighlighterAttributes* IndirectAttri() const { return indirectAttri_; }
    TTxHighlighterAttributes* LabelAttri() const { return labelAttri_; }
    TTxHighlighterAttributes* MacroAttri() const { return macroAttri_; }
    TTxHighlighterAttributes* UserFunctionAttri() const { return userFunctionAttri_; }
    TTxHighlighterAttributes* EmbededSQLandHTMLAttri() const { return embededSQLandHTMLAttri_; }
    TTxHighlighterAttributes* EmbededTextAttri() const { return embededTextAttri_; }

protected:
    void Scan() override;
    void ResetLineState() override;

private:
    void ScanSpace();
    void ScanWord();
    void ScanHash();
    void ScanDollar();
    void ScanAmpersand();
    void ScanEmbedded();

    int bracketDepth_ = 0;
    bool firstBracket_ = false;
    bool commandPosition_ = false;

    TTxHighlighterAttributes* classAttri_;
    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* functionAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* preprocesorAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    TTxHighlighterAttributes* indirectAttri_;
    TTxHighlighterAttributes* labelAttri_;
    TTxHighlighterAttributes* macroAttri_;
    TTxHighlighterAttributes* userFunctionAttri_;
    TTxHighlighterAttributes* embededSQLandHTMLAttri_;
    TTxHighlighterAttributes* embededTextAttri_;
};
