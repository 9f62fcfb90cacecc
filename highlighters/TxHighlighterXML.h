// The XML highlighter: element and attribute names, namespace declarations, values and references,
// comments, processing instructions, CDATA and DOCTYPE; every construct runs over line ends.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

// Colours XML by keeping its place in the markup as a range, one value per position, that survives
// from line to line. Scan sends each call to a scanner chosen by the range, and that scanner sets
// both the token kind and the range for the next call. The token kind selects a row of the
// attribute table, which the accessors expose for changing colours.
class TTxXMLSyntax : public TTxFamilyHighlighter {
public:
    // Kinds are finer than colours: the five reference kinds share one row, and so do the three
    // symbol kinds. tkLineEnd has no row.
    enum TXmlTokenKind {
        tkSingleQuotedValue,
        tkSingleQuotedReference,
        tkAttributeName,
        tkCData,
        tkComment,
        tkElementName,
        tkReference,
        tkValueSymbol,
        tkLineEnd,
        tkProcessingInstruction,
        tkDoubleQuotedValue,
        tkDoubleQuotedReference,
        tkSpace,
        tkSymbol,
        tkText,
        tkNsSingleQuotedValue,
        tkNsSingleQuotedReference,
        tkNsAttributeName,
        tkNsValueSymbol,
        tkNsDoubleQuotedValue,
        tkNsDoubleQuotedReference,
        tkDocType
    };
    // Each quoted range has a partner range for references, in plain and namespace form, so that
    // after a reference the scan returns to the right quote and colour. Keep rsDocTypeSubset last,
    // since the constructor derives the number of ranges from it.
    enum TXmlRange {
        rsSingleQuoted,
        rsSingleQuotedReference,
        rsInTag,
        rsCData,
        rsComment,
        rsTagName,
        rsReference,
        rsAfterAttribute,
        rsProcessingInstruction,
        rsDoubleQuoted,
        rsDoubleQuotedReference,
        rsText,
        rsNsSingleQuoted,
        rsNsSingleQuotedReference,
        rsNsAfterAttribute,
        rsNsDoubleQuoted,
        rsNsDoubleQuotedReference,
        rsDocType,
        rsDocTypeSubset
    };

    explicit TTxXMLSyntax(QObject* owner = nullptr);

    TTxCharSet IdentifierCharSet() const override;
    std::string SampleSourceText() const override;

    // Stored with the settings only; no scanning rule depends on it.
    bool WantBracesParsed() const { return wantBracesParsed_; }
    void SetWantBracesParsed(bool value) { wantBracesParsed_ = value; }

    TTxHighlighterAttributes* ElementAttri() const { return TableAttribute(atElement); }
    TTxHighlighterAttributes* TextAttri() const { return TableAttribute(atText); }
    TTxHighlighterAttributes* SpaceAttri() const { return TableAttribute(atSpace); }
    TTxHighlighterAttributes* EntityRefAttri() const { return TableAttribute(atEntityRef); }
    TTxHighlighterAttributes* ProcessingInstructionAttri() const { return TableAttribute(atProcessingInstruction); }
    TTxHighlighterAttributes* CDATAAttri() const { return TableAttribute(atCDATA); }
    TTxHighlighterAttributes* CommentAttri() const { return TableAttribute(atComment); }
    TTxHighlighterAttributes* DocTypeAttri() const { return TableAttribute(atDocType); }
    TTxHighlighterAttributes* AttributeAttri() const { return TableAttribute(atAttribute); }
    TTxHighlighterAttributes* NamespaceAttributeAttri() const { return TableAttribute(atNamespaceAttribute); }
    TTxHighlighterAttributes* AttributeValueAttri() const { return TableAttribute(atAttributeValue); }
    TTxHighlighterAttributes* NamespaceAttributeValueAttri() const { return TableAttribute(atNamespaceAttributeValue); }
    TTxHighlighterAttributes* SymbolAttri() const { return TableAttribute(atSymbol); }

protected:
    void Scan() override;

private:
    void ScanByte();
    void ScanMarkupOpener();
    // Expects ScanByte to have dealt with line ends, blanks and angle brackets at the cursor.
    void ScanInRange();
    void ScanText();
    void ScanComment();
    // Processing instructions and CDATA: to the end of the line or a '>' right after closer.
    void ScanUntilClose(int kind, unsigned char closer);
    void ScanDocType();
    void ScanName();
    void ScanAfterAttribute(bool ns);
    // The three arguments belong together: a double quote goes with tkDoubleQuotedValue and
    // rsDoubleQuotedReference. A mismatch would resume the value under the other quote after a
    // reference.
    void ScanQuotedValue(unsigned char quote, int kind, std::uintptr_t referenceRange);
    // backRange is the range that held the '&', either rsText or one of the quoted ranges.
    void ScanReference(int kind, std::uintptr_t backRange);

    // Rows of the attribute table.
    enum TAttributeRow {
        // The accessors look rows up by these values, and the constructor's table lists them in
        // the same order; change both together.
        atElement,
        atText,
        atSpace,
        atEntityRef,
        atProcessingInstruction,
        atCDATA,
        atComment,
        atDocType,
        atAttribute,
        atNamespaceAttribute,
        atAttributeValue,
        atNamespaceAttributeValue,
        atSymbol
    };
    bool wantBracesParsed_ = false;
};
