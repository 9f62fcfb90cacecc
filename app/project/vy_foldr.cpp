// The favourite-folder dialog.
#include "app/project/vy_foldr.h"

#include "platform/CodePage.h"
#include "platform/Strings.h"
#include "shared/kl_fodlg.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

std::string ChooseFolder(QWidget* parent, const std::string& start)
{
    std::string folder = QFileInfo(QFile::decodeName(start.c_str())).isDir() ? start : std::string();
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
        std::string chosen = ChooseFolder(this, QFile::encodeName(edFolder->text()).toStdString());
        if (!chosen.empty())
            edFolder->setText(QFile::decodeName(chosen.c_str()));
    });
    AddOkCancel();
    PlaceOverMainWindow();
}

bool TwFavFolderEdit::Execute(std::string& title, std::string& folder, int& filterIndex,
                              const TStrings& filterNames)
{
    edTitle->setText(AnsiToQString(title));
    edFolder->setText(QFile::decodeName(folder.c_str()));
    FillFilterList(*cbFilter, filterNames, filterIndex);
    if (KvShowModal(*this) != mrOk)
        return false;
    title = QStringToAnsi(edTitle->text());
    folder = QFile::encodeName(edFolder->text()).toStdString();
    filterIndex = cbFilter->currentIndex();
    return true;
}
