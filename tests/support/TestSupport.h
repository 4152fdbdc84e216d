#pragma once

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTest>

// Paths the tests read from: the project's own fixtures and the shared real-world corpus.
namespace TestSupport
{
inline QString dataPath(const QString& name)
{
    return QDir(QStringLiteral(TOLVANE_TEST_DATA_DIR)).filePath(name);
}
inline QString corpusPath(const QString& name)
{
    return QDir(QStringLiteral(TOLVANE_CORPUS_DIR)).filePath(name);
}
inline bool corpusPresent()
{
    return QDir(QStringLiteral(TOLVANE_CORPUS_DIR)).exists();
}

// Names as lists write them, last name first ("Müller, Hans"): each holds a comma.
inline const QStringList& namesWithCommas()
{
    static const QStringList names = { QStringLiteral("M\u00FCller, Hans"),
        QStringLiteral("Schmidt, Anna"), QStringLiteral("Garc\u00EDa, Jos\u00E9"),
        QStringLiteral("\u00D8stergaard, S\u00F8ren"), QStringLiteral("O'Brien, Zo\u00EB"),
        QStringLiteral("Dubois, Jean-Luc"), QStringLiteral("Smith, Mary"),
        QStringLiteral("Andersson, Bj\u00F6rn"), QStringLiteral("Al-Sayed, Fatima"),
        QStringLiteral("Meier, Peter"), QStringLiteral("Lee, Tom"),
        QStringLiteral("Rossi, Giulia") };
    return names;
}
} // namespace TestSupport

// The real-world files sit beside the project, not in it: a clone on its own has none. A test
// that reads them skips then, naming the folder it looked for. In a _data function the skip
// leaves the whole test out rather than running it without rows.
#define TOLVANE_SKIP_WITHOUT_CORPUS()                                                              \
    do {                                                                                           \
        if (!TestSupport::corpusPresent())                                                         \
            QSKIP("the real-world files are not here: no folder " TOLVANE_CORPUS_DIR);             \
    } while (false)
