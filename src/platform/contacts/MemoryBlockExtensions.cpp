/*
 * Decodes a checked byte range of a QByteArray as UTF-8.
 */
#include "platform/contacts/MemoryBlockExtensions.h"

#include "platform/base/Exceptions.h"

namespace MemoryBlockExtensions
{

QString GetStringMBS(const QByteArray& data, qint64 offset, qint64 numBytes)
{
    // numBytes is compared with size minus offset rather than offset plus numBytes, so a huge
    // qint64 cannot overflow the check; with size 10, offset 8 and numBytes 3 it throws because 3
    // > 2, while offset 10 and numBytes 0 pass and give an empty text.
    if (offset < 0 || numBytes < 0 || offset > data.size() || numBytes > data.size() - offset)
        throw OutOfBoundsException(QStringLiteral("%1 bytes from %2 lie outside a block of %3")
                                       .arg(numBytes)
                                       .arg(offset)
                                       .arg(data.size()));
    return QString::fromUtf8(data.constData() + offset, numBytes);
}

} // namespace MemoryBlockExtensions
