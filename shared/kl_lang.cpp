// Translators and the language index.
#include "shared/kl_lang.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <algorithm>

namespace {

// German texts of Qt's own file dialog for a machine without Qt's German translation file.
class FallbackTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;
    // The texts sit in the table of translate and no file is loaded, so the base class would
    // report itself empty; for an empty translator Qt sends no language change event when it is
    // installed.
    bool isEmpty() const override { return false; }
    // Called by Qt for each text it looks up. Disambiguation and plural number are ignored:
    // context and source alone pick the row.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const struct {
            const char* context;
            const char* source;
            const char* german;
        } table[] = {
            {"QFileDialog", "Look in:", "Suchen in:"},
            {"QFileDialog", "File &name:", "Datei&name:"},
            {"QFileDialog", "File name:", "Dateiname:"},
            {"QFileDialog", "Directory:", "Ordner:"},
            {"QFileDialog", "Files of type:", "Dateityp:"},
            {"QFileDialog", "&Open", "Ö&ffnen"},
            {"QFileDialog", "&Save", "&Speichern"},
            {"QFileDialog", "Open", "Öffnen"},
            {"QFileDialog", "Save As", "Speichern unter"},
            {"QFileDialog", "&Choose", "&Auswählen"},
            {"QFileDialog", "Back", "Zurück"},
            {"QFileDialog", "Forward", "Vor"},
            {"QFileDialog", "Parent Directory", "Übergeordneter Ordner"},
            {"QFileDialog", "Create New Folder", "Neuen Ordner erstellen"},
            {"QFileDialog", "List View", "Liste"},
            {"QFileDialog", "Detail View", "Details"},
            {"QFileDialog", "New Folder", "Neuer Ordner"},
            {"QFileDialog", "&New Folder", "&Neuer Ordner"},
            {"QFileDialog", "&Rename", "&Umbenennen"},
            {"QFileDialog", "&Delete", "&Löschen"},
            {"QFileDialog", "Show &hidden files", "&Versteckte Dateien anzeigen"},
            {"QFileDialog", "All Files (*)", "Alle Dateien (*)"},
            {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
             "%1 ist bereits vorhanden.\nSoll die Datei ersetzt werden?"},
            {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
             "%1\nDatei nicht gefunden.\nBitte überprüfen Sie den Dateinamen."},
            {"QFileDialog", "Are you sure you want to delete '%1'?", "Soll '%1' wirklich gelöscht werden?"},
            {"QAbstractFileIconProvider", "Folder", "Ordner"},
            {"QAbstractFileIconProvider", "File", "Datei"},
            {"QAbstractFileIconProvider", "%1 File", "%1-Datei"},
            {"QAbstractFileIconProvider", "Drive", "Laufwerk"},
            {"QFileSystemModel", "Name", "Name"},
            {"QFileSystemModel", "Size", "Größe"},
            {"QFileSystemModel", "Type", "Typ"},
            {"QFileSystemModel", "Kind", "Art"},
            {"QFileSystemModel", "Date Modified", "Geändert"},
            {"QFileSystemModel", "My Computer", "Computer"},
            {"QFileSystemModel", "Computer", "Computer"},
            {"QPlatformTheme", "Cancel", "Abbrechen"},
            {"QPlatformTheme", "&Cancel", "Abbrechen"},
            {"QPlatformTheme", "&Yes", "&Ja"},
            {"QPlatformTheme", "&No", "&Nein"},
            {"QPlatformTheme", "OK", "Ok"},
        };
        // The match is exact, the "&" of the access key included, so "&Open" gives "Ö&ffnen" while
        // "Open" gives "Öffnen".
        for (const auto& e : table)
            if (qstrcmp(context, e.context) == 0 && qstrcmp(source, e.source) == 0)
                return QString::fromUtf8(e.german);
        // A null string tells Qt to ask the next translator and, when none answers, to show the
        // English source text.
        return {};
    }
};

// Stays false until KvInstallQtGermanTexts has loaded Qt's file.
bool qtGermanFileLoaded = false;

} // namespace

