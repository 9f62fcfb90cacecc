/*
 * Exports lines through a highlighter and checks the resulting HTML, from the exact bytes of one
 * line to whole pages for each registered highlighter. The fixture gives exporter and highlighter
 * a fixed look; Run returns a full document and Body just the tokens inside a fragment's frame.
 * Where the spelling doesn't matter, the output is read back instead: Declarations takes a rule
 * from the style sheet, and CodeText collects the characters through an XML reader. Settings on
 * the highlighter or exporter have to be made before the export that should show them.
 */
#include "editor/TxExportHTML.h"
#include "highlighters/TxHighlighterRegistry.h"
#include "platform/CodePage.h"
#include "platform/HtmlEntities.h"
#include "platform/Themes.h"
#include "tests/editor/ExportFixture.h"
#include "tests/support/HighlighterHarness.h"
#include <QApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <random>
#include <utility>
#include <vector>

namespace {

// The bytes around a fragment's tokens. Body cuts them off by their length and the page test
// builds its expected document with them, so a changed frame in the exporter is followed here.
const std::string kFragmentOpen = "<pre>\r\n<code><span style=\"font: 10pt Courier New;\">";
const std::string kFragmentClose = "</span>\r\n</code></pre>\r\n";

class HtmlExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseFixedLook(html, hl);
        // Without text output the document begins with the clipboard header, and the comparisons
        // from the first byte on would fail.
        html.SetUseTextOutput(true);
    }
    std::string Run(std::initializer_list<std::string> lines)
    {
        TStringList l(lines);
        return ExportAll(html, l);
    }
    // The tokens and line breaks of a fragment.
    std::string Body(std::initializer_list<std::string> lines)
    {
        // Switched on just for this export, so that a later Run in the same test gives a whole
        // page again.
        html.SetCreateHTMLFragment(true);
        std::string doc = Run(lines);
        html.SetCreateHTMLFragment(false);
        // Returns the document with a note instead of cutting it, so the failed comparison shows
        // what came out. The size check keeps the subtraction below from wrapping around.
        if (doc.rfind(kFragmentOpen, 0) != 0 || doc.size() < kFragmentOpen.size() + kFragmentClose.size())
            return "not a fragment: " + doc;
        return doc.substr(kFragmentOpen.size(), doc.size() - kFragmentOpen.size() - kFragmentClose.size());
    }

    // Declared before html so that it is destroyed after the exporter that uses it.
    TTxWordSyntax hl;
    TTxExporterHTML html;
};

TEST_F(HtmlExport, BytesAreReplacedAsXhtmlUnderLatin1Needs)
{
    struct Row {
        std::string line, text;
    };
    // A control byte becomes character 9216 plus its value: 0x01 gives 9217, 0x1F gives 9247 and
    // 0x0B gives 9227. Some bytes get an entity name, others a number, and 0xA0, 0xAD and 0xB6
    // stay as they are.
    const Row rows[] = {
        {"a&b<c>d\"e", "a&amp;b&lt;c&gt;d&quot;e"},
        {"\xF7\xAC\xA0\xA1\xFF", "&divide;&not;\xA0&iexcl;&yuml;"},
        {"\xAD\xB6", "\xAD\xB6"},
        // The Windows-1252 characters of 128..159, never C1 controls.
        {"\x80\x99\x84\x9F", "&euro;&trade;&#8222;&#376;"},
        // Control bytes as their control pictures; tab stays.
        {"\x01\x1F\t\x0B", "&#9217;&#9247;\t&#9227;"},
    };
    // The spans are removed because this test compares the text alone; where they open is checked
    // separately.
    static const QRegularExpression tags("<span class=\"[a-z0-9-]*\">|</span>");
    for (const Row& r : rows) {
        // Latin-1 maps each byte to one character and back, so raw high bytes survive the trip
        // through QString unchanged.
        const QString body = QString::fromLatin1(Body({r.line})).remove(tags);
        EXPECT_EQ(body.toLatin1().toStdString(), r.text + "\r\n") << r.line;
    }
}

TEST_F(HtmlExport, SpansOpenOnlyWhereTheLookChanges)
{
    // The plus sign looks like an identifier and so stays in its span, as does the line break.
    // After the reserved word the blank opens a span, and x, which looks the same, joins it under
    // the blank's class.
    EXPECT_EQ(Body({"a+b", "begin x"}),
              "<span class=\"word1-identifier\">a+b\r\n</span><span class=\"word1-reservedword\">begin</span>"
              "<span class=\"word1-space\"> x\r\n</span>");
}

