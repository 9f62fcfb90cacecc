// Open and save dialogs.
#include "shared/kl_fodlg.h"
#include "platform/FileColumns.h"

#include "shared/kl_forms.h"
#include "shared/kl_lang.h"
#include "shared/kl_msgbx.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <algorithm>
#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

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

// The size and date columns in German form (decimal comma, dd.MM.yyyy), whatever the
// system locale says.
class GermanFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
        if (role == Qt::DisplayRole && files) {
            const QVariant text = GermanFileColumnText(*files, mapToSource(index));
            if (text.isValid())
                return text;
        }
        return QIdentityProxyModel::data(index, role);
    }
};

// What every dialog of this unit shares: German texts and columns, no native dialog.
void PrepareDialog(QFileDialog& dialog)
{
    KvInstallQtGermanTexts();
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setProxyModel(new GermanFileColumns(&dialog));
}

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

// The dialog writes picked rows into the name field itself: one name bare, several each in
// quotes and joined by blanks.
QString PickedText(const QStringList& files)
{
    QStringList names;
    for (const QString& f : files)
        names << QFileInfo(f).fileName();
    if (names.size() > 1)
        for (QString& n : names)
            n = '"' + n + '"';
    return names.join(' ');
}

// The files the name field stands for, in the dialog's folder unless absolute. A name that
// exists, or one picked from the list, is taken whole, quotes and all; only other text that
// begins with a quote is a typed list ("a" "b"). Qt's own list prefers rows the typing
// selected, dropping the names it did not select (not all of those that exist, and none that
// do not), and splits a picked name at its quotes.
QStringList TypedNames(const QFileDialog& dialog)
{
    const auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    const QString text = edit ? edit->text().trimmed() : QString();
    if (text.isEmpty())
        return {};
    const QString whole = dialog.directory().absoluteFilePath(text);
    if (!text.startsWith('"') || QFileInfo::exists(whole))
        return {whole};
    const QStringList picked = dialog.selectedFiles();
    if (PickedText(picked) == text)
        return picked;
    QStringList names;
    const QStringList parts = text.split('"');
    for (int i = 1; i < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            names << dialog.directory().absoluteFilePath(parts[i]);
    return names;
}

// A typed pattern with "*" or "?" that names no file filters the list by its name part (in
// its folder when it has one), as the common dialogs do, instead of being a name to open.
bool FilterByTypedPattern(QFileDialog& dialog)
{
    const auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
    const QString text = edit ? edit->text().trimmed() : QString();
    if (text.startsWith('"') || !(text.contains('*') || text.contains('?')))
        return false;
    const QFileInfo typed(dialog.directory().absoluteFilePath(text));
    auto* files = dialog.findChild<QFileSystemModel*>();
    if (typed.exists() || !files || !QFileInfo(typed.absolutePath()).isDir())
        return false;
    if (typed.absolutePath() != dialog.directory().absolutePath())
        dialog.setDirectory(typed.absolutePath());
    files->setNameFilters({typed.fileName()});
    return true;
}

// An open dialog that checks every typed name itself: Qt checks only the rows its typing
// selected, so a name it did not select would be dropped without a word.
// Qt asks before a name is replaced only when its link leads to a file. A dangling link is a
// name that exists too, and a save follows it to make what it names, so the question is asked
// here for every name that exists, with where a link points.
bool ConfirmReplace(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    if (QFileInfo(file).isDir() || lstat(name.constData(), &st) != 0)
        return true;
    QString text = QString::fromUtf8("Soll die Datei ersetzt werden?");
    if (S_ISLNK(st.st_mode)) {
        char points[PATH_MAX];
        const ssize_t n = readlink(name.constData(), points, sizeof points);
        if (n >= 0)
            text += QString::fromUtf8("\n\n\"%1\" ist eine symbolische Verknüpfung auf \"%2\".")
                        .arg(file, QFile::decodeName(QByteArray(points, static_cast<int>(n))));
    }
    return ShowMessageBox(QString::fromUtf8("\"%1\" ist bereits vorhanden.").arg(QFileInfo(file).fileName()), text,
                          mkConfirmation, {bnYes, bnNo}) == mrYes;
}

class ExistingNamesDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    bool CheckTypedNames = false;
    bool ConfirmOverwrite = false;

    void accept() override
    {
        if (ConfirmOverwrite && acceptMode() == AcceptSave) {
            const QStringList files = selectedFiles();
            if (!files.isEmpty() && !ConfirmReplace(files.first()))
                return;
        }
        if (CheckTypedNames) {
            if (FilterByTypedPattern(*this))
                return;
            QStringList missing;
            const QStringList names = TypedNames(*this);
            for (const QString& name : names)
                if (!QFileInfo::exists(name))
                    missing << "\"" + QFileInfo(name).fileName() + "\"";
            if (!missing.isEmpty()) {
                ShowMessageBox(QStringLiteral("Datei nicht gefunden."),
                               missing.size() == 1
                                   ? missing[0] + QStringLiteral(" wurde nicht gefunden. Bitte überprüfen Sie den Dateinamen.")
                                   : QStringLiteral("Diese Dateien wurden nicht gefunden: ") + missing.join(", ") +
                                         QStringLiteral(". Bitte überprüfen Sie die Dateinamen."),
                               mkWarning, {bnOk});
                return;
            }
            // Every name is checked; Qt would check them again split at every quote. A folder
            // is left to Qt, which opens it.
            if (!names.isEmpty() &&
                std::none_of(names.begin(), names.end(), [](const QString& n) { return QFileInfo(n).isDir(); })) {
                QDialog::accept();
                return;
            }
        }
        QFileDialog::accept();
    }
};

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
    ExistingNamesDialog dialog(KvMainWindow());
    PrepareDialog(dialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    const bool save = IsSave();
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    const bool mustExist = Options.Contains(ofFileMustExist);
    dialog.CheckTypedNames = !save && mustExist;
    if (save)
        dialog.setFileMode(QFileDialog::AnyFile);
    else if (Options.Contains(ofAllowMultiSelect) && mustExist)
        dialog.setFileMode(QFileDialog::ExistingFiles);
    else
        dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt selects several files only in the mode that refuses names that do not exist; without
    // that check (typed wildcards, new names) the views are opened to several rows by hand.
    if (!save && Options.Contains(ofAllowMultiSelect) && !mustExist)
        for (const char* name : {"listView", "treeView"})
            if (auto* view = dialog.findChild<QAbstractItemView*>(name))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.ConfirmOverwrite = Options.Contains(ofOverwritePrompt);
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

    QString dir = FileNameToQString(InitialDir);
    QString name = FileNameToQString(FileName);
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
    const QStringList typed = !save ? TypedNames(dialog) : QStringList();
    for (const QString& f : typed.isEmpty() ? dialog.selectedFiles() : typed)
        files_.Add(QStringToFileName(f));
    FileName = files_.First();
    if (!filters.isEmpty()) {
        int i = SelectedFilterIndex(dialog, filters);
        FilterIndex = i >= 0 ? i + 1 : FilterIndex;
    }
    return true;
}

bool BrowseForFolder(const QString& title, std::string& folder, QWidget* owner)
{
    QFileDialog dialog(owner ? owner : KvMainWindow());
    PrepareDialog(dialog);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setWindowTitle(title.isEmpty() ? QStringLiteral("Ordner auswählen") : title);
    dialog.setSidebarUrls(DefaultPlaces());
    const QString start = FileNameToQString(folder);
    dialog.setDirectory(!start.isEmpty() && QFileInfo(start).isDir() ? start : QDir::homePath());
    if (KvShowModal(dialog) != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    folder = QStringToFileName(QDir::cleanPath(chosen.first()));
    return true;
}
