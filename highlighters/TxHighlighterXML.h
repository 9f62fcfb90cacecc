// The XML highlighter: element and attribute names, namespace declarations, values and references,
// comments, processing instructions, CDATA and DOCTYPE; every construct runs over line ends.
#pragma once
#include "highlighters/TxHighlighterFamily.h"

class TTxXMLSyntax : public TTxFamilyHighlighter {
public:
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

    TTxHighlighterAttributes* ElementAttri() const { return elementAttri_; }
    TTxHighlighterAttributes* TextAttri() const { return textAttri_; }
    TTxHighlighterAttributes* SpaceAttri() const { return spaceAttri_; }
    TTxHighlighterAttributes* EntityRefAttri() const { return entityRefAttri_; }
    TTxHighlighterAttributes* ProcessingInstructionAttri() const { return processingInstructionAttri_; }
    TTxHighlighterAttributes* CDATAAttri() const { return cdataAttri_; }
    TTxHighlighterAttributes* CommentAttri() const { return commentAttri_; }
    TTxHighlighterAttributes* DocTypeAttri() const { return docTypeAttri_; }
    TTxHighlighterAttributes* AttributeAttri() const { return attributeAttri_; }
    TTxHighlighterAttributes* NamespaceAttributeAttri() const { return namespaceAttributeAttri_; }
    TTxHighlighterAttributes* AttributeValueAttri() const { return attributeValueAttri_; }
    TTxHighlighterAttributes* NamespaceAttributeValueAttri() const { return namespaceAttributeValueAttri_; }
    TTxHighlighterAttributes* SymbolAttri() const { return symbolAttri_; }

protected:
    void Scan() override;

private:
    void ScanByte();
    void ScanMarkupOpener();
    void ScanInRange();
    void ScanText();
    void ScanComment();
    // Processing instructions and CDATA: to the end of the line or a '>' right after closer.
    void ScanUntilClose(int kind, unsigned char closer);
    void ScanDocType();
    void ScanName();
    void ScanAfterAttribute(bool ns);
    void ScanQuotedValue(unsigned char quote, int kind, std::uintptr_t referenceRange);
    void ScanReference(int kind, std::uintptr_t backRange);

    TTxHighlighterAttributes* elementAttri_;
    TTxHighlighterAttributes* textAttri_;
    TTxHighlighterAttributes* spaceAttri_;
    TTxHighlighterAttributes* entityRefAttri_;
    TTxHighlighterAttributes* processingInstructionAttri_;
    TTxHighlighterAttributes* cdataAttri_;
    TTxHighlighterAttributes* commentAttri_;
    TTxHighlighterAttributes* docTypeAttri_;
    TTxHighlighterAttributes* attributeAttri_;
    TTxHighlighterAttributes* namespaceAttributeAttri_;
    TTxHighlighterAttributes* attributeValueAttri_;
    TTxHighlighterAttributes* namespaceAttributeValueAttri_;
    TTxHighlighterAttributes* symbolAttri_;
    bool wantBracesParsed_ = false;
};
