// What the views and the forms may include: their own folder, the shared services and the core.
#include "engine/Population.h"
#include "forms/FormEntries.h"
#include "run/RunState.h"
#include "services/Dialogs.h"
#include "views/ViewOptions.h"
