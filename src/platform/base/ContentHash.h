#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

// A 64-bit hash of a file's bytes, to tell whether a file whose times changed (or whose times
// cannot tell) holds other bytes than before. Fed in pieces as they are read or written: the same
// bytes give the same hash however they were cut. Fast (a few milliseconds for tens of
// megabytes), not meant to withstand someone who makes collisions on purpose, and the same only
// within one process.
class ContentHash
{
public:
    void add(QByteArrayView bytes);
    quint64 result() const;

    static quint64 of(QByteArrayView bytes);

private:
    // Hashed a block at a time, so that where the pieces were cut does not matter.
    static constexpr qsizetype kBlock = qsizetype(1) << 16;
    void addBlock(const char* block);

    QByteArray mPending;
    quint64 mHash = 0x9e3779b97f4a7c15ULL;
    qint64 mSize = 0;
};
