#pragma once
#include <QString>
#include <optional>

#include "problem/Dane.h"

class QWidget;

// The parameters of the last run set up from the data form, kept from one start to the next so
// that the next start's New Form begins from them. They are a parameters file beside the
// program's settings (the windows it opened are settings of their own, as the file describes
// the run alone).
QString LastRunFile();
// Written through the safe save: a failed write keeps the file before it and says so, naming it.
bool RememberLastRun(QWidget* parent, const tessera::DaneRec& dane);
// None when no run was kept, or when the file no longer reads (then the defaults serve).
std::optional<tessera::DaneRec> LastRun();
