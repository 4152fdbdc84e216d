#pragma once

#include <QDir>
#include <QString>

// Paths the tests read from: the project's own fixtures and the shared real-world corpus.
namespace TestSupport {
inline QString dataPath(const QString& name)
{
    return QDir(QStringLiteral(TOLVANE_TEST_DATA_DIR)).filePath(name);
}
inline QString corpusPath(const QString& name)
{
    return QDir(QStringLiteral(TOLVANE_CORPUS_DIR)).filePath(name);
}
} // namespace TestSupport
