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

    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* EventAttri() const { return eventAttri_; }
    TTxHighlighterAttributes* IdentifierAttri() const { return identifierAttri_; }
    TTxHighlighterAttributes* IncludeAttri() const { return includeAttri_; }
    TTxHighlighterAttributes* KeyAttri() const { return keyAttri_; }
    TTxHighlighterAttributes* NonReservedKeyAttri() const { return nonReservedKeyAttri_; }
    TTxHighlighterAttributes* NumberAttri() const { return numberAttri_; }
    TTxHighlighterAttributes* PreprocessorAttri() const { return preprocessorAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* DataTypeAttri() const { return dataTypeAttri_; }
    TTxHighlighterAttributes* StringAttri() const { return stringAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

protected:
    void Scan() override;

private:
    unsigned WordHash(const char* p, int& len) const;
    int KeywordKind(const char* p, int& len) const;

    void ScanPreprocessorLine();
    void ScanComment();
    void ScanBraceReference(int& depth);

    int commentDepth_ = 0;
    int includeDepth_ = 0;
    int preprocessorDepth_ = 0;
    TTxCharSet identChars_;
    TTxHashEntryList keywords_;

    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* eventAttri_;
    TTxHighlighterAttributes* identifierAttri_;
    TTxHighlighterAttributes* includeAttri_;
    TTxHighlighterAttributes* keyAttri_;
    TTxHighlighterAttributes* nonReservedKeyAttri_;
    TTxHighlighterAttributes* numberAttri_;
    TTxHighlighterAttributes* preprocessorAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* dataTypeAttri_;
    TTxHighlighterAttributes* stringAttri_;
    TTxHighlighterAttributes* symbolAttri_;
};
