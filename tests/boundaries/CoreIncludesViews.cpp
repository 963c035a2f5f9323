// Must not compile: the core do not reach views/.
#include "views/Log.h"
