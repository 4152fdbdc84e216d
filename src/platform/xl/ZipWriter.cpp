#include "platform/xl/ZipWriter.h"

#include "platform/base/PendingFile.h"
#include "platform/xl/ZipArchive.h"

#include <QtEndian>
#include <cstring>
#include <zlib.h>

namespace xl
{

namespace
{

constexpr qsizetype kOutBytes = qsizetype(256) << 10;
constexpr qint64 kZipLimit = 0xFFFFFFFFll;
// Deflate's default level, as spreadsheet programs use it: a sheet packs to a tenth or less.
constexpr int kLevel = Z_DEFAULT_COMPRESSION;
// Past half the reader's floor, data that packs denser than the first is stored until it is
// back at the second: below the reader's ratio with room for what deflate holds back, and far
// enough apart that the level changes seldom.
constexpr qint64 kDenseRatio = ZipArchive::kMaxRatio * 2 / 3;
constexpr qint64 kSparseRatio = ZipArchive::kMaxRatio / 3;

// Whether bytes that packed to packed lie past half of floor and pack denser than ratio.
bool denserThan(qint64 bytes, qint64 packed, qint64 floor, qint64 ratio)
{
    return bytes > floor / 2 && packed * ratio < bytes;
}
// 1 January 1980, midnight, as the format counts dates: no time that differs from run to run.
constexpr quint16 kDosTime = 0;
constexpr quint16 kDosDate = (0 << 9) | (1 << 5) | 1;
// Sizes follow the data (bit 3); names are UTF-8 (bit 11).
constexpr quint16 kFlags = 0x0808;
constexpr quint16 kDeflated = 8;
constexpr quint16 kVersion = 20;

struct Bytes {
    QByteArray out;
    Bytes& u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
        return *this;
    }
    Bytes& u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
        return *this;
    }
};

} // namespace

