// The JavaScript highlighter: reserved words, the names of the browser object model and event
// handlers, told apart by exact case although they hash without it.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// Turns JavaScript lines into tokens and offers the attribute for each group of kinds. Scan picks
// the token by its first byte and hands numbers to ScanNumber, while range_ remembers an open
// block comment between lines. The accessors read the rows that the constructor has filled.
class TTxJScriptSyntax : public TTxFamilyHighlighter {
public:
    enum TJScriptTokenKind {
        tkComment,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown,
        tkNonReservedKey,
        tkEvent
    };
    // Only block comments span lines, so one state besides rsNone is enough.
    enum TJScriptRange { rsNone, rsComment };

    explicit TTxJScriptSyntax(QObject* owner = nullptr);

    // Describes identifier characters to callers; Scan uses its own set for words.
    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NonReservedKeyAttri() const { return TableAttribute(atNonReservedKey); }
    TTxHighlighterAttributes* EventAttri() const { return TableAttribute(atEvent); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;

private:
    void ScanNumber();

    // Rows of the attribute table.
    enum TAttributeRow {
        // The constructor fills the table under these names and the accessors read it back with
        // them, so a new row needs an entry in both places.
        atComment,
        atIdentifier,
        atKey,
        atNonReservedKey,
        atEvent,
        atNumber,
        atSpace,
        atString,
        atSymbol
    };
};
