// The multipanel pages "Zeichentabelle" and "Kalender".
#include "app/window/vy_main.h"

#include "app/panels/vy_calendar.h"
#include "app/panels/vy_charmap.h"

void TwTessivoMain::CreateCharmapAndCalendar()
{
    frCharmap = new TCharmapPage;
    frCharmap->ActiveEditor = [this] { return ActiveTxEdit(); };
    SetPageContent(tsMessagesCharMap, frCharmap);
    OnMultipanelDocked = [this](bool sideways) { frCharmap->SetUpright(sideways); };
    frCharmap->SetUpright(MultipanelSideways());
    frCalendar = new TCalendarPage;
    frCalendar->ActiveEditor = [this] { return ActiveTxEdit(); };
    SetPageContent(tsCalendar, frCalendar);
}

void TwTessivoMain::InsertCharmapChar()
{
    frCharmap->InsertCharmapChar();
}

void TwTessivoMain::UpdateCalendarHints()
{
    frCalendar->UpdateCalendarHints();
}

void TwTessivoMain::SetCalendarFont(QFont& font, bool small)
{
    TCalendarPage::SetCalendarFont(font, small);
}
