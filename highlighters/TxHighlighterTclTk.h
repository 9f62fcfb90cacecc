// The Tcl/Tk highlighter: two user-editable word lists compared without regard to case, numbers,
// double-quoted strings, '#' and '/' comments.
#pragma once
#include "highlighters/TxHighlighterFamily.h"
#include <memory>

class TStrings;
class TStringList;

class TTxTclTkSyntax : public TTxFamilyHighlighter {
public:
    enum TTclTkTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSecondKeyword,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown
    };

    explicit TTxTclTkSyntax(QObject* owner = nullptr);
    ~TTxTclTkSyntax() override;

    std::string SampleSourceText() const override;
    // True when the word, upper-cased, is in KeyWords.
    bool IsReservedWord(const std::string& word) const override;
    bool ReadFromRegistry(TTxRegistryRoot root, const std::string& keyPath) override;
    bool WriteToRegistry(TTxRegistryRoot root, const std::string& keyPath) override;

    // Sorted lists without duplicates, holding upper-cased words.
    TStrings* KeyWords() const;
    TStrings* SecondKeyWords() const;
    // Take an upper-cased copy of value; the caller's list is left as it is.
    void SetKeyWords(const TStrings& value);
    void SetSecondKeyWords(const TStrings& value);
    // Whether KeyWords differs from the built-in words (case and order aside) and so is stored.
    bool StoresKeyWords() const;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* SecondKeyAttri() const { return TableAttribute(atSecondKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;
    void ResumeToken(int) override { ScanStringBody(); }

private:
    void ScanWord();
    void ScanString();
    void ScanStringBody();
    static constexpr int kResumeStringBody = 1;
    static void AssignUpperCased(TStringList& target, const TStrings& value);

    std::unique_ptr<TStringList> keyWords_;
    std::unique_ptr<TStringList> secondKeyWords_;
    std::string word_;  // the upper-cased word being looked up, kept to reuse its buffer
    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atSecondKey, atNumber, atSpace, atString, atSymbol };
};
