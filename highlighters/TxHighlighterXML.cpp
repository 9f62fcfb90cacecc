// The XML highlighter: one range per position in the markup, no keyword table.
#include "highlighters/TxHighlighterXML.h"
#include "platform/CodePage.h"
#include <cstring>

namespace {

using X = TTxXMLSyntax;

// Cuts XML into tokens with a state machine whose state is range_, which also carries an
// unfinished construct over to the next line. Scan picks a scanner by range; that scanner moves
// pos_, sets tokenKind_ and chooses the range for the next call. A tag runs from rsText through
// the tag name, attribute name, after-attribute and quoted ranges, back to rsInTag after each
// value, and '>' returns it to rsText. Namespace declarations follow a parallel set of ranges, so
// their values and references keep separate colours.
const TTxCharSet& NameChars()
{
    // The range from '0' to ':' covers the digits and the colon that follows '9' in ASCII, so a
    // prefixed name such as "xs:element" is one token.
    static const TTxCharSet set = CharSetOf("-._") | CharRange('0', ':') | CharRange('A', 'Z') | CharRange('a', 'z');
    return set;
}

const char* const kFilter = "XML Files (*.xml;*.xsd;*.xsl;*.xslt;*.dtd)|*.xml;*.xsd;*.xsl;*.xslt;*.dtd";

}  // namespace

// rsText is the range for plain content. rsDocTypeSubset + 1 equals the number of ranges, 19,
// because that enumerator is the last; a range appended after it must take its place here.
TTxXMLSyntax::TTxXMLSyntax(QObject* owner)
    : TTxFamilyHighlighter(owner, TTxLanguageInfo{"XML", kFilter, tkLineEnd, rsText, rsDocTypeSubset + 1, false, true})
{
    AddAttributes({
        {atElement, "Element Name", {tkElementName}, siKeyword, 0x000080, {fsBold}},
        {atText, "Text", {tkText}, siNone, 0x000000, {fsBold}},
        {atSpace, "Whitespace", {tkSpace}, siWhitespace},
        {atEntityRef,
         "Entity Reference",
         {tkSingleQuotedReference, tkReference, tkDoubleQuotedReference, tkNsSingleQuotedReference,
          tkNsDoubleQuotedReference},
         siNone,
         0xFF0000,
         {fsBold}},
        {atProcessingInstruction, "Processing Instruction", {tkProcessingInstruction}, siNone, 0xFF0000},
        {atCDATA, "CDATA Section", {tkCData}, siNone, 0x008080, {fsItalic}},
        {atComment, "Comment", {tkComment}, siComment, 0x808080, {fsBold, fsItalic}, 0xC0C0C0},
        {atDocType, "DOCTYPE Section", {tkDocType}, siNone, 0xFF0000, {fsItalic}},
        {atAttribute, "Attribute Name", {tkAttributeName}, siIdentifier, 0x000080},
        {atNamespaceAttribute, "Namespace Attribute Name", {tkNsAttributeName}, siNone, 0x0000FF},
        {atAttributeValue, "Attribute Value", {tkSingleQuotedValue, tkDoubleQuotedValue}, siNone, 0x800000, {fsBold}},
        {atNamespaceAttributeValue,
         "Namespace Attribute Value",
         {tkNsSingleQuotedValue, tkNsDoubleQuotedValue},
         siNone,
         0x0000FF,
         {fsBold}},
        {atSymbol, "Symbol", {tkValueSymbol, tkSymbol, tkNsValueSymbol}, siSymbol, 0xFF0000},
    });
    FinishConstruction();
}

TTxCharSet TTxXMLSyntax::IdentifierCharSet() const
{
    // This set is separate from NameChars, which decides where ScanName stops; changing one leaves
    // the other as it was.
    return LatinIdentChars() | CharSetOf("-.");
}

std::string TTxXMLSyntax::SampleSourceText() const
{
    return "<?xml version=\"1.0\"?>\r\n"
           "<!DOCTYPE root [\r\n"
           "  ]>\r\n"
           "<!-- Comment -->\r\n"
           "<root version=\"&test;\">\r\n"
           "  <![CDATA[ **CDATA section** ]]>\r\n"
           "</root>";
}

// The ranges named here treat blanks or '<' in their own way. The rest go through ScanByte, which
// handles line ends, blanks and angle brackets before the range gets its turn.
void TTxXMLSyntax::Scan()
{
    switch (range_) {
    case rsCData:
        ScanUntilClose(tkCData, ']');
        break;
    case rsComment:
        ScanComment();
        break;
    case rsProcessingInstruction:
        ScanUntilClose(tkProcessingInstruction, '?');
        break;
    case rsText:
        ScanText();
        break;
    case rsDocType:
    case rsDocTypeSubset:
        ScanDocType();
        break;
    default:
        ScanByte();
    }
}

