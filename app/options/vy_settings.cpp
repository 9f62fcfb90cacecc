// Typed access to the settings file's keys.
#include "app/options/vy_settings.h"
#include "platform/IniFile.h"
#include "platform/Strings.h"
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>

namespace vy_settings {

// Maps typed key descriptors and small records to INI entries and back. The typed overloads hand
// section, ident and default to the TIniFile. Folder, recent-file and session names also pass
// through EncodeStoredName on writing and DecodeStoredName on reading, so a change to one needs
// the matching change in the other. Recent lists, toolbar layouts and session entries bracket
// their several writes with BeginUpdate and EndUpdate. No state is kept here between calls; the
// caller supplies the TIniFile each time.
bool ReadSetting(const TIniFile& ini, const TBoolSetting& key) { return ini.ReadBool(key.section, key.ident, key.def); }
void WriteSetting(TIniFile& ini, const TBoolSetting& key, bool value) { ini.WriteBool(key.section, key.ident, value); }
int ReadSetting(const TIniFile& ini, const TIntSetting& key) { return ReadSetting(ini, key, key.def); }
int ReadSetting(const TIniFile& ini, const TIntSetting& key, int def) { return ini.ReadInteger(key.section, key.ident, def); }
void WriteSetting(TIniFile& ini, const TIntSetting& key, int value) { ini.WriteInteger(key.section, key.ident, value); }

std::string ReadSetting(const TIniFile& ini, const TStringSetting& key)
{
    return ini.ReadString(key.section, key.ident, key.def);
}

void WriteSetting(TIniFile& ini, const TStringSetting& key, const std::string& value)
{
    ini.WriteString(key.section, key.ident, value);
}

TColor ReadSetting(const TIniFile& ini, const TColorSetting& key) { return ini.ReadInteger(key.section, key.ident, key.def); }
void WriteSetting(TIniFile& ini, const TColorSetting& key, TColor value) { ini.WriteInteger(key.section, key.ident, value); }

// A file name may hold any byte but NUL, and a line break would not survive the INI line. Such a
// name is stored as "%" and the name with "%" and the control bytes as "%XX"; every other name
// is absolute, begins with "/" and is stored as it is, as before.
std::string EncodeStoredName(const std::string& name)
{
    // A leading "%" must force the encoded form, because DecodeStoredName takes it as the marker:
    // the name "%41" stored as it is would read back as "41". Encoded it becomes "%%2541" and
    // comes back whole.
    const bool plain = (name.empty() || name[0] != '%') &&
                       std::none_of(name.begin(), name.end(), [](char c) {
                           // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would
                           // pass for a control byte without this cast.
                           const auto b = static_cast<unsigned char>(c);
                           return b < 0x20 || b == 0x7F;
                       });
    if (plain)
        return name;
    static const char hex[] = "0123456789ABCDEF";
    // The first "%" is only the marker and stands for no character of the name. A name "/a", line
    // feed, "b%" becomes "%/a%0Ab%25".
    std::string out = "%";
    for (char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || b == '%') {
            out += '%';
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += c;
        }
    }
    return out;
}

std::string DecodeStoredName(const std::string& stored)
{
    if (stored.empty() || stored[0] != '%')
        return stored;
    // Gives -1 for anything that is not a hex digit. Lower case is accepted too, although
    // EncodeStoredName writes upper case only.
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    for (size_t i = 1; i < stored.size(); ++i) {
        // A "%" without two hex digits after it is kept as an ordinary character, so a damaged
        // entry still yields a name: "%a%4" reads as "a%4". The length test comes first and keeps
        // both digit lookups inside the string.
        if (stored[i] == '%' && i + 2 < stored.size() && digit(stored[i + 1]) >= 0 && digit(stored[i + 2]) >= 0) {
            out += static_cast<char>(digit(stored[i + 1]) * 16 + digit(stored[i + 2]));
            i += 2;
        } else {
            out += stored[i];
        }
    }
    return out;
}

