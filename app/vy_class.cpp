// The persistent documents and their XML files: written by hand so the bytes stay as older
// copies of the program wrote them, read into a small tree and from there property by property.
#include "app/vy_class.h"

#include "app/diff/DiffUnit.h"
#include "app/options/vy_settings.h"
#include "platform/AtomicFile.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileColumns.h"
#include "platform/IniFile.h"
#include "platform/MergedFile.h"
#include "platform/Numbers.h"
#include "platform/PathNames.h"
#include "platform/RegularFile.h"
#include "shared/kl_msgbx.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <tuple>
#include <sys/stat.h>

namespace {

// ---- Names ---------------------------------------------------------------------------------

// A project's folder from its main file: empty (none given) for a bare name.
std::string ProjectFolderOf(const std::string& fileName) { return FolderNameOf(fileName, ""); }

// ext is given with its dot, as ".xml" or ".vyd".
std::string ChangeExtension(const std::string& fileName, const std::string& ext) { return WithoutExtension(fileName) + ext; }

bool SameTextAnsi(const std::string& a, const std::string& b)
{
    return AnsiUpperCase(a) == AnsiUpperCase(b);
}

// A relative name read from a file means the file's own folder, not the program's: and a name
// such as "--help.zz3" then never reaches a tool as an option.
std::string AbsoluteAgainst(const std::string& folder, const std::string& name)
{
    // An empty name stays empty, so a property missing from the file does not turn into the folder
    // itself. With folder "/home/p" the name "a.txt" becomes "/home/p/a.txt".
    if (name.empty() || name[0] == '/')
        return name;
    return folder + (folder.empty() || folder.back() != '/' ? "/" : "") + name;
}

bool FileExists(const std::string& fileName)
{
    // stat follows links, so a link to a folder is no file and a dangling link counts as missing.
    // A pipe or device does pass here; ReadXmlFile is what turns it down.
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// ";"-separated list test: does ";" + list + ";" hold ";" + item + ";" (case ignored)?
bool ListHolds(const std::string& list, const std::string& item)
{
    // The added semicolons make whole items match: ".c" is found in ".c;.cpp", but ".cp" is not.
    // An empty item would match an empty list through ";;", so callers have to rule it out first.
    return (";" + AnsiUpperCase(list) + ";").find(";" + AnsiUpperCase(item) + ";") != std::string::npos;
}

// ---- Writing -------------------------------------------------------------------------------

std::string Utf8(const std::string& ansi)
{
    // Document writes no XML declaration, and XML without one is read as UTF-8, so the ANSI bytes
    // must be converted on the way out.
    QByteArray b = AnsiToQString(ansi).toUtf8();
    return std::string(b.constData(), static_cast<size_t>(b.size()));
}

// Quotes are left alone because values go only into element text, never into an attribute. Going
// byte by byte is correct in UTF-8, where no byte of a multi-byte character equals an ASCII one.
std::string Escaped(const std::string& ansi)
{
    std::string s = Utf8(ansi), out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

// Builds the XML as one string, two blanks of indentation per level. Each Open needs a Close with
// the same name; nothing checks this. Names and attributes go out as given, and attributes bring
// their own leading blank.
class TXmlWriter {
public:
    void Open(const std::string& name, const std::string& attrs = {})
    {
        Indent();
        out_ += "<" + name + attrs + ">\r\n";
        ++level_;
    }
    void Close(const std::string& name)
    {
        --level_;
        Indent();
        out_ += "</" + name + ">\r\n";
    }
    void Empty(const std::string& name, const std::string& attrs = {})
    {
        Indent();
        out_ += "<" + name + attrs + " />\r\n";
    }
    // Empty strings are not written.
    void String(const std::string& name, const std::string& value)
    {
        if (value.empty())
            return;
        Indent();
        out_ += "<" + name + ">" + Escaped(value) + "</" + name + ">\r\n";
    }
    void Integer(const std::string& name, long value)
    {
        // Unlike an empty string, a zero is written, so a stored 0 can be told from a missing
        // property.
        Indent();
        out_ += "<" + name + ">" + std::to_string(value) + "</" + name + ">\r\n";
    }
    void Boolean(const std::string& name, bool value) { Integer(name, value ? 1 : 0); }
    void Lines(const std::string& name, const TStrings& lines)
    {
        // Count keeps the full number of lines while empty ones are left out, their place being
        // kept by the index in the name. The lines "a", "", "c" give Count="3" with l0 and l2,
        // from which TPropReader::Lines restores all three.
        std::string attrs = " Count=\"" + std::to_string(lines.Count()) + "\"";
        bool any = false;
        for (int i = 0; i < lines.Count() && !any; ++i)
            any = !lines[i].empty();
        // When every line is empty there are no children to write, but the element with its Count
        // still preserves how many lines there were.
        if (!any) {
            Empty(name, attrs);
            return;
        }
        Open(name, attrs);
        for (int i = 0; i < lines.Count(); ++i)
            String("l" + std::to_string(i), lines[i]);
        Close(name);
    }
    // An item writes its properties into the writer it is given; an empty one writes "<o />".
    template <typename Item, typename F>
    void Collection(const std::string& name, int count, Item item, F writeItem)
    {
        // An empty list leaves no element at all; the reader takes a missing one as no items.
        if (count == 0)
            return;
        Open(name);
        for (int i = 0; i < count; ++i) {
            // The item is written apart first, because only then is it known whether "o" needs a
            // body. Its level is one more than that of "o", so that the text can be appended
            // unchanged between Open and Close.
            TXmlWriter inner;
            inner.level_ = level_ + 1;
            writeItem(inner, *item(i));
            if (inner.out_.empty()) {
                Empty("o");
            } else {
                Open("o");
                out_ += inner.out_;
                Close("o");
            }
        }
        Close(name);
    }
    const std::string& Text() const { return out_; }

private:
    void Indent() { out_.append(static_cast<size_t>(level_) * 2, ' '); }
    std::string out_;
    int level_ = 0;
};

// This text is also what TFavFiles::Modified and the merge compare. A property not written here is
// lost on saving, and a change to it alone goes unnoticed.
void WriteTool(TXmlWriter& w, const TEditorTool& t)
{
    w.String("Title", t.Title());
    w.String("Extensions", t.Extensions());
    w.Boolean("Compiler", t.Compiler());
    w.Lines("CommandLines", t.CommandLines());
    w.Boolean("CaptureOutput", t.CaptureOutput());
    w.Boolean("OutputInNewTab", t.OutputInNewTab());
    // ReadTool must give true for a missing Console, or a tool left at the default would come back
    // changed.
    if (!t.Console()) // the declared default is not written
        w.Boolean("Console", false);
    w.Boolean("FireAndForget", t.FireAndForget());
    w.Integer("ShortCut", t.ShortCut());
}

void WritePlugin(TXmlWriter& w, const TLoadSavePlugin& p)
{
    w.String("Filename", p.Filename());
    w.String("Extensions", p.Extensions());
}

void WriteTools(TXmlWriter& w, const TEditorToolList& tools)
{
    w.Collection("Tools", tools.Count(), [&](int i) { return tools.Items(i); }, WriteTool);
}

// The body writes its properties inside two wrappers, "data" and the class name. ObjectReader
// looks for that second name again, so reader and writer must use the same one.
template <typename F>
std::string Document(const char* className, F body)
{
    TXmlWriter w;
    w.Open("data", " PropFormat=\"node\"");
    w.Open(className);
    body(w);
    w.Close(className);
    w.Close("data");
    return w.Text();
}

// As every file is written: links, permission bits and a killed write are dealt with alike.
void WriteFileAtomic(const std::string& fileName, const std::string& bytes)
{
    TAtomicFile f(fileName);
    f.Write(bytes);
    f.Commit();
}

// ---- Reading -------------------------------------------------------------------------------

struct TXmlNode {
    QString name;
    std::vector<std::pair<QString, QString>> attributes;
    // Gathers all character data directly inside the element; for one with children this includes
    // the line breaks and blanks between them.
    QString text;
    std::vector<TXmlNode> children;

    // A child by name, case ignored; the last one when there are several.
    const TXmlNode* Child(const char* childName) const
    {
        const TXmlNode* found = nullptr;
        for (const TXmlNode& c : children)
            if (c.name.compare(QLatin1String(childName), Qt::CaseInsensitive) == 0)
                found = &c;
        return found;
    }
    const QString* Attribute(const char* attrName) const
    {
        for (const auto& a : attributes)
            if (a.first.compare(QLatin1String(attrName), Qt::CaseInsensitive) == 0)
                return &a.second;
        return nullptr;
    }
};

// Far above any project or favourites file the program writes; a larger one would only cost
// time and memory.
constexpr std::int64_t kMaxXmlFileBytes = std::int64_t{16} << 20;

// Deep enough for every document the program writes; stops a hostile file from recursing.
constexpr int kMaxDepth = 64;

// Expects the reader on the node's start element and returns at its end element. Nested elements
// are consumed whole by the recursive call, so an end element met in this loop is the node's own.
void ReadNode(QXmlStreamReader& xml, TXmlNode& node, int depth)
{
    node.name = xml.name().toString();
    for (const QXmlStreamAttribute& a : xml.attributes())
        node.attributes.emplace_back(a.name().toString(), a.value().toString());
    // Invalid comes after a parse error or an error raised further down, and ends the loops of all
    // callers in turn. Comments and processing instructions match no branch and are passed over.
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isEndElement())
            return;
        if (xml.isCharacters()) {
            // The reader may deliver one text in several pieces, so they are appended.
            node.text += xml.text();
        } else if (xml.isStartElement()) {
            // The document element has depth 0, so a node at depth 64 is still read but may have
            // no child elements. The raised error reaches the user through ParseXml with its line
            // number.
            if (depth >= kMaxDepth) {
                xml.raiseError(QStringLiteral("too deeply nested"));
                return;
            }
            node.children.emplace_back();
            // The reference to the new child stays valid during the call, since the recursion adds
            // only to the child's own vector and not to this one.
            ReadNode(xml, node.children.back(), depth + 1);
        }
    }
}

// The document in bytes, read from fileName (named in the messages).
TXmlNode ParseXml(const std::string& bytes, const std::string& fileName)
{
    // fromRawData does not copy, so bytes must outlive the reader. The tree returned holds its own
    // strings and does not depend on them.
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())));
    TXmlNode root;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            // Reading stops after the document element; whatever follows it in the file is not
            // looked at.
            ReadNode(xml, root, 0);
            break;
        }
    }
    // Without this an input with no element would give an empty tree, which would then read as an
    // object with every property missing instead of as an error.
    if (!xml.hasError() && root.name.isEmpty())
        xml.raiseError(QStringLiteral("no document element"));
    if (xml.hasError())
        throw Exception(Format("Datei \"%s\" ist kein gültiges XML-Dokument (Zeile %lld: %s)",
                               fileName.c_str(), static_cast<long long>(xml.lineNumber()),
                               xml.errorString().toUtf8().constData()));
    return root;
}

