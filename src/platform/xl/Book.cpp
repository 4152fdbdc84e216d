/*
 * Holds a loaded or built workbook: its sheets, its cell formats, its number format codes and one
 * shared store for the text of every string cell. load and loadData clear the book, then hand it
 * to XlsxReader or XlsReader according to mOoxml. Those readers, friends of Book, call back into
 * addFormat, storeText/storeUtf8 and the left-out and failed-check records, and ask keepGoing
 * between pieces of work so the progress hook can stop them. A failure goes through fail, which
 * empties the book but keeps the stop flag. Writing goes the other way: addSheet builds sheets and
 * save hands the book to XlsxWriter, for OOXML books only.
 */
#include "platform/xl/Book.h"

#include "platform/xl/BigBlock.h"
#include "platform/xl/DateSerial.h"
#include "platform/xl/Escapes.h"
#include "platform/xl/XlsReader.h"
#include "platform/xl/XlsxReader.h"
#include "platform/xl/XlsxWriter.h"

#include <QDebug>
#include <QRegularExpression>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace xl
{

// The constructor is private, so std::make_shared cannot reach it; the book is built with new and
// handed to a shared_ptr.
std::shared_ptr<Book> Book::create(bool ooxml)
{
    return std::shared_ptr<Book>(new Book(ooxml));
}

Book::~Book() = default;

// Resets everything a load fills in; mOoxml, mPath and the progress hook stay, so load sets the
// path itself after calling this.
void Book::clear()
{
    mSheets.clear();
    mFormats.clear();
    mCustomFormats.clear();
    mNumberFormats.clear();
    mText.clear();
    mDate1904 = false;
    mError.clear();
    mUnreachable = false;
    mLeftOut.clear();
    mFailedChecks.clear();
    mStopped = false;
    mReadingSheet = 0;
    mSheetsToRead = 0;
}

// Clearing also resets mStopped, so the flag is saved first and put back: after a stop,
// wasStopped() still tells this failure apart. Returns false so a reader can end with return
// fail(...).
bool Book::fail(const QString& message)
{
    // Never a half-loaded book: a failure leaves no sheets behind.
    const bool stopped = mStopped;
    clear();
    mStopped = stopped;
    mError = message;
    return false;
}

// fail clears mUnreachable, so the flag is set only after it.
bool Book::failUnreachable(const QString& message)
{
    fail(message);
    mUnreachable = true;
    return false;
}

// An entry with cells 0 and fromRow 0 stands for the whole sheet.
void Book::leaveOutSheet(const QString& sheet, const QString& why)
{
    qDebug().noquote() << QStringLiteral("Workbook %1: sheet \"%2\" left out: %3")
                              .arg(mPath.isEmpty() ? QStringLiteral("in memory") : mPath, sheet,
                                  why);
    mLeftOut.push_back({ sheet, 0 });
}

void Book::leaveOutCells(const QString& sheet, qint64 cells, const QString& why)
{
    // The same sheet is usually the last one noted; its first reason is logged, not each cell's.
    for (auto it = mLeftOut.rbegin(); it != mLeftOut.rend(); ++it)
        if (it->cells > 0 && it->sheet == sheet) {
            // Example: 3 cells of sheet A, then 2 more, give one entry of 5 and one log line.
            // Entries with cells 0 (whole sheets, cut rows) are never added to.
            it->cells += cells;
            return;
        }
    qDebug().noquote() << QStringLiteral("Workbook %1: cells of sheet \"%2\" left out: %3")
                              .arg(mPath.isEmpty() ? QStringLiteral("in memory") : mPath, sheet,
                                  why);
    mLeftOut.push_back({ sheet, cells });
}

void Book::noteFailedCheck(const QString& sheet, FailedCheck::What what, const QString& why)
{
    // Logged on every call that gives a reason, duplicates too; only the record is kept once.
    if (!why.isEmpty())
        qDebug().noquote() << QStringLiteral("Workbook %1: %2 failed the check: %3")
                                  .arg(mPath.isEmpty() ? QStringLiteral("in memory") : mPath,
                                      sheet.isEmpty() ? QStringLiteral("a part")
                                                      : QStringLiteral("sheet \"%1\"").arg(sheet),
                                      why);
    const FailedCheck entry { sheet, what };
    // FailedCheck compares sheet and what, so the same pair noted from several places stays one
    // entry.
    if (std::find(mFailedChecks.cbegin(), mFailedChecks.cend(), entry) == mFailedChecks.cend())
        mFailedChecks.push_back(entry);
}

void Book::dropSheet(const Sheet* sheet, const QString& why)
{
    // The name is taken before the erase, which destroys the Sheet. sheet must be one of this
    // book's sheets.
    leaveOutSheet(sheet->name(), why);
    mSheets.erase(std::find_if(
        mSheets.begin(), mSheets.end(), [sheet](const auto& s) { return s.get() == sheet; }));
}

bool Book::keepRowsBefore(Sheet* sheet, int fromRow, const QString& why)
{
    // With nothing left before the damage, the sheet is dropped rather than kept empty.
    if (sheet->mCells.empty()) {
        dropSheet(sheet, why);
        return false;
    }
    // The log gives the last row kept: fromRow 40 reads as up to row 39.
    qDebug().noquote() << QStringLiteral("Workbook %1: sheet \"%2\" read up to row %3: %4")
                              .arg(mPath.isEmpty() ? QStringLiteral("in memory") : mPath,
                                  sheet->name())
                              .arg(fromRow - 1)
                              .arg(why);
    // cells 0 with fromRow set marks cut rows, apart from whole-sheet and cell entries.
    mLeftOut.push_back({ sheet->name(), 0, fromRow });
    return true;
}

bool Book::keepGoing()
{
    // Once stopped, the hook is not asked again, and every later call stays false until clear().
    if (!mStopped && mProgress && !mProgress(mReadingSheet, mSheetsToRead))
        mStopped = true;
    return !mStopped;
}

bool Book::load(const QString& path)
{
    // A reused book sheds its previous sheets, records and errors first.
    clear();
    mPath = path;
    if (mOoxml)
        return XlsxReader(*this).loadFile(path);
    return XlsReader(*this).loadFile(path);
}

bool Book::loadData(const QByteArray& bytes)
{
    clear();
    // An empty path makes the log lines say in memory.
    mPath.clear();
    if (!mOoxml)
        return XlsReader(*this).loadData(bytes);
    return XlsxReader(*this).loadData(bytes);
}

QList<Sheet*> Book::sheets() const
{
    QList<Sheet*> list;
    // The pointers stay owned by the book; they go when a sheet is dropped or the book is cleared
    // or reloaded.
    list.reserve(qsizetype(mSheets.size()));
    for (const auto& s : mSheets)
        list.append(s.get());
    return list;
}

Sheet* Book::sheet(int index) const
{
    // Any index out of range, negative included, gives nullptr.
    return index >= 0 && size_t(index) < mSheets.size() ? mSheets[size_t(index)].get() : nullptr;
}

QString Book::customNumFormat(int id) const
{
    // Ids below 164 give an empty string even if the workbook defines a code for them;
    // numFormatCode sees such a code.
    return id >= 164 ? mCustomFormats.value(id) : QString();
}

QString Book::numFormatCode(int id) const
{
    const auto code = mCustomFormats.constFind(id);
    // The workbook's own code comes first for any id, so it overrides a built-in one.
    return code != mCustomFormats.constEnd() ? *code : builtinFormatCode(id);
}

const NumberFormat& Book::numberFormat(int id) const
{
    // The cache is filled on first ask. Each NumberFormat sits on the heap behind a shared_ptr, so
    // the returned reference stays valid as the hash grows, until clear() empties it.
    auto it = mNumberFormats.find(id);
    if (it == mNumberFormats.end())
        it = mNumberFormats.insert(id, std::make_shared<const NumberFormat>(numFormatCode(id)));
    return **it;
}

std::optional<QDateTime> Book::unpackDate(double serial) const
{
    return xl::unpackDate(serial, mDate1904);
}

char16_t* Book::TextStore::reserveMore(qsizetype extra)
{
    if (size + extra > capacity) {
        // Grows to at least double and at least 4096 units: from empty, a need of 10 gives 4096;
        // at 4000 of 4096, 200 more give 8192. A pointer returned earlier is stale after growth,
        // and size is left for the caller to advance.
        const qsizetype grown = std::max(size + extra, std::max<qsizetype>(capacity * 2, 4096));
        data = static_cast<char16_t*>(
            growBlock(data, size_t(capacity) * sizeof(char16_t), size_t(grown) * sizeof(char16_t)));
        capacity = grown;
    }
    return data + size;
}

void Book::TextStore::clear()
{
    // Frees with the same byte size the block was last grown to.
    freeBlock(data, size_t(capacity) * sizeof(char16_t));
    data = nullptr;
    size = capacity = 0;
}

quint32 Book::storeText(QStringView text)
{
    const qsizetype offset = mText.size;
    // Reserved before anything is written: the returned pointer is where this text starts, at
    // offset.
    char16_t* out = mText.reserveMore(text.size());
    // An empty view may have no data pointer, so memcpy is skipped.
    if (!text.isEmpty())
        memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    mText.size += text.size();
    return quint32(offset);
}

quint32 Book::storeUtf8(QByteArrayView utf8, quint32* length)
{
    const qsizetype offset = mText.size;
    *length = 0;
    // A text of millions of characters is stored a piece at a time, the progress hook asked
    // between pieces; stopped there, the text stays short and wasStopped() says why.
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    // Most texts are Latin-1 (ASCII and the accented letters of western languages). Kept one
    // byte a character they touch half the fresh pages, and fresh pages are most of what
    // loading a large sheet costs.
    const qsizetype n = utf8.size();
    // A text longer than one piece asks the hook before any work; when stopped, nothing is stored
    // and *length stays 0.
    if (n > kPiece && !keepGoing())
        return quint32(offset);
    if (n > 0) {
        // Latin-1 characters go one byte each into char16_t units, so n bytes need at most (n + 1)
        // / 2 units: 9 bytes, 5 units.
        char* latin1 = reinterpret_cast<char*>(mText.reserveMore((n + 1) / 2));
        const auto* in = reinterpret_cast<const uchar*>(utf8.data());
        qsizetype chars = 0;
        qsizetype i = 0;
        bool other = false;
        // Each pass decodes up to pieceEnd, then asks keepGoing before the next piece.
        for (qsizetype pieceEnd = std::min(n, kPiece);;) {
            for (; i < pieceEnd; ++i) {
                // ASCII, most of every text, eight bytes at a time.
                while (i + 8 <= pieceEnd) {
                    quint64 word;
                    std::memcpy(&word, in + i, 8);
                    // Any byte with its top bit set ends the fast path; that word is then taken
                    // byte by byte.
                    if (word & 0x8080808080808080ull)
                        break;
                    std::memcpy(latin1 + chars, &word, 8);
                    chars += 8;
                    i += 8;
                }
                if (i >= pieceEnd)
                    break;
                const uchar b = in[i];
                if (b < 0x80) {
                    latin1[chars++] = char(b);
                } else if ((b == 0xC2 || b == 0xC3) && i + 1 < n && (in[i + 1] & 0xC0) == 0x80) {
                    latin1[chars++] = char(((b & 0x1F) << 6) | (in[i + 1] & 0x3F));
                    ++i;
                } else {
                    other = true; // decoded as UTF-16 below, over these bytes
                    break;
                }
            }
            // Stops on a character outside Latin-1, at the end of the text, or when the hook says
            // stop.
            if (other || i >= n || !keepGoing())
                break;
            pieceEnd = std::min(n, i + kPiece);
        }
        // The store's size was not advanced, so the bytes written are dropped; the offset comes
        // back with length 0.
        if (mStopped)
            return quint32(offset);
        if (!other) {
            // Example: "héllo" is 6 bytes and 5 characters, kept in 3 units; the length is 5 with
            // the kLatin1Text bit set.
            mText.size += (chars + 1) / 2;
            *length = quint32(chars) | Sheet::kLatin1Text;
            return quint32(offset);
        }
    }
    // UTF-16 never needs more units than UTF-8 has bytes.
    auto* const out = reinterpret_cast<QChar*>(mText.reserveMore(n));
    // Decoding restarts at the text's first byte, writing over any Latin-1 bytes already placed at
    // the same offset.
    QChar* end = out;
    for (qsizetype from = 0; from < n;) {
        // Pieces end where a character ends: the decoder keeps no state between them.
        qsizetype to = std::min(n, from + kPiece);
        // Backs the cut over at most three continuation bytes, so each piece ends on a whole
        // character; the stateless decoder would mangle a character split across pieces.
        while (to < n && (uchar(utf8[to]) & 0xC0) == 0x80 && to - from > kPiece - 4)
            --to;
        end = mUtf8.appendToBuffer(end, utf8.sliced(from, to - from));
        from = to;
        // Stopped between pieces, the store's size is not advanced and *length stays 0.
        if (from < n && !keepGoing())
            return quint32(offset);
    }
    // Only now is the size advanced, by the units the decoder wrote.
    mText.size += end - out;
    *length = quint32(end - out);
    return quint32(offset);
}

const Format* Book::formatAt(quint32 index) const
{
    // Takes an index from addFormat; out of range gives nullptr.
    return index < mFormats.size() ? mFormats[index].get() : nullptr;
}

quint32 Book::addFormat(int numFormat)
{
    const auto code = mCustomFormats.constFind(numFormat);
    // A workbook code is judged by its text; an id without one goes by the built-in date list.
    const bool isDate = code != mCustomFormats.constEnd() ? isDateFormatCode(*code)
                                                          : isBuiltinDateFormat(numFormat);
    mFormats.push_back(std::make_unique<Format>(numFormat, isDate));
    // The returned index is what formatAt takes.
    return quint32(mFormats.size() - 1);
}

Sheet* Book::addSheet(const QString& name)
{
    // Cleared first so a successful add leaves no old message.
    mError.clear();
    QString problem;
    // The limit holds for the name as the file holds it, escapes included.
    if (name.isEmpty() || encodeEscapes(name).size() > 31)
        problem = QStringLiteral("a sheet name needs 1 to 31 characters");
    else if (name.contains(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]"))))
        problem = QStringLiteral("a sheet name cannot contain [ ] : * ? / \\");
    else if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        problem = QStringLiteral("a sheet name cannot begin or end with an apostrophe");
    // The name is an XML attribute of the workbook, which cannot carry these.
    else if (std::any_of(name.cbegin(), name.cend(), [](QChar c) {
                 return c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF;
             }))
        problem = QStringLiteral("a sheet name cannot contain control characters");
    // Duplicates are found ignoring case, and this message replaces any problem found above.
    for (const auto& s : mSheets)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            problem = QStringLiteral("the workbook already has a sheet named \"%1\"").arg(name);
    if (!problem.isEmpty()) {
        mError = QStringLiteral("Cannot add sheet \"%1\": %2").arg(name, problem);
        return nullptr;
    }
    mSheets.push_back(std::unique_ptr<Sheet>(new Sheet(this, name)));
    return mSheets.back().get();
}

bool Book::save(const QString& path, const std::function<bool()>& keepGoing)
{
    // A successful save leaves errorMessage() empty.
    mError.clear();
    if (!mOoxml) {
        mError = QStringLiteral("Only .xlsx workbooks can be written");
        return false;
    }
    QString error;
    // XlsxWriter reports into a local string, copied to mError only on failure.
    if (!XlsxWriter::save(*this, path, &error, keepGoing)) {
        mError = error;
        return false;
    }
    return true;
}

} // namespace xl
