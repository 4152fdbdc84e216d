#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace MemoryBlockExtensions
{

// numBytes bytes of data from offset, read as UTF-8 (ill-formed bytes become U+FFFD).
// OutOfBoundsException when the range does not lie within data.
QString GetStringMBS(const QByteArray& data, qint64 offset, qint64 numBytes);

} // namespace MemoryBlockExtensions
