#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "platform/text/TextEncoding.h"

// Free functions on texts used all over the program. Each returns a new value and keeps
// no state (except the native byte order guessEncoding works out once).
//
// Comparisons "ignoring case" disregard letter case only: nothing is trimmed or folded.
// "Byte for byte" means equal UTF-8 bytes, i.e. letter case counts. Positions count from 1:
// characters unless a function says bytes (of the UTF-8 form).
class QFontMetricsF;

namespace StringExtensions
{

// Stored by callers as these numbers: do not reorder. Note the contains pair starts with
// the case-insensitive mode, the begins-with pair with the case-sensitive one.
enum class eSearchMode : qint64 {
    containsIgnoringCase = 0,
    containsCaseSensitive = 1,
    beginsWithCaseSensitive = 2,
    beginsWithIgnoringCase = 3,
    equalsCaseSensitive = 4,
    equalsIgnoringCase = 5,
};

// The empty-text rule of beginsWith_, contains, containsAt, search and find: both texts
// empty gives emptyMatchesEmpty (1/0), exactly one empty gives false (0); only then is
// the real test (and the mode) looked at.

// The text begins with the prefix; a text shorter than the prefix never does.
bool beginsWith_(const QString& text, const QString& prefix, bool caseSensitive = false,
    bool emptyMatchesEmpty = false);
bool contains(const QString& text, const QString& part, bool caseSensitive = false,
    bool emptyMatchesEmpty = false);
// Position of the first occurrence: bytes of the UTF-8 form when case-sensitive,
// characters otherwise; 0 when there is none.
qint64 containsAt(const QString& text, const QString& part, bool caseSensitive = false,
    bool emptyMatchesEmpty = false);
bool search(
    const QString& text, const QString& part, eSearchMode mode, bool emptyMatchesEmpty = false);
// Modes 0/1: position as containsAt; modes 2-5: 1 or 0; any other mode: 0.
qint64 find(
    const QString& text, const QString& part, eSearchMode mode, bool emptyMatchesEmpty = false);

// The text begins with at least one of the prefixes, ignoring case.
bool beginsWithAny(const QString& text, const QStringList& prefixes);
// The whole text equals at least one candidate, ignoring case.
bool isAnyOf(const QString& text, const QStringList& candidates);

// Replaces what lies between the first startMark and the next endMark after it (marks
// found ignoring case; both marks stay). Without a start mark the replaced part begins at
// the start of the text; without an end mark after it the text comes back unchanged.
// The two flags do not change the result.
QString replaceBetween(const QString& text, const QString& startMark, const QString& endMark,
    bool flag1, bool flag2, const QString& replacement);

// Non-overlapping occurrences of part, ignoring case; 0 for an empty text or part.
qint64 numberOfOccurances(const QString& text, const QString& part);
// Replaces the n-th occurrence (from 1, ignoring case, overlapping occurrences counted);
// the empty text when there is no n-th occurrence, n < 1 or part is empty.
QString replaceNthOccurance(
    const QString& text, qint64 n, const QString& part, const QString& replacement);

// The escape text put before every occurrence of search (found ignoring case).
QString getCSVEscapedString(const QString& text, const QString& search, const QString& escape);
// The text as one double-quoted CSV field, inner double quotes doubled.
QString getCSVFriendlyString(const QString& text);
// Escaped for a vCard property value: \ to \\, "," to "\,", ";" to "\;", and every line
// end (CR LF, lone CR, lone LF) to "\n".
QString getvCardFriendlyString(const QString& text);
// Usable as a file name: without < > ? " : | \ / * blank, U+201D and control characters
// U+0000-U+001F, cut to 255 characters and, if still needed, to 255 bytes of UTF-8.
QString getFileNameFriendlyVersion(const QString& text);
// The text up to its first CR LF (lone CR or LF do not break it).
QString getFirstRow(const QString& text);
// The text without any CR or LF.
QString stripLineBreaks(const QString& text);
// The text without its last n characters (whole text for n <= 0).
QString TrimNCharsFromEnd(const QString& text, qint64 n);

// --- Text encoding detection -------------------------------------------------------

// Raw bytes declared to be in an encoding: nothing converted, a byte-order mark kept.
// A null encoding stands for "the empty text" (a mark the program does not read).
struct DeclaredText {
    QByteArray bytes;
    TextEncoding encoding;

    bool isEmpty() const { return encoding.isNull() || bytes.isEmpty(); }
    // The characters; a byte-order mark at the start stays as U+FEFF.
    QString toString() const;
};

// The bytes declared UTF-8 (no mark or a UTF-8 mark), UTF-16BE/LE or UTF-32BE/LE by the
// mark they begin with; an empty DeclaredText for any other mark.
DeclaredText defineEncodingByReadingBOM(const QByteArray& bytes);
// The encoding raw file bytes are most likely in (never null): marks, plain ASCII, UTF-16
// by the spread of zero bytes, then the first of UTF-8, the system default, windows-1252,
// -1250, -1256, -1251 in which the bytes are valid, else the system default.
TextEncoding guessEncoding(const QByteArray& bytes);
// The same guess, with between called after each few megabytes looked at (it may throw), so
// that the window stays live over a file of hundreds of megabytes.
TextEncoding guessEncoding(const QByteArray& bytes, const std::function<void()>& between);

// --- Century completion -----------------------------------------------------------------

// "01.02.85" -> "01.02.1985" when the two-digit year at the end lies above the current
// year's last two digits; day-month and month-day orders alike, separators ".", "/", "-".
// A date written year first, or anything else, comes back unchanged.
QString prependCenturyIfNecessary(const QString& date);
// The same against a given current date (for tests and callers that pin the clock).
QString prependCenturyIfNecessary(const QString& date, const QDate& today);

// --- Text measurement (at 96 dpi, independent of the screen) -------------------------------

// Width in pixels of text drawn on one line (size in points), fraction dropped. An empty or
// unknown font name stands for the default font; a size of 0 or less for its default size.
qint64 getWidthInPixel(const QString& text, const QString& fontName, qint64 fontSize, bool bold);
// The same for many texts in one font, which is looked up once instead of for every text.
class TextWidths
{
public:
    TextWidths(const QString& fontName, qint64 fontSize, bool bold);
    ~TextWidths();
    TextWidths(const TextWidths&) = delete;
    TextWidths& operator=(const TextWidths&) = delete;
    qint64 width(const QString& text) const;

private:
    std::unique_ptr<QFontMetricsF> mMetrics;
};
// Height in pixels of text (size in points) wrapped at wrapWidth pixels, fraction dropped.
qint64 getHeightInPixel(
    const QString& text, const QString& fontName, qint64 fontSize, bool bold, qint64 wrapWidth);

} // namespace StringExtensions
