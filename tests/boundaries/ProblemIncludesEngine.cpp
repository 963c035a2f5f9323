// Must not compile: the problem does not reach the engine.
#include "engine/Population.h"