// The list is made on first use. Because each translator's constructor asks for it, it exists
// before that constructor ends and outlives even a translator with static lifetime.
TkvTranslatorList& TranslatorList()
{
    static TkvTranslatorList list;
    return list;
}

// An index outside 0 to LanguageCount - 1 is ignored and the former language stays. Translators
// that exist keep their language until their next Loaded.
void TkvTranslatorList::SetLanguageIndex(int index)
{
    if (index >= 0 && index < LanguageCount)
        languageIndex_ = index;
}

// IndexOfLanguage searches through these names, so a language added here also needs LanguageCount
// raised.
std::string TkvTranslatorList::LanguageName(int index)
{
    switch (index) {
    case 0: return "Deutsch";
    case 1: return "English";
    default: return {};
    }
}

// Compares exactly: "English" gives 1, while "english" and an empty name give -1.
int TkvTranslatorList::IndexOfLanguage(const std::string& name)
{
    for (int i = 0; i < LanguageCount; ++i)
        if (LanguageName(i) == name)
            return i;
    return -1;
}

// The list holds a plain pointer and does not own the translator; the destructor takes it out
// again.
TkvTranslator::TkvTranslator(QObject* owner) : QObject(owner)
{
    TranslatorList().items_.push_back(this);
}

TkvTranslator::~TkvTranslator()
{
    auto& items = TranslatorList().items_;
    items.erase(std::remove(items.begin(), items.end(), this), items.end());
}

// Copies the name once, so after a change of the list's index Loaded must be called again for this
// translator to follow.
void TkvTranslator::Loaded()
{
    language_ = TkvTranslatorList::LanguageName(TranslatorList().LanguageIndex());
}

// A second call with the same key replaces all its texts.
void TkvTranslator::AddText(const std::string& key, const std::vector<QString>& perLanguage)
{
    texts_[key] = perLanguage;
}

// A key with only a German text, asked for in English, has index 1 against a size of 1, so the key
// comes back.
QString TkvTranslator::Text(const std::string& key) const
{
    auto it = texts_.find(key);
    int lang = TkvTranslatorList::IndexOfLanguage(language_);
    if (it == texts_.end() || lang < 0 || static_cast<std::size_t>(lang) >= it->second.size())
        return QString::fromStdString(key);
    return it->second[static_cast<std::size_t>(lang)];
}

void KvInstallQtGermanTexts()
{
    static bool installed = false;
    // Without an application object nothing is marked as installed, so a later call can still do
    // the work.
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    // Translators installed later are asked first: Qt's file, then the table for its gaps.
    QCoreApplication::installTranslator(new FallbackTranslator(QCoreApplication::instance()));
    auto* qt = new QTranslator(QCoreApplication::instance());
    // Tries the most specific name first, qtbase_de_DE, then shorter ones such as qtbase_de.
    if (qt->load(QLocale(QLocale::German, QLocale::Germany), "qtbase", "_",
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
        qtGermanFileLoaded = true;
    } else {
        // It was never installed, so nothing else refers to it.
        delete qt;
    }
}

bool KvQtGermanFileLoaded() { return qtGermanFileLoaded; }

QIcon KvProgramIcon()
{
    // Makes sure the pictures are registered even when they are linked in from a static library.
    // The macro declares a function and must therefore stand outside any namespace.
    Q_INIT_RESOURCE(kl_images);
    QIcon icon;
    // One picture for each size lets Qt take the nearest one instead of scaling a single picture.
    for (int size : {16, 32, 48, 64, 128})
        icon.addFile(QStringLiteral(":/icons/tessivo-%1.png").arg(size), QSize(size, size));
    return icon;
}

void KvStartUserInterface()
{
    KvInstallQtGermanTexts();
    // Reaches only QLocale objects that are default-constructed from here on, so this belongs
    // before the windows are built.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // A run with a bare QCoreApplication has no windows and gets no icon.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::setWindowIcon(KvProgramIcon());
}