// The bytes of a project or favourites file, which must be a regular one of a sane size.
std::string ReadXmlFile(const std::string& fileName)
{
    std::string bytes;
    // Every result but Done raises, so a caller never gets the bytes of a failed read. In the size
    // message the shift by 20 turns 16777216 bytes back into 16 MB.
    switch (ReadRegularFile(fileName, bytes, kMaxXmlFileBytes)) {
    case TReadFileResult::Done:
        break;
    case TReadFileResult::NotRegular:
        throw EFileError(Format("Datei \"%s\" ist keine reguläre Datei.", fileName.c_str()));
    case TReadFileResult::TooLarge:
        throw EFileError(Format("Datei \"%s\" ist größer als %d MB und wird nicht gelesen.", fileName.c_str(),
                                static_cast<int>(kMaxXmlFileBytes >> 20)));
    case TReadFileResult::Missing:
    case TReadFileResult::Failed:
        throw EFileError(Format("Datei \"%s\" kann nicht geöffnet werden", fileName.c_str()));
    }
    return bytes;
}

// For projects, which are read straight from disk. TFavFiles keeps reading and parsing apart,
// because its merge is handed the bytes of the file.
TXmlNode ParseFile(const std::string& fileName) { return ParseXml(ReadXmlFile(fileName), fileName); }

