// Must not compile: the views do not reach forms/.
#include "forms/Formularz.h"
