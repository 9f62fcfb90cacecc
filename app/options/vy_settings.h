// The settings file's layout: every section and key the program keeps, with its default, and
// typed reading and writing. A missing key reads as its default; Booleans are written "1"/"0" and
// any non-zero number reads as true; colours are signed decimal numbers.
#pragma once
#include "platform/Color.h"
#include <array>
#include <string>
#include <string_view>
#include <vector>

class TIniFile;

namespace vy_settings {

struct TBoolSetting {
    const char* section;
    const char* ident;
    bool def;
};
struct TIntSetting {
    const char* section;
    const char* ident;
    int def;
};
struct TStringSetting {
    const char* section;
    const char* ident;
    const char* def;
};
struct TColorSetting {
    const char* section;
    const char* ident;
    TColor def;
};

inline constexpr const char* secSettings = "Settings";
inline constexpr const char* secOptions = "Options";
inline constexpr const char* secEditor = "Editor";
inline constexpr const char* secFilter = "Filter";
inline constexpr const char* secPrint = "Print";
inline constexpr const char* secScripts = "Scripts";
inline constexpr const char* secFilePanel = "FilePanel";
inline constexpr const char* secHistory = "History";
inline constexpr const char* secProjectHistory = "ProjectHistory";
inline constexpr const char* secTabs = "Tabs";
inline constexpr const char* secTools = "Tools";

namespace settings {
// Read from the file beside the program only.
inline constexpr TBoolSetting Userspecific{secSettings, "Userspecific", true};
} // namespace settings

namespace options {
inline constexpr TBoolSetting SaveDesktop{secOptions, "SaveDesktop", true};
inline constexpr TBoolSetting SaveWindowPos{secOptions, "SaveWindowPos", true};
inline constexpr TBoolSetting SingleInstance{secOptions, "SingleInstance", false};
inline constexpr TBoolSetting ExtendedSearch{secOptions, "ExtendedSearch", false};
inline constexpr TBoolSetting DeleteBeforeSave{secOptions, "DeleteBeforeSave", false};
inline constexpr TBoolSetting MultipleFileManagerTabs{secOptions, "MultipleFileManagerTabs", false};
inline constexpr TBoolSetting UserDefinedColors{secOptions, "UserDefinedColors", false};
inline constexpr TIntSetting Backupfiles{secOptions, "Backupfiles", 0}; // 0 none, 1 "name.~ext", 2 "name.ext.bak"
inline constexpr TIntSetting FileManagerDblClick{secOptions, "FileManagerDblClick", 0};
// 0 details, 1 list, 2 icons, 3 thumbnails; other values leave the view as it is.
inline constexpr TIntSetting FileManagerViewStyle{secOptions, "FileManagerViewStyle", 0};
inline constexpr TStringSetting Theme{secOptions, "Theme", "Default"};
inline constexpr TBoolSetting MonitorClipboard{secOptions, "MonitorClipboard", false};
} // namespace options

namespace editor {
inline constexpr TColorSetting Background{secEditor, "Background", clWindow};
inline constexpr TColorSetting Foreground{secEditor, "Foreground", clWindowText};
inline constexpr TStringSetting AnsiFont{secEditor, "AnsiFont", "Courier New"};
inline constexpr TStringSetting OemFont{secEditor, "OemFont", "Lucida Console"};
inline constexpr TIntSetting TabWidth{secEditor, "TabWidth", 2};
inline constexpr TBoolSetting WordWrap{secEditor, "WordWrap", false};
inline constexpr TBoolSetting Gutter{secEditor, "Gutter", true};
inline constexpr TColorSetting GutterColor{secEditor, "GutterColor", clBtnFace};
inline constexpr TBoolSetting ShowLineNumbers{secEditor, "ShowLineNumbers", true};
inline constexpr TBoolSetting ShowLineNumbersMod5{secEditor, "ShowLineNumbersMod5", false};
inline constexpr TIntSetting RightEdge{secEditor, "RightEdge", 80};
inline constexpr TColorSetting RightEdgeColor{secEditor, "RightEdgeColor", 0xC0C0C0};
inline constexpr TColorSetting ActiveLine{secEditor, "ActiveLine", clNone}; // clNone: no highlight
// The window's designed bounds and pane height are the defaults: read these with the overload
// that takes the default.
inline constexpr TIntSetting Left{secEditor, "Left", 0};
inline constexpr TIntSetting Top{secEditor, "Top", 0};
inline constexpr TIntSetting Width{secEditor, "Width", 0};
inline constexpr TIntSetting Height{secEditor, "Height", 0};
inline constexpr TBoolSetting Maximized{secEditor, "Maximized", false};
inline constexpr TIntSetting FileManagerDivider{secEditor, "FileManagerDivider", 0};
inline constexpr TIntSetting FileManagerMin{secEditor, "FileManagerMin", 190};
inline constexpr TIntSetting FileManagerMax{secEditor, "FileManagerMax", 444};
inline constexpr TIntSetting MultiPanelMin{secEditor, "MultiPanelMin", 100};
inline constexpr TIntSetting MultiPanelMax{secEditor, "MultiPanelMax", 250};
inline constexpr TStringSetting LastDir{secEditor, "LastDir", ""}; // read with ReadFolderSetting
inline constexpr TIntSetting LastFilter{secEditor, "LastFilter", 0};
} // namespace editor

namespace print {
inline constexpr TIntSetting MarginTop{secPrint, "MarginTop", 25};
inline constexpr TIntSetting MarginLeft{secPrint, "MarginLeft", 25};
inline constexpr TIntSetting MarginBottom{secPrint, "MarginBottom", 25};
inline constexpr TIntSetting MarginRight{secPrint, "MarginRight", 25};
inline constexpr TIntSetting Orientation{secPrint, "Orientation", 0}; // read with ReadPrintOrientation
} // namespace print

namespace scripts {
inline constexpr TStringSetting LastDir{secScripts, "LastDir", ""}; // read with ReadFolderSetting
inline constexpr TBoolSetting Toolbar{secScripts, "Toolbar", true};
} // namespace scripts

namespace filepanel {
inline constexpr TBoolSetting Toolbar{secFilePanel, "Toolbar", true};
} // namespace filepanel

bool ReadSetting(const TIniFile& ini, const TBoolSetting& key);
void WriteSetting(TIniFile& ini, const TBoolSetting& key, bool value);
int ReadSetting(const TIniFile& ini, const TIntSetting& key);
int ReadSetting(const TIniFile& ini, const TIntSetting& key, int def);
void WriteSetting(TIniFile& ini, const TIntSetting& key, int value);
std::string ReadSetting(const TIniFile& ini, const TStringSetting& key);
void WriteSetting(TIniFile& ini, const TStringSetting& key, const std::string& value);
TColor ReadSetting(const TIniFile& ini, const TColorSetting& key);
void WriteSetting(TIniFile& ini, const TColorSetting& key, TColor value);

// A folder key: the folder stored, or the user's home folder when it is empty or no longer
// exists (the program's folder holds no files of the user here).
std::string ReadFolderSetting(const TIniFile& ini, const TStringSetting& key);
void WriteFolderSetting(TIniFile& ini, const TStringSetting& key, const std::string& folder);

enum TPrintOrientation { poPortrait = 0, poLandscape = 1 };
// Any value other than 1 reads as portrait.
TPrintOrientation ReadPrintOrientation(const TIniFile& ini);
void WritePrintOrientation(TIniFile& ini, TPrintOrientation value);
// Margins are whole millimetres; the fraction is cut off toward zero.
void WritePrintMargin(TIniFile& ini, const TIntSetting& key, double millimetres);

// The stored form of a file or folder name in the settings file ([Tabs], the recent-file lists,
// the last folders): as it is, unless it holds control bytes (or begins with "%"): then "%" and
// the name with those bytes and "%" as "%XX". Decode reverses it. Other bytes are kept as they
// are, so a name that is not UTF-8 comes back whole.
std::string EncodeStoredName(const std::string& name);
std::string DecodeStoredName(const std::string& stored);

// [Filter]: one key per highlighter component, true unless switched off.
bool ReadHighlighterFilter(const TIniFile& ini, std::string_view componentName);
void WriteHighlighterFilter(TIniFile& ini, std::string_view componentName, bool enabled);

// [History] and [ProjectHistory]: "MRU1" (newest) to "MRU10".
inline constexpr int kMaxRecentFiles = 10;
// Numbers 1 to 10 in order, empty and missing keys skipped.
std::vector<std::string> ReadRecentFiles(const TIniFile& ini, std::string_view section);
// At most ten entries, numbered from 1 without gaps; the keys beyond them are deleted. Names are
// stored in the form of EncodeStoredName.
void WriteRecentFiles(TIniFile& ini, std::string_view section, const std::vector<std::string>& files);

// Toolbar and dockable-panel layout, one section "Toolbar_" + window name per window.
inline constexpr int kToolbarLayoutRev = 2000;
struct TLayoutWindow {
    const char* name;
    bool panel; // a dockable panel rather than a toolbar
};
extern const std::array<TLayoutWindow, 16> kLayoutWindows;
std::string ToolbarSection(std::string_view windowName);

struct TToolbarLayout {
    bool placed = true; // floating or docked; a window that is neither is not written
    bool visible = true;
    std::string dockedTo; // "+" when floating; empty when its dock has no stored name
    std::string lastDock;
    int dockRow = 0, dockPos = 0;
    int floatLeft = 0, floatTop = 0;
    int floatRightX = 0; // toolbars only
    // Dockable panels only.
    int dpDockedWidth = 0, dpDockedHeight = 0, dpFloatingWidth = 0, dpFloatingHeight = 0;
    int dpSplitWidth = 0, dpSplitHeight = 0;
};
// False when the window keeps its designed place: no section, a Rev other than 2000, or an
// empty DockedTo. Visible defaults to currentVisible.
bool ReadToolbarLayout(const TIniFile& ini, const TLayoutWindow& window, bool currentVisible, TToolbarLayout& layout);
void WriteToolbarLayout(TIniFile& ini, const TLayoutWindow& window, const TToolbarLayout& layout);

// [Tabs], the session: "Count", "Active" and per entry n the keys "<n>_Filename", ...
inline constexpr TIntSetting TabsCount{secTabs, "Count", 0};
inline constexpr TIntSetting TabsActive{secTabs, "Active", 0};

// Every key above once, so that what must cover them all (the test that each reads its default)
// walks this list; a test checks that no key declared here is missing from it.
inline constexpr std::array<const TBoolSetting*, 16> kBoolSettings{
    &settings::Userspecific, &options::SaveDesktop, &options::SaveWindowPos, &options::SingleInstance,
    &options::ExtendedSearch, &options::DeleteBeforeSave, &options::MultipleFileManagerTabs,
    &options::UserDefinedColors, &options::MonitorClipboard, &editor::WordWrap, &editor::Gutter,
    &editor::ShowLineNumbers, &editor::ShowLineNumbersMod5, &editor::Maximized, &scripts::Toolbar,
    &filepanel::Toolbar,
};
inline constexpr std::array<const TIntSetting*, 22> kIntSettings{
    &options::Backupfiles, &options::FileManagerDblClick, &options::FileManagerViewStyle, &editor::TabWidth,
    &editor::RightEdge, &editor::Left, &editor::Top, &editor::Width, &editor::Height,
    &editor::FileManagerDivider, &editor::FileManagerMin, &editor::FileManagerMax, &editor::MultiPanelMin,
    &editor::MultiPanelMax, &editor::LastFilter, &print::MarginTop, &print::MarginLeft, &print::MarginBottom,
    &print::MarginRight, &print::Orientation, &TabsCount, &TabsActive,
};
inline constexpr std::array<const TStringSetting*, 5> kStringSettings{
    &options::Theme, &editor::AnsiFont, &editor::OemFont, &editor::LastDir, &scripts::LastDir,
};
inline constexpr std::array<const TColorSetting*, 5> kColorSettings{
    &editor::Background, &editor::Foreground, &editor::GutterColor, &editor::RightEdgeColor,
    &editor::ActiveLine,
};
inline constexpr int kSessionBookmarks = 10;
// The most tabs a session restores, whatever its Count says.
inline constexpr int kMaxSessionTabs = 10000;
std::string SessionKey(int entry, std::string_view suffix); // SessionKey(2, "Line") is "2_Line"
struct TSessionBookmark {
    bool set = false;
    int x = 0, y = 0; // character position and line
};
struct TSessionEntry {
    std::string fileName;
    bool hex = false;
    int line = 1, column = 1; // text view only
    std::array<TSessionBookmark, kSessionBookmarks> bookmarks{};
};
// In hex view only the name and the switch are written; bookmarks only when set.
void WriteSessionEntry(TIniFile& ini, int entry, const TSessionEntry& value);
// A bookmark counts as set when both its numbers are above 0.
TSessionEntry ReadSessionEntry(const TIniFile& ini, int entry);

// [Tools] of old settings: extension with its dot, and the command lines joined by "^".
struct TOldTool {
    std::string extension;
    std::string commandLines;
};
std::vector<TOldTool> ReadOldTools(const TIniFile& ini);

} // namespace vy_settings
