// The Galaxy highlighter: order and report files of a space strategy game, with command words
// from a list the owner can replace, ';' comments and message blocks between '@' lines.
#pragma once
#include "highlighters/TxHighlighterFamily.h"
#include "platform/Strings.h"

class TTxGalaxySyntax : public TTxFamilyHighlighter {
public:
    enum TGalaxyTokenKind { tkComment, tkIdentifier, tkKeyword, tkLineEnd, tkSpace, tkMessage, tkUnknown };
    enum TGalaxyRange { rsNone, rsMessage };

    explicit TTxGalaxySyntax(QObject* owner = nullptr);

    bool IsReservedWord(const std::string& word) const override;
    bool LineEndRange(std::string_view line, std::uintptr_t range, std::uintptr_t& end) const override;
    // The keyword list goes with the attributes, as the value "KeyWords" of the key.
    bool ReadFromRegistry(TTxRegistryRoot root, const std::string& keyPath) override;
    bool WriteToRegistry(TTxRegistryRoot root, const std::string& keyPath) override;

    const TStringList& KeyWords() const { return keyWords_; }
    // Takes the words upper-cased; the given list is left as it was.
    void SetKeyWords(const TStrings* value);

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* MessageAttri() const { return TableAttribute(atMessage); }

protected:
    void Scan() override;
    void ResumeToken(int resume) override;

private:
    void Dispatch();
    void ScanWord();
    static constexpr int kResumeWord = 1;
    void ContinueMessage();

    TTxKeyWordList keyWords_;
    // Rows of the attribute table.
    enum TAttributeRow { atComment, atIdentifier, atKey, atSpace, atMessage, atSymbol };
};
