#pragma once
#include <string>
#include <vector>

#include "problem/Dane.h"

namespace tessera {

// The run parameters as the log window and tessera-run list them, one line each. An EAX run
// adds its own settings after the classic lines.
std::vector<std::string> InputDataLines(const DaneRec& dane);

}  // namespace tessera