ZipWriter::ZipWriter(PendingFile& file)
    : mFile(file)
    , mZ(std::make_unique<z_stream_s>())
    , mOut(new char[size_t(kOutBytes)])
{
    std::memset(mZ.get(), 0, sizeof(z_stream_s));
    // Raw deflate: the zip headers stand where zlib's own would.
    mZReady = deflateInit2(mZ.get(), kLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    mLevel = kLevel;
    if (!mZReady)
        fail(QStringLiteral("the compressor cannot start"));
}

ZipWriter::~ZipWriter()
{
    if (mZReady)
        deflateEnd(mZ.get());
}

bool ZipWriter::fail(const QString& why)
{
    if (mError.isEmpty())
        mError = why;
    return false;
}

bool ZipWriter::flushOut()
{
    if (mOutSize == 0)
        return mError.isEmpty();
    if (!mError.isEmpty())
        return false;
    // Every byte or the system's reason (a full disk, a file size limit).
    if (!mFile.write(QByteArrayView(mOut.get(), mOutSize)))
        return fail(mFile.errorString());
    mWritten += mOutSize;
    mOutSize = 0;
    return true;
}

bool ZipWriter::put(const char* bytes, qsizetype size)
{
    while (size > 0) {
        if (mOutSize == kOutBytes && !flushOut())
            return false;
        const qsizetype n = std::min(size, kOutBytes - mOutSize);
        std::memcpy(mOut.get() + mOutSize, bytes, size_t(n));
        mOutSize += n;
        bytes += n;
        size -= n;
    }
    return mError.isEmpty();
}

bool ZipWriter::beginPart(const QByteArray& name)
{
    if (!mError.isEmpty())
        return false;
    if (mInPart && !endPart())
        return false;
    if (mWritten + mOutSize >= kZipLimit)
        return fail(QStringLiteral("the workbook would be larger than 4 GB"));
    mEntries.push_back({ name, 0, 0, 0, quint32(mWritten + mOutSize) });
    Bytes header;
    header.u32(0x04034b50).u16(kVersion).u16(kFlags).u16(kDeflated).u16(kDosTime).u16(kDosDate);
    header.u32(0).u32(0).u32(0).u16(quint16(name.size())).u16(0);
    header.out += name;
    if (!put(header.out.constData(), header.out.size()))
        return false;
    deflateReset(mZ.get());
    if (!setLevel(kLevel))
        return false;
    mCrc = quint32(crc32(0, nullptr, 0));
    mPartBytes = 0;
    mPartStart = mWritten + mOutSize;
    mInPart = true;
    return true;
}

bool ZipWriter::deflateInto(int flush)
{
    for (;;) {
        if (mOutSize == kOutBytes && !flushOut())
            return false;
        mZ->next_out = reinterpret_cast<Bytef*>(mOut.get() + mOutSize);
        mZ->avail_out = uInt(kOutBytes - mOutSize);
        const int rc = deflate(mZ.get(), flush);
        mOutSize = kOutBytes - qsizetype(mZ->avail_out);
        if (rc == Z_STREAM_ERROR)
            return fail(QStringLiteral("the compressor failed"));
        if (flush == Z_FINISH ? rc == Z_STREAM_END : (mZ->avail_in == 0 && mZ->avail_out > 0))
            return true;
    }
}

bool ZipWriter::write(const char* data, qsizetype size)
{
    if (!mError.isEmpty() || !mInPart)
        return false;
    mPartBytes += size;
    if (mPartBytes >= kZipLimit)
        return fail(QStringLiteral("a part of the workbook would be larger than 4 GB"));
    mCrc = quint32(crc32_z(mCrc, reinterpret_cast<const Bytef*>(data), size_t(size)));
    mZ->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    mZ->avail_in = uInt(size);
    return deflateInto(Z_NO_FLUSH) && keepOpenable();
}

bool ZipWriter::keepOpenable()
{
    const qint64 packed = mWritten + mOutSize - mPartStart;
    const qint64 packageBytes = mEndedPartsBytes + mPartBytes;
    const qint64 packagePacked = mWritten + mOutSize;
    const auto denser = [&](qint64 ratio) {
        return denserThan(mPartBytes, packed, ZipArchive::kMaxPartBytes, ratio)
            || denserThan(packageBytes, packagePacked, ZipArchive::kMaxTotalBytes, ratio);
    };
    if (mLevel != Z_NO_COMPRESSION && denser(kDenseRatio))
        return setLevel(Z_NO_COMPRESSION);
    if (mLevel == Z_NO_COMPRESSION && !denser(kSparseRatio))
        return setLevel(kLevel);
    return true;
}

bool ZipWriter::setLevel(int level)
{
    if (level == mLevel)
        return true;
    // What came in so far is packed at the old level first, which may need room in the
    // output more than once.
    for (int attempt = 0; attempt < 64; ++attempt) {
        if (mOutSize == kOutBytes && !flushOut())
            return false;
        mZ->next_out = reinterpret_cast<Bytef*>(mOut.get() + mOutSize);
        mZ->avail_out = uInt(kOutBytes - mOutSize);
        const int rc = deflateParams(mZ.get(), level, Z_DEFAULT_STRATEGY);
        mOutSize = kOutBytes - qsizetype(mZ->avail_out);
        if (rc == Z_OK) {
            mLevel = level;
            return true;
        }
        if (rc != Z_BUF_ERROR || !flushOut())
            break;
    }
    return fail(QStringLiteral("the compressor failed"));
}

bool ZipWriter::endPart()
{
    if (!mError.isEmpty() || !mInPart)
        return false;
    mInPart = false;
    mZ->next_in = nullptr;
    mZ->avail_in = 0;
    if (!deflateInto(Z_FINISH))
        return false;
    const qint64 packed = mWritten + mOutSize - mPartStart;
    if (packed >= kZipLimit)
        return fail(QStringLiteral("a part of the workbook would be larger than 4 GB"));
    mEndedPartsBytes += mPartBytes;
    Entry& e = mEntries.back();
    e.crc = mCrc;
    e.packed = quint32(packed);
    e.bytes = quint32(mPartBytes);
    Bytes descriptor;
    descriptor.u32(0x08074b50).u32(e.crc).u32(e.packed).u32(e.bytes);
    return put(descriptor.out.constData(), descriptor.out.size());
}

bool ZipWriter::finish()
{
    if (mInPart && !endPart())
        return false;
    if (!mError.isEmpty())
        return false;
    const qint64 directoryAt = mWritten + mOutSize;
    Bytes directory;
    for (const Entry& e : mEntries) {
        directory.u32(0x02014b50).u16(kVersion).u16(kVersion).u16(kFlags).u16(kDeflated);
        directory.u16(kDosTime).u16(kDosDate).u32(e.crc).u32(e.packed).u32(e.bytes);
        directory.u16(quint16(e.name.size())).u16(0).u16(0).u16(0).u16(0).u32(0).u32(e.offset);
        directory.out += e.name;
    }
    const qint64 directoryBytes = directory.out.size();
    if (directoryAt + directoryBytes >= kZipLimit)
        return fail(QStringLiteral("the workbook would be larger than 4 GB"));
    directory.u32(0x06054b50).u16(0).u16(0).u16(quint16(mEntries.size()));
    directory.u16(quint16(mEntries.size())).u32(quint32(directoryBytes)).u32(quint32(directoryAt));
    directory.u16(0);
    return put(directory.out.constData(), directory.out.size()) && flushOut();
}

} // namespace xl
