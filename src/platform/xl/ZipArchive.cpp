/*
 * Opens a zip package from a file or from bytes in memory over libzip, finds parts by name, and
 * streams a part's inflated bytes to a sink in 256 KiB chunks. Each read counts the bytes it
 * inflates against a part cap taken from that part's packed size and a package cap taken from the
 * whole package's size, both through unpackLimit. mTotal only grows, so the package cap covers
 * every part read from one archive. openFile or openData must succeed before the other calls.
 * failsCheck rereads a part only to learn its CRC verdict and adds nothing to mTotal.
 */
#include "platform/xl/ZipArchive.h"

#include <QFile>
#include <algorithm>
#include <zip.h>

namespace xl
{

namespace
{
// Turns a libzip error code into its message through a temporary zip_error_t, which is finished
// before the text is returned.
QString zipErrorText(int code)
{
    zip_error_t err;
    zip_error_init_with_code(&err, code);
    QString text = QString::fromUtf8(zip_error_strerror(&err));
    zip_error_fini(&err);
    return text;
}
} // namespace

ZipArchive::~ZipArchive()
{
    if (mZip)
        zip_discard(mZip);
}

bool ZipArchive::checkEntries(QString* error)
{
    const zip_int64_t n = zip_get_num_entries(mZip, 0);
    // A directory with more entries than kMaxEntries is refused before any part is read; the count
    // itself is not trusted to be small.
    if (n > kMaxEntries) {
        *error = QStringLiteral("the package holds %1 entries, more than the %2 allowed")
                     .arg(n)
                     .arg(kMaxEntries);
        return false;
    }
    return true;
}

bool ZipArchive::openFile(const QString& path, QString* error)
{
    // QFile opens the path first, so that a file that cannot be read is told apart from one that
    // is no zip, and to learn its size for packedBytes and the package cap.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot open the file: %1").arg(probe.errorString());
        mUnreachable = true;
        return false;
    }
    mPackageBytes = probe.size();
    probe.close();
    int code = 0;
    mZip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    if (!mZip) {
        // Only open, missing-file and read errors count as unreachable; any other code means
        // libzip read the bytes and found no valid package.
        mUnreachable = code == ZIP_ER_OPEN || code == ZIP_ER_NOENT || code == ZIP_ER_READ;
        *error = mUnreachable
            ? QStringLiteral("cannot open the file: %1").arg(zipErrorText(code))
            : QStringLiteral("not a valid zip package (%1)").arg(zipErrorText(code));
        return false;
    }
    return checkEntries(error);
}

bool ZipArchive::openData(const QByteArray& bytes, QString* error)
{
    // The buffer source reads mData in place and does not free it (freep 0), so the copy must live
    // as long as mZip.
    mData = bytes;
    mPackageBytes = bytes.size();
    zip_error_t err;
    zip_error_init(&err);
    zip_source_t* src
        = zip_source_buffer_create(mData.constData(), zip_uint64_t(mData.size()), 0, &err);
    if (!src) {
        *error = QStringLiteral("not a valid zip package (%1)")
                     .arg(QString::fromUtf8(zip_error_strerror(&err)));
        zip_error_fini(&err);
        return false;
    }
    mZip = zip_open_from_source(src, ZIP_RDONLY, &err);
    if (!mZip) {
        // When zip_open_from_source fails, the source still belongs to the caller and is freed
        // here; on success mZip owns it.
        zip_source_free(src);
        *error = QStringLiteral("not a valid zip package (%1)")
                     .arg(QString::fromUtf8(zip_error_strerror(&err)));
        zip_error_fini(&err);
        return false;
    }
    zip_error_fini(&err);
    return checkEntries(error);
}

qint64 ZipArchive::locate(const QString& name) const
{
    if (!mZip || name.isEmpty())
        return -1;
    const QByteArray n = name.toUtf8();
    zip_int64_t index = zip_name_locate(mZip, n.constData(), 0);
    // An exact match is tried first, so a name that differs only in case falls back to the
    // case-insensitive lookup.
    if (index < 0) // part names are not case-sensitive in a package
        index = zip_name_locate(mZip, n.constData(), ZIP_FL_NOCASE);
    return index;
}

bool ZipArchive::contains(const QString& name) const
{
    return locate(name) >= 0;
}

qint64 ZipArchive::unpackLimit(qint64 packed, qint64 floor)
{
    // Example with the part floor of 256 MiB: 10 MiB packed gives 1000 MiB, above the floor and
    // below kMaxRowsBytes (4 GiB). 1 MiB packed gives 100 MiB, so the floor of 256 MiB applies.
    // The inner min stops the product from overflowing for huge inputs.
    return std::min(kMaxRowsBytes, std::max(floor, std::min(packed, kMaxRowsBytes) * kMaxRatio));
}

qint64 ZipArchive::packedBytes(qint64 index) const
{
    zip_stat_t st;
    zip_stat_init(&st);
    // A size that is unknown, or that claims as much as the whole package or more, falls back to
    // the package size, so the part cap never rests on a size the package cannot hold.
    if (index < 0 || zip_stat_index(mZip, zip_uint64_t(index), 0, &st) != 0
        || !(st.valid & ZIP_STAT_COMP_SIZE) || st.comp_size >= zip_uint64_t(mPackageBytes))
        return mPackageBytes;
    return qint64(st.comp_size);
}

