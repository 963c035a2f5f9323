#include "app/BuildInfo.h"

#include <QtGlobal>

QString ProgramVersion()
{
    return QStringLiteral(TESSERA_VERSION);
}

QString BuildLine()
{
    return QStringLiteral("Build %1, Qt %2").arg(ProgramVersion(), QString::fromLatin1(qVersion()));
}
