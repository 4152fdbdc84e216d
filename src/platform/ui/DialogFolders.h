#pragma once

#include <QString>

// Where the program's file dialogs start: in the folder the user last chose a file or a folder
// in, as long as it still exists, otherwise in the home folder, never in whatever folder the
// program happened to be started from.
namespace DialogFolders
{

QString startFolder();
// The folder of the last choice while it still exists; empty before any choice.
QString lastChoice();
// Notes the folder of a chosen file, or a chosen folder itself; an empty path is ignored.
void rememberChoice(const QString& path, bool isFolder);
// Forgets the last choice (tests).
void reset();

} // namespace DialogFolders