void TTxXMLSyntax::ScanByte()
{
    const unsigned char c = Cur();
    // Must come before the blank test, since line end bytes are also below 33 and would be taken
    // as a blank run.
    if (ScanLineEnd(tkSpace))
        return;
    if (c <= 32) {
        // The range stays as it is, so an attribute value continued on an indented line goes on
        // after the blanks.
        SkipBlankRun();
        tokenKind_ = tkSpace;
    } else if (c == '<') {
        ScanMarkupOpener();
    } else if (c == '>') {
        ++pos_;
        tokenKind_ = tkSymbol;
        range_ = rsText;
    } else {
        ScanInRange();
    }
}

void TTxXMLSyntax::ScanMarkupOpener()
{
    ++pos_;
    // The slash of an end tag joins the '<', so "</" is one symbol and the name follows in
    // rsTagName.
    if (Cur() == '/')
        ++pos_;
    tokenKind_ = tkSymbol;
    if (Cur() == '!') {
        const char* after = Here() + 1;
        if (std::strncmp(after, "--", 2) == 0) {
            // pos_ stands on the '!', so three bytes complete the "<!--" symbol.
            pos_ += 3;
            range_ = rsComment;
        } else if (std::strncmp(after, "DOCTYPE", 7) == 0) {
            // The final 'E' begins the next token, which has the same colour.
            pos_ += 7;
            tokenKind_ = tkDocType;
            range_ = rsDocType;
        } else if (std::strncmp(after, "[CDATA[", 7) == 0) {
            // "![CDATA[" has eight bytes and seven are taken. The last '[' starts the next token,
            // which ScanUntilClose gives the same kind.
            pos_ += 7;
            tokenKind_ = tkCData;
            range_ = rsCData;
        } else {
            // Other declarations are read like tags: "<!ELEMENT" gives the symbol "<!" and then
            // the element name "ELEMENT".
            ++pos_;
            range_ = rsTagName;
        }
    } else if (Cur() == '?') {
        ++pos_;
        tokenKind_ = tkProcessingInstruction;
        range_ = rsProcessingInstruction;
    } else {
        range_ = rsTagName;
    }
}

// May take nothing when the first byte is no name byte. A lead byte counts only with another byte
// after it, so the step of two cannot jump over the zero that ends the line.
void TTxXMLSyntax::ScanName()
{
    for (;;) {
        const unsigned char c = Cur();
        if (IsLeadByte(c) && Peek(1) != 0)
            pos_ += 2;
        else if (c != 0 && NameChars()[c])
            ++pos_;
        else
            return;
    }
}

void TTxXMLSyntax::ScanInRange()
{
    switch (range_) {
    case rsTagName:
        if (Cur() == '/')
            ++pos_;
        ScanName();
        tokenKind_ = tkElementName;
        range_ = rsInTag;
        break;
    case rsInTag:
        // This is the closing quote, which ScanQuotedValue left unread; the opening one was
        // already taken by ScanAfterAttribute.
        if (Cur() == '"' || Cur() == '\'') {
            ++pos_;
            tokenKind_ = tkSymbol;
        } else {
            // An empty name is possible: the next scan goes on in the after-attribute range.
            const int start = pos_;
            ScanName();
            // Looks for "xmlns" anywhere in the name, so both "xmlns" and "xmlns:xs" enter the
            // namespace ranges.
            const bool ns = std::string_view(line_.Data() + start, static_cast<std::size_t>(pos_ - start))
                                .find("xmlns") != std::string_view::npos;
            tokenKind_ = ns ? tkNsAttributeName : tkAttributeName;
            range_ = ns ? rsNsAfterAttribute : rsAfterAttribute;
        }
        break;
    case rsAfterAttribute:
    case rsNsAfterAttribute:
        ScanAfterAttribute(range_ == rsNsAfterAttribute);
        break;
    case rsDoubleQuoted:
        ScanQuotedValue('"', tkDoubleQuotedValue, rsDoubleQuotedReference);
        break;
    case rsNsDoubleQuoted:
        ScanQuotedValue('"', tkNsDoubleQuotedValue, rsNsDoubleQuotedReference);
        break;
    case rsSingleQuoted:
        ScanQuotedValue('\'', tkSingleQuotedValue, rsSingleQuotedReference);
        break;
    case rsNsSingleQuoted:
        ScanQuotedValue('\'', tkNsSingleQuotedValue, rsNsSingleQuotedReference);
        break;
    case rsReference:
        ScanReference(tkReference, rsText);
        break;
    case rsDoubleQuotedReference:
        ScanReference(tkDoubleQuotedReference, rsDoubleQuoted);
        break;
    case rsNsDoubleQuotedReference:
        ScanReference(tkNsDoubleQuotedReference, rsNsDoubleQuoted);
        break;
    case rsSingleQuotedReference:
        ScanReference(tkSingleQuotedReference, rsSingleQuoted);
        break;
    case rsNsSingleQuotedReference:
        ScanReference(tkNsSingleQuotedReference, rsNsSingleQuoted);
        break;
    default:
        // No range scans its own bytes here; the byte is text.
        ++pos_;
        tokenKind_ = tkText;
    }
}

