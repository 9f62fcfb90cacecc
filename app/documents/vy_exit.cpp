// The dialog of unsaved texts.
#include "app/documents/vy_exit.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

// Builds the dialog that lists unsaved texts, each with a tick, and returns the button the user
// chose. The caller fills it with SetBuffers, runs Execute and then reads the ticks by the index
// each name had in that vector. The list widget itself holds the ticks.
TwSaveOpenBuffers::TwSaveOpenBuffers(QWidget* owner) : TKelvraDialog(owner)
{
    setObjectName("TwSaveOpenBuffers");
    setWindowTitle("Programmende");
    SetHeadline("Folgende Texte sind noch nicht gespeichert. Markieren Sie die Texte, die Sie vor dem "
                "Beenden speichern wollen.");
    auto* label = new QLabel("Nicht gespeicherte &Texte:", pnContent);
    lbBuffers = new QListWidget(pnContent);
    lbBuffers->setObjectName("lbBuffers");
    label->setBuddy(lbBuffers);
    ContentLayout()->addWidget(label);
    ContentLayout()->addWidget(lbBuffers);
    ClearButtons();
    AddButton("OK", mrOk, true);
    AddButton("Abbrechen", mrCancel, false, true);
    AddButton("&Alle", mrYesToAll);
    AddButton("&Keine", mrNoToAll);
    resize(420, 300);
}

void TwSaveOpenBuffers::SetBuffers(const std::vector<QString>& names)
{
    lbBuffers->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, lbBuffers);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // Gives the keyboard a row to start from; an empty list has none.
    if (lbBuffers->count() > 0)
        lbBuffers->setCurrentRow(0);
}

bool TwSaveOpenBuffers::Checked(int index) const
{
    const QListWidgetItem* item = lbBuffers->item(index);
    // An index outside the list gives a null item and counts as not ticked.
    return item && item->checkState() == Qt::Checked;
}

void TwSaveOpenBuffers::SetChecked(int index, bool value)
{
    if (QListWidgetItem* item = lbBuffers->item(index))
        item->setCheckState(value ? Qt::Checked : Qt::Unchecked);
}

int TwSaveOpenBuffers::Count() const
{
    return lbBuffers->count();
}

int TwSaveOpenBuffers::Execute()
{
    PlaceOverMainWindow();
    return KvShowModal(*this);
}
