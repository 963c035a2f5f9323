// Must not compile: the forms do not reach app/.
#include "app/Main.h"
