// TkvTranslator, the text table of the first two about boxes, and TranslatorList, the live
// translators with the language index that also picks the message boxes' headlines.
// Keys and language names are ASCII identifiers; the texts are shown, so they are QStrings.
#pragma once
#include <QObject>
#include <QString>
#include <map>
#include <string>
#include <vector>

class TkvTranslator : public QObject {
    Q_OBJECT
public:
    explicit TkvTranslator(QObject* owner = nullptr);
    ~TkvTranslator() override;

    // After the texts are set up: takes the language of TranslatorList.
    void Loaded();
    const std::string& Language() const { return language_; }
    void SetLanguage(const std::string& name) { language_ = name; }

    // One text per language, in the order of the list's languages.
    void AddText(const std::string& key, const std::vector<QString>& perLanguage);
    // The text for the current language; the key itself when there is none.
    QString Text(const std::string& key) const;

private:
    std::string language_ = "Deutsch";
    std::map<std::string, std::vector<QString>> texts_;
};

class TkvTranslatorList {
public:
    static constexpr int LanguageCount = 2;
    int Count() const { return static_cast<int>(items_.size()); }
    TkvTranslator* Items(int i) const { return items_.at(static_cast<std::size_t>(i)); }
    int LanguageIndex() const { return languageIndex_; }
    void SetLanguageIndex(int index);
    static std::string LanguageName(int index);   // "Deutsch", "English"
    // Index of a language name, -1 when unknown.
    static int IndexOfLanguage(const std::string& name);

private:
    friend class TkvTranslator;
    std::vector<TkvTranslator*> items_;
    int languageIndex_ = 0;
};

TkvTranslatorList& TranslatorList();

class QIcon;

// Start-up of the user interface, once the QApplication exists: Qt's own German texts (standard
// dialogs and buttons, line-edit menus), German number and date forms as the default locale, and
// the program icon for every window. Later calls do nothing.
void KvStartUserInterface();
// Only the German texts of Qt's own dialogs (the file dialogs call it for themselves).
void KvInstallQtGermanTexts();
// Whether Qt's German translation file was found; without it a small table of our own serves.
bool KvQtGermanFileLoaded();
// The program's own icon, in the sizes the resources hold.
QIcon KvProgramIcon();
