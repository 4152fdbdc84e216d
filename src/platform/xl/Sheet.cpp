/*
 * Keeps a worksheet's cells in one array of fixed-size records keyed by row and column, and
 * answers reads from it. Writes only append and mark the sheet dirty. Every read goes through
 * find() or a range getter, which first calls finish() to sort the array, drop earlier duplicates
 * and compute the used range. Texts live in the book's shared store; a cell holds only an offset
 * and a length, flagged when the text is kept as Latin-1. Whether a number shows as a date is
 * decided by the book's format for the cell's style together with the cell's own date flag.
 */
#include "platform/xl/Sheet.h"

#include "platform/xl/Book.h"
#include "platform/xl/DateSerial.h"

#include <algorithm>

namespace xl
{

namespace
{
// Each pair is an error text and its code as a decimal string, matching ErrorCode; errorCode and
// errorText scan it in opposite directions.
const char* const kErrorTexts[][2] = {
    { "#NULL!", "0" },
    { "#DIV/0!", "7" },
    { "#VALUE!", "15" },
    { "#REF!", "23" },
    { "#NAME?", "29" },
    { "#NUM!", "36" },
    { "#N/A", "42" },
};
} // namespace

// An exact, case-sensitive match; "#div/0!" or any text not listed gives ErrorUnknown (255).
int Sheet::errorCode(QStringView text)
{
    for (const auto& e : kErrorTexts)
        if (text == QLatin1String(e[0]))
            return QByteArray(e[1]).toInt();
    return ErrorUnknown;
}

// A code not in the table, such as 255, gives an empty string.
QString Sheet::errorText(int code)
{
    for (const auto& e : kErrorTexts)
        if (QByteArray(e[1]).toInt() == code)
            return QString::fromLatin1(e[0]);
    return {};
}

// This is const but rewrites the mutable members, so any read may reorder the array. The hint is
// reset because indexes change.
void Sheet::finish() const
{
    if (!mDirty)
        return;
    mDirty = false;
    mHint = 0;
    auto less = [](const Cell& a, const Cell& b) { return a.key < b.key; };
    // A stable sort keeps cells with equal keys in write order, which the loop below relies on to
    // keep the last write.
    if (!std::is_sorted(mCells.begin(), mCells.end(), less))
        std::stable_sort(mCells.begin(), mCells.end(), less);
    // A cell written twice: the later one stands.
    size_t out = 0;
    // For example, writes A, B, A' at positions with keys k1, k2, k1 sort to A, A', B. A' then
    // overwrites A in place, leaving A', B.
    for (size_t i = 0; i < mCells.size(); ++i) {
        if (out > 0 && mCells[out - 1].key == mCells[i].key)
            mCells[out - 1] = mCells[i];
        else
            mCells[out++] = mCells[i];
    }
    mCells.resize(out);
    mFirstRow = mLastRow = mFirstCol = mLastCol = 0;
    if (mCells.empty())
        return;
    // The key orders cells by row, then column, so the ends of the array give the row bounds.
    // Columns need a scan: cells at (2,5) and (3,1) give rows 2 to 4 and columns 1 to 6.
    mFirstRow = rowOf(mCells.front());
    mLastRow = rowOf(mCells.back()) + 1;
    int minCol = kMaxCols, maxCol = 0;
    for (const Cell& c : mCells) {
        minCol = std::min(minCol, colOf(c));
        maxCol = std::max(maxCol, colOf(c));
    }
    mFirstCol = minCol;
    mLastCol = maxCol + 1;
}

const Sheet::Cell* Sheet::find(int row, int col) const
{
    finish();
    // The range check keeps keys unique, since a column must fit in the key's low 16 bits.
    if (row < 0 || col < 0 || row >= kMaxRows || col >= kMaxCols || mCells.empty())
        return nullptr;
    const quint64 k = key(row, col);
    // Cells are mostly read in order: try the one after the last hit first.
    if (mHint < mCells.size() && mCells[mHint].key == k)
        return &mCells[mHint];
    if (mHint + 1 < mCells.size() && mCells[mHint + 1].key == k)
        return &mCells[++mHint];
    auto it = std::lower_bound(
        mCells.begin(), mCells.end(), k, [](const Cell& c, quint64 v) { return c.key < v; });
    if (it == mCells.end() || it->key != k)
        return nullptr;
    // The hint is remembered so that the next call can check this index and the one after it
    // before searching.
    mHint = size_t(it - mCells.begin());
    return &*it;
}

QString Sheet::textOf(const Cell& c, const std::function<void()>& between) const
{
    const bool latin1 = c.text.length & kLatin1Text;
    const qsizetype size = qsizetype(c.text.length & ~kLatin1Text);
    const char16_t* stored = mBook->mText.data + c.text.offset;
    constexpr qsizetype kPiece = qsizetype(1) << 20;
    // Without a callback, or for texts of up to 1,048,576 characters, the text is made in a single
    // copy.
    if (!between || size <= kPiece) {
        if (latin1)
            return QString::fromLatin1(reinterpret_cast<const char*>(stored), size);
        return QString(reinterpret_cast<const QChar*>(stored), size);
    }
    // Millions of characters: their fresh pages are touched a piece at a time, with the
    // caller's turn between pieces.
    QString text(size, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    const auto* bytes = reinterpret_cast<const uchar*>(stored);
    // A text of 3,000,000 characters is copied in pieces of 1,048,576, 1,048,576 and 902,848
    // characters. between runs after each piece, including the last.
    for (qsizetype done = 0; done < size;) {
        const qsizetype part = std::min(kPiece, size - done);
        if (latin1)
            std::copy(bytes + done, bytes + done + part, out + done);
        else
            std::copy(stored + done, stored + done + part, out + done);
        done += part;
        between();
    }
    return text;
}

int Sheet::firstRow() const
{
    finish();
    return mFirstRow;
}
int Sheet::lastRow() const
{
    finish();
    return mLastRow;
}
int Sheet::firstCol() const
{
    finish();
    return mFirstCol;
}
int Sheet::lastCol() const
{
    finish();
    return mLastCol;
}

bool Sheet::isFormula(int row, int col) const
{
    const Cell* c = find(row, col);
    return c && (c->flags & FlagFormula);
}

int Sheet::cellType(int row, int col) const
{
    const Cell* c = find(row, col);
    return c ? int(c->type) : int(CellEmpty);
}

QString Sheet::readString(int row, int col) const
{
    return readString(row, col, {});
}

QString Sheet::readString(int row, int col, const std::function<void()>& between) const
{
    const Cell* c = find(row, col);
    if (!c)
        return {};
    switch (c->type) {
    case CellString:
        return textOf(*c, between);
    case CellNumber:
        // A formula's cached number is written with 15 significant digits, so 0.1+0.2 gives "0.3".
        // A plain number cell gives "".
        return (c->flags & FlagFormula) ? QString::number(c->number, 'g', 15) : QString();
    case CellBoolean:
        return (c->flags & FlagFormula)
            ? (c->number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
            : QString();
    case CellError:
        // A formula error cell keeps its text in the store, like a string cell.
        return (c->flags & FlagFormula) ? textOf(*c) : QString();
    default:
        return {};
    }
}

QStringView Sheet::stringView(int row, int col, std::u16string& scratch, qsizetype longest) const
{
    const Cell* c = find(row, col);
    if (!c || c->type != CellString)
        return {};
    const qsizetype size = qsizetype(c->text.length & ~kLatin1Text);
    if (size > longest)
        return {};
    const char16_t* stored = mBook->mText.data + c->text.offset;
    // An empty UTF-16 text still gives a non-null empty view, so callers can tell it apart from a
    // cell that is not a string.
    if (!(c->text.length & kLatin1Text))
        return size > 0 ? QStringView(stored, size) : QStringView(u"");
    // Latin-1 bytes are widened into scratch; the view stays valid only until scratch changes.
    scratch.resize(size_t(size));
    const auto* bytes = reinterpret_cast<const uchar*>(stored);
    std::copy(bytes, bytes + size, scratch.begin());
    return QStringView(scratch.data(), size);
}

double Sheet::readNumber(int row, int col) const
{
    const Cell* c = find(row, col);
    // Booleans read as 1 or 0; every other cell type reads 0.0.
    return c && (c->type == CellNumber || c->type == CellBoolean) ? c->number : 0.0;
}

bool Sheet::readBoolean(int row, int col) const
{
    const Cell* c = find(row, col);
    return c && (c->type == CellBoolean || c->type == CellNumber) && c->number != 0;
}

int Sheet::readError(int row, int col) const
{
    const Cell* c = find(row, col);
    return c && c->type == CellError ? int(c->error) : int(ErrorUnknown);
}

bool Sheet::isDate(int row, int col) const
{
    const Cell* c = find(row, col);
    if (!c)
        return false;
    const Format* f = mBook->formatAt(c->style);
    const bool declared = (c->flags & FlagDate) || (f && f->isDate());
    // Without a format, or for a cell that is not a number, the declaration alone decides.
    if (!declared || c->type != CellNumber || !f)
        return declared;
    // The section of the format that shows this value decides, as it decides the text.
    return mBook->numberFormat(f->numFormat()).showsDate(c->number, c->flags & FlagDate);
}

const Format* Sheet::cellFormat(int row, int col) const
{
    const Cell* c = find(row, col);
    return c ? mBook->formatAt(c->style) : nullptr;
}

QString Sheet::columnLetters(int col)
{
    QString letters;
    // Columns are numbered in base 26 with no zero digit. For column 27, n=28 gives 'B'; then n=1
    // gives 'A', making "AB".
    for (int n = col + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString Sheet::rowColToAddr(int row, int col, bool rowRelative, bool colRelative) const
{
    QString addr;
    if (!colRelative)
        addr += QLatin1Char('$');
    addr += columnLetters(col);
    if (!rowRelative)
        addr += QLatin1Char('$');
    addr += QString::number(row + 1);
    return addr;
}

bool Sheet::writeString(int row, int col, const QString& text)
{
    // The length is counted as Excel reads the cell back, where an escape of the file is one
    // character.
    if (row < 0 || col < 0 || row >= kMaxRows || col >= kMaxCols || text.size() > kMaxText)
        return false;
    // The cell is appended with style 0 and left unsorted. finish() later orders it and lets it
    // replace an earlier cell at the same position.
    Cell c {};
    c.key = key(row, col);
    c.text.offset = mBook->storeText(text);
    c.text.length = quint32(text.size());
    c.type = CellString;
    c.style = 0;
    mCells.push_back(c);
    mDirty = true;
    return true;
}

} // namespace xl
