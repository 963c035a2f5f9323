#pragma once
#include <QList>
#include <QString>

#include "services/Dialogs.h"

// The files opened or saved lately, kept from one start to the next: parameters files, and the
// city files and TSPLIB instances a run took its cities from.
enum class RecentKind { Parameters, Cities };

struct RecentFile {
    RecentKind kind;
    QString path;
};

constexpr int MaxRecentFiles = 8;

// The newest first, at most MaxRecentFiles.
QList<RecentFile> RecentFiles();
// Puts the file first; an entry for the same file moves up rather than repeating.
void NoteRecentFile(RecentKind kind, const QString& path);
void ForgetRecentFile(const QString& path);

// The file dialogs' filter for parameters files.
QString ParametersFilter();
// What the save dialog of a parameters file asks, wherever the file is saved from.
DialogService::SaveRequest ParametersSaveRequest();
