#pragma once

#include <QByteArray>
#include <QString>

// The platform line end. The card splitter, the card parser and the vCard writer all rely on
// this one value, so it is CR LF on every system.
namespace LineEnd {
inline constexpr char kBytes[] = "\r\n";
inline QString text() { return QStringLiteral("\r\n"); }
inline QByteArray bytes() { return QByteArrayLiteral("\r\n"); }
} // namespace LineEnd
