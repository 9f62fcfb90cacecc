// Open and save dialogs.
#include "shared/kl_fodlg.h"

#include "shared/kl_forms.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QTranslator>

QStringList KvQtNameFilters(const QString& filter)
{
    const QStringList parts = filter.split('|');
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            QString t = p.trimmed();
            // Qt's "*.*" wants a dot in the name; here it means every file.
            patterns << (t == "*.*" ? QStringLiteral("*") : t);
        }
        if (patterns.isEmpty())
            patterns << "*";
        // The dialog hides the pattern part, so a description that names its patterns shows once.
        out << parts[i].trimmed() + " (" + patterns.join(' ') + ")";
    }
    return out;
}

namespace {

// German texts of Qt's own file dialog, installed only while it runs.
class FileDialogTranslator : public QTranslator {
public:
    bool isEmpty() const override { return false; }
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
        for (const auto& e : table)
            if (qstrcmp(context, e.context) == 0 && qstrcmp(source, e.source) == 0)
                return QString::fromUtf8(e.german);
        return {};
    }
};

// The German texts for as long as one dialog runs.
class GermanFileDialogTexts {
public:
    GermanFileDialogTexts() { QCoreApplication::installTranslator(&translator_); }
    ~GermanFileDialogTexts() { QCoreApplication::removeTranslator(&translator_); }
    GermanFileDialogTexts(const GermanFileDialogTexts&) = delete;
    GermanFileDialogTexts& operator=(const GermanFileDialogTexts&) = delete;

private:
    FileDialogTranslator translator_;
};

QList<QUrl> DefaultPlaces()
{
    QList<QUrl> places{QUrl("file:"), QUrl::fromLocalFile(QDir::homePath())};
    for (auto loc : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation}) {
        const QString dir = QStandardPaths::writableLocation(loc);
        if (!dir.isEmpty() && dir != QDir::homePath() && QFileInfo(dir).isDir())
            places << QUrl::fromLocalFile(dir);
    }
    return places;
}

// With the pattern part hidden, the dialog names a filter by its description alone.
int SelectedFilterIndex(const QFileDialog& dialog, const QStringList& filters)
{
    const QString chosen = dialog.selectedNameFilter();
    for (int i = 0; i < filters.size(); ++i) {
        const QString desc = filters[i].left(filters[i].lastIndexOf(" (")).trimmed();
        if (chosen == filters[i] || chosen == desc)
            return i;
    }
    return -1;
}

std::string FromQtPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString ToQtPath(const std::string& path)
{
    return QFile::decodeName(QByteArray::fromStdString(path));
}

} // namespace

TkvOpenDialog::TkvOpenDialog(QObject* owner) : QObject(owner) {}

TkvSaveDialog::TkvSaveDialog(QObject* owner) : TkvOpenDialog(owner) {}

void TkvOpenDialog::DoShow(QFileDialog&) {}

void TkvOpenDialog::DoClose(QFileDialog&, bool) {}

void TkvOpenDialog::AddExtensionsPanel(QFileDialog& dialog, QWidget* panel)
{
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
}

bool TkvOpenDialog::Execute()
{
    const GermanFileDialogTexts german;

    QFileDialog dialog(KvMainWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    const bool save = IsSave();
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (Options.Contains(ofAllowMultiSelect))
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(Options.Contains(ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !Options.Contains(ofOverwritePrompt));
    if (Options.Contains(ofForceShowHidden))
        dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.setWindowTitle(Title.isEmpty() ? (save ? QString("Speichern unter") : QString("Öffnen")) : Title);
    dialog.setViewMode(DefaultView == ovReport ? QFileDialog::Detail : QFileDialog::List);
    // Always set: Qt keeps the last sidebar in its own settings, so one dialog without places
    // would otherwise empty it for every later one.
    dialog.setSidebarUrls(ShowPlacesBar ? DefaultPlaces() : QList<QUrl>());

    const QStringList filters = KvQtNameFilters(Filter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        dialog.selectNameFilter(filters[FilterIndex >= 1 && FilterIndex <= filters.size() ? FilterIndex - 1 : 0]);
    }
    if (!DefaultExt.isEmpty())
        dialog.setDefaultSuffix(DefaultExt);

    QString dir = ToQtPath(InitialDir);
    QString name = ToQtPath(FileName);
    if (!name.isEmpty() && QFileInfo(name).isAbsolute() && dir.isEmpty())
        dir = QFileInfo(name).absolutePath();
    if (!dir.isEmpty())
        dialog.setDirectory(dir);
    if (!name.isEmpty())
        dialog.selectFile(QFileInfo(name).isAbsolute() ? name : QFileInfo(name).fileName());

    DoShow(dialog);
    const bool accepted = KvShowModal(dialog) == QDialog::Accepted;
    DoClose(dialog, accepted);
    if (!accepted)
        return false;

    files_.Clear();
    for (const QString& f : dialog.selectedFiles())
        files_.Add(FromQtPath(f));
    FileName = files_.First();
    if (!filters.isEmpty()) {
        int i = SelectedFilterIndex(dialog, filters);
        FilterIndex = i >= 0 ? i + 1 : FilterIndex;
    }
    return true;
}

bool BrowseForFolder(const QString& title, std::string& folder, QWidget* owner)
{
    const GermanFileDialogTexts german;

    QFileDialog dialog(owner ? owner : KvMainWindow());
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("Ordner auswählen") : title);
    dialog.setSidebarUrls(DefaultPlaces());
    const QString start = ToQtPath(folder);
    dialog.setDirectory(!start.isEmpty() && QFileInfo(start).isDir() ? start : QDir::homePath());
    if (KvShowModal(dialog) != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    folder = FromQtPath(QDir::cleanPath(chosen.first()));
    return true;
}