qint64 ZipArchive::inflatedSizeBound(const QString& name) const
{
    const qint64 index = locate(name);
    zip_stat_t st;
    zip_stat_init(&st);
    if (index < 0 || zip_stat_index(mZip, zip_uint64_t(index), 0, &st) != 0)
        return 0;
    // Deflate makes at most 1032 bytes of one; a stored part is as long as its bytes.
    constexpr qint64 kMostInflatedPerByte = 1032;
    const qint64 stored = packedBytes(index);
    // Example: 1000 stored bytes give min(256 MiB, 1,032,000) = 1,032,000, which is lowered
    // further when the declared size is smaller.
    qint64 bound = std::min(unpackLimit(stored), stored * kMostInflatedPerByte);
    if ((st.valid & ZIP_STAT_SIZE) && st.size < zip_uint64_t(bound))
        bound = qint64(st.size);
    return bound;
}

bool ZipArchive::read(
    const QString& name, const std::function<bool(const char*, qsizetype)>& sink, QString* error)
{
    const qint64 index = locate(name);
    if (index < 0) {
        *error = QStringLiteral("%1: part missing").arg(name);
        return false;
    }
    zip_file_t* file = zip_fopen_index(mZip, zip_uint64_t(index), 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(mZip));
        if (code == ZIP_ER_NOPASSWD || code == ZIP_ER_WRONGPASSWD || code == ZIP_ER_ENCRNOTSUPP)
            *error = QStringLiteral("%1: the part is encrypted").arg(name);
        else
            *error = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(zip_strerror(mZip)));
        return false;
    }
    static constexpr qsizetype kChunk = 256 * 1024;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    // Both flags describe only this read, so they are cleared before it starts.
    mCapped = false;
    mCheckFailed = false;
    const qint64 partLimit = unpackLimit(packedBytes(index));
    const qint64 totalLimit = unpackLimit(mPackageBytes, kMaxTotalBytes);
    qint64 partBytes = 0;
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), zip_uint64_t(kChunk));
        if (got < 0) {
            *error = QStringLiteral("%1: damaged (%2)")
                         .arg(name, QString::fromUtf8(zip_file_strerror(file)));
            // libzip compares the CRC once the last byte is out, so all of them reached sink.
            mCheckFailed = zip_error_code_zip(zip_file_get_error(file)) == ZIP_ER_CRC;
            ok = false;
            break;
        }
        if (got == 0)
            break;
        partBytes += got;
        mTotal += got;
        // The caps are checked before sink sees the chunk, so the chunk that crosses a cap never
        // reaches it. mTotal has already counted that chunk.
        if (partBytes > partLimit) {
            *error = QStringLiteral("%1: the part unpacks to more than %2 MiB")
                         .arg(name)
                         .arg(partLimit >> 20);
            mCapped = true;
            ok = false;
            break;
        }
        if (mTotal > totalLimit) {
            *error = QStringLiteral("%1: the workbook unpacks to more than %2 MiB")
                         .arg(name)
                         .arg(totalLimit >> 20);
            mCapped = true;
            ok = false;
            break;
        }
        // A sink that stops the read leaves error untouched; the caller gives its own reason.
        if (!sink(buffer.constData(), qsizetype(got))) {
            ok = false;
            break;
        }
    }
    zip_fclose(file);
    return ok;
}

bool ZipArchive::failsCheck(
    const QString& name, const std::function<bool()>& keepGoing, QString* error)
{
    const qint64 index = locate(name);
    // A missing part or one libzip will not open answers false with no message, as an intact part
    // would.
    zip_file_t* file = index < 0 ? nullptr : zip_fopen_index(mZip, zip_uint64_t(index), 0);
    if (!file)
        return false;
    static constexpr qsizetype kChunk = 256 * 1024;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    const qint64 partLimit = unpackLimit(packedBytes(index));
    qint64 partBytes = 0;
    bool failed = false;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer.data(), zip_uint64_t(kChunk));
        if (got < 0) {
            // Only a CRC failure counts; other damage ends the reread with false and no message.
            failed = zip_error_code_zip(zip_file_get_error(file)) == ZIP_ER_CRC;
            if (failed)
                *error = QStringLiteral("%1: damaged (%2)")
                             .arg(name, QString::fromUtf8(zip_file_strerror(file)));
            break;
        }
        partBytes += got;
        // partBytes grows here even when got is 0, which is harmless because the loop then ends
        // anyway.
        if (got == 0 || partBytes > partLimit || !keepGoing())
            break;
    }
    zip_fclose(file);
    return failed;
}

bool ZipArchive::readAll(const QString& name, QByteArray* out, QString* error)
{
    // out is emptied first; after a failed read it holds the chunks that reached it before the
    // stop.
    out->clear();
    return read(
        name,
        [out](const char* data, qsizetype size) {
            out->append(data, size);
            return true;
        },
        error);
}

} // namespace xl
