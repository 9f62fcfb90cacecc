// The external tool runner: each command line is split into arguments before the file's name
// goes in, so a name never changes the command; no shell, and the child starts in the file's
// folder instead of moving the program's own.
#include "app/project/vy_runtool.h"

#include "app/vy_class.h"
#include "platform/CodePage.h"
#include "platform/Exception.h"
#include "platform/FileColumns.h"
#include "platform/PathNames.h"
#include "platform/RegularFile.h"
#include "platform/Strings.h"
#include "shared/kl_msgbx.h"

#include <QDir>
#include <QGuiApplication>

#include <array>

namespace {

// Unicode to Windows-1252, built once from the code page's own table.
char UnicodeToAnsi(char32_t u)
{
    // An entry of 0 means that no byte stands for that character. Counting down lets the lowest
    // byte win if two bytes share one character, since it is written last.
    static const std::array<uint8_t, 0x10000> table = [] {
        std::array<uint8_t, 0x10000> t{};
        for (int b = 255; b >= 1; --b)
            t[AnsiToUnicode(static_cast<unsigned char>(b))] = static_cast<uint8_t>(b);
        return t;
    }();
    // Zero is answered before the lookup, because 0 in the table already means "no byte" and would
    // come out as "?".
    if (u == 0)
        return '\0';
    if (u >= 0x10000 || table[u] == 0)
        return '?';
    return static_cast<char>(table[u]);
}

// Length of a valid UTF-8 sequence at s[i] and its code point; 0 when it is none.
int Utf8Sequence(const std::string& s, size_t i, char32_t& cp)
{
    auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    // The lead byte gives the length. 0x80 to 0xC1 cannot start a sequence and give 0; bytes above
    // 0xF4 first get 3 and are turned away by the next test, which also catches a sequence cut off
    // by the end of the text.
    int len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (len == 0 || c > 0xF4 || i + static_cast<size_t>(len) > s.size())
        return 0;
    // The mask keeps the lead byte's payload, and each following byte adds six bits: C3 A4 gives
    // 3, then 3 * 64 + 0x24 = 0xE4, "ä".
    cp = c & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char d = b(i + static_cast<size_t>(k));
        if ((d & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (d & 0x3F);
    }
    // Two-byte sequences need no check for overlong forms, as their lead bytes start at 0xC2.
    bool overlong = (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

// Shows the wait cursor for as long as the object lives, so every way out of the scope restores
// it. Without a QGuiApplication there is no cursor to set, and both ends do nothing.
struct TOverrideCursor {
    TOverrideCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~TOverrideCursor()
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            QGuiApplication::restoreOverrideCursor();
    }
};

// The cast keeps bytes from 0x80 up from counting as negative where char is signed; umlauts would
// otherwise be trimmed away.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

} // namespace

// The run, the key and the question all take their folder from here, so the folder shown to the
// user is worked out in the same way as the one used.
std::string ToolFolder(const std::string& fileName)
{
    const std::string folder = FolderNameOf(fileName, "");
    return folder.empty() ? QStringToFileName(QDir::currentPath()) : folder;
}

std::vector<TPlaceholder> ToolPlaceholders(const std::string& fileName)
{
    const std::string& f = fileName;
    std::string s = ShortPathName(f);
    // "C:\x" gives "C:"; a name without a drive, such as "/home/a", gives an empty text.
    std::string drive = f.size() >= 2 && f[1] == ':' ? f.substr(0, 2) : std::string();
    return {
        {"%d", drive},
        {"%p", FolderNameOf(f, "")},
        {"%f", f},
        {"%n", BaseNameOf(f)},
        {"%b", WithoutExtension(f)},
        {"%m", WithoutExtension(BaseNameOf(f))},
        {"%sf", s},
        {"%sb", WithoutExtension(s)},
        {"%sm", WithoutExtension(BaseNameOf(s))},
        {"%sp", FolderNameOf(s, "")},
        {"%sn", BaseNameOf(s)},
    };
}

// One entry per command line, in order. An entry may be empty, and the callers skip it. Running,
// confirming and building the key all use this expansion, so they must keep sharing it.
std::vector<std::vector<std::string>> ToolCommands(const TEditorTool& tool, const std::string& fileName)
{
    const std::vector<TPlaceholder> placeholders = ToolPlaceholders(fileName);
    std::vector<std::vector<std::string>> commands;
    for (int i = 0; i < tool.CommandLines().Count(); ++i)
        commands.push_back(ExpandCommandLine(tool.CommandLines()[i], placeholders));
    return commands;
}

// This text is for display; the runner gets the list of arguments itself. For example, cc, "a b.c"
// and an empty argument become: cc "a b.c" "".
std::string ArgumentsText(const std::vector<std::string>& args)
{
    std::string r;
    for (const std::string& a : args) {
        if (!r.empty())
            r += ' ';
        // An empty argument is quoted too, as it would otherwise vanish from the text.
        bool quote = a.empty() || a.find_first_of(" \t\"'\r\n") != std::string::npos;
        if (!quote) {
            r += a;
            continue;
        }
        // The kind of quote the argument does not hold, so the text splits back into it.
        char q = a.find('"') == std::string::npos ? '"' : '\'';
        r += q;
        r += a;
        r += q;
    }
    return r;
}

// Valid UTF-8 sequences become one Windows-1252 byte, or "?" if there is none. Other bytes are
// copied unchanged, so C3 A4 becomes E4, and an E4 followed by a plain letter stays E4.
std::string ConsoleToAnsi(const std::string& bytes)
{
    std::string r;
    r.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        char32_t cp = 0;
        int len = c < 0x80 ? 0 : Utf8Sequence(bytes, i, cp);
        if (len == 0) {
            r += bytes[i++];
        } else {
            r += UnicodeToAnsi(cp);
            i += static_cast<size_t>(len);
        }
    }
    return r;
}

// Console is asked first and so wins over FireAndForget. Only that branch fills captured; a
// detached start has no cancelling, which is why the flag is reset beforehand.
int TToolRunner::Run(const TEditorTool& tool, const std::vector<std::string>& args, const std::string& folder,
                     std::string& captured, const TCancelQuery& cancel, bool& cancelled)
{
    cancelled = false;
    if (tool.Console())
        return RunCaptureOutput(args, captured, cancel, folder, &cancelled);
    if (tool.FireAndForget())
        return StartDetached(args, folder);
    return RunAndWait(args, true, cancel, folder, &cancelled);
}

TToolRunResult RunToolCommands(const TEditorTool& tool, const std::string& fileName, TStrings& messages,
                               const std::function<void()>& repaint, const TCancelQuery& cancel,
                               TToolRunner* runner)
{
    TToolRunner defaultRunner;
    if (!runner)
        runner = &defaultRunner;
    TToolRunResult result;
    // Cleared before the folder is checked, so that an error message stands alone in the list.
    messages.Clear();
    const std::string folder = ToolFolder(fileName);
    if (!IsFolder(folder)) {
        // Not in some other folder instead: the commands may name files relative to this one.
        messages.Add("Der Ordner " + ArgumentsText({folder}) + " existiert nicht; das Werkzeug wird nicht ausgef\xFChrt.");
        return result;
    }
    TOverrideCursor cursor;
    // Commands run one after another, and the first one that returns a non-zero code or is
    // cancelled ends the series. Output gathered up to then is kept.
    for (const std::vector<std::string>& args : ToolCommands(tool, fileName)) {
        if (args.empty()) // a blank line has nothing to run
            continue;
        std::string line = ArgumentsText(args);
        messages.Add(line);
        if (tool.OutputInNewTab())
            messages.Add("Ausf\xFChren: " + line);
        else
            result.output += "Ausf\xFChren: " + line + "\r\n\r\n";
        messages.Add("Bitte warten...");
        // Gives the caller a chance to draw the lines just added before Run blocks.
        if (repaint)
            repaint();
        std::string captured;
        bool cancelled = false;
        int rc = runner->Run(tool, args, folder, captured, cancel, cancelled);
        if (!captured.empty())
            captured = ConsoleToAnsi(captured);
        result.output += captured + "\r\n";
        if (rc != 0)
            result.output += Format("Errorlevel = %d", rc);
        if (rc != 0 || cancelled) {
            result.cancelled = cancelled;
            break;
        }
    }
    // For a console tool without CaptureOutput the progress lines stay in messages, and the output
    // is only returned. Otherwise the output either goes to a new tab, which is left to the
    // caller, or replaces the progress lines.
    if (tool.CaptureOutput() || !tool.Console()) {
        if (tool.OutputInNewTab()) {
            result.newTab = true;
        } else {
            messages.Clear();
            AddCleanedOutput(result.output, messages);
        }
    }
    return result;
}

void AddCleanedOutput(const std::string& output, TStrings& messages)
{
    TStringList lines;
    lines.SetText(output);
    for (int i = 0; i < lines.Count(); ++i) {
        std::string s = lines[i];
        size_t b = 0, e = s.size();
        while (b < e && IsTrimmed(s[b]))
            ++b;
        while (e > b && IsTrimmed(s[e - 1]))
            --e;
        std::string t;
        for (size_t k = b; k < e; ++k) {
            if (s[k] == '\t')
                t += "  ";
            else
                t += s[k];
        }
        // The comparison is with the last line kept, so blank lines between do not matter: "a",
        // "", "a" adds "a" once. A line already in messages before the call counts as well.
        if (t.empty() || (messages.Count() > 0 && messages[messages.Count() - 1] == t))
            continue;
        messages.Add(t);
    }
}

// Finds the first group of the form "(line)" or "(line,column)", with blanks allowed inside: "f(x)
// in b.c(12, 5)" skips "(x)" and gives 12. A line number of 0 is passed over, and the result 0
// means none was found.
int MessageLineNumber(const std::string& message)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    for (size_t open = message.find('('); open != std::string::npos; open = message.find('(', open + 1)) {
        size_t i = open + 1;
        auto blanks = [&] {
            while (i < message.size() && message[i] == ' ')
                ++i;
        };
        auto number = [&](long& value) {
            size_t start = i;
            value = 0;
            while (i < message.size() && isDigit(message[i])) {
                // Growth stops once the value has nine digits, so it is at most 999999999 and
                // cannot overflow. The remaining digits are still consumed, so that the closing
                // bracket is found.
                if (value < 100000000)
                    value = value * 10 + (message[i] - '0');
                ++i;
            }
            return i > start;
        };
        long line = 0, column = 0;
        blanks();
        if (!number(line))
            continue;
        blanks();
        if (i < message.size() && message[i] == ',') {
            ++i;
            blanks();
            if (!number(column))
                continue;
            blanks();
        }
        if (i < message.size() && message[i] == ')' && line > 0 && line <= 0x7FFFFFFF)
            return static_cast<int>(line);
    }
    return 0;
}

