// Must not compile: the engine does not reach the run that holds it.
#include "run/RunState.h"
