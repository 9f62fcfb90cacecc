// The General highlighter: colours any text by rules its owner sets: a keyword list, the comment
// styles that exist, the string delimiter, '#' preprocessor lines and the word characters.
#pragma once
#include "highlighters/TxHighlighterFamily.h"
#include "platform/Set.h"
#include "platform/Strings.h"

enum TCommentStyle { csAnsiStyle, csPasStyle, csCStyle, csAsmStyle, csBasStyle, csCPPStyle };
using TCommentStyles = TSet<TCommentStyle>;
enum TStringDelim { sdSingleQuote, sdDoubleQuote };

class TTxGeneralSyntax : public TTxFamilyHighlighter {
public:
    enum TGeneralTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkDirective,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown
    };
    enum TGeneralRange { rsAnsiComment = 1, rsBraceComment, rsCComment, rsNone };

    explicit TTxGeneralSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return identChars_; }
    bool IsReservedWord(const std::string& word) const override;
    // The keyword list goes with the attributes, as the value "KeyWords" of the key.
    bool ReadFromRegistry(TTxRegistryRoot root, const std::string& keyPath) override;
    bool WriteToRegistry(TTxRegistryRoot root, const std::string& keyPath) override;
    // No filter of its own: whatever the owner sets is stored.
    bool StoresDefaultFilter() const override { return true; }

    const TStringList& KeyWords() const { return keyWords_; }
    // Takes the words upper-cased; the given list is left as it was.
    void SetKeyWords(const TStrings* value);
    TCommentStyles Comments() const { return comments_; }
    void SetComments(TCommentStyles value);
    bool DetectPreprocessor() const { return detectPreprocessor_; }
    void SetDetectPreprocessor(bool value);
    TStringDelim StringDelim() const { return stringDelim_ == '\'' ? sdSingleQuote : sdDoubleQuote; }
    void SetStringDelim(TStringDelim value);
    // Every member of the identifier set in ascending order, all 256 where the set is full.
    std::string IdentifierChars() const;
    void SetIdentifierChars(const std::string& value);

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* PreprocessorAttri() const { return TableAttribute(atPreprocessor); }

protected:
    void Scan() override;

private:
    void Dispatch();
    void ScanNumber();
    void ScanString();
    void OpenComment(int openerLength, TGeneralRange range);
    void ContinueComment();

    TTxKeyWordList keyWords_;
    TCommentStyles comments_;
    char stringDelim_ = '\'';
    TTxCharSet identChars_;
    bool detectPreprocessor_ = false;

    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atNumber, atSpace, atString, atSymbol, atPreprocessor };
};
