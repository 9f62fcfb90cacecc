// The registry of languages: one instance of every highlighter, the shared search engine and the
// link opener; choice of highlighter by file name, dialog filters, display names and colour files.
// File names and filter texts are std::string bytes (filters are UTF-8 literals shown through
// QString by the dialogs that take them).
#pragma once
#include <QObject>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TIniFile;
class TObject;
class TStrings;
class TTxCustomHighlighter;
class TTxEditSearch;
class TTxURIOpener;
class TTxURISyntax;
class TTxGeneralSyntax;

// A display index stored as a list entry's object, as the combo boxes and filter lists keep it.
TObject* DisplayIndexObject(int index);
int ObjectDisplayIndex(const TObject* object);

class TdmEditModule : public QObject {
public:
    static constexpr int kDisplayCount = 42;

    // Sets the global dmEditModule; settings is the program's settings file (not owned), or
    // nullptr to open the settings file of the program's rule when first needed.
    explicit TdmEditModule(QObject* owner = nullptr, TIniFile* settings = nullptr);
    ~TdmEditModule() override;

    TIniFile* Settings();
    // The writer notes the kept copies it leaves beside the settings file.
    void SetSettings(TIniFile* settings);

    // The components in their order, by name ("syCpp", "SearchEngine", "suoURIOpener", ...).
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    QObject* Components(int index) const;
    QObject* FindComponent(const std::string& name) const;
    // The highlighter component of that name, nullptr when none.
    TTxCustomHighlighter* Highlighter(const std::string& name) const;
    // The per-component Tag: 1 marks highlighters of DOS texts (OEM mode), else 0.
    int Tag(const TTxCustomHighlighter* highlighter) const;
    std::string ComponentName(const TTxCustomHighlighter* highlighter) const;

    TTxEditSearch* SearchEngine() const { return searchEngine_; }
    TTxURIOpener* URIOpener() const { return uriOpener_; }
    TTxURISyntax* URISyntax() const { return syURI_; }
    TTxGeneralSyntax* GeneralSyntax() const { return syGeneral_; }

    // [Filter] <component name>, read on every call.
    bool Enabled(const TTxCustomHighlighter* highlighter);
    TTxCustomHighlighter* HighlighterForFile(const std::string& fileName);

    int IndexOfHighlighter(const TTxCustomHighlighter* highlighter) const;
    TTxCustomHighlighter* Highlighters(int index) const;
    std::string DisplayName(int index) const;
    int FilterCount(bool enabledOnly);
    void BuildFilter(bool enabledOnly, std::string& filter);
    void GetFilter(std::string& filter) { BuildFilter(true, filter); }
    void GetHighlighterNames(TStrings& strings);
    void GetFilterNames(TStrings& strings);

    std::string SettingsFolder();
    // The colour file of a component: its name from the third character on, plus ".syn".
    static std::string ColourFileName(const std::string& componentName);
    void LoadHighlighterSettings();
    // Creates the folder when missing and writes every display entry's colours. Files that
    // could not be written are reported to the user in one message; false then.
    bool SaveHighlighterSettings();

private:
    struct TComponent {
        std::string name;
        QObject* object;
        TTxCustomHighlighter* highlighter; // nullptr for the search engine and the link opener
        int tag;
    };
    struct TDisplayEntry {
        const char* name;
        TTxCustomHighlighter* highlighter;
    };
    void BuildHighlighterList();
    const TComponent* ComponentOf(const TTxCustomHighlighter* highlighter) const;

    std::vector<TComponent> components_;
    std::vector<TDisplayEntry> display_;
    TIniFile* settings_;
    std::unique_ptr<TIniFile> ownSettings_;
    TTxEditSearch* searchEngine_ = nullptr;
    TTxURIOpener* uriOpener_ = nullptr;
    TTxURISyntax* syURI_ = nullptr;
    TTxGeneralSyntax* syGeneral_ = nullptr;
};

extern TdmEditModule* dmEditModule;

// Whether the file's extension is one of the masks after the first "|" of the highlighter's
// DefaultFilter, ignoring case.
bool HighlighterMatchesFile(const std::string& fileName, const TTxCustomHighlighter* highlighter);
// Through dmEditModule.
TTxCustomHighlighter* HighlighterForFile(const std::string& fileName);
