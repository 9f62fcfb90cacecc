// The HTML exporter: replacements, CSS classes and rules, page head, clipboard description.
#include "editor/TxExportHTML.h"
#include "editor/TxEditHighlighter.h"
#include "platform/ClipboardFormats.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/HtmlEntities.h"
#include <QString>
#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// The class name of the highlighter's own type, without any namespace.
std::string DynamicClassName(const TTxCustomHighlighter& h)
{
    const char* mangled = typeid(h).name();
    int status = 0;
    // __cxa_demangle hands back a malloc'ed buffer, so the pointer is released with std::free, not
    // delete.
    std::unique_ptr<char, decltype(&std::free)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    // When demangling fails, the mangled name serves instead, so the caller still gets a name to
    // build classes from.
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Only what follows the last "::" is kept: "ns::TTxPasSyntax" gives "TTxPasSyntax".
    const std::size_t colons = name.rfind("::");
    return colons == std::string::npos ? name : name.substr(colons + 2);
}

bool StartsWithNoCase(const std::string& s, const char* prefix)
{
    const std::string p(prefix);
    return s.size() >= p.size() && AnsiLowerCase(s.substr(0, p.size())) == AnsiLowerCase(p);
}

// Red sits in the lowest byte and blue in the third, the reverse of the CSS order: 0x336699 gives
// "#996633".
std::string HtmlColor(uint32_t rgb)
{
    return Format("#%02X%02X%02X", rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}

}  // namespace

TTxExporterHTML::TTxExporterHTML(QObject* owner) : TTxCustomExporter(owner)
{
    SetClipboardFormat("HTML Format");
    SetDefaultFilter("HTML Documents (*.htm;*.html)|*.htm;*.html");
    SetReplacement('&', "&amp;");
    SetReplacement('<', "&lt;");
    SetReplacement('>', "&gt;");
    SetReplacement('"', "&quot;");
    // XML admits neither these control bytes nor references to them: their control pictures
    // stand in for them.
    for (char16_t b = 0x00; b < 0x20; ++b)
        if (HasControlPicture(b))
            SetReplacement(static_cast<unsigned char>(b), Format("&#%d;", static_cast<int>(ControlPicture(b))));
    // Under the declared ISO-8859-1 these bytes would be C1 controls; the characters the ANSI
    // code page gives them are meant.
    for (int b = 0x81; b <= 0x9F; ++b)
        SetReplacement(static_cast<unsigned char>(b), Format("&#%d;", static_cast<int>(AnsiToUnicode(static_cast<unsigned char>(b)))));
    // 0x80 lies just below the loop's range and gets its entity here. 0x99 lies inside it, so this
    // must come after the loop to replace the numeric reference with the named one.
    SetReplacement(0x80, "&euro;");
    SetReplacement(0x99, "&trade;");
    // 0xE4, for one, becomes "&auml;". 0xA0, 0xAD and 0xB6 get no replacement here.
    for (int b = 0xA1; b <= 0xFF; ++b)
        if (b != 0xAD && b != 0xB6)
            SetReplacement(static_cast<unsigned char>(b), std::string("&") + Latin1EntityName(static_cast<unsigned char>(b)) + ";");
}

void TTxExporterHTML::ClearOutput()
{
    TTxCustomExporter::ClearOutput();
    classes_.clear();
    classesOf_ = nullptr;
}

