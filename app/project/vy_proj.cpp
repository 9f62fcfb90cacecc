// The project properties dialog.
#include "app/project/vy_proj.h"

#include "app/vy_class.h"
#include "app/project/vy_foldr.h"
#include "app/project/vy_tool.h"
#include "platform/CodePage.h"
#include "platform/FileColumns.h"
#include "platform/PathNames.h"
#include "shared/kl_fodlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

namespace {


} // namespace

TwProjectProperties::TwProjectProperties(QWidget* owner) : TKelvraDialog(owner)
{
    setObjectName("wProjectProperties");
    setWindowTitle("Eigenschaften des Projektes");
    SetHeadline("Bearbeiten Sie die Eigenschaften des Projektes:");
    auto* grid = new QGridLayout;
    ContentLayout()->addLayout(grid);
    // Ties each label to its edit, so that the letter after "&" in the label moves the focus
    // there.
    auto label = [this](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), pnContent);
        l->setBuddy(buddy);
        return l;
    };
    edTitle = new QLineEdit(pnContent);
    edTitle->setObjectName("edTitle");
    edMainFile = new QLineEdit(pnContent);
    edMainFile->setObjectName("edMainFile");
    edMainFile->setMinimumWidth(320);
    btMainFile = new QPushButton("Auswählen...", pnContent);
    btMainFile->setObjectName("btMainFile");
    edFolder = new QLineEdit(pnContent);
    edFolder->setObjectName("edFolder");
    btBrowse = new QPushButton("Auswählen...", pnContent);
    btBrowse->setObjectName("btBrowse");
    cbFilter = new QComboBox(pnContent);
    cbFilter->setObjectName("cbFilter");
    cbSpecialTool = new QCheckBox("Speziellen &Compiler/Werkzeug verwenden:", pnContent);
    cbSpecialTool->setObjectName("cbSpecialTool");
    btCompiler = new QPushButton("Bearbeiten...", pnContent);
    btCompiler->setObjectName("btCompiler");
    cbSaveDesktop = new QCheckBox("Desktop speichern", pnContent);
    cbSaveDesktop->setObjectName("cbSaveDesktop");

    grid->addWidget(label("&Bezeichnung:", edTitle), 0, 0);
    grid->addWidget(edTitle, 0, 1, 1, 2);
    grid->addWidget(label("&Projektdatei:", edMainFile), 1, 0);
    grid->addWidget(edMainFile, 1, 1);
    grid->addWidget(btMainFile, 1, 2);
    grid->addWidget(label("&Verzeichnis:", edFolder), 2, 0);
    grid->addWidget(edFolder, 2, 1);
    grid->addWidget(btBrowse, 2, 2);
    grid->addWidget(label("Datei&filter:", cbFilter), 3, 0);
    grid->addWidget(cbFilter, 3, 1, 1, 2);
    grid->addWidget(new QLabel("Optionen:", pnContent), 4, 0, Qt::AlignTop);
    auto* special = new QHBoxLayout;
    special->addWidget(cbSpecialTool);
    special->addWidget(btCompiler);
    special->addStretch(1);
    grid->addLayout(special, 4, 1, 1, 2);
    grid->addWidget(cbSaveDesktop, 5, 1, 1, 2);

    // The signal comes only when the check mark changes, so this line alone does not give the
    // button its first state. Run sets that itself.
    connect(cbSpecialTool, &QCheckBox::toggled, btCompiler, &QWidget::setEnabled);
    // The search starts in openDir_, which Run fills before the dialog shows: the folder of the
    // project's file, or empty for a new project.
    connect(btMainFile, &QPushButton::clicked, this, [this] {
        TkvOpenDialog dialog;
        dialog.Filter = DialogFilter;
        dialog.FileName = QStringToFileName(edMainFile->text());
        dialog.InitialDir = openDir_;
        if (dialog.Execute())
            edMainFile->setText(FileNameToQString(dialog.FileName));
    });
    // An empty result from ChooseFolder means no choice and must not wipe the folder already
    // entered.
    connect(btBrowse, &QPushButton::clicked, this, [this] {
        std::string chosen = ChooseFolder(this, QStringToFileName(edFolder->text()));
        if (!chosen.empty())
            edFolder->setText(FileNameToQString(chosen));
    });
    // This edits the project's tool directly, not a copy, so a confirmed edit is marked on the
    // project at once and survives a later "Cancel". The null check matters because project_ is
    // set only while Run shows the dialog.
    connect(btCompiler, &QPushButton::clicked, this, [this] {
        if (project_ && EditProjectTool(*project_->ProjectTool())) {
            project_->SetModified(true);
            toolEdited_ = true;
        }
    });
    AddOkCancel();
    PlaceOverMainWindow();
}

