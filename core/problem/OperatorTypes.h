#pragma once
// The constants of the operators' enums, made from their table, problem/Operators.def. Only the
// files that name an operator by its constant include this one.
#include "problem/Dane.h"

namespace tessera {

// The enums name the path's operators. The codes' classic operators keep the stored numbers of
// the path's first ones, so they have no constants of their own, which would equal OX's and
// Inversion's: they are named by their rows (FindOperator with the representation), never by a
// number alone.
#define TESSERA_PATH_CONSTANT_true(constant) constant,
#define TESSERA_PATH_CONSTANT_false(constant)
enum class CrossoverType : int32_t {
#define CROSSOVER(name, stored, form, log, cli, path, codes, function) TESSERA_PATH_CONSTANT_##path(name = stored)
#include "problem/Operators.def"
};
enum class MutationType : int32_t {
#define MUTATION(name, stored, form, log, cli, path, codes, function) TESSERA_PATH_CONSTANT_##path(name = stored)
#include "problem/Operators.def"
};
#undef TESSERA_PATH_CONSTANT_true
#undef TESSERA_PATH_CONSTANT_false
enum class SelectionScheme : int32_t {
#define SELECTION(name, stored, ...) name = stored,
#include "problem/Operators.def"
};

}  // namespace tessera
