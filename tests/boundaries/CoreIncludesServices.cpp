// Must not compile: the core do not reach services/.
#include "services/Dialogs.h"
