#pragma once
#include <QString>
#include <QUrl>

// Context numbers of the help: each window asks for its own topic.
namespace HelpContext {
constexpr int Contents = 0;
constexpr int FormTask = 6;
constexpr int FormOperators = 7;
constexpr int FormData = 8;
constexpr int FormWindows = 9;
constexpr int FormStop = 10;
constexpr int LogWindow = 11;
constexpr int TourWindow = 12;
constexpr int LineGraph = 13;
constexpr int BarGraph = 14;
constexpr int TestResults = 15;
constexpr int CityEditor = 16;
constexpr int QuickStart = 17;
}  // namespace HelpContext

// The namespace and folder the pages are compiled under.
inline const QString kHelpNamespace = QStringLiteral("org.tessera.help");
// The page of a context number; an unknown number gives the contents.
QString HelpTopicPage(int context);
// The address of that page inside the compiled help.
QUrl HelpTopicUrl(int context);