std::string TProjectToolTrust::Key(const TEditorTool& tool, const std::string& fileName)
{
    // Each part with its length in front, so that no two lists of arguments give one key.
    std::string key;
    // The arguments "a", "bc" give 1:a2:bc, while "ab", "c" give 2:ab1:c; joined without lengths,
    // both would be "abc".
    auto add = [&key](const std::string& part) { key += std::to_string(part.size()) + ':' + part; };
    add(ToolFolder(fileName));
    for (const std::vector<std::string>& args : ToolCommands(tool, fileName)) {
        // Blank lines are left out as they are when running, so adding one does not bring up the
        // question again.
        if (args.empty())
            continue;
        key += '[';
        for (const std::string& a : args)
            add(a);
        key += ']';
    }
    return key;
}

// Remembers the commands as they expand now. Another folder, or a file name or tool setting that
// alters an argument, gives another key, and Confirm asks again.
void TProjectToolTrust::Trust(const TEditorTool& tool, const std::string& fileName)
{
    trusted_.insert(Key(tool, fileName));
}

bool TProjectToolTrust::Confirm(const TEditorTool& tool, const std::string& fileName, bool ownTool)
{
    const std::string folder = ToolFolder(fileName);
    if (!IsFolder(folder)) {
        ShowMessageBoxWithDetails("Werkzeug nicht ausgeführt",
                                  "Der Ordner, in dem das Werkzeug laufen soll, existiert nicht:",
                                  {AnsiToQString(ArgumentsText({folder}))}, {}, mkError, {bnOk}, bnOk);
        return false;
    }
    std::string key = Key(tool, fileName);
    // Either these exact commands are already known, or the tool is the caller's ownTool and the
    // main file itself is listed. The second way does not depend on what the commands say.
    if (trusted_.count(key) || (ownTool && trustedMainFiles_.count(fileName)))
        return true;
    // As they will run: the folder and the main file first, then each command filled in,
    // numbered, and quoted where a blank splits it; a line with nothing to run runs nothing and
    // is left out. The count stands first, so that a command pushed out of sight by a long one
    // before it is missed by no one.
    QStringList details{"Ordner: " + AnsiToQString(ArgumentsText({folder})),
                        "Hauptdatei: " + AnsiToQString(ArgumentsText({fileName}))};
    // Only commands that will run are counted, so the numbers in the details end at the count
    // named in the text.
    int count = 0;
    for (const std::vector<std::string>& args : ToolCommands(tool, fileName))
        if (!args.empty())
            details << QString::number(++count) + ": " + AnsiToQString(ArgumentsText(args));
    // Returns without storing the key, as the user was asked nothing.
    if (count == 0)
        return true; // nothing runs
    const QString text = count == 1 ? QString::fromUtf8("Das Projekt führt im unten genannten Ordner 1 Befehl aus:")
                                    : QString::fromUtf8("Das Projekt führt im unten genannten Ordner %1 Befehle aus:")
                                          .arg(count);
    // "No" is the default button, and any answer but "Yes" refuses. The key is stored only after a
    // "Yes", so a refusal is not remembered and the next call asks again.
    if (ShowMessageBoxWithDetails("Werkzeug des Projektes ausführen?", text, details,
                                  count == 1 ? "Wollen Sie ihn ausführen?" : "Wollen Sie sie ausführen?",
                                  mkConfirmation, {bnYes, bnNo}, bnNo) != mrYes)
        return false;
    trusted_.insert(key);
    return true;
}
