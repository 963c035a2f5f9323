#pragma once
#include <QSettings>
#include <QString>

// Where the program's own files lie. Installed, the executable sits in PREFIX/bin and its files
// in PREFIX/share/tessera; run from the build tree, the help is compiled beside the executable
// and the samples are the source tree's data/ folder.

// PREFIX/share/tessera for an executable in `executableFolder` when that folder exists; empty
// when the program does not run from an installation.
QString InstalledFilesFolder(const QString& executableFolder);
// The compiled help collection: beside the executable when it is there (the build tree), else
// in the installed files; beside the executable when neither exists, so a message can name it.
QString HelpCollectionFor(const QString& executableFolder);
// The folder of the sample cities and TSPLIB instances: the installed data/ folder, else
// `buildTreeSamples` when it exists, else the user's home folder.
QString SamplesFolderFor(const QString& executableFolder, const QString& buildTreeSamples);

// The collection the help window opens. The help's full-text search keeps its index in a folder
// beside the collection, and an installation's folders belong to the package manager (read-only
// to users): a collection inside `installedFolder` is read from a copy in `userFolder`, made
// again whenever the installed files differ from the copy (after an update). The collection
// itself when it is not installed or cannot be copied.
QString HelpCollectionToOpen(const QString& collection, const QString& installedFolder, const QString& userFolder);

// The same for this program.
QString HelpCollectionPath();
// For this program's help: the user's copy lies in the user's cache folder.
QString HelpCollectionToOpen(const QString& collection);
QString SamplesFolder();

// The settings the program keeps from one start to the next (the recent files, the main
// window's place), in the user's settings.
QSettings ProgramSettings();
