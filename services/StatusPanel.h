#pragma once
#include <QString>

class QLabel;

// Sets a status bar panel's text and widens the panel to the widest text it has shown, so a
// growing number is never cut and the panels beside it do not jump back and forth. The width a
// panel was given at creation stays its least width.
void SetPanelText(QLabel* panel, const QString& text);