std::string Ansi(const QString& s) { return QStringToAnsi(s); }

// An integer as the platform reads one, blanks around allowed.
bool ParseInteger(const std::string& text, long& value)
{
    // Only blanks are trimmed: "  12 " has b = 2 and e = 3 and is read as "12".
    const std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    int v = 0;
    // The npos test must come first, because substr would throw for a text that is empty or all
    // blanks. The value is parsed as an int, so the long never holds more than an int can.
    if (b == std::string::npos || !TryStrToInt(std::string_view(text).substr(b, e - b + 1), v))
        return false;
    value = v;
    return true;
}

// Reads typed properties from the children of one node. With a null node each read gives its value
// for a missing property. It only points into the tree, so the tree must outlive it.
class TPropReader {
public:
    explicit TPropReader(const TXmlNode* node) : node_(node) {}

    std::string String(const char* name) const
    {
        // A missing element and an empty one give the same result, which fits the writer leaving
        // empty strings out.
        const TXmlNode* c = node_ ? node_->Child(name) : nullptr;
        return c ? Ansi(c->text) : std::string();
    }
    int Integer(const char* name, int missing = INT_MIN) const
    {
        const TXmlNode* c = node_ ? node_->Child(name) : nullptr;
        // Only a missing element gives the fallback; one that is there but holds no number raises
        // an exception.
        return c ? ToInteger(c->text) : missing;
    }
    bool Boolean(const char* name, bool missing = false) const
    {
        const TXmlNode* c = node_ ? node_->Child(name) : nullptr;
        if (!c)
            return missing;
        // "true" and "false" are accepted in any case, then any integer, with nonzero as true:
        // "TRUE", "1" and " 2 " are all true. Anything else, an empty element included, raises and
        // so ends the load.
        std::string s = Ansi(c->text);
        if (SameTextAnsi(s, "true"))
            return true;
        if (SameTextAnsi(s, "false"))
            return false;
        long v = 0;
        if (!ParseInteger(s, v))
            throw Exception(Format("Invalid boolean value (%s).", s.c_str()));
        return v != 0;
    }
    TShortCut Key(const char* name) const
    {
        const TXmlNode* c = node_ ? node_->Child(name) : nullptr;
        // 0 means no shortcut, and FindByShortCut skips such tools.
        if (!c)
            return 0;
        int v = ToInteger(c->text);
        // Checked before the cast, so that a number outside 0 to 65535 raises an exception and is
        // not forced into a key.
        if (v < 0 || v > 0xFFFF)
            throw Exception(Format("Invalid integer value (%s).", Ansi(c->text).c_str()));
        return static_cast<TShortCut>(v);
    }
    // Count lines; "l<index>" children below Count fill them, the others stay empty.
    void Lines(const char* name, TStrings& lines) const
    {
        // Cleared before the lookup, so a missing element gives an empty list and not the old
        // lines.
        lines.Clear();
        const TXmlNode* c = node_ ? node_->Child(name) : nullptr;
        if (!c)
            return;
        const QString* countText = c->Attribute("Count");
        // Without a Count attribute the count is 0, and any "l" children are ignored.
        int count = countText ? ToInteger(*countText) : 0;
        // A count far beyond the children present would only allocate empty lines.
        constexpr int kMaxLines = 1 << 20;
        // A negative count becomes 0, which keeps the conversion to size_t below from giving a
        // huge size.
        count = std::clamp(count, 0, kMaxLines);
        // Lines are placed by index, so the order of the children does not matter and the last of
        // two with the same index wins. With Count="3", l0 and l2 fill the first and third line,
        // and l3 is dropped.
        std::vector<std::string> items(static_cast<size_t>(count));
        for (const TXmlNode& l : c->children) {
            // A bare "l" has no index after it, and other names are no lines.
            if (l.name.size() < 2 || l.name[0].toLower() != QLatin1Char('l'))
                continue;
            bool ok = false;
            int index = l.name.mid(1).toInt(&ok);
            if (ok && index >= 0 && index < count)
                items[static_cast<size_t>(index)] = Ansi(l.text);
        }
        for (const std::string& s : items)
            lines.Add(s);
    }
    // Items only from children named exactly "o".
    template <typename F>
    void Collection(const char* name, F readItem) const
    {
        const TXmlNode* c = node_ ? node_->Child(name) : nullptr;
        if (!c)
            return;
        for (const TXmlNode& o : c->children)
            if (o.name == QLatin1String("o"))
                readItem(TPropReader(&o));
    }

private:
    static int ToInteger(const QString& text)
    {
        std::string s = Ansi(text);
        long v = 0;
        if (!ParseInteger(s, v))
            throw Exception(Format("Invalid integer value (%s).", s.c_str()));
        return static_cast<int>(v);
    }
    const TXmlNode* node_;
};

// The names must match those in WriteTool, and each fallback must be the value for which WriteTool
// leaves the property out.
void ReadTool(const TPropReader& r, TEditorTool& t)
{
    t.SetTitle(r.String("Title"));
    t.SetExtensions(r.String("Extensions"));
    t.SetCompiler(r.Boolean("Compiler"));
    r.Lines("CommandLines", t.CommandLines());
    t.SetCaptureOutput(r.Boolean("CaptureOutput"));
    t.SetOutputInNewTab(r.Boolean("OutputInNewTab"));
    t.SetConsole(r.Boolean("Console", true));
    t.SetFireAndForget(r.Boolean("FireAndForget"));
    t.SetShortCut(r.Key("ShortCut"));
}

void ReadTools(const TPropReader& r, TEditorToolList& tools)
{
    // Each tool is added before it is read, so an exception leaves a partly read one at the end of
    // the list. Callers therefore read into a temporary list or project.
    r.Collection("Tools", [&](const TPropReader& item) { ReadTool(item, *tools.Add()); });
}

