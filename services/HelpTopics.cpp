#include "services/HelpTopics.h"

#include <array>
#include <utility>

QString HelpTopicPage(int context)
{
    static const std::array<std::pair<int, const char*>, 13> pages{{
        {HelpContext::Contents, "index.html"},
        {HelpContext::FormTask, "form-task.html"},
        {HelpContext::FormOperators, "form-operators.html"},
        {HelpContext::FormData, "form-data.html"},
        {HelpContext::FormWindows, "form-windows.html"},
        {HelpContext::FormStop, "form-stop.html"},
        {HelpContext::LogWindow, "log-window.html"},
        {HelpContext::TourWindow, "tour-window.html"},
        {HelpContext::LineGraph, "line-graph.html"},
        {HelpContext::BarGraph, "bar-graph.html"},
        {HelpContext::TestResults, "test-results.html"},
        {HelpContext::CityEditor, "city-editor.html"},
        {HelpContext::QuickStart, "quick-start.html"},
    }};
    for (const auto& [number, page] : pages) {
        if (number == context)
            return QString::fromLatin1(page);
    }
    return QStringLiteral("index.html");
}

QUrl HelpTopicUrl(int context)
{
    return QUrl(QStringLiteral("qthelp://%1/doc/%2").arg(kHelpNamespace, HelpTopicPage(context)));
}
