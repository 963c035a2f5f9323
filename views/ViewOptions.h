#pragma once
#include <QRect>

// Display options of the views, kept on the main window so they outlive the windows.
struct ViewOptions {
    bool TourShowGrid = false;
    bool TourShowCities = true;
    bool TourShowNumbers = false;
    bool TourStretch = false;  // the plane takes the window's shape instead of staying square
    bool LogShowGenes = true;
    bool LogShowStatistics = true;
    bool LogShowSummary = true;
    bool LogAutoShow = false;
    bool LogFixedFont = false;
};

// What the main window keeps for each view window: whether it is open and its last bounds in
// the normal state. The window sets `open` when built and clears it, storing its rectangle,
// when it closes.
struct ViewSlot {
    bool open = false;
    QRect rect;  // all zero until the window first closes
};
