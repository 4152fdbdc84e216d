#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The whole content of a file, for readers that scan it once. A regular file is mapped with
// its pages already in place: the bytes come straight from the file cache, with no copy and no
// fresh memory to fault in page by page (which costs more than parsing them). Anything else,
// or a file that cannot be mapped, is read into memory.
class FileBytes
{
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    // False with errorString() set when the file cannot be opened or read.
    bool load(const QString& path);

    QByteArrayView bytes() const { return mView; }
    const QString& errorString() const { return mError; }

private:
    void unmap();

    void* mMapped = nullptr;
    qsizetype mMappedSize = 0;
    QByteArray mRead;
    QByteArrayView mView;
    QString mError;
};
