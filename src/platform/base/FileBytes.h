#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

// The whole content of a file, for readers that scan it once. A regular file is read into one
// buffer of its size asked for in huge pages where the system gives them: fresh memory faulted
// in 4 KB page by page costs more than parsing the bytes. The file itself is not mapped, so a
// file cut short by another program while it is read cannot bring the program down.
class FileBytes
{
public:
    FileBytes() = default;
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes();

    // False with errorString() set when the file cannot be opened or read.
    bool load(const QString& path);
    // The same for a file already open for reading, read from its start.
    bool load(QFile& file);

    QByteArrayView bytes() const { return mView; }
    const QString& errorString() const { return mError; }

private:
    void release();

    void* mBuffer = nullptr;
    qsizetype mBufferSize = 0;
    QByteArray mRead;
    QByteArrayView mView;
    QString mError;
};
