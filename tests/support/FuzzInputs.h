#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <exception>

// The inputs a fuzz target keeps in the project: its seeds and every crash input ever found
// (fuzz/seeds/<target>, fuzz/crashes/<target>), as "seeds/name" or "crashes/name" with bytes.
namespace FuzzInputs
{
struct Input {
    QString name;
    QByteArray bytes;
};

inline QList<Input> of(const QString& target)
{
    QList<Input> out;
    const QDir fuzz(QStringLiteral(TOLVANE_SOURCE_DIR "/fuzz"));
    for (const QString& folder : { QStringLiteral("seeds"), QStringLiteral("crashes") }) {
        const QDir dir(fuzz.filePath(folder + u'/' + target));
        for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                out.append({ folder + u'/' + name, file.readAll() });
        }
    }
    return out;
}

// Runs a target built with TOLVANE_FUZZ_REPLAY on the first size bytes of input: the message
// of a property that does not hold, else empty.
inline QString run(int (*target)(const uint8_t*, size_t), const QByteArray& input, qsizetype size)
{
    try {
        target(reinterpret_cast<const uint8_t*>(input.constData()),
            size_t(qBound(qsizetype(0), size, input.size())));
    } catch (const std::exception& finding) {
        return QString::fromUtf8(finding.what());
    }
    return {};
}
} // namespace FuzzInputs
