#pragma once
#include <QString>

// The version of this build, from the project's one version number ("2.10").
QString ProgramVersion();
// The about box's line under its texts: the version of this build and the Qt it runs on.
QString BuildLine();
