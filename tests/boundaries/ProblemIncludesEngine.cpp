// Must not compile: the problem does not reach the engine beyond its host interface.
#include "engine/Population.h"