// The opening quote is part of the token: in version="1.0" this call takes the '=' and the quote
// together. If the line ends first, the range stays and the value may open on a later line.
void TTxXMLSyntax::ScanAfterAttribute(bool ns)
{
    // '=', blanks and even '>' belong to this token until a quote or a '/' ends it.
    tokenKind_ = ns ? tkNsValueSymbol : tkValueSymbol;
    for (unsigned char c; (c = Cur()) != 0;) {
        ++pos_;
        if (c == '"') {
            range_ = ns ? rsNsDoubleQuoted : rsDoubleQuoted;
            return;
        }
        if (c == '\'') {
            range_ = ns ? rsNsSingleQuoted : rsSingleQuoted;
            return;
        }
        // Ends an empty element. In "<br/>" the name leaves rsInTag, the slash first yields an
        // empty attribute name, then this branch takes it as a symbol, and '>' goes back to
        // rsText.
        if (c == '/') {
            tokenKind_ = tkSymbol;
            range_ = rsTagName;
            return;
        }
    }
}

// Stops in front of the quote or '&' without taking it, so an empty value gives an empty token. At
// the line end the range is kept and the value continues on the next line.
void TTxXMLSyntax::ScanQuotedValue(unsigned char quote, int kind, std::uintptr_t referenceRange)
{
    tokenKind_ = kind;
    for (unsigned char c; (c = Cur()) != 0; ++pos_) {
        if (c == quote) {
            range_ = rsInTag;  // the quote is the next token, a symbol
            return;
        }
        if (c == '&') {
            range_ = referenceRange;
            return;
        }
    }
}

// Takes the bytes through ';', so "&test;" is six bytes long, or stops before a byte up to 32. The
// range goes back in either case, so an unfinished reference cannot run on into the next line.
void TTxXMLSyntax::ScanReference(int kind, std::uintptr_t backRange)
{
    tokenKind_ = kind;
    for (unsigned char c; (c = Cur()) > 32;) {
        ++pos_;
        if (c == ';')
            break;
    }
    range_ = backRange;
}

void TTxXMLSyntax::ScanText()
{
    const unsigned char first = Cur();
    // A space (32) stays in the text, but a tab goes to ScanByte and becomes a whitespace token.
    if (first < 32 || first == '<') {
        ScanByte();
        return;
    }
    tokenKind_ = tkText;
    for (unsigned char c; (c = Cur()) >= 32 && c != '<'; ++pos_) {
        // The '&' is left for ScanReference: "a &lt; b" gives the text "a ", the reference "&lt;"
        // and the text " b".
        if (c == '&') {
            range_ = rsReference;
            return;
        }
    }
}

void TTxXMLSyntax::ScanComment()
{
    // Tested before anything is taken, so the empty comment "<!---->" closes at once. The loop
    // below stops in front of the same three bytes, which makes the closing mark a symbol of its
    // own.
    if (std::strncmp(Here(), "-->", 3) == 0) {
        pos_ += 3;
        tokenKind_ = tkSymbol;
        range_ = rsText;
        return;
    }
    if (ScanLineEnd(tkSpace))
        return;
    tokenKind_ = tkComment;
    int markFrom = RunMarkFrom(kResumeInRange);
    while (Cur() != 0 && std::strncmp(Here(), "-->", 3) != 0) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        ++pos_;
    }
    NoteRunEnd(kResumeInRange);
}

void TTxXMLSyntax::ScanUntilClose(int kind, unsigned char closer)
{
    if (ScanLineEnd(tkSpace))
        return;
    tokenKind_ = kind;
    // The byte before a '>' is read through the cursor, which answers 0 before the line's start.
    int markFrom = RunMarkFrom(kResumeInRange);
    for (unsigned char c; (c = Cur()) != 0;) {
        if (pos_ >= markFrom) [[unlikely]]
            MarkInRun(kResumeInRange, markFrom);
        ++pos_;
        // pos_ has already passed the '>', so the byte before it is at pos_ - 2: with "?>" at the
        // line start, pos_ is 2 and index 0 holds the '?'. The closing bytes stay in this token.
        if (c == '>' && line_.At(pos_ - 2) == closer) {
            range_ = rsText;
            return;
        }
    }
    // Reached only when the line ran out before the closing mark; the range is then unchanged and
    // the next line goes on inside the construct.
    NoteRunEnd(kResumeInRange);
}

void TTxXMLSyntax::ScanDocType()
{
    if (ScanLineEnd(tkSpace))
        return;
    tokenKind_ = tkDocType;
    if (range_ == rsDocTypeSubset) {
        // Only "]" is looked for here, so a '>' of an inner declaration does not end the DOCTYPE.
        if (SkipPast("]"))
            range_ = rsDocType;
        return;
    }
    for (unsigned char c; (c = Cur()) != 0;) {
        ++pos_;
        if (c == '>') {
            range_ = rsText;
            return;
        }
        if (c == '[') {
            // When the bracket closes on this line, the range stays rsDocType and the next token
            // looks for '>'. In the sample, "[" ends its line, so the subset range lasts until the
            // "]" of the following line.
            if (!SkipPast("]"))
                range_ = rsDocTypeSubset;
            return;
        }
    }
}
