#pragma once
// The operators' functions, one for each row of problem/Operators.def. Only the files that
// define or call an operator by its name include this one, so a new row recompiles just those.
#include "engine/Operators.h"

namespace tessera {

#define CROSSOVER(name, stored, form, log, cli, path, codes, function) void function(Breeding& breeding);
#define MUTATION(name, stored, form, log, cli, path, codes, function) void function(Breeding& breeding);
#define SELECTION(name, stored, form, log, cli, path, codes, function) void function(Breeding& breeding);
#include "problem/Operators.def"

}  // namespace tessera
