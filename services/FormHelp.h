#pragma once
#include <QString>
#include <functional>

class HelpWindow;
class QWidget;

// The help file: the application's "helpFile" property when set, otherwise the compiled help
// collection "tessera.qhc" beside the program or, installed, in PREFIX/share/tessera.
QString HelpFilePath();
// Opens the help window at a topic (context numbers in services/HelpTopics.h), or tells the user
// that there is no help file to open.
void ShowHelpTopic(QWidget* parent, int context);
// The help window as last opened; null before the first help command.
HelpWindow* OpenedHelpWindow();
// F1 in the window (or any of its children) opens its topic; the data form asks for the topic
// of the page it shows at the time.
void InstallHelpKey(QWidget* window, int context);
void InstallHelpKey(QWidget* window, std::function<int()> context);