// The stored object: the document element's child named after the class; missing, the object
// reads as if every property were missing.
TPropReader ObjectReader(const TXmlNode& root, const char* className)
{
    // The reader returned points into root, so root has to be a variable that lives until the last
    // property is read.
    return TPropReader(root.Child(className));
}

} // namespace

// ---- TEditorTool and its list --------------------------------------------------------------

void RaiseListIndexError(int index)
{
    throw EListError(Format("Listenindex überschreitet das Maximum (%d)", index));
}

// Assign, Exchange and the favourites merge all copy through here. A new tool property has to be
// added here as well as in WriteTool and ReadTool, or these operations lose it.
void CopyEditorTool(TEditorTool& target, const TEditorTool& source)
{
    target.SetCommandLines(source.CommandLines());
    target.SetTitle(source.Title());
    target.SetExtensions(source.Extensions());
    target.SetCompiler(source.Compiler());
    target.SetCaptureOutput(source.CaptureOutput());
    target.SetOutputInNewTab(source.OutputInNewTab());
    target.SetConsole(source.Console());
    target.SetFireAndForget(source.FireAndForget());
    target.SetShortCut(source.ShortCut());
}

TEditorToolList& TEditorToolList::operator=(const TEditorToolList& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

void TEditorToolList::Assign(const TEditorToolList& source) { CopyItems(source, CopyEditorTool); }

// Swaps the contents and not the objects: a pointer to the tool at a stays valid but shows
// afterwards what was at b.
void TEditorToolList::Exchange(int a, int b)
{
    TEditorTool* x = Items(a);
    TEditorTool* y = Items(b);
    TEditorTool temp;
    CopyEditorTool(temp, *x);
    CopyEditorTool(*x, *y);
    CopyEditorTool(*y, temp);
}

TEditorTool* TEditorToolList::FindByShortCut(uint16_t key, TShiftState shift) const
{
    // The first match in list order wins. The test for 0 keeps a tool without a shortcut from ever
    // matching.
    for (const auto& t : items_) {
        uint16_t k = 0;
        TShiftState s;
        ShortCutToKey(t->ShortCut(), k, s);
        if (t->ShortCut() != 0 && k == key && s == shift)
            return t.get();
    }
    return nullptr;
}

// Without choose the first matching tool is returned; with it the user is asked, but only when
// several match. Null means that no tool matches or that the user cancelled.
TEditorTool* TEditorToolList::FindByExtension(const std::string& fileName, bool choose) const
{
    std::string ext = ExtensionOf(fileName);
    if (ext.empty()) // else ";;" would match a tool without extensions
        return nullptr;
    std::vector<TEditorTool*> matches;
    for (const auto& t : items_)
        if (ListHolds(t->Extensions(), ext))
            matches.push_back(t.get());
    if (matches.empty())
        return nullptr;
    if (!choose || matches.size() == 1)
        return matches.front();
    QStringList titles;
    for (TEditorTool* t : matches)
        titles << AnsiToQString(t->Title());
    int index = 0;
    if (!ChooseFromListBox("Compiler auswählen", "Mit welchem Compiler wollen Sie die Datei compilieren?",
                           "Compiler", titles, index))
        return nullptr;
    // An index outside the matches counts as no choice.
    return index >= 0 && index < static_cast<int>(matches.size()) ? matches[static_cast<size_t>(index)]
                                                                  : nullptr;
}

bool TEditorToolList::ImportLegacyTools(const TIniFile& settings)
{
    // The old settings are taken over only into an empty list, so they never mix with tools
    // already there. The result is true only when tools were added.
    if (Count() > 0)
        return false;
    std::vector<vy_settings::TOldTool> old = vy_settings::ReadOldTools(settings);
    if (old.empty())
        return false;
    for (const vy_settings::TOldTool& o : old) {
        TEditorTool* t = Add();
        t->SetCompiler(true);
        t->SetExtensions(o.extension);
        std::string lines;
        for (char c : o.commandLines) {
            // The old settings hold all command lines in one string with "^" between them: "a^b"
            // becomes the two lines "a" and "b".
            if (c == '^')
                lines += "\r\n";
            else
                lines += c;
        }
        t->CommandLines().SetText(lines);
        t->SetCaptureOutput(true);
        t->SetOutputInNewTab(false);
        // The first character of the extension, its dot, is dropped: ".pas" gives "pas-Compiler".
        // The test for empty is needed because substr(1) throws on an empty string.
        t->SetTitle((o.extension.empty() ? std::string() : o.extension.substr(1)) + "-Compiler");
    }
    return true;
}

// ---- Load/save plug-ins --------------------------------------------------------------------

void CopyLoadSavePlugin(TLoadSavePlugin& target, const TLoadSavePlugin& source)
{
    target.SetFilename(source.Filename());
    target.SetExtensions(source.Extensions());
}

TLoadSavePluginList& TLoadSavePluginList::operator=(const TLoadSavePluginList& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

void TLoadSavePluginList::CopyFrom(const TLoadSavePluginList& source) { CopyItems(source, CopyLoadSavePlugin); }

TLoadSavePlugin* TLoadSavePluginList::FindForFile(const std::string& fileName) const
{
    std::string ext = ExtensionOf(fileName);
    // Rules out a name without an extension and one that ends in a bare dot, where nothing would
    // be left to compare after the dot.
    if (ext.size() < 2)
        return nullptr;
    // Plug-ins may list their extensions with or without the dot: for "a.zz" both "zz" and ".zz"
    // match. The first plug-in that fits wins.
    std::string x = ext.substr(1);
    for (const auto& p : items_)
        if (ListHolds(p->Extensions(), x) || ListHolds(p->Extensions(), "." + x))
            return p.get();
    return nullptr;
}

// ---- Favourites ----------------------------------------------------------------------------

namespace {

// A list as the merge sees it: each entry's text, and what it is known by through an edit.
struct TMergeList {
    // Both vectors have one element per entry and share the same index. Equal text means
    // unchanged; equal id with other text means edited.
    std::vector<std::string> text;
    std::vector<std::string> id;
    int Count() const { return static_cast<int>(text.size()); }
};

// The pairs (start index, side index) of the entries a shortest edit script from a to b keeps, in
// order. A list too unlike to be compared within the engine's bound is taken as all changed.
std::vector<std::pair<int, int>> CommonEntries(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    // Texts become small numbers so that the diff compares integers. One map serves both lists, so
    // equal texts get equal numbers: "x", "y" against "y", "z" becomes 0, 1 against 1, 2.
    std::map<std::string, int32_t> keys;
    auto keysOf = [&keys](const std::vector<std::string>& texts) {
        std::vector<int32_t> out;
        for (const std::string& t : texts)
            out.push_back(keys.emplace(t, static_cast<int32_t>(keys.size())).first->second);
        return out;
    };
    const std::vector<int32_t> keysA = keysOf(a), keysB = keysOf(b);
    std::vector<std::pair<int, int>> pairs;
    TDiff diff;
    // With no pairs the caller treats both lists as one big gap, in which entries can still be
    // matched by id.
    if (!diff.Execute(keysA, keysB))
        return pairs;
    // x and y run through both lists together, and the entries before each change are equal on
    // both sides. For "x y z" against "x w z" the change at 1 gives the pair (0, 0), moves both to
    // 2, and the tail gives (2, 2).
    int x = 0, y = 0;
    for (const TChangeRec& r : diff.ChangeList()) {
        for (; x < r.X; ++x, ++y)
            pairs.emplace_back(x, y);
        if (r.Kind != ckAdd)
            x = r.X + r.Range;
        if (r.Kind != ckDelete)
            y = r.Y + r.Range;
    }
    for (; x < static_cast<int>(a.size()); ++x, ++y)
        pairs.emplace_back(x, y);
    return pairs;
}

// What one side (this instance, or the file as others left it) made of the list both started
// from: what became of each entry of the start, and where the side's new entries came in.
struct TListChanges {
    enum TFate { kKept, kEdited, kRemoved, kMoved };
    std::vector<TFate> fate;                // per entry of the start
    // Stays -1 for a removed or moved entry.
    std::vector<int> at;                    // the side's index of a kept or edited entry
    std::vector<std::vector<int>> inserted; // per place (before start entry p, or at the end): side indices
    std::vector<int> movedFrom;             // per side entry: the start entry it is, moved; else -1

    TListChanges(const TMergeList& start, const TMergeList& side);
};

TListChanges::TListChanges(const TMergeList& start, const TMergeList& side)
    : fate(start.text.size(), kRemoved), at(start.text.size(), -1), inserted(start.text.size() + 1),
      movedFrom(side.text.size(), -1)
{
    // Every entry starts out as removed; the gaps between common entries are then searched for
    // edits and additions, and moves are looked for last, among what is still removed.
    const int n = start.Count(), m = side.Count();
    std::vector<std::pair<int, int>> common = CommonEntries(start.text, side.text);
    // An end pair just past both lists, so that the loop also handles what follows the last common
    // entry.
    common.emplace_back(n, m);
    int i0 = 0, j0 = 0;
    for (const auto& [i1, j1] : common) {
        // Between two kept entries: one that keeps what it is known by was edited; the others of
        // the start are gone, those of the side new.
        std::vector<bool> taken(static_cast<std::size_t>(j1 - j0), false);
        // Start entry "/a|Alt" and side entry "/a|Neu" differ in text but share the id "/a", so
        // this is an edit. taken lets each side entry serve only once, so entries with equal ids
        // are paired in order.
        for (int i = i0; i < i1; ++i)
            for (int j = j0; j < j1; ++j)
                if (!taken[static_cast<std::size_t>(j - j0)] && start.id[i] == side.id[j]) {
                    taken[static_cast<std::size_t>(j - j0)] = true;
                    fate[i] = kEdited;
                    at[i] = j;
                    break;
                }
        for (int j = j0; j < j1; ++j) {
            if (taken[static_cast<std::size_t>(j - j0)])
                continue;
            // A new entry goes before the first edited entry of the gap that follows it on the
            // side, else before the common entry that ends the gap. If i1 is n this is the extra
            // last place, for additions at the end.
            int place = i1;
            for (int i = i0; i < i1 && place == i1; ++i)
                if (fate[i] == kEdited && at[i] > j)
                    place = i;
            inserted[static_cast<std::size_t>(place)].push_back(j);
        }
        // The end pair is no real entry, and fate and at have no element for it.
        if (i1 < n) {
            fate[i1] = kKept;
            at[i1] = j1;
        }
        i0 = i1 + 1;
        j0 = j1 + 1;
    }
    // An entry gone from one place and come in as it was at another was moved.
    for (int i = 0; i < n; ++i)
        for (std::size_t p = 0; p < inserted.size() && fate[i] == kRemoved; ++p)
            for (int j : inserted[p])
                if (movedFrom[j] < 0 && side.text[j] == start.text[i]) {
                    // Claiming the side entry here keeps a second removed entry with the same text
                    // from taking it too. Setting the fate also ends the loop over the places.
                    fate[i] = kMoved;
                    movedFrom[j] = i;
                    break;
                }
}

// Tells from which of the three lists a merged entry is copied; the number in TMergedEntry is its
// index in that list.
enum class TMergeSide { Start, Mine, Theirs };
using TMergedEntry = std::pair<TMergeSide, int>;

// The list start, this instance's changes (mine) and the file's (theirs) make: every change of
// either side is kept; of an entry both changed, this instance's change wins, as the later one
// (an edit over a removal, a removal over an edit, its own place over a move). An entry both
// added comes in once.
std::vector<TMergedEntry> MergeLists(const TMergeList& start, const TMergeList& mine, const TMergeList& theirs)
{
    using F = TListChanges;
    // Both sides are compared with the same start, so the index i means the same entry in m and in
    // t.
    const F m(start, mine), t(start, theirs);
    std::vector<TMergedEntry> out;
    // Writes start entry i in its merged form, or nothing if it is gone. If this instance moved it
    // and the file edited it, the file's text is used at the place this instance gave it.
    auto entry = [&](int i) {
        if (m.fate[i] == F::kRemoved || (t.fate[i] == F::kRemoved && m.fate[i] != F::kEdited))
            return;
        if (m.fate[i] == F::kEdited)
            out.emplace_back(TMergeSide::Mine, m.at[i]);
        else if (t.fate[i] == F::kEdited)
            out.emplace_back(TMergeSide::Theirs, t.at[i]);
        else
            out.emplace_back(TMergeSide::Start, i);
    };
    // Whole texts are compared here, not ids: a tool both sides added under one title but with
    // other commands comes in twice. Moved entries are left out, as they are not new.
    std::set<std::string> theirsNew;
    for (const std::vector<int>& place : t.inserted)
        for (int j : place)
            if (t.movedFrom[j] < 0)
                theirsNew.insert(theirs.text[j]);
    // At each place the file's additions come first, then this instance's, then the start entry
    // itself. From start "A B", mine "A X B" and theirs "A Y B" this makes "A Y X B". The last
    // round, p equal to the count, handles additions at the end.
    for (int p = 0; p <= start.Count(); ++p) {
        for (int j : t.inserted[static_cast<std::size_t>(p)]) {
            // A move made in the file is followed only if this instance did not move the same
            // entry; otherwise it would come out at both places.
            if (const int i = t.movedFrom[j]; i < 0)
                out.emplace_back(TMergeSide::Theirs, j);
            else if (m.fate[i] != F::kMoved)
                entry(i);
        }
        for (int j : m.inserted[static_cast<std::size_t>(p)]) {
            if (const int i = m.movedFrom[j]; i >= 0)
                entry(i);
            else if (!theirsNew.count(mine.text[j]))
                out.emplace_back(TMergeSide::Mine, j);
        }
        // An entry moved by either side is written at its new place, so writing it here too would
        // double it.
        if (p < start.Count() && m.fate[p] != F::kMoved && t.fate[p] != F::kMoved)
            entry(p);
    }
    return out;
}

TMergeList FilesForMerge(const TStrings& files)
{
    TMergeList list;
    for (int i = 0; i < files.Count(); ++i) {
        // A file entry is nothing but its name, so text and id are the same, and a changed name is
        // a removal plus an addition.
        list.text.push_back(files[i]);
        list.id.push_back(files[i]);
    }
    return list;
}

TMergeList FoldersForMerge(const TStrings& folders)
{
    TMergeList list;
    for (int i = 0; i < folders.Count(); ++i) {
        std::string title, folder;
        int filterIndex = 0;
        SplitFavFolder(folders[i], title, folder, filterIndex);
        list.text.push_back(folders[i]);
        // The folder path is the id, so a new title or filter for the same folder counts as an
        // edit and not as another folder.
        list.id.push_back(folder);
    }
    return list;
}

// An entry's XML serves as its text, so a change in any written property counts. The id is the
// title for tools and the library's file name for plug-ins; a renamed tool is therefore one
// removed and one added.
template <typename List, typename Write, typename Id>
TMergeList ItemsForMerge(const List& items, Write write, Id id)
{
    TMergeList list;
    for (int i = 0; i < items.Count(); ++i) {
        TXmlWriter w;
        write(w, *items.Items(i));
        list.text.push_back(w.Text());
        list.id.push_back(id(*items.Items(i)));
    }
    return list;
}

} // namespace

TFavFiles::TFavFiles() = default;
TFavFiles::~TFavFiles() = default;

std::string TFavFiles::ToXml() const
{
    return Document("TFavFiles", [&](TXmlWriter& w) {
        w.Lines("Files", files_);
        w.Lines("Folders", folders_);
        WriteTools(w, tools_);
        w.Collection("LoadSavePlugIns", plugins_.Count(), [&](int i) { return plugins_.Items(i); },
                     WritePlugin);
    });
}

// Leaves written_ alone: it records what this instance last read or wrote, and is not part of the
// content.
void TFavFiles::Assign(const TFavFiles& source)
{
    files_.Assign(source.files_);
    folders_.Assign(source.folders_);
    tools_ = source.tools_;
    plugins_ = source.plugins_;
}

// Keeps a copy of the content as the file now has it. Modified compares against this copy, and
// UpdateFile uses it as the common start of the merge.
void TFavFiles::TakeAsWritten()
{
    if (!written_)
        written_ = std::make_unique<TFavFiles>();
    written_->Assign(*this);
}

void TFavFiles::SaveToFile(const std::string& fileName)
{
    // The copy is taken only after the write. If the write throws, the old copy stays and the
    // content still counts as modified.
    WriteFileAtomic(fileName, ToXml());
    TakeAsWritten();
}

// Compares the XML of both states, so a change that was undone again does not count. Before any
// load or save the comparison is with an empty instance.
bool TFavFiles::Modified() const { return ToXml() != (written_ ? written_->ToXml() : TFavFiles().ToXml()); }

void TFavFiles::LoadFromFile(const std::string& fileName)
{
    // A file that does not exist is no error: the content stays as it is, and no copy is taken.
    if (!FileExists(fileName))
        return;
    Read(ReadXmlFile(fileName), fileName);
    TakeAsWritten();
}

void TFavFiles::Read(const std::string& bytes, const std::string& fileName)
{
    const TXmlNode root = ParseXml(bytes, fileName);
    TPropReader r = ObjectReader(root, "TFavFiles");
    // Everything is read into local lists first, so an invalid value that raises halfway leaves
    // this instance unchanged.
    TStringList files, folders;
    TEditorToolList tools;
    TLoadSavePluginList plugins;
    r.Lines("Files", files);
    r.Lines("Folders", folders);
    ReadTools(r, tools);
    r.Collection("LoadSavePlugIns", [&](const TPropReader& item) {
        TLoadSavePlugin* p = plugins.Add();
        p->SetFilename(item.String("Filename"));
        p->SetExtensions(item.String("Extensions"));
    });
    files_.Assign(files);
    folders_.Assign(folders);
    tools_ = tools;
    plugins_ = plugins;
}

void TFavFiles::UpdateFile(const std::string& fileName)
{
    // Without own changes the file is not touched, and changes others made to it are not read in
    // either.
    if (!Modified())
        return;
    const TFavFiles none;
    // Before the first load or save there is no copy, so the merge starts from an empty instance
    // and all entries here count as added.
    const TFavFiles& start = written_ ? *written_ : none;
    TFavFiles merged;
    // The function gets the file's present bytes, or null, and returns the text to write. Changes
    // that others saved since this instance last read the file are thus merged and not
    // overwritten.
    MergeIntoFile(fileName, kMaxXmlFileBytes, [&](const std::string* now) {
        TFavFiles theirs;
        if (now)
            theirs.Read(*now, fileName);
        auto strings = [](const std::vector<TMergedEntry>& entries, const TStrings& s, const TStrings& m,
                          const TStrings& t, TStrings& out) {
            out.Clear();
            // Each merged entry names a list and an index in it; the strings are copied from there
            // in merged order.
            for (const auto& [side, i] : entries)
                out.Add(side == TMergeSide::Start ? s[i] : side == TMergeSide::Mine ? m[i] : t[i]);
        };
        strings(MergeLists(FilesForMerge(start.files_), FilesForMerge(files_), FilesForMerge(theirs.files_)),
                start.files_, files_, theirs.files_, merged.files_);
        strings(MergeLists(FoldersForMerge(start.folders_), FoldersForMerge(folders_),
                           FoldersForMerge(theirs.folders_)),
                start.folders_, folders_, theirs.folders_, merged.folders_);
        auto items = [](const std::vector<TMergedEntry>& entries, const auto& s, const auto& m, const auto& t,
                        auto& out, auto copy) {
            out.Clear();
            // The contents are copied into a new item of the merged list, because the items of
            // theirs are gone when the function returns.
            for (const auto& [side, i] : entries)
                copy(*out.Add(), *(side == TMergeSide::Start ? s : side == TMergeSide::Mine ? m : t).Items(i));
        };
        auto title = [](const TEditorTool& tool) { return tool.Title(); };
        auto library = [](const TLoadSavePlugin& p) { return p.Filename(); };
        items(MergeLists(ItemsForMerge(start.tools_, WriteTool, title), ItemsForMerge(tools_, WriteTool, title),
                         ItemsForMerge(theirs.tools_, WriteTool, title)),
              start.tools_, tools_, theirs.tools_, merged.tools_, CopyEditorTool);
        items(MergeLists(ItemsForMerge(start.plugins_, WritePlugin, library),
                         ItemsForMerge(plugins_, WritePlugin, library),
                         ItemsForMerge(theirs.plugins_, WritePlugin, library)),
              start.plugins_, plugins_, theirs.plugins_, merged.plugins_, CopyLoadSavePlugin);
        return merged.ToXml();
    });
    // This instance now also holds the changes of the others, and that state is the start of the
    // next merge. If the merge throws, neither step runs and the own changes stay pending.
    Assign(merged);
    TakeAsWritten();
}

std::string FavFilesName(const std::string& settingsFileName) { return ChangeExtension(settingsFileName, ".xml"); }

// ---- Projects ------------------------------------------------------------------------------

int CompareProjectFiles(const std::string& projectFolder, const std::string& a, const std::string& b)
{
    // The folder is compared with a slash at its end, so one is added if it is missing.
    std::string p = projectFolder;
    if (p.empty() || p.back() != '/')
        p += '/';
    // Folders are compared exactly: names that differ in case are other folders here.
    bool inA = FolderOf(a) == p;
    bool inB = FolderOf(b) == p;
    // Files directly in the project's folder come first: for "/p" the file "/p/z.c" sorts before
    // "/a/b.c". A file in a subfolder counts as outside.
    if (inA != inB)
        return inA ? -1 : 1;
    std::string ua = AnsiUpperCase(a), ub = AnsiUpperCase(b);
    if (ua != ub)
        return ua < ub ? -1 : 1;
    // Names that differ only in case get a fixed order by their bytes, and 0 is returned only for
    // identical names. SortFiles must keep to the same rules.
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

void TProject::Assign(const TProject& source)
{
    if (this == &source)
        return;
    title_ = source.title_;
    mainFile_ = source.mainFile_;
    folder_ = source.folder_;
    filterIndex_ = source.filterIndex_;
    specialTool_ = source.specialTool_;
    saveDesktop_ = source.saveDesktop_;
    tools_ = source.tools_;
    files_.Assign(source.files_);
    fileName_ = source.fileName_;
    // The modified mark is copied as it is, so LoadFromFile has to clear it in the temporary
    // project before the assignment.
    modified_ = source.modified_;
}

void TProject::Clear()
{
    tools_.Clear();
    title_ = "neues Projekt";
    fileName_.clear();
    folder_.clear();
    filterIndex_ = 0;
    files_.Clear();
    specialTool_ = false;
    modified_ = false;
}

void TProject::SetTitle(const std::string& value)
{
    // Setting the same title again does not mark the project as modified.
    if (value != title_)
        modified_ = true;
    title_ = value;
}

void TProject::SetMainFile(const std::string& value)
{
    mainFile_ = value;
    // Only an empty folder is filled in; one already set stays when the main file changes. A main
    // file without a path leaves it empty.
    if (folder_.empty())
        folder_ = ProjectFolderOf(value);
}

void TProject::SetFolder(const std::string& value)
{
    // Clearing the folder falls back to that of the main file, so the main file must be set first
    // when both are being loaded.
    folder_ = value.empty() && !mainFile_.empty() ? ProjectFolderOf(mainFile_) : value;
}

void TProject::SetFiles(const TStrings& value)
{
    files_.Assign(value);
    // Marks the project even if the list is the same as before, so a load has to reset the mark
    // afterwards.
    modified_ = true;
}

std::string TProject::DesktopFileName() const
{
    // Empty for a project that has no file yet; otherwise the project's own name with ".vyd" in
    // place of its extension.
    return fileName_.empty() ? std::string() : ChangeExtension(fileName_, ".vyd");
}

// Creates the tool on the first call, so merely asking can add an entry to the list that is then
// saved. Only the first tool is used.
TEditorTool* TProject::ProjectTool() { return tools_.Count() > 0 ? tools_.Items(0) : tools_.Add(); }

void TProject::SortFiles(TStringList& list) const
{
    // The order of CompareProjectFiles, with each name's key made once rather than in every
    // comparison: a project of 200000 files made millions of upper-cased copies.
    std::string p = folder_;
    if (p.empty() || p.back() != '/')
        p += '/';
    struct TKey {
        // false sorts before true, which puts the files of the project's own folder first, as in
        // CompareProjectFiles.
        bool outside;
        std::string upper, name;
    };
    std::vector<TKey> keys;
    keys.reserve(static_cast<std::size_t>(list.Count()));
    for (int i = 0; i < list.Count(); ++i) {
        std::string name = list[i];
        // A braced list is evaluated from left to right, so name is moved only after the other two
        // have read it. Another order of the fields would use an emptied string.
        keys.push_back({FolderOf(name) != p, AnsiUpperCase(name), std::move(name)});
    }
    std::stable_sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) {
        return std::tie(a.outside, a.upper, a.name) < std::tie(b.outside, b.upper, b.name);
    });
    list.BeginUpdate();
    // The keys hold their own copies of the names, so the list can be emptied and refilled from
    // them.
    list.Clear();
    for (TKey& k : keys)
        list.Add(k.name);
    list.EndUpdate();
}

// The names must match those read in LoadFromFile.
std::string TProject::ToXml() const
{
    return Document("TProject", [&](TXmlWriter& w) {
        w.String("Title", title_);
        w.String("MainFile", mainFile_);
        w.String("Folder", folder_);
        w.Integer("FilterIndex", filterIndex_);
        w.Boolean("SpecialTool", specialTool_);
        w.Boolean("SaveDesktop", saveDesktop_);
        WriteTools(w, tools_);
        w.Lines("Files", files_);
    });
}

void TProject::LoadFromFile(const std::string& fileName)
{
    if (!FileExists(fileName)) {
        // For a file that does not exist only its name is taken; title, files and the rest stay as
        // they are.
        fileName_ = fileName;
        return;
    }
    TXmlNode root = ParseFile(fileName);
    TPropReader r = ObjectReader(root, "TProject");
    // Read into a temporary project, so that an invalid value that raises leaves this one
    // unchanged.
    TProject p;
    // Through the setters in stored order, as the properties come: the folder follows the
    // main file when it is missing.
    // Names read relative mean the project file's folder, each of them, not the program's.
    const std::string home = AbsoluteFolderOf(fileName);
    p.SetTitle(r.String("Title"));
    // For a project in "/h/p", a stored "src/a.pas" becomes "/h/p/src/a.pas", and the folder is
    // taken from that name at first.
    p.SetMainFile(AbsoluteAgainst(home, r.String("MainFile")));
    // A missing folder reads as empty and stays empty in AbsoluteAgainst, so SetFolder falls back
    // to the main file's folder.
    p.SetFolder(AbsoluteAgainst(home, r.String("Folder")));
    p.SetFilterIndex(r.Integer("FilterIndex"));
    p.SetSpecialTool(r.Boolean("SpecialTool"));
    p.SetSaveDesktop(r.Boolean("SaveDesktop"));
    ReadTools(r, p.tools_);
    TStringList files;
    r.Lines("Files", files);
    for (int i = 0; i < files.Count(); ++i)
        files.Put(i, AbsoluteAgainst(home, files[i]));
    // Sorting depends on the project's folder, so it must come after SetFolder, and after the
    // names were made absolute.
    p.SortFiles(files);
    p.SetFiles(files);
    p.fileName_ = fileName;
    // The setters above marked the project as modified; loading is no change.
    p.modified_ = false;
    Assign(p);
    // Called after the assignment, so the handler sees the loaded project and not the temporary
    // one.
    ShowInFileManager();
}

void TProject::SaveToFile(const std::string& fileName)
{
    WriteFileAtomic(fileName, ToXml());
    // The name and the cleared mark are set only after the write, so if it throws the project
    // keeps its old name and stays modified. DesktopFileName below needs the new name.
    fileName_ = fileName;
    // If the desktop is not to be saved, one left from an earlier save is deleted: for "x.zz3"
    // that is "x.vyd". A folder of that name is left alone.
    if (!saveDesktop_) {
        QString desktop = FileNameToQString(DesktopFileName());
        if (QFileInfo(desktop).isFile())
            QFile::remove(desktop);
    }
    modified_ = false;
}

void TProject::ShowInFileManager() const
{
    if (OnShowInFileManager)
        OnShowInFileManager(*this);
}

// ---- Favourite folders ---------------------------------------------------------------------

void SplitFavFolder(const std::string& entry, std::string& title, std::string& folder, int& filterIndex)
{
    // An entry is "folder|title|filter", the last two parts optional. "/src|Quellen|2" gives
    // folder "/src", title "Quellen" and filter 2; "/src|Quellen" leaves the filter at 0; plain
    // "/src" is folder and title at once. The values set here are what the early returns leave.
    title = folder = entry;
    filterIndex = 0;
    size_t bar = entry.find('|');
    if (bar == std::string::npos)
        return;
    folder = entry.substr(0, bar);
    std::string rest = entry.substr(bar + 1);
    title = rest;
    size_t bar2 = rest.find('|');
    if (bar2 == std::string::npos)
        return;
    title = rest.substr(0, bar2);
    long v = 0;
    // A filter that is no number becomes 0 and raises nothing, so one odd entry does not make the
    // others unusable.
    filterIndex = ParseInteger(rest.substr(bar2 + 1), v) ? static_cast<int>(v) : 0;
}

void GetFavFolderPaths(const TStrings& entries, TStrings& list)
{
    // The target is emptied before the entries are read, so list and entries must not be the same
    // object.
    list.Clear();
    for (int i = 0; i < entries.Count(); ++i) {
        std::string title, folder;
        int index = 0;
        SplitFavFolder(entries[i], title, folder, index);
        list.Add(folder);
    }
}