bool TwProjectProperties::NewProject(TProject& project) { return Run(project, true); }

bool TwProjectProperties::EditProject(TProject& project) { return Run(project, false); }

// Both public calls end here. The widgets are filled, the dialog runs modally, and only after "Ok"
// are values written to the project. The result tells that "Ok" was pressed, not that something
// changed.
bool TwProjectProperties::Run(TProject& project, bool isNew)
{
    project_ = &project;
    toolEdited_ = false;
    FillFilterList(*cbFilter, FilterNames, project.FilterIndex());
    // An index that selects no entry would leave the box blank, so the first entry stands in when
    // the list has one.
    if (cbFilter->currentIndex() < 0 && cbFilter->count() > 0)
        cbFilter->setCurrentIndex(0);
    if (isNew) {
        // A new project shows the title of a freshly made TProject and no main file. The folder,
        // filter and both options below still come from the project passed in.
        TProject fresh;
        edTitle->setText(AnsiToQString(fresh.Title()));
        edMainFile->clear();
        openDir_.clear();
    } else {
        edTitle->setText(AnsiToQString(project.Title()));
        edMainFile->setText(FileNameToQString(project.MainFile()));
        openDir_ = FolderNameOf(project.FileName(), "");
    }
    edFolder->setText(FileNameToQString(project.Folder()));
    cbSpecialTool->setChecked(project.SpecialTool());
    // Needed besides setChecked: if the box already has the wanted state, no toggled signal comes
    // and the button would keep its earlier state.
    btCompiler->setEnabled(project.SpecialTool());
    cbSaveDesktop->setChecked(project.SaveDesktop());
    int result = KvShowModal(*this);
    // Cleared before the result is looked at, so that the pointer is dropped on "Ok" and "Cancel"
    // alike and does not outlive the caller's project.
    project_ = nullptr;
    if (result != mrOk)
        return false;

    bool changed = false;
    // The comparison is an argument, so it is made before the setter runs. A setter is called only
    // for a value that differs, and one difference is enough to set changed.
    auto store = [&](bool differs, auto set) {
        if (differs) {
            set();
            changed = true;
        }
    };
    // The texts go back to bytes first, because the project's getters give bytes and the
    // comparisons below must be of like with like.
    std::string title = QStringToAnsi(edTitle->text());
    std::string mainFile = QStringToFileName(edMainFile->text());
    std::string folder = QStringToFileName(edFolder->text());
    // An empty filter list has the current index -1, which is stored as 0.
    int filter = std::max(cbFilter->currentIndex(), 0);
    store(title != project.Title(), [&] { project.SetTitle(title); });
    store(mainFile != project.MainFile(), [&] { project.SetMainFile(mainFile); });
    store(folder != project.Folder(), [&] { project.SetFolder(folder); });
    store(filter != project.FilterIndex(), [&] { project.SetFilterIndex(filter); });
    store(cbSpecialTool->isChecked() != project.SpecialTool(), [&] { project.SetSpecialTool(cbSpecialTool->isChecked()); });
    store(cbSaveDesktop->isChecked() != project.SaveDesktop(), [&] { project.SetSaveDesktop(cbSaveDesktop->isChecked()); });
    // "Ok" without a change does not mark the project as modified. An edit of the tool has already
    // marked it in the button's handler.
    if (changed)
        project.SetModified(true);
    return true;
}
