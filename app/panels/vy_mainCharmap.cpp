// The multipanel pages "Zeichentabelle" and "Kalender".
#include "app/window/vy_main.h"

#include "app/panels/vy_calendar.h"
#include "app/panels/vy_charmap.h"

void TwTessivoMain::CreateCharmapAndCalendar()
{
    BuildPageWhenShown(tsMessagesCharMap, [this] {
        frCharmap = new TCharmapPage;
        frCharmap->ActiveEditor = [this] { return ActiveTxEdit(); };
        SetPageContent(tsMessagesCharMap, frCharmap);
        OnMultipanelDocked = [this](bool sideways) { frCharmap->SetUpright(sideways); };
        frCharmap->SetUpright(MultipanelSideways());
        UpdateActionStates(); // it takes the active editor's font from there
    });
    BuildPageWhenShown(tsCalendar, [this] {
        frCalendar = new TCalendarPage;
        frCalendar->ActiveEditor = [this] { return ActiveTxEdit(); };
        SetPageContent(tsCalendar, frCalendar);
    });
}

void TwTessivoMain::InsertCharmapChar()
{
    BuildPage(tsMessagesCharMap);
    frCharmap->InsertCharmapChar();
}

// A calendar not made yet takes them when it is.
void TwTessivoMain::UpdateCalendarHints()
{
    if (frCalendar)
        frCalendar->UpdateCalendarHints();
}

void TwTessivoMain::SetCalendarFont(QFont& font, bool small)
{
    TCalendarPage::SetCalendarFont(font, small);
}
