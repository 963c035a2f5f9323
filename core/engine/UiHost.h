#pragma once
// The host interface lives at the bottom of the core, beside the random source, so that every
// layer can report through it; the engine's files may still name it here.
#include "host/UiHost.h"
