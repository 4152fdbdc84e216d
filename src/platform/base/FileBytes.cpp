/*
 * Loads a file's whole content. On Linux a regular file is read into an anonymous private mapping
 * of its size, in pieces, with the keep-going callback asked between them. Elsewhere, or when the
 * mapping fails or the file grew, QFile::readAll fills a QByteArray, and mView points at whichever
 * one holds the bytes.
 */
#include "platform/base/FileBytes.h"

#include "platform/base/HugePages.h"

#include <QFile>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <sys/stat.h>
#endif

FileBytes::~FileBytes()
{
    release();
}

// Frees only the mapping; the callers reset mRead and mView themselves.
void FileBytes::release()
{
#ifdef Q_OS_LINUX
    if (mBuffer)
        ::munmap(mBuffer, size_t(mBufferSize));
#endif
    mBuffer = nullptr;
    mBufferSize = 0;
}

bool FileBytes::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        release();
        mRead.clear();
        mView = {};
        mError = file.errorString();
        return false;
    }
    return load(file);
}

bool FileBytes::readPieces(QFile& file, char* at, qint64 size, qint64& got)
{
    while (got < size) {
        // Without a callback the rest is asked for in one read; with one, at most 1 MB at a time.
        const qint64 piece = mKeepGoing ? std::min(size - got, kPieceBytes) : size - got;
        const qint64 n = file.read(at + got, piece);
        if (n <= 0)
            break;
        got += n;
        if (mKeepGoing && got < size && !mKeepGoing(got, size)) {
            mStopped = true;
            return false;
        }
    }
    return true;
}

bool FileBytes::load(QFile& file)
{
    release();
    mRead.clear();
    mView = {};
    mError.clear();
    mStopped = false;
#ifdef Q_OS_LINUX
    struct stat info {
    };
    const bool regular = ::fstat(file.handle(), &info) == 0 && S_ISREG(info.st_mode);
    const qint64 size = regular ? qint64(info.st_size) : 0;
    // Empty or non-regular files, such as pipes, skip the mapping and go to readAll.
    if (regular && size > 0 && size < qint64(PTRDIFF_MAX)) {
        void* buffer = ::mmap(
            nullptr, size_t(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (buffer != MAP_FAILED) {
            // Only buffers of at least 2 MB are offered to huge pages.
            if (size >= (qint64(2) << 20))
                HugePages::advise(buffer, size_t(size));
            mBuffer = buffer;
            mBufferSize = qsizetype(size);
            char* at = static_cast<char*>(buffer);
            qint64 got = 0;
            if (!readPieces(file, at, size, got)) {
                release();
                return false;
            }
            if (file.error() != QFileDevice::NoError) {
                mError = file.errorString();
                release();
                return false;
            }
            // A file that grew while it was read is read again whole below.
            char probe;
            // A short read keeps what arrived; a full read ends here only when one more byte meets
            // end of file.
            if (got < size || file.read(&probe, 1) == 0) {
                mView = QByteArrayView(at, qsizetype(got));
                return true;
            }
            release();
            if (!file.seek(0)) {
                mError = file.errorString();
                return false;
            }
        }
    }
#endif
    mRead = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        mError = file.errorString();
        mRead.clear();
        return false;
    }
    mView = mRead;
    return true;
}
