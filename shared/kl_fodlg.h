// TkvOpenDialog and TkvSaveDialog: the file dialogs of every form, over Qt's own file dialog,
// with the start view and the places bar (sidebar) that can be switched off; BrowseForFolder.
// What the dialogs show (title, filter, default extension) is a QString; file and folder names
// are std::string in the bytes of the file system (QFile::encodeName).
#pragma once
#include "platform/Set.h"
#include "platform/Strings.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <string>

class QFileDialog;
class QWidget;

enum TOpenOption {
    ofReadOnly, ofOverwritePrompt, ofHideReadOnly, ofNoChangeDir, ofShowHelp, ofNoValidate,
    ofAllowMultiSelect, ofExtensionDifferent, ofPathMustExist, ofFileMustExist, ofCreatePrompt,
    ofShareAware, ofNoReadOnlyReturn, ofNoTestFileCreate, ofNoNetworkButton, ofNoLongNames,
    ofOldStyleDialog, ofNoDereferenceLinks, ofEnableIncludeNotify, ofEnableSizing,
    ofDontAddToRecent, ofForceShowHidden
};
using TOpenOptions = TSet<TOpenOption, 32>;

enum TkvOpenDialogView { ovLargeIcon, ovSmallIcon, ovList, ovReport, ovThumbnails, ovTile };

// "Desc|*.a;*.b|..." as Qt name filters, in order; "*.*" also matches names without a dot.
QStringList KvQtNameFilters(const QString& filter);

// Lets the user pick a folder, starting in Folder (or the home folder when it is empty or gone);
// true when one was chosen, and then Folder holds it. Owner defaults to the main window.
bool BrowseForFolder(const QString& title, std::string& folder, QWidget* owner = nullptr);

class TkvOpenDialog : public QObject {
    Q_OBJECT
public:
    explicit TkvOpenDialog(QObject* owner = nullptr);

    QString Filter;
    int FilterIndex = 1;               // from 1
    QString DefaultExt;                // without the dot
    QString Title;
    std::string InitialDir;
    std::string FileName;
    TOpenOptions Options{ofHideReadOnly, ofEnableSizing};
    TkvOpenDialogView DefaultView = ovList;
    bool ShowPlacesBar = true;
    // The chosen files (more than one with ofAllowMultiSelect).
    TStringList& Files() { return files_; }

    // Runs the dialog; true when the user confirmed, and then FileName, Files and FilterIndex
    // hold the choice.
    virtual bool Execute();

protected:
    virtual bool IsSave() const { return false; }
    // Before the dialog shows and after it closed: subclasses add and read their own controls.
    virtual void DoShow(QFileDialog& dialog);
    virtual void DoClose(QFileDialog& dialog, bool accepted);
    // Puts a panel of the subclass below the dialog's own controls.
    static void AddExtensionsPanel(QFileDialog& dialog, QWidget* panel);

private:
    TStringList files_;
};

class TkvSaveDialog : public TkvOpenDialog {
    Q_OBJECT
public:
    explicit TkvSaveDialog(QObject* owner = nullptr);

protected:
    bool IsSave() const override { return true; }
};
