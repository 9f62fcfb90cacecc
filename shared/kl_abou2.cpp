// The second about box.
#include "shared/kl_abou2.h"

#include "shared/kl_lang.h"
#include "shared/kl_msgbx.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

TwKelvraAboutV2::TwKelvraAboutV2(QWidget* owner) : TKvAboutBox(owner)
{
    imLogo = new QLabel(this);
    imIcon = new QLabel(this);
    txName = new QLabel(this);
    QFont big = txName->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    txName->setFont(big);
    txProperties = MakeLink(this);
    SetLink(txProperties, "Eigenschaften der Programmdatei", "properties:");
    // Not a web link: the program file's properties stand in a message box.
    disconnect(txProperties, &QLabel::linkActivated, nullptr, nullptr);
    connect(txProperties, &QLabel::linkActivated, this, [this]() {
        ShowMessageBox("Eigenschaften der Programmdatei",
                       ProgramFileProperties(QCoreApplication::applicationFilePath().toStdString()),
                       mkInformation, {bnOk});
    });

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 12);
    outer->addWidget(imLogo);
    auto* top = new QHBoxLayout;
    top->setSpacing(16);
    top->addWidget(imIcon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->addWidget(txName);
    texts->addWidget(txVersion);
    texts->addSpacing(8);
    auto* grid = new QGridLayout;
    grid->addWidget(txEMailLabel, 0, 0);
    grid->addWidget(txEMail, 0, 1);
    grid->addWidget(txUrlLabel, 1, 0);
    grid->addWidget(txUrl, 1, 1);
    grid->addWidget(txCheckUpdateLabel, 2, 0);
    grid->addWidget(txCheckUpdate, 2, 1);
    grid->setColumnStretch(1, 1);
    texts->addLayout(grid);
    texts->addSpacing(8);
    texts->addWidget(txProperties);
    texts->addWidget(txLegal);
    top->addLayout(texts, 1);
    outer->addLayout(top);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btOk);
    outer->addLayout(buttons);
    setMinimumWidth(380);
}

void TwKelvraAboutV2::Fill(const TKvProjectInfo& info)
{
    TKvAboutBox::Fill(info);
    imLogo->setPixmap(info.ProjectLogo);
    imLogo->setVisible(!info.ProjectLogo.isNull());
    imIcon->setPixmap(info.ProjectIcon);
    imIcon->setVisible(!info.ProjectIcon.isNull());
    txName->setText(QString::fromStdString(info.ProjectName()));
    setWindowTitle(QString::fromStdString(Translator()->Text("About") + " " + info.ProjectName()));
    ShowUpdateLink(info);
}

std::string TwKelvraAboutV2::ProgramFileProperties(const std::string& fileName)
{
    const QFileInfo fi(QString::fromStdString(fileName));
    if (!fi.exists())
        return "Die Programmdatei " + fileName + " wurde nicht gefunden.";
    const QLocale de(QLocale::German, QLocale::Germany);
    return QString("Datei: %1\nOrdner: %2\nGröße: %3 Bytes\nGeändert: %4")
        .arg(fi.fileName(), fi.absolutePath(), de.toString(fi.size()),
             de.toString(fi.lastModified(), "dd.MM.yyyy HH:mm"))
        .toStdString();
}
