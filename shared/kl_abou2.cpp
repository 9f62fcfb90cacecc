// The second about box.
#include "shared/kl_abou2.h"

#include "shared/kl_lang.h"
#include "shared/kl_msgbx.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

// Shows an about box in the classic layout with logo, icon and name, plus a link that reports the
// program file's details in a message box. The constructor builds the widgets and Fill puts the
// project's data into them, so Fill has to run before the box is shown.
TwKelvraAboutV2::TwKelvraAboutV2(QWidget* owner) : TKvAboutBox(owner)
{
    imLogo = new QLabel(this);
    imIcon = new QLabel(this);
    txName = MakeNameLabel(this);
    txProperties = MakeLink(this);
    SetLink(txProperties, "Eigenschaften der Programmdatei", "properties:");
    // Not a web link: the program file's properties stand in a message box.
    disconnect(txProperties, &QLabel::linkActivated, nullptr, nullptr);
    // MakeLink has already tied the label to KvOpenUrl; without the disconnect a click would also
    // try to open "properties:" as an address.
    connect(txProperties, &QLabel::linkActivated, this, []() {
        ShowMessageBox("Eigenschaften der Programmdatei",
                       ProgramFileProperties(QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString()),
                       mkInformation, {bnOk});
    });

    BuildClassicLayout(imIcon, imLogo, txName, txProperties);
    setMinimumWidth(380);
}

void TwKelvraAboutV2::Fill(const TKvProjectInfo& info)
{
    // The base must run first: it hides the update link, which ShowUpdateLink then turns on again.
    TKvAboutBox::Fill(info);
    ShowPicture(imLogo, info.ProjectLogo);
    ShowPicture(imIcon, info.ProjectIcon);
    txName->setText(info.ProjectName());
    setWindowTitle(Translator()->Text("About") + " " + info.ProjectName());
    ShowUpdateLink(info);
}

QString TwKelvraAboutV2::ProgramFileProperties(const std::string& fileName)
{
    const QString name = QFile::decodeName(QByteArray::fromStdString(fileName));
    const QFileInfo fi(name);
    if (!fi.exists())
        return "Die Programmdatei " + name + " wurde nicht gefunden.";
    const QLocale de(QLocale::German, QLocale::Germany);
    // Passing the texts in one call fills the placeholders together, so a "%1" inside a file name
    // is not replaced.
    return QString("Datei: %1\nOrdner: %2\nGröße: %3 Bytes\nGeändert: %4")
        .arg(fi.fileName(), fi.absolutePath(), de.toString(fi.size()),
             de.toString(fi.lastModified(), "dd.MM.yyyy HH:mm"));
}
