// TwProjectProperties ("Eigenschaften des Projektes"): edits the open project or one about to be
// created. Texts of the project are ANSI bytes; file and folder names keep their bytes.
#pragma once
#include "platform/Strings.h"
#include "shared/kl_forms.h"

#include <string>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class TProject;

class TwProjectProperties : public TKelvraDialog {
    Q_OBJECT
public:
    explicit TwProjectProperties(QWidget* owner = nullptr);

    // The file-type filter list (descriptions of the enabled highlighters' filters) and the
    // open dialog's filter; set before NewProject or EditProject.
    TStringList FilterNames;
    QString DialogFilter;

    // Fill, show, store what changed through the project's setters (each change marks it
    // modified); true on "Ok".
    bool NewProject(TProject& project);
    bool EditProject(TProject& project);
    // The project's compiler tool was edited and confirmed (also when the dialog was then
    // cancelled: that tool is edited in place).
    bool ProjectToolEdited() const { return toolEdited_; }

    QLineEdit* edTitle = nullptr;
    QLineEdit* edMainFile = nullptr;
    QPushButton* btMainFile = nullptr;
    QLineEdit* edFolder = nullptr;
    QPushButton* btBrowse = nullptr;
    QComboBox* cbFilter = nullptr;
    QCheckBox* cbSpecialTool = nullptr;
    QPushButton* btCompiler = nullptr;
    QCheckBox* cbSaveDesktop = nullptr;

private:
    bool Run(TProject& project, bool isNew);
    TProject* project_ = nullptr;
    std::string openDir_;
    bool toolEdited_ = false;
};
