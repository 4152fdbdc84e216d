#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

class PendingFile;
struct z_stream_s;

namespace xl
{

// Writes a zip package into an open file, one part after another, each deflated as its bytes
// come: what an .xlsx needs and no more. Every write to the file is checked, so a full disk is
// a failure with the system's reason, never a package cut short. No part and no package
// reaches 4 GiB (there is no Zip64 here): a part that would is a failure.
//
// What it writes, the program opens again: the reader refuses a part or package that unpacks
// to more than ZipArchive::kMaxRatio times its packed size beyond a floor (its guard against
// zip bombs), and a legitimate sheet of one text over and over packs a thousandfold. Such data
// goes into the file uncompressed for a while whenever it packs denser than the reader takes,
// so the package stays within the reader's rule at a few times the size it could have.
class ZipWriter
{
public:
    // file: open for writing, empty.
    explicit ZipWriter(PendingFile& file);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Each returns false once anything failed; error() says what.
    bool beginPart(const QByteArray& name);
    bool write(const char* data, qsizetype size);
    bool endPart();
    // The directory at the end; the file is left open.
    bool finish();

    QString error() const { return mError; }
    // The part last ended: its bytes and what they deflated to.
    qint64 lastPartBytes() const { return mEntries.empty() ? 0 : mEntries.back().bytes; }
    qint64 lastPartPacked() const { return mEntries.empty() ? 0 : mEntries.back().packed; }

private:
    struct Entry {
        QByteArray name;
        quint32 crc;
        quint32 packed;
        quint32 bytes;
        quint32 offset;
    };
    bool fail(const QString& why);
    bool deflateInto(int flush);
    // Switches between compressing and storing as the density of what was packed so far
    // asks (see above).
    bool keepOpenable();
    bool setLevel(int level);
    bool flushOut();
    bool put(const char* bytes, qsizetype size);

    PendingFile& mFile;
    std::unique_ptr<z_stream_s> mZ;
    bool mZReady = false;
    // Deflated bytes and headers on their way to the file.
    std::unique_ptr<char[]> mOut;
    qsizetype mOutSize = 0;
    qint64 mWritten = 0; // bytes handed to the file
    std::vector<Entry> mEntries;
    bool mInPart = false;
    quint32 mCrc = 0;
    qint64 mPartBytes = 0;
    qint64 mPartStart = 0; // where the part's deflated bytes begin
    qint64 mEndedPartsBytes = 0; // what the parts ended so far unpack to
    int mLevel = 0; // the compressor's level now
    QString mError;
};

} // namespace xl
