#pragma once
#include <QString>

class QWidget;

// The help file: the application's "helpFile" property when set, otherwise "Tehelp.hlp"
// beside the program.
QString HelpFilePath();
// Opens the help file at a topic, or tells the user that there is no help file to open.
void ShowHelpTopic(QWidget* parent, int context);
