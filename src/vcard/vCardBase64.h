#pragma once

#include <QByteArray>
#include <QString>

// Base64 for the PHOTO value of written cards: the RFC 4648 alphabet with "=" fill, cut into
// lines of a fixed length. Every line break is CR LF followed by one blank, so each line of
// the value is a folded continuation line of the PHOTO property. No break follows the last
// line, and no bytes give the empty text.
namespace vCardBase64
{
inline constexpr int kLineLength = 74;

QString encodeFolded(const QByteArray& bytes, int lineLength = kLineLength);
// The number of characters of the folded text of byteCount bytes.
qsizetype foldedSize(qsizetype byteCount, int lineLength = kLineLength);
// Writes the folded text into room, which holds foldedSize() characters.
void writeFolded(char16_t* room, const QByteArray& bytes, int lineLength = kLineLength);
} // namespace vCardBase64