TEST_F(HtmlExport, TextAfterANulByteIsKeptWithoutClass)
{
    // Unattributed text looks like an identifier here, so it joins the identifier's span.
    EXPECT_EQ(Body({std::string("ab\0<c", 5)}), "<span class=\"word1-identifier\">ab&#9216;&lt;c\r\n</span>");
    // Here the text after the NUL looks different from the reserved word before it, so a new span
    // opens, with an empty class.
    EXPECT_EQ(Body({std::string("begin\0x", 7)}),
              "<span class=\"word1-reservedword\">begin</span><span class=\"\">&#9216;x\r\n</span>");
}

TEST(HtmlExportClass, ClassNamesFromHighlighterAndAttribute)
{
    TTxWordSyntax word;
    std::unique_ptr<TTxCustomHighlighter> pas = CreateHighlighter("Pas");
    ASSERT_TRUE(pas);
    // Covers the name rules in one go: capitals become small, underscore and dot become hyphens,
    // and the blank, the byte 0xE4 and the exclamation mark are dropped, which leaves a-b-cd9.
    TTxHighlighterAttributes reserved("Reserved Word"), odd("A_b.c D\xE4!9");
    EXPECT_EQ(TTxExporterHTML::AttributeClassName(*pas, reserved), "pas1-reservedword");
    EXPECT_EQ(TTxExporterHTML::AttributeClassName(word, reserved), "word1-reservedword");
    EXPECT_EQ(TTxExporterHTML::AttributeClassName(word, odd), "word1-a-b-cd9");
}

TEST_F(HtmlExport, PageHeadWithStyleRulesAndEscapedTitle)
{
    html.SetTitle("a<b&");
    const std::string doc = Run({"x"});
    // The style sheet has a rule for each of the six attributes although the text uses just one,
    // and an attribute with a plain look gets an empty rule.
    const std::string head =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n<head>\r\n<title>a&lt;b&amp;</title>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />\r\n"
        "<meta name=\"generator\" content=\"TxEdit HTML exporter\" />\r\n"
        "<style type=\"text/css\">\r\n<!--\r\n"
        "body { color: #000000; background-color: #FFFFFF; }\r\n"
        ".word1-comment { color: #008000; font-style: italic; }\r\n"
        ".word1-identifier { }\r\n"
        ".word1-number { color: #FF0000; }\r\n"
        ".word1-reservedword { color: #0000FF; font-weight: bold; }\r\n"
        ".word1-space { }\r\n"
        ".word1-symbol { }\r\n"
        "-->\r\n</style>\r\n</head>\r\n<body>\r\n";
    // A page holds the same frame as a fragment, and no line break follows its last tag.
    EXPECT_EQ(doc, head + kFragmentOpen + "<span class=\"word1-identifier\">x\r\n</span>" + kFragmentClose + "</body>\r\n</html>");
}

TEST_F(HtmlExport, BackgroundRulesOnlyForColoursOfTheirOwn)
{
    // Gives the reserved word a background of its own, which must show up in its rule but not in
    // the one for the whitespace.
    hl.key->SetBackground(clYellow);
    html.SetColor(clNone);
    html.SetUseBackground(true);
    // The whitespace attribute has no background of its own: the document keeps its colour,
    // and no colour is written for nothing.
    EXPECT_EQ(html.Color(), clNone);
    const std::string doc = Run({"x"});
    EXPECT_NE(doc.find("body { color: #000000; background-color: #FFFFFF; }"), std::string::npos) << doc;
    EXPECT_NE(doc.find(".word1-reservedword { background-color: #FFFF00; color: #0000FF; font-weight: bold; }"),
              std::string::npos);
    EXPECT_NE(doc.find(".word1-space { }"), std::string::npos);
}

// The declarations of the rule for selector in a page's style sheet, as a browser reads them:
// each property with its values, in order; a later declaration of a property replaces it.
std::vector<std::pair<std::string, std::vector<std::string>>> Declarations(const std::string& doc, const std::string& selector)
{
    std::vector<std::pair<std::string, std::vector<std::string>>> result;
    // Takes the first place where the selector is followed by a blank and a brace. The result is
    // empty both for a missing rule and for a rule without declarations, so callers check for that
    // before using an element.
    const std::size_t at = doc.find(selector + " {");
    if (at == std::string::npos)
        return result;
    const std::size_t open = doc.find('{', at), close = doc.find('}', open);
    const QString block = QString::fromStdString(doc.substr(open + 1, close - open - 1));
    for (const QString& declaration : block.split(';', Qt::SkipEmptyParts)) {
        // The blank between the last semicolon and the closing brace isn't an empty part, so it
        // arrives here as a piece without a colon and is skipped.
        const qsizetype colon = declaration.indexOf(':');
        if (colon < 0)
            continue;
        std::vector<std::string> values;
        for (const QString& v : declaration.mid(colon + 1).split(' ', Qt::SkipEmptyParts))
            values.push_back(v.toStdString());
        result.emplace_back(declaration.left(colon).trimmed().toStdString(), values);
    }
    return result;
}

