// The side panel's and the multipanel's own rules.
#include "app/vy_panels.h"

// Holds the panel rules as plain functions without window access; the captions follow the order of
// the side panel's pages.
QString SidePanelPageCaption(int index)
{
    static const char* const captions[] = {"Dateimanager", "Verzeichnisfavoriten", "Dateifavoriten",
                                           "Tools",        "Projekt",              "Zwischenablage"};
    if (index < 0 || index >= static_cast<int>(std::size(captions)))
        return {};
    return QString::fromUtf8(captions[index]);
}

int ExpandedPanelSize(int current, int minimum, int maximum)
{
    return current >= maximum ? minimum : maximum;
}

void TakePanelSizeAsLimit(int current, bool asMaximum, int& minimum, int& maximum)
{
    if (asMaximum) {
        // With 190 and 444, taking 150 as maximum gives 150 and 190.
        if (current < minimum) {
            maximum = minimum;
            minimum = current;
        } else {
            maximum = current;
        }
    } else if (maximum < current) {
        // With 190 and 444, taking 500 as minimum gives 444 and 500.
        minimum = maximum;
        maximum = current;
    } else {
        minimum = current;
    }
}
