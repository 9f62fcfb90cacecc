// The CORBA IDL highlighter: reserved words and data types, #include and #pragma, comments,
// strings and numbers; digits are not word characters.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// Tokenises CORBA IDL on top of the family base class, which supplies the cursor, the attribute
// table and the range. Scan does the dispatch and hands comments and '#' words to the two private
// scanners. The class adds no data of its own: what has to last between tokens sits in the
// inherited range_.
class TTxIdlSyntax : public TTxFamilyHighlighter {
public:
    enum TIdlTokenKind {
        tkComment,
        tkDatatype,
        tkIdentifier,
        tkKeyword,
        tkLineEnd,
        tkNumber,
        tkPreprocessor,
        tkSpace,
        tkString,
        tkSymbol,
        tkUnknown
    };
    // Scan sets rsNone for anything but rsComment, so a further range would need its own test
    // there.
    enum TIdlRange { rsNone, rsComment };

    explicit TTxIdlSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* DatatypeAttri() const { return TableAttribute(atDatatype); }
    TTxHighlighterAttributes* IdentifierAttri() const { return TableAttribute(atIdentifier); }
    TTxHighlighterAttributes* KeyAttri() const { return TableAttribute(atKey); }
    TTxHighlighterAttributes* NumberAttri() const { return TableAttribute(atNumber); }
    TTxHighlighterAttributes* PreprocessorAttri() const { return TableAttribute(atPreprocessor); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* StringAttri() const { return TableAttribute(atString); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;

private:
    void ScanComment();
    // Relies on the token starting at the '#', since it compares from tokenStart_.
    void ScanPreprocessor();

    // Rows of the attribute table.
    enum TAttributeRow {
        atComment,
        atDatatype,
        atIdentifier,
        atKey,
        atNumber,
        atPreprocessor,
        atSpace,
        atString,
        atSymbol
    };
};