TEST_F(HtmlExport, UnderlineAndStrikeoutShareOneDecoration)
{
    using Values = std::vector<std::string>;
    const struct {
        TFontStyles style;
        Values decoration; // empty: no text-decoration at all
    } rows[] = {
        {{fsUnderline, fsStrikeOut}, {"underline", "line-through"}},
        {{fsBold, fsUnderline, fsStrikeOut}, {"underline", "line-through"}},
        {{fsUnderline}, {"underline"}},
        {{fsStrikeOut}, {"line-through"}},
        {{fsItalic}, {}},
    };
    for (const auto& r : rows) {
        // The style of the number attribute is replaced for each row and the text exported anew,
        // so the rows don't depend on each other.
        hl.number->SetStyle(r.style);
        const auto declarations = Declarations(Run({"1"}), ".word1-number");
        ASSERT_FALSE(declarations.empty());
        // Collects each text-decoration of the rule instead of stopping at the first, because two
        // separate declarations would leave only the later one in effect.
        std::vector<Values> decorations;
        for (const auto& [property, values] : declarations)
            if (property == "text-decoration")
                decorations.push_back(values);
        if (r.decoration.empty()) {
            EXPECT_TRUE(decorations.empty());
        } else {
            ASSERT_EQ(decorations.size(), 1u) << "a second declaration would hide the first";
            EXPECT_EQ(decorations[0], r.decoration);
        }
    }
}

TEST(HtmlExportTheme, DocumentColoursAreThoseOfALightDesktopInADarkTheme)
{
    // The palette belongs to the whole application. It is put back right after the export and
    // before the first check, so a failing ASSERT can't leave the dark theme to later tests.
    const QPalette screen = QApplication::palette();
    ApplyTheme("Dark");
    TTxWordSyntax hl;
    // A system colour, so its value depends on the palette it is looked up in. The rule must hold
    // the light one, #0078D7.
    hl.key->SetForeground(clHighlight);
    TTxExporterHTML html; // Color and font colour as created: the system's window colours
    html.SetHighlighter(&hl);
    html.SetUseTextOutput(true);
    TStringList lines({"begin"});
    const std::string doc = ExportAll(html, lines);
    QApplication::setPalette(screen);
    const auto body = Declarations(doc, "body");
    EXPECT_EQ(body, (decltype(body){{"color", {"#000000"}}, {"background-color", {"#FFFFFF"}}})) << doc;
    const auto key = Declarations(doc, ".word1-reservedword");
    ASSERT_FALSE(key.empty());
    // With no background set for the attribute, the text colour is the first declaration of its
    // rule.
    EXPECT_EQ(key[0], (std::pair<std::string, std::vector<std::string>>{"color", {"#0078D7"}}));
}

TEST_F(HtmlExport, ClipboardFormatOffsetsPointIntoTheData)
{
    html.SetUseTextOutput(false);
    const std::string doc = Run({"begin & end", "x"});
    // The offsets have a fixed width of ten digits, so the length of the header doesn't depend on
    // their values.
    const QRegularExpression re("^Version:0\\.9\r\nStartHTML:(\\d{10})\r\nEndHTML:(\\d{10})\r\n"
                                "StartFragment:(\\d{10})\r\nEndFragment:(\\d{10})\r\n");
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(doc));
    ASSERT_TRUE(m.hasMatch()) << doc;
    const auto at = [&](int i) { return static_cast<std::size_t>(m.captured(i).toLongLong()); };
    // The header's lines take 13 + 22 + 20 + 26 + 24 = 105 bytes, so the page starts right behind
    // it.
    EXPECT_EQ(at(1), 105u);
    EXPECT_EQ(doc.compare(at(1), 5, "<?xml"), 0);
    EXPECT_EQ(at(2), doc.size());
    // The start offset points at the opening marker itself, whereas the end offset points behind
    // the closing marker, which is 18 bytes long.
    EXPECT_EQ(doc.compare(at(3), 31, "<!--StartFragment--><pre><code>"), 0);
    EXPECT_EQ(doc.compare(at(4) - 18, 18, "<!--EndFragment-->"), 0);
    EXPECT_EQ(doc.substr(at(4)), "</body>\r\n</html>");
}