std::string ReadFolderSetting(const TIniFile& ini, const TStringSetting& key)
{
    // Decoding has to come before the check on disk, since stat needs the real bytes of the name.
    const std::string folder = DecodeStoredName(ReadSetting(ini, key));
    struct stat st {};
    // stat follows symbolic links, so a link to a folder counts as one. Any failure of stat, not
    // just a missing folder, leads to the home folder; the stored key itself is not changed.
    if (!folder.empty() && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return folder;
    return QFile::encodeName(QDir::homePath()).toStdString();
}

void WriteFolderSetting(TIniFile& ini, const TStringSetting& key, const std::string& folder)
{
    WriteSetting(ini, key, EncodeStoredName(folder));
}

TPrintOrientation ReadPrintOrientation(const TIniFile& ini)
{
    return ReadSetting(ini, print::Orientation) == poLandscape ? poLandscape : poPortrait;
}

void WritePrintOrientation(TIniFile& ini, TPrintOrientation value) { WriteSetting(ini, print::Orientation, value); }

void WritePrintMargin(TIniFile& ini, const TIntSetting& key, double millimetres)
{
    // 24.9 is stored as 24, without rounding up.
    WriteSetting(ini, key, static_cast<int>(std::trunc(millimetres)));
}

bool ReadHighlighterFilter(const TIniFile& ini, std::string_view componentName)
{
    // The component name is itself the key, so a renamed component no longer finds its stored
    // choice and reads as true.
    return ini.ReadBool(secFilter, componentName, true);
}

void WriteHighlighterFilter(TIniFile& ini, std::string_view componentName, bool enabled)
{
    ini.WriteBool(secFilter, componentName, enabled);
}

namespace {
std::string MruKey(int number) { return "MRU" + std::to_string(number); }
} // namespace

std::vector<std::string> ReadRecentFiles(const TIniFile& ini, std::string_view section)
{
    std::vector<std::string> files;
    // Gaps close up in the result: with only MRU1 and MRU3 stored, the second element is the name
    // from MRU3. An index in the vector therefore need not match the key's number.
    for (int i = 1; i <= kMaxRecentFiles; ++i) {
        std::string name = DecodeStoredName(ini.ReadString(section, MruKey(i), ""));
        if (!name.empty())
            files.push_back(std::move(name));
    }
    return files;
}

void WriteRecentFiles(TIniFile& ini, std::string_view section, const std::vector<std::string>& files)
{
    ini.BeginUpdate();
    int count = std::min(static_cast<int>(files.size()), kMaxRecentFiles);
    // Runs over all ten numbers, not just the files given. With three files MRU1 to MRU3 are
    // written and MRU4 to MRU10 deleted; otherwise names from an earlier, longer list would come
    // back on the next read.
    for (int i = 1; i <= kMaxRecentFiles; ++i) {
        if (i <= count)
            ini.WriteString(section, MruKey(i), EncodeStoredName(files[static_cast<std::size_t>(i - 1)]));
        else
            ini.DeleteKey(section, MruKey(i));
    }
    ini.EndUpdate();
}

// Each name completes a section name, and the flag decides through AppliesTo which size keys the
// window has. The header repeats the array size, so change both together; a size larger than the
// list would leave entries with a null name.
const std::array<TLayoutWindow, 16> kLayoutWindows = {{
    {"tbMenuBar", false},
    {"tbFileToolbar", false},
    {"tbFindToolbar", false},
    {"tbHighlighterToolbar", false},
    {"tbMacroToolbar", false},
    {"tbProjectToolbar", false},
    {"tbPreviewBar", false},
    {"tbFileManager", false},
    {"tbFavFolders", false},
    {"tbFavFiles", false},
    {"tbFavTools", false},
    {"tbProject", false},
    {"tbClipboard", false},
    {"tbSearch", false},
    {"dpFileManager", true},
    {"dpMessages", true},
}};

std::string ToolbarSection(std::string_view windowName) { return "Toolbar_" + std::string(windowName); }

namespace {
// The integer keys of a layout section, shared by reading and writing.
struct LayoutInt {
    const char* ident;
    // A member pointer lets one table row serve both directions: the reader assigns through it and
    // the writer reads through it.
    int TToolbarLayout::*field;
    int only; // 0 every window, 1 toolbars, 2 panels
};
// A row added here is both read and written at once. Changing an ident makes the value stored
// under the old one read as 0.
const LayoutInt kLayoutInts[] = {
    {"DockRow", &TToolbarLayout::dockRow, 0},
    {"DockPos", &TToolbarLayout::dockPos, 0},
    {"FloatLeft", &TToolbarLayout::floatLeft, 0},
    {"FloatTop", &TToolbarLayout::floatTop, 0},
    {"FloatRightX", &TToolbarLayout::floatRightX, 1},
    {"DPDockedWidth", &TToolbarLayout::dpDockedWidth, 2},
    {"DPDockedHeight", &TToolbarLayout::dpDockedHeight, 2},
    {"DPFloatingWidth", &TToolbarLayout::dpFloatingWidth, 2},
    {"DPFloatingHeight", &TToolbarLayout::dpFloatingHeight, 2},
    {"DPSplitWidth", &TToolbarLayout::dpSplitWidth, 2},
    {"DPSplitHeight", &TToolbarLayout::dpSplitHeight, 2},
};

bool AppliesTo(const LayoutInt& key, const TLayoutWindow& window)
{
    // For keys of one kind, the comparison yields true when key and window are both of panels or
    // both of toolbars. FloatRightX (1) with a toolbar gives false == false and applies; with
    // dpMessages it gives false == true and does not.
    return key.only == 0 || (key.only == 2) == window.panel;
}
} // namespace

bool ReadToolbarLayout(const TIniFile& ini, const TLayoutWindow& window, bool currentVisible, TToolbarLayout& layout)
{
    std::string section = ToolbarSection(window.name);
    if (ini.ReadInteger(section, "Rev", 0) != kToolbarLayoutRev)
        return false;
    // Read into a local first, so that both early returns leave the caller's layout untouched.
    std::string dockedTo = ini.ReadString(section, "DockedTo", "");
    if (dockedTo.empty())
        return false;
    // Starts from the defaults so that nothing from the caller's earlier use remains: the fields
    // AppliesTo leaves out end as 0, and placed is true.
    layout = TToolbarLayout();
    layout.visible = ini.ReadBool(section, "Visible", currentVisible);
    layout.dockedTo = std::move(dockedTo);
    layout.lastDock = ini.ReadString(section, "LastDock", "");
    for (const LayoutInt& key : kLayoutInts)
        if (AppliesTo(key, window))
            layout.*key.field = ini.ReadInteger(section, key.ident, 0);
    return true;
}

void WriteToolbarLayout(TIniFile& ini, const TLayoutWindow& window, const TToolbarLayout& layout)
{
    // Returning before any write leaves an existing section as it was, so the window's last stored
    // place is kept.
    if (!layout.placed)
        return;
    std::string section = ToolbarSection(window.name);
    ini.BeginUpdate();
    ini.WriteInteger(section, "Rev", kToolbarLayoutRev);
    ini.WriteBool(section, "Visible", layout.visible);
    // An empty name is written as well. ReadToolbarLayout then rejects the section, whatever the
    // other keys hold.
    ini.WriteString(section, "DockedTo", layout.dockedTo);
    ini.WriteString(section, "LastDock", layout.lastDock);
    for (const LayoutInt& key : kLayoutInts)
        if (AppliesTo(key, window))
            ini.WriteInteger(section, key.ident, layout.*key.field);
    ini.EndUpdate();
}

std::string SessionKey(int entry, std::string_view suffix) { return std::to_string(entry) + "_" + std::string(suffix); }

namespace {
std::string BookmarkKey(int entry, int k, char axis)
{
    // BookmarkKey(2, 0, 'X') gives "2_BookMark0X"; the axis is appended as a character, not as a
    // number.
    return SessionKey(entry, "BookMark" + std::to_string(k) + axis);
}
} // namespace

void WriteSessionEntry(TIniFile& ini, int entry, const TSessionEntry& value)
{
    ini.BeginUpdate();
    ini.WriteString(secTabs, SessionKey(entry, "Filename"), EncodeStoredName(value.fileName));
    ini.WriteBool(secTabs, SessionKey(entry, "Hex"), value.hex);
    // Nothing is deleted here or for unset bookmarks below. Keys already stored under this entry
    // number stay, so a caller that reuses numbers has to clear the old ones first.
    if (!value.hex) {
        ini.WriteInteger(secTabs, SessionKey(entry, "Line"), value.line);
        ini.WriteInteger(secTabs, SessionKey(entry, "Column"), value.column);
        for (int k = 0; k < kSessionBookmarks; ++k) {
            const TSessionBookmark& b = value.bookmarks[static_cast<std::size_t>(k)];
            if (!b.set)
                continue;
            ini.WriteInteger(secTabs, BookmarkKey(entry, k, 'X'), b.x);
            ini.WriteInteger(secTabs, BookmarkKey(entry, k, 'Y'), b.y);
        }
    }
    ini.EndUpdate();
}

TSessionEntry ReadSessionEntry(const TIniFile& ini, int entry)
{
    TSessionEntry e;
    e.fileName = DecodeStoredName(ini.ReadString(secTabs, SessionKey(entry, "Filename"), ""));
    e.hex = ini.ReadBool(secTabs, SessionKey(entry, "Hex"), false);
    e.line = ini.ReadInteger(secTabs, SessionKey(entry, "Line"), 1);
    e.column = ini.ReadInteger(secTabs, SessionKey(entry, "Column"), 1);
    for (int k = 0; k < kSessionBookmarks; ++k) {
        TSessionBookmark& b = e.bookmarks[static_cast<std::size_t>(k)];
        b.x = ini.ReadInteger(secTabs, BookmarkKey(entry, k, 'X'), 0);
        b.y = ini.ReadInteger(secTabs, BookmarkKey(entry, k, 'Y'), 0);
        // No flag is stored for a bookmark. The missing keys of an unset one read as 0, which
        // makes it unset again here.
        b.set = b.x > 0 && b.y > 0;
    }
    return e;
}

std::vector<TOldTool> ReadOldTools(const TIniFile& ini)
{
    TStringList keys;
    ini.ReadSection(secTools, keys);
    std::vector<TOldTool> tools;
    // The idents of the section are the extensions, so the keys are listed first and each one's
    // value is then looked up. An empty section gives an empty vector.
    for (int i = 0; i < keys.Count(); ++i)
        tools.push_back({keys[i], ini.ReadString(secTools, keys[i], "")});
    return tools;
}

} // namespace vy_settings
