#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Opening a file the user named, for reading whole. Only a regular file (after following
// links) is read: a FIFO would block the window for good, a device such as /dev/zero never
// ends, a folder holds no bytes. Every refusal and failure says why in words a user
// understands; the message does not repeat the file's name, the caller puts it in front.
namespace InputFile
{

// Larger than any contact list; a file this size is something else.
constexpr qint64 kMaxTextFileBytes = qint64(2) * 1024 * 1024 * 1024;

// Why path cannot be read as a file of at most maxBytes (maxBytes < 0: any size); empty when
// it can. Does not open the file, so a FIFO does not block.
QString problemWith(const QString& path, qint64 maxBytes = -1);

// Opens path for reading into file (not open yet). Throws IOException with the reason when it is
// no regular file, is larger than maxBytes or cannot be opened.
void open(QFile& file, const QString& path, qint64 maxBytes = -1);

// The whole file. Throws IOException with the reason when it is no regular file, is larger
// than maxBytes or cannot be read.
QByteArray readAll(const QString& path, qint64 maxBytes = -1);

// The message for a file that could not be read: what happened, the file, and the reason.
QString failureText(const QString& headline, const QString& path, const QString& reason);

} // namespace InputFile
