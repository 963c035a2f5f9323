// Must not compile: the views do not reach app/.
#include "app/Main.h"
