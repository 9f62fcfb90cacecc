// The favourite-folder dialog.
#include "app/project/vy_foldr.h"

#include "platform/CodePage.h"
#include "platform/FileColumns.h"
#include "platform/Strings.h"
#include "shared/kl_fodlg.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

std::string ChooseFolder(QWidget* parent, const std::string& start)
{
    std::string folder = QFileInfo(FileNameToQString(start)).isDir() ? start : std::string();
    return BrowseForFolder(QString(), folder, parent) ? folder : std::string();
}

void FillFilterList(QComboBox& box, const TStrings& filterNames, int index)
{
    box.clear();
    for (int i = 0; i < filterNames.Count(); ++i)
        box.addItem(AnsiToQString(filterNames[i]));
    box.setCurrentIndex(index >= 0 && index < filterNames.Count() ? index : -1);
}

TwFavFolderEdit::TwFavFolderEdit(QWidget* owner) : TKelvraDialog(owner)
{
    setObjectName("wFavFolderEdit");
    setWindowTitle("Verzeichnisfavorit bearbeiten");
    SetHeadline("Geben Sie die gewünschte Bezeichnung, das Verzeichnis und den Dateifilter ein:");
    auto* grid = new QGridLayout;
    ContentLayout()->addLayout(grid);
    edTitle = new QLineEdit(pnContent);
    edTitle->setObjectName("edTitle");
    edFolder = new QLineEdit(pnContent);
    edFolder->setObjectName("edFolder");
    edFolder->setMinimumWidth(300);
    btBrowse = new QPushButton("Auswählen", pnContent);
    btBrowse->setObjectName("btBrowse");
    cbFilter = new QComboBox(pnContent);
    cbFilter->setObjectName("cbFilter");
    grid->addWidget(new QLabel("Bezeichnung:", pnContent), 0, 0);
    grid->addWidget(edTitle, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Verzeichnis:", pnContent), 1, 0);
    grid->addWidget(edFolder, 1, 1);
    grid->addWidget(btBrowse, 1, 2);
    grid->addWidget(new QLabel("Dateifilter:", pnContent), 2, 0);
    grid->addWidget(cbFilter, 2, 1, 1, 2);
    connect(btBrowse, &QPushButton::clicked, this, [this] {
        std::string chosen = ChooseFolder(this, QStringToFileName(edFolder->text()));
        if (!chosen.empty())
            edFolder->setText(FileNameToQString(chosen));
    });
    AddOkCancel();
    PlaceOverMainWindow();
}

bool TwFavFolderEdit::Execute(std::string& title, std::string& folder, int& filterIndex,
                              const TStrings& filterNames)
{
    edTitle->setText(AnsiToQString(title));
    edFolder->setText(FileNameToQString(folder));
    FillFilterList(*cbFilter, filterNames, filterIndex);
    if (KvShowModal(*this) != mrOk)
        return false;
    title = QStringToAnsi(edTitle->text());
    folder = QStringToFileName(edFolder->text());
    filterIndex = cbFilter->currentIndex();
    return true;
}
