#include "views/LogReports.h"
