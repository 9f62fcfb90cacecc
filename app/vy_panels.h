// The side panel's and the multipanel's own rules, apart from the window: the captions of the
// side panel's pages and the two sizes a panel switches between.
#pragma once
#include <QString>

// The side panel's caption for its page index (0 … 5); an empty string for any other index.
QString SidePanelPageCaption(int index);

// The size the expand command switches to: the maximum, or the minimum once the panel is at
// least that large.
int ExpandedPanelSize(int current, int minimum, int maximum);

// "Aktuelle Breite/Höhe als neue Minimum-/Maximum…": takes the current size as the new limit;
// when it would pass the other limit, the two change places, so minimum ≤ maximum stays true.
void TakePanelSizeAsLimit(int current, bool asMaximum, int& minimum, int& maximum);
