#pragma once
#include <QString>
#include <QStringList>

// What `tessera` is asked to do by its command line. The windows take no arguments of their
// own; anything not named here is left to Qt (-platform, -style ...).
enum class CommandLineAction {
    OpenWindows,
    PrintVersion,  // --version, -v
    PrintUsage,    // --help, -h
    CheckHelp,     // --check-help: open the help's start page, say where it was found, end
};

// The action of the first option this program knows; the windows when there is none.
CommandLineAction ReadCommandLine(const QStringList& arguments);
// "tessera 2.10".
QString VersionMessage();
// What --help prints.
QString UsageMessage();
