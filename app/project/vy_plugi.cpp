// The plug-in dialog.
#include "app/project/vy_plugi.h"

#include "platform/CodePage.h"
#include "platform/FileColumns.h"
#include "shared/kl_fodlg.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A relative name is completed from the program's current folder: with /home/a current, "x.so"
// becomes "/home/a/x.so". An empty name is passed through as empty, so clearing the edit is stored
// as no library.
std::string Absolute(const QString& name)
{
    return name.isEmpty() ? std::string() : QStringToFileName(QFileInfo(name).absoluteFilePath());
}

} // namespace

TwLoadSavePlugInEdit::TwLoadSavePlugInEdit(QWidget* owner) : TKelvraDialog(owner)
{
    setObjectName("wLoadSavePlugInEdit");
    setWindowTitle("Plug-In");
    SetHeadline("Bearbeiten Sie die Einstellungen des Plug-Ins:");
    auto* grid = new QGridLayout;
    ContentLayout()->addLayout(grid);
    edFilename = new QLineEdit(pnContent);
    edFilename->setObjectName("edFilename");
    edFilename->setMinimumWidth(300);
    btBrowse = new QPushButton("Auswählen", pnContent);
    btBrowse->setObjectName("btBrowse");
    edExtensions = new QLineEdit(pnContent);
    edExtensions->setObjectName("edExtensions");
    grid->addWidget(new QLabel("Plug-In:", pnContent), 0, 0);
    grid->addWidget(edFilename, 0, 1);
    grid->addWidget(btBrowse, 0, 2);
    grid->addWidget(new QLabel("Erweiterungen:", pnContent), 1, 0);
    grid->addWidget(edExtensions, 1, 1, 1, 2);
    auto* hint = new QLabel("Dateierweitungen mit oder ohne Punkt, getrennt durch \";\" (z.B. \"htm;html;shtml\")",
                            pnContent);
    hint->setWordWrap(true);
    grid->addWidget(hint, 2, 1, 1, 2);
    // Browsing changes only the edit's text. The caller's strings are written in Execute after
    // "Ok", and cancelling the file dialog leaves the edit as it was.
    connect(btBrowse, &QPushButton::clicked, this, [this] {
        TkvOpenDialog dialog;
        dialog.DefaultExt = "so";
        dialog.Filter = "Plug-Ins (*.so)|*.so|Alle Dateien (*.*)|*.*";
        dialog.FileName = QStringToFileName(edFilename->text());
        if (dialog.Execute())
            edFilename->setText(FileNameToQString(dialog.FileName));
    });
    AddOkCancel();
    PlaceOverMainWindow();
}

// Both parameters are input and output. With any result other than mrOk they keep the values they
// came in with, so a caller can pass its own data directly.
bool TwLoadSavePlugInEdit::Execute(std::string& fileName, std::string& extensions)
{
    edFilename->setText(FileNameToQString(fileName));
    edExtensions->setText(AnsiToQString(extensions));
    if (KvShowModal(*this) != mrOk)
        return false;
    // Trimming comes before Absolute, so a text of blanks counts as empty. The extensions are
    // stored as typed, neither split nor trimmed here.
    fileName = Absolute(edFilename->text().trimmed());
    extensions = QStringToAnsi(edExtensions->text());
    return true;
}
