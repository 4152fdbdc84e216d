/*
 * Reads a compound file held in memory, the container of .xls workbooks, and gives out the streams
 * directly under its root. open checks the 512-byte header, builds the allocation table from the
 * header's list and its extension chain, then reads every directory entry. These tables and mFile,
 * a view of the kept bytes mBytes, are shared by the later calls. readRootStream finds a stream
 * among the root's children and follows its chain through the mini allocation table, loaded on
 * first need, or through the regular one. Chains are checked for loops and out-of-range indexes;
 * open must succeed before streams are read.
 */
#include "platform/xl/CompoundFile.h"

#include <algorithm>

namespace xl
{

namespace
{
// The largest regular sector number; higher values are markers such as the end of a chain.
constexpr quint32 kMaxRegularSector = 0xFFFFFFFA;
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
// A directory link that points to no entry.
constexpr quint32 kNoStream = 0xFFFFFFFF;
// The header itself lists the first 109 allocation table sectors.
constexpr qsizetype kHeaderFatEntries = 109;
constexpr qsizetype kMiniSectorSize = 64;
constexpr qsizetype kEntrySize = 128;
// Directory entry types; only Stream and Root are tested here.
enum EntryType : quint8 { Unused = 0, Storage = 1, Stream = 2, Root = 5 };
} // namespace

const QByteArray CompoundFile::kSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

bool CompoundFile::fail(QString* error, const QString& message) const
{
    // error may be null when the caller wants only the answer.
    if (error)
        *error = message;
    return false;
}

ByteView CompoundFile::sector(quint32 index) const
{
    // The header takes the place of sector -1. Writers may leave the last sector short: it
    // reads as if padded with zeros (ByteView reads past its end as 0).
    const qsizetype at = (qsizetype(index) + 1) << mSectorShift;
    // Example with 512-byte sectors: sector 0 starts at byte 512, sector 3 at 2048. A sector
    // wholly past the end gives an empty view.
    return mFile.mid(at, std::min(mSectorSize, mFile.size() - at));
}

bool CompoundFile::chain(const std::vector<quint32>& table, quint32 start, quint64 maxCount,
    std::vector<quint32>* out, const QString& what, QString* error) const
{
    out->clear();
    std::vector<bool> seen(table.size(), false);
    // Stops at the end marker or after maxCount sectors, so a chain longer than its stream needs
    // is cut, not refused; maxCount 0 gives an empty chain.
    for (quint32 s = start; s != kEndOfChain && out->size() < maxCount;) {
        // Marker values other than the end of chain fail here, as do indexes past the table, which
        // readFat trims to the file.
        if (s > kMaxRegularSector || s >= table.size())
            return fail(error,
                QStringLiteral(
                    "the compound file is damaged: the chain of %1 leads outside the file")
                    .arg(what));
        // seen has one flag per table entry, so a loop is caught on its first repeat.
        if (seen[s])
            return fail(error,
                QStringLiteral("the compound file is damaged: the chain of %1 runs in a circle")
                    .arg(what));
        seen[s] = true;
        out->push_back(s);
        s = table[s];
    }
    return true;
}

bool CompoundFile::open(const QByteArray& bytes, QString* error)
{
    // Emptied first so a failed open keeps nothing of an earlier file.
    mFat.clear();
    mMiniFat.clear();
    mMiniStream.clear();
    mEntries.clear();
    if (!bytes.startsWith(kSignature))
        return fail(
            error, QStringLiteral("it is not an Excel 97-2003 workbook (no compound file header)"));
    if (bytes.size() < 512)
        return fail(error, QStringLiteral("the file ends inside its compound file header"));
    const ByteView header(bytes.constData(), 512);
    if (header.u16(0x1C) != 0xFFFE)
        return fail(error, QStringLiteral("the compound file header is damaged (byte order)"));
    mSectorShift = header.u16(0x1E);
    // Only 512- and 4096-byte sectors are accepted.
    if (mSectorShift != 9 && mSectorShift != 12)
        return fail(error,
            QStringLiteral("the compound file header is damaged (sector size 2^%1)")
                .arg(mSectorShift));
    // Mini sectors must be 2^6 bytes, the 64 that kMiniSectorSize assumes.
    if (header.u16(0x20) != 6)
        return fail(
            error, QStringLiteral("the compound file header is damaged (mini sector size)"));
    mSectorSize = qsizetype(1) << mSectorShift;
    // Any version field other than 4 is read as version 3, with 32-bit stream sizes.
    mVersion3 = header.u16(0x1A) != 4;
    mMiniCutoff = header.u32(0x38);
    // A stream smaller than this cutoff is read from the mini stream (see readRootStream).
    if (mMiniCutoff > (1u << 20))
        return fail(
            error, QStringLiteral("the compound file header is damaged (mini stream cutoff)"));

    mBytes = bytes;
    // mFile views mBytes, which this object keeps, so views handed out from it stay valid while
    // the object holds these bytes.
    mFile = ByteView(mBytes.constData(), mBytes.size());
    // A short last sector counts.
    mSectorCount = quint32(std::min<qsizetype>(
        (mBytes.size() + mSectorSize - 1) / mSectorSize - 1, kMaxRegularSector));

    // readFat needs mSectorCount, set just above: with 512-byte sectors a 2000-byte file gives 4
    // rounded-up sectors, less the header, 3, the last one short. The directory is found through
    // the table, so readFat comes first.
    return readFat(error) && readDirectory(error);
}

bool CompoundFile::readFat(QString* error)
{
    const ByteView header(mBytes.constData(), 512);
    const quint32 fatSectors = header.u32(0x2C);
    // Each allocation table sector must at least exist in the file.
    if (fatSectors > mSectorCount)
        return fail(error,
            QStringLiteral(
                "the compound file is damaged: %1 allocation table sectors in a file of %2")
                .arg(fatSectors)
                .arg(mSectorCount));
    std::vector<quint32> fatIndex;
    fatIndex.reserve(fatSectors);
    // Up to 109 entries come from the header at 0x4C.
    for (qsizetype i = 0; i < kHeaderFatEntries && fatIndex.size() < fatSectors; ++i)
        fatIndex.push_back(header.u32(0x4C + 4 * i));
    // The rest of the list lives in a chain of extension sectors, each ending with the next.
    const qsizetype perSector = mSectorSize / 4 - 1;
    // With 512-byte sectors each extension sector gives 127 entries and then the index of the
    // next.
    quint32 next = header.u32(0x44);
    for (quint32 visited = 0; fatIndex.size() < fatSectors; ++visited) {
        // visited bounds the walk by the sector count, so a looping extension chain ends as
        // damage.
        if (next >= mSectorCount || visited >= mSectorCount)
            return fail(error,
                QStringLiteral(
                    "the compound file is damaged: the allocation table list is cut short"));
        const ByteView s = sector(next);
        for (qsizetype i = 0; i < perSector && fatIndex.size() < fatSectors; ++i)
            fatIndex.push_back(s.u32(4 * i));
        next = s.u32(4 * perSector);
    }
    mFat.reserve(size_t(fatSectors) * size_t(mSectorSize / 4));
    for (quint32 index : fatIndex) {
        if (index >= mSectorCount)
            return fail(error,
                QStringLiteral(
                    "the compound file is damaged: an allocation table sector lies outside "
                    "the file"));
        const ByteView s = sector(index);
        // Each table sector holds sectorSize / 4 entries, one per sector of the file.
        for (qsizetype i = 0; i < mSectorSize / 4; ++i)
            mFat.push_back(s.u32(4 * i));
    }
    // Entries past the end of the file cannot be followed.
    if (mFat.size() > mSectorCount)
        mFat.resize(mSectorCount);
    return true;
}

bool CompoundFile::readDirectory(QString* error)
{
    const ByteView header(mBytes.constData(), 512);
    std::vector<quint32> sectors;
    // The directory chain starts at the sector the header gives at 0x30 and may be as long as the
    // file.
    if (!chain(
            mFat, header.u32(0x30), mSectorCount, &sectors, QStringLiteral("the directory"), error))
        return false;
    // Entries are 128 bytes: 4 per 512-byte sector, 32 per 4096-byte one.
    const qsizetype perSector = mSectorSize / kEntrySize;
    mEntries.reserve(sectors.size() * size_t(perSector));
    for (quint32 index : sectors) {
        const ByteView s = sector(index);
        for (qsizetype i = 0; i < perSector; ++i) {
            const ByteView e = s.mid(i * kEntrySize, kEntrySize);
            Entry entry;
            // The stored name length counts bytes including the terminating null, capped at the
            // 64-byte field; the name also ends at its first null unit.
            const int nameBytes = std::min<int>(e.u16(0x40), 64);
            for (int k = 0; k + 1 < nameBytes; k += 2) {
                const char16_t ch = e.u16(k);
                if (ch == 0)
                    break;
                entry.name += QChar(ch);
            }
            entry.type = e.u8(0x42);
            entry.left = e.u32(0x44);
            entry.right = e.u32(0x48);
            entry.child = e.u32(0x4C);
            // The first sector of the stream's chain; for the root entry, the first sector of the
            // mini stream.
            entry.start = e.u32(0x74);
            // Version 3 files keep only 32 bits of size; writers leave garbage in the rest.
            entry.size = mVersion3 ? e.u32(0x78) : e.u64(0x78);
            mEntries.push_back(entry);
        }
    }
    // Entry 0 must be the root: rootChildren and readMiniTables start from it.
    if (mEntries.empty() || mEntries.front().type != Root)
        return fail(error, QStringLiteral("the compound file is damaged: no root directory entry"));
    return true;
}

bool CompoundFile::readMiniTables(QString* error)
{
    // Loaded once, on the first small stream read.
    if (!mMiniFat.empty() || mMiniStream.size() > 0)
        return true;
    const ByteView header(mBytes.constData(), 512);
    std::vector<quint32> sectors;
    // The mini allocation table's chain starts at the sector the header gives at 0x3C.
    if (!chain(mFat, header.u32(0x3C), mSectorCount, &sectors,
            QStringLiteral("the mini allocation table"), error))
        return false;
    for (quint32 index : sectors) {
        const ByteView s = sector(index);
        for (qsizetype i = 0; i < mSectorSize / 4; ++i)
            mMiniFat.push_back(s.u32(4 * i));
    }
    const Entry& root = mEntries.front();
    // The mini stream is the root entry's data, held in regular sectors; its size is capped at the
    // file size.
    const quint64 size = std::min<quint64>(root.size, quint64(mFile.size()));
    if (!chain(mFat, root.start, (size + mSectorSize - 1) / mSectorSize, &sectors,
            QStringLiteral("the mini stream"), error))
        return false;
    // A short mini stream is kept as read; the trim below limits what mini chains can reach.
    readChainBytes(sectors, mSectorSize, mFile, mSectorSize, size, &mMiniStream);
    const qsizetype miniSectors = mMiniStream.size() / kMiniSectorSize;
    // Trimming the mini table to the whole mini sectors held makes chain() refuse a mini chain
    // that runs past the mini stream.
    if (qsizetype(mMiniFat.size()) > miniSectors)
        mMiniFat.resize(size_t(miniSectors));
    return true;
}

bool CompoundFile::readChainBytes(const std::vector<quint32>& sectors, qsizetype sectorSize,
    const ByteView& pool, qsizetype base, quint64 size, QByteArray* out) const
{
    out->clear();
    // Reserves no more than the chain can hold, however large the stated size.
    out->reserve(qsizetype(std::min<quint64>(size, quint64(sectors.size()) * quint64(sectorSize))));
    quint64 left = size;
    for (quint32 index : sectors) {
        if (left == 0)
            break;
        const qsizetype take = qsizetype(std::min<quint64>(left, quint64(sectorSize)));
        // base skips the header for regular sectors and is 0 within the mini stream.
        const qsizetype at = base + qsizetype(index) * sectorSize;
        const ByteView piece = pool.mid(at, std::min(take, pool.size() - at));
        // A sector outside the pool ends the copy early.
        if (piece.isEmpty())
            break;
        out->append(piece.data(), piece.size());
        left -= quint64(take);
    }
    // True only when size bytes were copied; the callers here go on with what there is.
    return left == 0;
}

std::vector<quint32> CompoundFile::rootChildren() const
{
    std::vector<quint32> found;
    std::vector<bool> seen(mEntries.size(), false);
    // The root's child tops a tree of siblings linked by left and right; a depth-first walk with a
    // stack finds them all.
    std::vector<quint32> stack { mEntries.front().child };
    while (!stack.empty()) {
        const quint32 id = stack.back();
        stack.pop_back();
        // The siblings form a tree; a damaged one may point back up or nowhere.
        if (id == kNoStream || id >= mEntries.size() || seen[id] || id == 0)
            continue;
        seen[id] = true;
        found.push_back(id);
        stack.push_back(mEntries[id].left);
        stack.push_back(mEntries[id].right);
    }
    // Sorted by id, so callers see directory order, not tree order.
    std::sort(found.begin(), found.end());
    return found;
}

QStringList CompoundFile::rootStreams() const
{
    QStringList names;
    if (mEntries.empty())
        return names;
    // Storages among the children are skipped.
    for (quint32 id : rootChildren())
        if (mEntries[id].type == Stream)
            names << mEntries[id].name;
    return names;
}

bool CompoundFile::readRootStream(
    const QString& name, QByteArray* storage, ByteView* out, QString* error)
{
    // Reset so a failure leaves both empty. out may point into storage or into this file's bytes
    // and is valid only as long as they are.
    storage->clear();
    *out = ByteView();
    const Entry* entry = nullptr;
    // Names match ignoring case; among duplicates, the lowest id wins.
    if (!mEntries.empty())
        for (quint32 id : rootChildren())
            if (mEntries[id].type == Stream
                && mEntries[id].name.compare(name, Qt::CaseInsensitive) == 0) {
                entry = &mEntries[id];
                break;
            }
    if (!entry)
        return fail(error, QStringLiteral("the compound file has no %1 stream").arg(name));
    const QString what = QStringLiteral("the %1 stream").arg(name);
    // No stream holds more than the file.
    const quint64 size = std::min<quint64>(entry->size, quint64(mFile.size()));
    std::vector<quint32> sectors;
    // Example: a 100-byte stream below the cutoff takes 2 mini sectors of 64 bytes.
    if (size < mMiniCutoff) {
        if (!readMiniTables(error))
            return false;
        if (!chain(mMiniFat, entry->start, (size + kMiniSectorSize - 1) / kMiniSectorSize, &sectors,
                what, error))
            return false;
        const ByteView pool(mMiniStream.constData(), mMiniStream.size());
        // The copy's result is not checked; out simply holds fewer bytes if the chain ended early.
        readChainBytes(sectors, kMiniSectorSize, pool, 0, size, storage);
        *out = ByteView(storage->constData(), storage->size());
        return true;
    }
    if (!chain(mFat, entry->start, (size + mSectorSize - 1) / mSectorSize, &sectors, what, error))
        return false;
    // Writers mostly put a stream's sectors one after the other: then it is read in place.
    bool inOrder = true;
    // Each sector must follow the one before it.
    for (size_t i = 1; i < sectors.size() && inOrder; ++i)
        inOrder = sectors[i] == sectors[i - 1] + 1;
    if (inOrder && !sectors.empty()) {
        // Example with 512-byte sectors: sectors 5, 6 and 7 start at byte 3072 and hold up to 1536
        // bytes; out points into mFile and storage stays empty.
        const qsizetype at = (qsizetype(sectors.front()) + 1) * mSectorSize;
        const qsizetype held = std::min<qsizetype>(qsizetype(size), sectors.size() * mSectorSize);
        *out = mFile.mid(at, std::min(held, mFile.size() - at));
        return true;
    }
    // A chain shorter than the stated size gives what it holds; the reader of the stream
    // finds out whether that is enough. Regular sectors sit after the header.
    readChainBytes(sectors, mSectorSize, mFile, mSectorSize, size, storage);
    *out = ByteView(storage->constData(), storage->size());
    return true;
}

} // namespace xl