// The characters of an exported page inside its code element, entity references resolved; ""
// and a failure when the page is not well-formed.
QString CodeText(const std::string& page)
{
    QXmlStreamReader r(QByteArray(page.data(), static_cast<qsizetype>(page.size())));
    QString text;
    // Counts the open code elements; the comparisons below add or subtract 1 when the name fits.
    int inCode = 0;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement:
            inCode += r.name() == QLatin1String("code");
            break;
        case QXmlStreamReader::EndElement:
            inCode -= r.name() == QLatin1String("code");
            break;
        case QXmlStreamReader::Characters:
            if (inCode)
                text += r.text();
            break;
        case QXmlStreamReader::EntityReference:
            // Entities of the XHTML document type, which the reader does not load.
            if (inCode) {
                // Searches for the high byte whose entity has this name and appends its character.
                // The names for 0x80 and 0x99 are given here; a byte without a name is passed
                // over. An unknown entity adds nothing, so the text comparison fails. Numeric
                // references and the predefined XML entities arrive as Characters instead.
                for (int b = 0x80; b < 256; ++b) {
                    const char* name = b == 0x80 ? "euro" : b == 0x99 ? "trade" : Latin1EntityName(static_cast<unsigned char>(b));
                    if (name && r.name() == QLatin1String(name))
                        text += AnsiToQString(std::string(1, static_cast<char>(b)));
                }
            }
            break;
        default:
            break;
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString() << " at line " << r.lineNumber();
    return r.hasError() ? QString() : text;
}

// What the code element must hold for these lines: every line and its break, control bytes as
// their pictures.
QString ExpectedCodeText(const std::vector<std::string>& lines)
{
    QString text;
    for (const std::string& line : lines) {
        // The byte must be unsigned: as a signed char, values from 0x80 on would be negative and
        // count as control bytes.
        for (unsigned char b : line)
            text += b < 0x20 && b != '\t' ? QChar(0x2400 + b) : AnsiToQString(std::string(1, static_cast<char>(b))).at(0);
        text += '\n';
    }
    // The additional break is the one the frame has between the last span and the end of the code
    // element. The XML reader turns each CR LF into a single LF, hence no CR here.
    return text + '\n';
}

TEST(HtmlExportDocuments, EveryHighlighterGivesWellFormedPagesOfTheWholeText)
{
    // A fixed seed gives the same random lines in each run.
    std::mt19937 rnd(7);
    std::vector<std::string> randomLines;
    for (int i = 0; i < 40; ++i) {
        std::string line;
        for (int n = static_cast<int>(rnd() % 60); n > 0; --n) {
            const auto b = static_cast<char>(rnd() % 256);
            // A CR or LF would break the line in two and spoil the comparison line by line. Other
            // bytes, NUL included, are wanted.
            if (b != '\r' && b != '\n')
                line += b;
        }
        randomLines.push_back(line);
    }
    for (const TTxHighlighterClass& c : AllHighlighterClasses()) {
        // One highlighter instance serves all texts of its class, so state left from one text
        // would show up in the next.
        std::unique_ptr<TTxCustomHighlighter> h(c.create(nullptr));
        std::vector<std::vector<std::string>> texts = {SplitLines(h->SampleSourceText()), randomLines};
        for (const std::string& f : FindFilesForFilter(h->DefaultFilter(), 2, 64 * 1024))
            texts.push_back(SplitLines(ReadFileBytes(f)));
        for (const auto& lines : texts) {
            // The failure message below uses the first line, which an empty text doesn't have.
            if (lines.empty())
                continue;
            TStringList list;
            for (const std::string& l : lines)
                list.Add(l);
            TTxExporterHTML html;
            html.SetUseTextOutput(true);
            html.SetHighlighter(h.get());
            html.ExportAllLines(&list);
            // Compares what a reader of the page gets, not its markup, so the check holds for any
            // highlighter's classes and spans while still noticing lost, doubled or wrongly
            // escaped characters.
            ASSERT_EQ(CodeText(html.Output()), ExpectedCodeText(lines)) << c.className << " on " << lines.front();
        }
    }
}

}  // namespace
