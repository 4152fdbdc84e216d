#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

struct zip;

namespace xl
{

// Read-only access to the parts of a zip package over libzip, with caps that count the bytes
// actually inflated (declared sizes are not trusted), so a zip bomb stops early.
//
// A part may unpack to kMaxRatio times its packed bytes: deflated sheets, ours included, stay
// far below that, while a bomb packs a thousand bytes into one. Any part may unpack to
// kMaxPartBytes, and none beyond kMaxRowsBytes, room for a sheet of the most rows a sheet has
// with four kilobytes each. The whole package is held to the same ratio, or kMaxTotalBytes.
class ZipArchive
{
public:
    static constexpr qint64 kMaxPartBytes = qint64(256) << 20;
    static constexpr qint64 kMaxTotalBytes = qint64(1) << 30;
    static constexpr qint64 kMaxRatio = 100;
    static constexpr qint64 kMaxRowsBytes = qint64(1048576) * 4096;
    static constexpr qint64 kMaxEntries = 10000;

    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool openFile(const QString& path, QString* error);
    // After openFile failed: whether the file could not be opened or read at all, rather than
    // read and found to be no zip package.
    bool unreachable() const { return mUnreachable; }
    // Keeps a reference to the bytes while open.
    bool openData(const QByteArray& bytes, QString* error);

    bool contains(const QString& name) const;
    // Feeds the inflated part to sink in chunks; sink returns false to stop early (then read
    // returns false without a message of its own).
    bool read(const QString& name, const std::function<bool(const char*, qsizetype)>& sink,
        QString* error);
    bool readAll(const QString& name, QByteArray* out, QString* error);
    // Whether the last read stopped at a cap on what may be unpacked, not at damage.
    bool capped() const { return mCapped; }
    // Whether the last read gave every byte of the part but they failed the package's check
    // (their CRC is not the one stored for them): the bytes are there, any of them may be wrong.
    bool checkFailed() const { return mCheckFailed; }
    // For a part whose reading stopped early: reads it once more to its end, keeping nothing,
    // to learn whether its bytes fail the package's check (error then says so as read does).
    // False when they pass, when the part is damaged otherwise or unpacks beyond its cap, or
    // when keepGoing, asked between chunks, answers false. Counts towards no cap of the reads.
    bool failsCheck(const QString& name, const std::function<bool()>& keepGoing, QString* error);
    // The most bytes reading the part can give: its declared size, but no more than its
    // stored bytes (at most the whole package) can inflate to, nor than kMaxPartBytes. 0 for
    // a part that is not there. For sizing what the part fills, never for trusting it.
    qint64 inflatedSizeBound(const QString& name) const;

    // For tests: bytes inflated so far.
    qint64 inflatedTotal() const { return mTotal; }
    // The most bytes a part that packs into packed bytes may unpack to; the same for the whole
    // package with its size and floor kMaxTotalBytes.
    static qint64 unpackLimit(qint64 packed, qint64 floor = kMaxPartBytes);

private:
    // The packed bytes of the part at index; the whole package's when they are not known.
    qint64 packedBytes(qint64 index) const;

    bool checkEntries(QString* error);
    qint64 locate(const QString& name) const;

    zip* mZip = nullptr;
    QByteArray mData;
    qint64 mPackageBytes = 0;
    qint64 mTotal = 0;
    bool mUnreachable = false;
    bool mCapped = false;
    bool mCheckFailed = false;
};

} // namespace xl
