#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <functional>

// The whole content of a file, for readers that scan it once. A regular file is read into one
// buffer of its size, in huge pages where HugePages asks for them and the system gives them.
// The file itself is not mapped, so a file cut short by another program while it is read
// cannot bring the program down.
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

    // Asked between pieces of a large file with the bytes read so far and the file's size, so
    // that the window stays live meanwhile; a false answer stops the read: load then answers
    // false, stopped() true and errorString() stays empty. May also throw, which leaves nothing
    // read.
    using KeepGoing = std::function<bool(qint64 done, qint64 total)>;
    void setKeepGoing(KeepGoing keepGoing) { mKeepGoing = std::move(keepGoing); }
    bool stopped() const { return mStopped; }

    // How much is read between two questions.
    static constexpr qint64 kPieceBytes = qint64(1) * 1024 * 1024;

    QByteArrayView bytes() const { return mView; }
    const QString& errorString() const { return mError; }
    // Lets the bytes go before this is destroyed; bytes() is empty afterwards.
    void clear()
    {
        release();
        mRead = QByteArray();
        mView = {};
    }

private:
    void release();
    bool readPieces(QFile& file, char* at, qint64 size, qint64& got);

    void* mBuffer = nullptr;
    qsizetype mBufferSize = 0;
    QByteArray mRead;
    QByteArrayView mView;
    QString mError;
    KeepGoing mKeepGoing;
    bool mStopped = false;
};
