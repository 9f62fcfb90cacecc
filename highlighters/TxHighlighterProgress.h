// The Progress 4GL highlighter: hyphenated keywords in four lists, strings, preprocessor lines
// that continue after a tilde, and comments and brace references that nest across lines with
// their depth carried in the range value.
#pragma once
#include "editor/TxHighlighterHashEntries.h"
#include "highlighters/TxHighlighterFamily.h"
#include <vector>

class TTxProgressSyntax : public TTxFamilyHighlighter {
public:
    enum TProgressTokenKind {
        tkComment,
        tkEvent,
        tkIdentifier,
        tkInclude,
        tkKeyword,
        tkNonReservedKey,
        tkLineEnd,
        tkNumber,
        tkPreprocessor,
        tkSpace,
        tkDatatype,
        tkString,
        tkSymbol,
        tkUnknown
    };
    enum TProgressRange { rsNone, rsInclude, rsPreprocessorLine, rsPreprocessorBrace, rsComment };

    struct WordList {
        const char* words;  // separated by single spaces
        int kind;
    };
    // The keyword lists in the order they are added.
    static const std::vector<WordList>& WordLists();

    explicit TTxProgressSyntax(QObject* owner = nullptr);

    // Low 16 bits the range, high 16 bits the depth of the open comment or brace reference.
    std::uintptr_t RangeState() const override;
    void RestoreRange(std::uintptr_t value) override;
    void ClearRange() override;
    bool IsKnownRange(std::uintptr_t value) const override;
    TTxCharSet IdentifierCharSet() const override { return identChars_; }
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* EventAttri() const { return TableAttribute(atEvent); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* IncludeAttri() const { return TableAttribute(atInclude); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NonReservedKeyAttri() const { return TableAttribute(atNonReservedKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* PreprocessorAttri() const { return TableAttribute(atPreprocessor); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* DataTypeAttri() const { return TableAttribute(atDataType); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;
    // Only the depth of the construct the range names is ever read.
    void SaveLineState(std::intptr_t (&extra)[2]) const override { extra[0] = OpenDepth(); }
    void RestoreLineState(const std::intptr_t (&extra)[2]) override { SetOpenDepth(static_cast<int>(extra[0])); }
    void ResumeToken(int) override { ScanPreprocessorLine(); }

private:
    unsigned WordHash(const char* p, int& len) const;
    int KeywordKind(const char* p, int& len) const;
    // The depth of the comment or brace reference the range names (0 for any other range), and
    // setting it (the others are cleared).
    int OpenDepth() const;
    void SetOpenDepth(int depth);

    void ScanPreprocessorLine();
    static constexpr int kResumePreprocessor = 1;
    void ScanComment();
    void ScanBraceReference(int& depth);

    int commentDepth_ = 0;
    int includeDepth_ = 0;
    int preprocessorDepth_ = 0;
    TTxCharSet identChars_;
    TTxHashEntryList keywords_;

    // Rows of the attribute table.
    enum TAttributeRow {
        atComment,
        atEvent,
        atIdentifier,
        atInclude,
        atKey,
        atNonReservedKey,
        atNumber,
        atPreprocessor,
        atSpace,
        atDataType,
        atString,
        atSymbol
    };
};
