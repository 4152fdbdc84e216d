#include "platform/base/FileBytes.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#endif

FileBytes::~FileBytes()
{
    unmap();
}

void FileBytes::unmap()
{
#ifdef Q_OS_UNIX
    if (mMapped)
        ::munmap(mMapped, size_t(mMappedSize));
#endif
    mMapped = nullptr;
    mMappedSize = 0;
}

bool FileBytes::load(const QString& path)
{
    unmap();
    mRead.clear();
    mView = {};
    mError.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        mError = file.errorString();
        return false;
    }
#ifdef Q_OS_UNIX
    const qint64 size = file.size();
    if (QFileInfo(file).isFile() && size > 0 && size < qint64(PTRDIFF_MAX)) {
        int flags = MAP_PRIVATE;
#ifdef MAP_POPULATE
        flags |= MAP_POPULATE;
#endif
        void* mapped = ::mmap(nullptr, size_t(size), PROT_READ, flags, file.handle(), 0);
        if (mapped != MAP_FAILED) {
            mMapped = mapped;
            mMappedSize = qsizetype(size);
            mView = QByteArrayView(static_cast<const char*>(mapped), mMappedSize);
            return true;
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
