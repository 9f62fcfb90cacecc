// The Inno Setup highlighter: sections, keys, parameters, constants in braces, values, comments.
#pragma once
#include "editor/TxHighlighterHashEntries.h"
#include "highlighters/TxHighlighterFamily.h"

// Declares a highlighter that sorts Inno Setup script text into token kinds and gives each
// attribute a fixed row in a table. Scan is the entry that the base class calls, with separate
// scanners for words, braces and semicolons. The public accessors only look up rows through
// TableAttribute.
class TTxInnoSyntax : public TTxFamilyHighlighter {
public:
    enum TInnoTokenKind {
        // These kinds do not match the attribute rows one to one: there are thirteen kinds and
        // eleven rows, so a kind must not be used as a row index.
        tkComment, tkConstant, tkIdentifier, tkKeyword, tkKeyOrParameter, tkLineEnd, tkNumber, tkParameter,
        tkSection, tkSpace, tkString, tkSymbol, tkUnknown
    };

    explicit TTxInnoSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override { return LatinIdentChars(); }

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* InvalidAttri() const { return TableAttribute(atInvalid); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* ConstantAttri() const { return TableAttribute(atConstant); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }
    TTxHighlighterAttributes* ParameterAttri() const { return TableAttribute(atParameter); }
    TTxHighlighterAttributes* SectionAttri() const { return TableAttribute(atSection); }

protected:
    void Scan() override;

private:
    // The word's length goes back through len; as a const method it leaves advancing to the
    // caller.
    int KeywordKind(int& len) const;
    void ScanWord();
    void ScanBrace();
    void ScanSemicolon();

    // Held by value, so the list lives and dies with its highlighter.
    TTxHashEntryList keywords_;
    // Rows of the attribute table.
    enum TAttributeRow {
        atComment,
        atIdentifier,
        atInvalid,
        atKey,
        atNumber,
        atSpace,
        atString,
        atConstant,
        atSymbol,
        atParameter,
        atSection
    };
};
