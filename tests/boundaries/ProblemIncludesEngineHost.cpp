// Must not compile: the problem reports through the host interface at the bottom of the core
// and sees nothing of the engine, not even the engine's name for that interface.
#include "engine/UiHost.h"
