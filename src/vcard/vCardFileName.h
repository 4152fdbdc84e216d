#pragma once

#include <QString>

// Helpers for the file-name stems of cards exported one file per contact.
namespace vCardFileName
{
// File systems limit a name to 255 bytes, not characters.
inline constexpr int kMaxStemBytes = 255;

// The text without control characters (tabs and line ends included), which have no place in a
// file name and some file systems refuse, and without halves of characters (lone surrogates).
QString withoutUnnamableCharacters(const QString& text);

// The longest start of text whose UTF-8 form fits maxBytes, never splitting a character.
QString cutToUtf8Bytes(const QString& text, int maxBytes = kMaxStemBytes);

// The file-name-safe stem of a joined name text; it never starts with a dot (a hidden file).
QString stemFor(const QString& joinedName);

// Whether a stem is made of nothing but the "_" that join names and dots: no name at all.
bool namesNothing(const QString& stem);
} // namespace vCardFileName
