#include "app/CommandLine.h"

#include "app/BuildInfo.h"

CommandLineAction ReadCommandLine(const QStringList& arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--version") || argument == QLatin1String("-v"))
            return CommandLineAction::PrintVersion;
        if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
            return CommandLineAction::PrintUsage;
        if (argument == QLatin1String("--check-help"))
            return CommandLineAction::CheckHelp;
    }
    return CommandLineAction::OpenWindows;
}

QString VersionMessage()
{
    return QStringLiteral("tessera ") + ProgramVersion() + QLatin1Char('\n');
}

QString UsageMessage()
{
    return QStringLiteral(
        "Usage: tessera [OPTION]\n"
        "Tessera, a workbench for solving the travelling salesman problem with a genetic\n"
        "algorithm and watching it work. Without options it opens its main window; the\n"
        "runs are set up in its data form (File > New Form).\n"
        "\n"
        "Options:\n"
        "  -h, --help        print this help and exit\n"
        "  -v, --version     print the version and exit\n"
        "      --check-help  open the start page of the help collection, print where the\n"
        "                    collection was found and the page's title, and exit (status 1\n"
        "                    when the help cannot be read)\n"
        "\n"
        "The standard options of Qt programs (-platform, -style, -geometry ...) apply too.\n"
        "For runs without windows see tessera-run(1).\n");
}
