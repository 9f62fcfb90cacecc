// The open dialog of File > Open with its hex check box.
#include "app/window/vy_main.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QHBoxLayout>

// Adds a check box for the hex editor to the open dialog; the HexEdit field sets its state in
// DoShow and receives the user's choice in DoClose.
TTsvoOpenDialog::TTsvoOpenDialog(QObject* owner) : TkvOpenDialog(owner) {}

void TTsvoOpenDialog::DoShow(QFileDialog& dialog)
{
    TkvOpenDialog::DoShow(dialog);
    auto* panel = new QWidget(&dialog);
    panel->setObjectName("ExtensionsPanel");
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);
    hexEdit_ = new QCheckBox("im He&xeditor öffnen", panel);
    hexEdit_->setObjectName("HexEdit");
    hexEdit_->setMinimumWidth(150);
    hexEdit_->setChecked(HexEdit);
    layout->addWidget(hexEdit_);
    layout->addStretch();
    AddExtensionsPanel(dialog, panel);
}

void TTsvoOpenDialog::DoClose(QFileDialog& dialog, bool accepted)
{
    // Cancelling leaves HexEdit as it was, so the next DoShow starts from the last accepted
    // choice.
    if (accepted && hexEdit_)
        HexEdit = hexEdit_->isChecked();
    TkvOpenDialog::DoClose(dialog, accepted);
}
