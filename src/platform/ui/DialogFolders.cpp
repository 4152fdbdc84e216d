/*
 * Keeps one remembered folder for the whole process: rememberChoice stores a chosen folder, or a
 * chosen file's folder, as an absolute path, and lastChoice and startFolder return it only while
 * it is still a directory.
 */
#include "platform/ui/DialogFolders.h"

#include <QDir>
#include <QFileInfo>

namespace DialogFolders
{

namespace
{
QString& lastFolder()
{
    static QString folder;
    return folder;
}
} // namespace

QString startFolder()
{
    const QString last = lastChoice();
    return last.isEmpty() ? QDir::homePath() : last;
}

QString lastChoice()
{
    const QString& last = lastFolder();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QString();
}

void rememberChoice(const QString& path, bool isFolder)
{
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    lastFolder() = isFolder ? info.absoluteFilePath() : info.absolutePath();
}

void reset()
{
    lastFolder().clear();
}

} // namespace DialogFolders
