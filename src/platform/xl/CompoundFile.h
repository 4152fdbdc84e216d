#pragma once

#include "platform/xl/ByteView.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace xl
{

// Read access to the streams of an OLE compound file (the container of .xls workbooks):
// header, sector allocation table (FAT) with its extension sectors, directory, mini stream
// and its table. Every sector number and chain is checked against the file: a chain that
// leaves the file, loops or runs longer than the file has sectors is an error that says so.
class CompoundFile
{
public:
    static const QByteArray kSignature;

    // Parses the header, the tables and the directory of the bytes (kept while in use).
    bool open(const QByteArray& bytes, QString* error);

    // The names of the streams directly below the root storage, in directory order.
    QStringList rootStreams() const;
    // The whole stream named (ignoring case) directly below the root storage: a view into
    // the file's bytes when its sectors follow one another, else into storage.
    bool readRootStream(const QString& name, QByteArray* storage, ByteView* out, QString* error);

private:
    struct Entry {
        QString name;
        quint8 type = 0;
        quint32 left = 0, right = 0, child = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    bool fail(QString* error, const QString& message) const;
    ByteView sector(quint32 index) const;
    // The sectors of a chain through table, from start; false on a bad or looping chain.
    bool chain(const std::vector<quint32>& table, quint32 start, quint64 maxCount,
        std::vector<quint32>* out, const QString& what, QString* error) const;
    bool readFat(QString* error);
    bool readDirectory(QString* error);
    bool readMiniTables(QString* error);
    bool readChainBytes(const std::vector<quint32>& sectors, qsizetype sectorSize,
        const ByteView& pool, qsizetype base, quint64 size, QByteArray* out) const;
    std::vector<quint32> rootChildren() const;

    QByteArray mBytes;
    ByteView mFile;
    int mSectorShift = 9;
    qsizetype mSectorSize = 512;
    quint32 mMiniCutoff = 4096;
    quint32 mSectorCount = 0;
    bool mVersion3 = true;
    std::vector<quint32> mFat;
    std::vector<quint32> mMiniFat;
    QByteArray mMiniStream;
    std::vector<Entry> mEntries;
};

} // namespace xl