// Builds the name from the highlighter's type and the attribute's name: type TTxPasSyntax with
// attribute "Reserved Word" goes through "pas1.reserved word" to "pas1-reservedword". StyleRule
// and ClassOf both take their names from here, so the rules in the page head and the spans in the
// body agree.
std::string TTxExporterHTML::AttributeClassName(const TTxCustomHighlighter& highlighter, const TTxHighlighterAttributes& attribute)
{
    std::string name = DynamicClassName(highlighter);
    if (StartsWithNoCase(name, "TTx"))
        name.erase(0, 3);
    else if (!name.empty() && (name[0] == 'T' || name[0] == 't'))
        name.erase(0, 1);
    const std::size_t n = std::string("syntax").size();
    if (name.size() >= n && AnsiLowerCase(name.substr(name.size() - n)) == "syntax")
        name.resize(name.size() - n);
    // A single highlighter is always the first of its class.
    const std::string raw = AnsiLowerCase(name + "1." + attribute.Name());
    std::string cls;
    // raw is already lower case, so testing a to z is enough. Dots and underscores turn into
    // hyphens; spaces and other bytes are dropped, since a space in a class attribute would split
    // it into two classes.
    for (char c : raw) {
        if (c == '.' || c == '_')
            c = '-';
        if (c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
            cls += c;
    }
    return cls;
}

// Looks names up in a table built once per highlighter, as demangling a type name for every token
// would be slow. The reference points into that table or to the static empty string, so use it
// before the table is cleared. An attribute the highlighter does not list gets the empty name.
const std::string& TTxExporterHTML::ClassOf(const TTxHighlighterAttributes* attribute)
{
    static const std::string kNone;
    const TTxCustomHighlighter* h = Highlighter();
    if (!h || !attribute)
        return kNone;
    // Only the address is compared: attributes renamed in the same highlighter show up only after
    // classesOf_ has been reset.
    if (classesOf_ != h) {
        classes_.clear();
        for (int i = 0; i < h->AttributeCount(); ++i)
            if (const TTxHighlighterAttributes* a = h->AttributeByIndex(i))
                classes_[a] = AttributeClassName(*h, *a);
        classesOf_ = h;
    }
    const auto it = classes_.find(attribute);
    return it == classes_.end() ? kNone : it->second;
}

void TTxExporterHTML::ChangeTokenAttribute(const TTxHighlighterAttributes* attribute)
{
    // Set before the base class runs, so that an OpenAttribute called from there already reads the
    // new attribute.
    attribute_ = attribute;
    TTxCustomExporter::ChangeTokenAttribute(attribute);
}

// The change flags and styles are ignored: the whole look is in the CSS rule of the class, so one
// span per attribute is enough and one closing tag ends it.
void TTxExporterHTML::OpenAttribute(bool, bool, TFontStyles)
{
    output_ += "<span class=\"";
    output_ += ClassOf(attribute_);
    output_ += "\">";
}

void TTxExporterHTML::OpenFirstAttribute(bool backgroundChanged, bool foregroundChanged, TFontStyles styles)
{
    OpenAttribute(backgroundChanged, foregroundChanged, styles);
}

void TTxExporterHTML::CloseAttribute(bool, bool, TFontStyles) { output_ += "</span>"; }
void TTxExporterHTML::CloseLastAttribute() { output_ += "</span>"; }

// A colour of clNone gets no declaration, so the text keeps what it inherits from the elements
// around it.
std::string TTxExporterHTML::StyleRule(const TTxCustomHighlighter& h, const TTxHighlighterAttributes& a)
{
    std::string rule(1, '.');
    rule += AttributeClassName(h, a);
    rule += " { ";
    if (UseBackground() && a.Background() != clNone)
        rule += "background-color: " + HtmlColor(ToRGB(a.Background(), Color())) + "; ";
    if (a.Foreground() != clNone)
        rule += "color: " + HtmlColor(ToRGB(a.Foreground(), Font().Color())) + "; ";
    const TFontStyles s = a.Style();
    if (s.Contains(fsBold))
        rule += "font-weight: bold; ";
    if (s.Contains(fsItalic))
        rule += "font-style: italic; ";
    // One declaration: a second text-decoration would replace the first, not add to it.
    if (s.Contains(fsUnderline) && s.Contains(fsStrikeOut))
        rule += "text-decoration: underline line-through; ";
    else if (s.Contains(fsUnderline))
        rule += "text-decoration: underline; ";
    else if (s.Contains(fsStrikeOut))
        rule += "text-decoration: line-through; ";
    return rule + "}\r\n";
}

std::string TTxExporterHTML::PageHead()
{
    std::string head =
        "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n"
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
        "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\r\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\">\r\n"
        "<head>\r\n"
        "<title>";
    head += Escaped(Title());
    head +=
        "</title>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\" />\r\n"
        "<meta name=\"generator\" content=\"TxEdit HTML exporter\" />\r\n"
        "<style type=\"text/css\">\r\n"
        "<!--\r\n";
    head += "body { color: " + HtmlColor(FontColorRGB()) + "; background-color: " + HtmlColor(DocumentBackgroundRGB()) + "; }\r\n";
    if (const TTxCustomHighlighter* h = Highlighter())
        for (int i = 0; i < h->AttributeCount(); ++i)
            if (const TTxHighlighterAttributes* a = h->AttributeByIndex(i))
                head += StyleRule(*h, *a);
    head +=
        "-->\r\n"
        "</style>\r\n"
        "</head>\r\n"
        "<body>\r\n";
    return head;
}

std::string TTxExporterHTML::HeaderText()
{
    std::string header;
    // As text, a fragment leaves out the page head and with it the CSS rules, so its class names
    // rely on rules in the page that receives it. The font span opened here is closed by
    // FooterText.
    if (UseTextOutput()) {
        if (!createHTMLFragment_)
            header = PageHead();
        header += Format("<pre>\r\n<code><span style=\"font: %dpt %s;\">", Font().Size(), Escaped(Font().Name()).c_str());
    } else {
        const std::string head = PageHead();
        const long long h = static_cast<long long>(head.size());
        const long long b = static_cast<long long>(output_.size());
        // The description is 105 bytes (13 + 22 + 20 + 26 + 24), with numbers padded to ten digits
        // so that their size does not shift the offsets. 31 is the length of the start marker with
        // "<pre><code>", 136 is 105 plus the 31 bytes up to the end of the end marker, and 152
        // adds the 16 of the closing tags. With h = 1000 and b = 500 the fragment runs from 1105
        // to 1667 and the page ends at 1683. output_ must hold the finished body and no footer at
        // this point.
        header = Format("Version:0.9\r\nStartHTML:%.10lld\r\nEndHTML:%.10lld\r\nStartFragment:%.10lld\r\nEndFragment:%.10lld\r\n",
                        static_cast<long long>(kDescriptionLength), h + 31 + b + 152, h + 105, h + 31 + b + 136);
        header += head;
        header += "<!--StartFragment--><pre><code>";
    }
    // The table is keyed by attribute pointers; dropping it here makes the next export build its
    // names afresh.
    classes_.clear();
    classesOf_ = nullptr;
    return header;
}

std::string TTxExporterHTML::FooterText()
{
    // The offsets in HeaderText count these bytes, so a change to this text needs the same change
    // in 136 and 152 there.
    if (!UseTextOutput())
        return "</code></pre><!--EndFragment--></body>\r\n</html>";
    std::string footer = "</span>\r\n</code></pre>\r\n";
    if (!createHTMLFragment_)
        footer += "</body>\r\n</html>";
    return footer;
}

// The size test keeps substr within the output and leaves text/html unset when nothing follows the
// description.
void TTxExporterHTML::FillClipboard(TClipboardData& data) const
{
    TTxCustomExporter::FillClipboard(data);
    // Other programs take the page itself, without the description in front.
    if (output_.size() > static_cast<std::size_t>(kDescriptionLength))
        data.SetMime(QStringLiteral("text/html"), output_.substr(kDescriptionLength));
}
