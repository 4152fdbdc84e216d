#include "platform/xl/XlsxReader.h"

#include "platform/text/ByteOrderMark.h"
#include "platform/text/TextEncoding.h"
#include "platform/xl/BigBlock.h"
#include "platform/xl/Book.h"
#include "platform/xl/DateSerial.h"
#include "platform/xl/Escapes.h"

#include <QDebug>
#include <QFile>
#include <QUrl>
#include <charconv>
#include <cstring>

namespace xl
{

namespace
{

const QByteArray kOleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

QString oleMessage()
{
    return QStringLiteral("The file is encrypted (password protected) or is not an Office Open XML "
                          "workbook: it is an OLE compound file, as an .xls workbook is");
}

QString text(QByteArrayView utf8)
{
    return QString::fromUtf8(utf8.data(), utf8.size());
}

QByteArrayView trimmed(QByteArrayView v)
{
    while (!v.isEmpty()
        && (v.front() == ' ' || v.front() == '\t' || v.front() == '\n' || v.front() == '\r'))
        v = v.sliced(1);
    while (!v.isEmpty()
        && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r'))
        v.chop(1);
    return v;
}

bool isTrue(QByteArrayView v)
{
    v = trimmed(v);
    return v == "1" || QByteArray(v.data(), v.size()).toLower() == "true";
}

bool toUInt(QByteArrayView v, quint64* out)
{
    v = trimmed(v);
    if (v.isEmpty())
        return false;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), *out);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

bool toDouble(QByteArrayView v, double* out)
{
    v = trimmed(v);
    if (v.startsWith('+'))
        v = v.sliced(1);
    if (v.isEmpty())
        return false;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), *out);
    return r.ec == std::errc() && r.ptr == v.data() + v.size();
}

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target: absolute with "/" or relative to the source part's folder.
QString resolveTarget(const QString& sourcePart, const QString& target)
{
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString joined = t.startsWith(QLatin1Char('/')) ? t.mid(1) : folderOf(sourcePart) + t;
    QStringList out;
    for (const QString& seg : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << seg;
    }
    return out.join(QLatin1Char('/'));
}

QString relsPartFor(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(slash + 1)
        + QStringLiteral(".rels");
}

bool typeIs(const QString& type, QLatin1String suffix)
{
    return type.endsWith(suffix, Qt::CaseInsensitive);
}

// "AB12" -> row 11, column 27; false for anything else or a cell outside the sheet.
bool parseCellRef(QByteArrayView ref, int* row, int* col)
{
    qsizetype i = 0;
    const qsizetype n = ref.size();
    int c = 0;
    while (i < n && i < 4) {
        const char ch = ref[i];
        int v;
        if (ch >= 'A' && ch <= 'Z')
            v = ch - 'A' + 1;
        else if (ch >= 'a' && ch <= 'z')
            v = ch - 'a' + 1;
        else
            break;
        c = c * 26 + v;
        ++i;
    }
    if (i == 0 || i == n || c > Sheet::kMaxCols)
        return false;
    qint64 r = 0;
    for (; i < n; ++i) {
        const char ch = ref[i];
        if (ch < '0' || ch > '9' || r > Sheet::kMaxRows)
            return false;
        r = r * 10 + (ch - '0');
    }
    if (r < 1 || r > Sheet::kMaxRows)
        return false;
    *row = int(r - 1);
    *col = c - 1;
    return true;
}

// The encoding a part's first bytes declare: a byte-order mark, the zero bytes of UTF-16 or
// UTF-32 around "<", or the XML declaration. A null encoding for UTF-8 (and ASCII, its
// subset), which the scanner reads as it is.
bool xmlEncoding(QByteArrayView head, TextEncoding* encoding, QString* error)
{
    *encoding = TextEncoding();
    const ByteOrderMark mark = ByteOrderMarks::detect(head);
    if (mark == ByteOrderMark::UTF8)
        return true;
    if (mark != ByteOrderMark::None && mark != ByteOrderMark::Other) {
        *encoding = ByteOrderMarks::encodingOf(mark);
        return true;
    }
    if (head.size() >= 4 && head[0] == 0 && head[1] == 0 && head[2] == 0 && head[3] == '<')
        *encoding = TextEncoding::utf32BE();
    else if (head.size() >= 4 && head[0] == '<' && head[1] == 0 && head[2] == 0 && head[3] == 0)
        *encoding = TextEncoding::utf32LE();
    else if (head.size() >= 2 && head[0] == 0 && head[1] == '<')
        *encoding = TextEncoding::utf16BE();
    else if (head.size() >= 2 && head[0] == '<' && head[1] == 0)
        *encoding = TextEncoding::utf16LE();
    if (!encoding->isNull())
        return true;
    if (!head.startsWith("<?xml"))
        return true;
    const qsizetype end = head.indexOf("?>");
    const QByteArrayView declaration
        = head.first(end < 0 ? std::min<qsizetype>(head.size(), 200) : end);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return true;
    qsizetype q = at + 8;
    while (q < declaration.size() && declaration[q] != '"' && declaration[q] != '\'')
        ++q;
    if (q >= declaration.size())
        return true;
    const qsizetype close = declaration.indexOf(declaration[q], q + 1);
    const QString name
        = text(declaration.sliced(q + 1, (close < 0 ? declaration.size() : close) - q - 1))
              .trimmed();
    // The usual case, settled without the catalogue.
    if (name.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0)
        return true;
    const TextEncoding declared = TextEncoding::fromInternetName(name);
    if (declared.isNull()) {
        *error = QStringLiteral("the encoding \"%1\" is not supported").arg(name);
        return false;
    }
    if (declared != TextEncoding::utf8() && declared != TextEncoding::ascii())
        *encoding = declared;
    return true;
}

// Text as UTF-8 for the scanner, its XML declaration (which names the old encoding) made plain.
QByteArray asUtf8(const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    if (utf8.startsWith("<?xml")) {
        const qsizetype end = utf8.indexOf("?>");
        if (end > 0)
            utf8.replace(0, end + 2, "<?xml version=\"1.0\"?>");
    }
    return utf8;
}

QString quoted(QByteArrayView v)
{
    return text(v.first(std::min<qsizetype>(v.size(), 20)));
}

// name == literal, with the literal's length known where it is compiled: the per-cell element
// names are compared without a call.
template <size_t N> bool is(QByteArrayView name, const char (&literal)[N])
{
    return name.size() == qsizetype(N - 1) && std::memcmp(name.data(), literal, N - 1) == 0;
}

// Whether the text may hold an escape ("_x0041_"): a scan for "_" alone, which a text of
// millions of characters passes in a few milliseconds.
bool mayHoldEscape(QByteArrayView utf8)
{
    const char* p = utf8.data();
    const char* const end = p + utf8.size();
    while (p < end) {
        const auto* under = static_cast<const char*>(std::memchr(p, '_', size_t(end - p)));
        if (!under || under + 1 >= end)
            return false;
        if (under[1] == 'x' || under[1] == 'X')
            return true;
        p = under + 1;
    }
    return false;
}

// The text of the element being read. Most are a few bytes; one of millions grows by moving
// its pages (growBlock) instead of copying them at each doubling, a copy that for a text of
// 20 MB held the window a quarter of a second.
class TextBuffer
{
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer() { freeBlock(mData, size_t(mCapacity)); }

    void append(QByteArrayView t)
    {
        if (mSize + t.size() > mCapacity)
            grow(mSize + t.size());
        if (!t.isEmpty())
            std::memcpy(mData + mSize, t.data(), size_t(t.size()));
        mSize += t.size();
    }
    // Keeps the room of a usual text, not that of a huge one.
    void clear()
    {
        mSize = 0;
        if (mCapacity > kKeptBytes) {
            freeBlock(mData, size_t(mCapacity));
            mData = nullptr;
            mCapacity = 0;
        }
    }
    operator QByteArrayView() const { return QByteArrayView(mData, mSize); }

private:
    static constexpr qsizetype kKeptBytes = qsizetype(1) << 20;
    void grow(qsizetype needed)
    {
        const qsizetype grown = std::max(needed, std::max<qsizetype>(mCapacity * 2, 4096));
        mData = static_cast<char*>(growBlock(mData, size_t(mCapacity), size_t(grown)));
        mCapacity = grown;
    }

    char* mData = nullptr;
    qsizetype mSize = 0;
    qsizetype mCapacity = 0;
};

// Collects the text of a string item (<si> or <is>): plain <t>, or the <t> of rich runs;
// phonetic runs (<rPh>) are not part of the text.
struct StringItemText {
    TextBuffer utf8;
    int phonetic = 0;
    bool inT = false;

    void reset()
    {
        utf8.clear();
        phonetic = 0;
        inT = false;
    }
    void start(QByteArrayView name)
    {
        if (is(name, "rPh"))
            ++phonetic;
        else if (is(name, "t") && phonetic == 0)
            inT = true;
    }
    void end(QByteArrayView name)
    {
        if (is(name, "rPh") && phonetic > 0)
            --phonetic;
        else if (is(name, "t"))
            inT = false;
    }
};

struct RelationshipsHandler : XmlHandler {
    QString source;
    QHash<QString, QPair<QString, QString>>* rels = nullptr; // id -> (type, target)
    bool startElement(QByteArrayView name, const XmlScanner& s) override
    {
        if (name == "Relationship"
            && s.attribute("TargetMode").toByteArray().toLower() != "external")
            rels->insert(text(s.attribute("Id")),
                { text(s.attribute("Type")), resolveTarget(source, text(s.attribute("Target"))) });
        return true;
    }
    bool endElement(QByteArrayView) override { return true; }
    bool characters(QByteArrayView) override { return true; }
};

struct WorkbookHandler : XmlHandler {
    bool date1904 = false;
    QList<QPair<QString, QString>> sheets; // name, relationship id
    bool startElement(QByteArrayView name, const XmlScanner& s) override
    {
        if (name == "workbookPr")
            date1904 = isTrue(s.attribute("date1904"));
        else if (name == "sheet")
            sheets.append(
                { decodeEscapes(text(s.attribute("name"))), text(s.prefixedAttribute("id")) });
        return true;
    }
    bool endElement(QByteArrayView) override { return true; }
    bool characters(QByteArrayView) override { return true; }
};

struct StylesHandler : XmlHandler {
    QHash<int, QString>* customFormats = nullptr;
    std::vector<int> xfFormats;
    bool inCellXfs = false;
    bool startElement(QByteArrayView name, const XmlScanner& s) override
    {
        if (name == "numFmt") {
            quint64 id = 0;
            if (toUInt(s.attribute("numFmtId"), &id) && id < 100000)
                customFormats->insert(int(id), text(s.attribute("formatCode")));
        } else if (name == "cellXfs") {
            inCellXfs = true;
        } else if (inCellXfs && name == "xf") {
            quint64 id = 0;
            xfFormats.push_back(toUInt(s.attribute("numFmtId"), &id) && id < 100000 ? int(id) : 0);
        }
        return true;
    }
    bool endElement(QByteArrayView name) override
    {
        if (name == "cellXfs")
            inCellXfs = false;
        return true;
    }
    bool characters(QByteArrayView) override { return true; }
};

} // namespace

// Everything in one place so the per-cell path stays a few comparisons.
class SheetHandler : public XmlHandler
{
public:
    SheetHandler(Book& book, Sheet& sheet, const std::vector<Sheet::TextRef>& sharedStrings,
        const QString& stringsDamaged, qint64& cellCount, qint64 partBytes)
        : mBook(book)
        , mSheet(sheet)
        , mShared(sharedStrings)
        , mStringsDamaged(stringsDamaged)
        , mCellCount(cellCount)
        , mPartBytes(partBytes)
        , mFormatCount(quint32(book.mFormats.size()))
    {
    }

    bool startElement(QByteArrayView name, const XmlScanner& s) override
    {
        if (mInCell) {
            if (is(name, "v")) {
                mInValue = true;
                mHasValue = true;
            } else if (is(name, "f")) {
                mCell.flags |= Sheet::FlagFormula;
            } else if (is(name, "is")) {
                mInInline = true;
                mSawInline = true;
            } else if (mInInline) {
                mInline.start(name);
            }
            return true;
        }
        if (!mInSheetData) {
            if (is(name, "sheetData"))
                mInSheetData = true;
            else if (is(name, "dimension"))
                reserveFor(s.attribute("ref"));
            return true;
        }
        if (is(name, "c"))
            return startCell(s);
        if (is(name, "row")) {
            mInRow = false;
            const QByteArrayView r = s.attribute("r");
            if (r.isNull()) {
                ++mRow;
            } else {
                quint64 number = 0;
                if (!toUInt(r, &number) || number < 1 || number > quint64(Sheet::kMaxRows)) {
                    error = QStringLiteral("bad row number \"%1\"").arg(quoted(r));
                    return false;
                }
                mRow = int(number - 1);
            }
            if (mRow >= Sheet::kMaxRows) {
                error = QStringLiteral("more than %1 rows").arg(Sheet::kMaxRows);
                return false;
            }
            mCol = -1;
            mInRow = true;
            mRowElement = mRow;
            mRowStart = mSheet.mCells.size();
        }
        return true;
    }

    // After damage in the sheet's part: keeps the rows read whole and tells the first row
    // (from 1) left out; 0 when every row was read before the damage.
    int keepWholeRows()
    {
        if (mSheetDataDone)
            return 0;
        if (!mInRow) {
            // Cells outside any row element after the last whole row may lack the cells that
            // would have followed them in their row, as a row cut short does.
            size_t kept = mRowsEnd;
            for (size_t i = mRowsEnd; i < mSheet.mCells.size(); ++i)
                if (Sheet::rowOf(mSheet.mCells[i]) <= mLastRow)
                    mSheet.mCells[kept++] = mSheet.mCells[i];
            mCellCount -= qint64(mSheet.mCells.size() - kept);
            mSheet.mCells.resize(kept);
            return mLastRow + 2;
        }
        mCellCount -= qint64(mSheet.mCells.size() - mRowStart);
        mSheet.mCells.resize(mRowStart);
        return mRowElement + 1;
    }
    // Whether the reading ended at the cap on cells, which is no damage.
    bool capped() const { return mCapped; }
    // Whether a cell took its text from the shared strings.
    bool sharedStringsUsed() const { return mSharedUsed; }

    bool endElement(QByteArrayView name) override
    {
        if (!mInCell) {
            if (is(name, "row") && mInRow) {
                mInRow = false;
                mLastRow = mRowElement;
                mRowsEnd = mSheet.mCells.size();
            } else if (is(name, "sheetData")) {
                mInSheetData = false;
                mSheetDataDone = true;
            }
            return true;
        }
        if (is(name, "c")) {
            mInCell = mInInline = mInValue = false;
            return finishCell();
        }
        if (is(name, "v"))
            mInValue = false;
        else if (is(name, "is"))
            mInInline = false;
        else if (mInInline)
            mInline.end(name);
        return true;
    }

    bool characters(QByteArrayView t) override
    {
        if (mInValue)
            mValue.append(t);
        else if (mInInline && mInline.inT)
            mInline.utf8.append(t);
        return true;
    }

private:
    enum class Kind { Number, Shared, Inline, Str, Boolean, Error, Date, Other };

    // The declared dimension is no measure of the used range, but a fair guess of the cell
    // count; capped so that a false one costs little: never more cells than the part's bytes
    // can hold ("<c/>" is the shortest), so a small file cannot claim a huge sheet's room.
    void reserveFor(QByteArrayView ref)
    {
        const qsizetype colon = ref.indexOf(':');
        int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
        if (colon < 0 || !parseCellRef(ref.first(colon), &r1, &c1)
            || !parseCellRef(ref.sliced(colon + 1), &r2, &c2))
            return;
        constexpr qint64 kShortestCellBytes = 4;
        const qint64 cells = (qint64(std::abs(r2 - r1)) + 1) * (qint64(std::abs(c2 - c1)) + 1);
        mSheet.mCells.reserve(
            size_t(std::min({ cells, qint64(4'000'000), mPartBytes / kShortestCellBytes })));
    }

    bool startCell(const XmlScanner& s)
    {
        // One pass over the attributes; the first of a name counts, as attribute() has it.
        QByteArrayView ref, styleValue, t;
        for (qsizetype a = 0; a < s.attributeCount(); ++a) {
            const QByteArrayView name = s.attributeName(a);
            if (name.size() != 1)
                continue;
            QByteArrayView* slot = name[0] == 'r' ? &ref
                : name[0] == 's'                  ? &styleValue
                : name[0] == 't'                  ? &t
                                                  : nullptr;
            if (slot && slot->isNull())
                *slot = s.attributeValue(a);
        }
        if (mRow < 0)
            mRow = 0; // a cell outside any row element: the first row
        if (ref.isNull()) {
            ++mCol;
        } else {
            int r = 0;
            if (!parseCellRef(ref, &r, &mCol)) {
                error = QStringLiteral("bad cell reference \"%1\"").arg(quoted(ref));
                return false;
            }
            mRow = r;
        }
        if (mCol >= Sheet::kMaxCols) {
            error = QStringLiteral("more than %1 columns").arg(Sheet::kMaxCols);
            return false;
        }
        mCell = Sheet::Cell {};
        mCell.key = Sheet::key(mRow, mCol);
        quint64 style = 0;
        mCell.style = toUInt(styleValue, &style) && style < mFormatCount ? quint32(style) : 0;
        if (t.isEmpty() || is(t, "n"))
            mKind = Kind::Number;
        else if (is(t, "s"))
            mKind = Kind::Shared;
        else if (is(t, "inlineStr"))
            mKind = Kind::Inline;
        else if (is(t, "str"))
            mKind = Kind::Str;
        else if (is(t, "b"))
            mKind = Kind::Boolean;
        else if (is(t, "e"))
            mKind = Kind::Error;
        else if (is(t, "d"))
            mKind = Kind::Date;
        else
            mKind = Kind::Other;
        mValue.clear();
        mInline.reset();
        mHasValue = mSawInline = false;
        mInCell = true;
        return true;
    }

    void storeString(QByteArrayView utf8)
    {
        mCell.type = CellString;
        if (!mayHoldEscape(utf8)) {
            mCell.text.offset = mBook.storeUtf8(utf8, &mCell.text.length);
            return;
        }
        const QString t = decodeEscapes(text(utf8));
        mCell.text = { mBook.storeText(t), quint32(t.size()) };
    }

    bool finishCell()
    {
        if (mKind == Kind::Inline && (mSawInline || mHasValue)) {
            storeString(mSawInline ? QByteArrayView(mInline.utf8) : QByteArrayView(mValue));
        } else if (!mHasValue) {
            mCell.type = CellBlank;
        } else {
            switch (mKind) {
            case Kind::Number: {
                double number = 0;
                if (toDouble(mValue, &number)) {
                    mCell.type = CellNumber;
                    mCell.number = number;
                } else {
                    storeString(mValue); // an unreadable number is kept as its text
                }
                break;
            }
            case Kind::Shared: {
                quint64 index = 0;
                if (trimmed(mValue).isEmpty()) {
                    mCell.type = CellBlank; // "<v/>": a string cell without a string
                    break;
                }
                if (!toUInt(mValue, &index) || index >= mShared.size()) {
                    // That cell is lost, not the sheet.
                    mBook.leaveOutCells(mSheet.name(), 1,
                        mStringsDamaged.isEmpty()
                            ? QStringLiteral("shared string index %1 does not exist")
                                  .arg(quoted(mValue))
                            : mStringsDamaged);
                    return true;
                }
                mCell.type = CellString;
                mCell.text = mShared[size_t(index)];
                mSharedUsed = true;
                break;
            }
            case Kind::Boolean:
                mCell.type = CellBoolean;
                mCell.number = isTrue(mValue) ? 1 : 0;
                break;
            case Kind::Error: {
                const QString t = text(trimmed(mValue));
                mCell.type = CellError;
                mCell.error = quint8(Sheet::errorCode(t));
                mCell.text = { mBook.storeText(t), quint32(t.size()) };
                break;
            }
            case Kind::Date: {
                const QString t = text(trimmed(mValue));
                QDateTime dt = QDateTime::fromString(t, Qt::ISODateWithMs);
                if (!dt.isValid())
                    dt = QDateTime(QDate::fromString(t, Qt::ISODate), QTime(0, 0));
                if (dt.isValid()) {
                    mCell.type = CellNumber;
                    mCell.number = packDate(dt.date(), dt.time(), mBook.mDate1904);
                    mCell.flags |= Sheet::FlagDate;
                } else {
                    storeString(mValue);
                }
                break;
            }
            default: // "str", an inline string given as <v>, an unknown type: the text
                storeString(mValue);
                break;
            }
        }
        // A long text is stored with the progress hook asked between its pieces.
        if (mBook.wasStopped())
            return false;
        if (++mCellCount > Book::kMaxCells) {
            error = QStringLiteral("more than %1 cells").arg(Book::kMaxCells);
            mCapped = true;
            return false;
        }
        mSheet.mCells.push_back(mCell);
        return true;
    }

    Book& mBook;
    Sheet& mSheet;
    const std::vector<Sheet::TextRef>& mShared;
    const QString& mStringsDamaged;
    qint64& mCellCount;
    const qint64 mPartBytes; // the most the sheet's part can hold
    const quint32 mFormatCount;
    bool mInSheetData = false, mInCell = false, mInValue = false, mInInline = false;
    bool mHasValue = false, mSawInline = false;
    int mRow = -1, mCol = -1;
    // The row element being read and the last row read whole.
    bool mInRow = false, mSheetDataDone = false, mCapped = false, mSharedUsed = false;
    int mRowElement = -1, mLastRow = -1;
    // Where the cells of the row element being read begin, and where those of the last one
    // read whole end.
    size_t mRowStart = 0, mRowsEnd = 0;
    Kind mKind = Kind::Number;
    Sheet::Cell mCell {};
    TextBuffer mValue;
    StringItemText mInline;
};

class SharedStringsHandler : public XmlHandler
{
public:
    SharedStringsHandler(Book& book, std::vector<Sheet::TextRef>& out)
        : mBook(book)
        , mOut(out)
    {
    }
    bool startElement(QByteArrayView name, const XmlScanner&) override
    {
        if (name == "si") {
            mItem.reset();
            mInItem = true;
        } else if (mInItem) {
            mItem.start(name);
        }
        return true;
    }
    bool endElement(QByteArrayView name) override
    {
        if (name == "si") {
            const QByteArrayView utf8 = mItem.utf8;
            if (mayHoldEscape(utf8)) {
                const QString t = decodeEscapes(text(utf8));
                mOut.push_back({ mBook.storeText(t), quint32(t.size()) });
            } else {
                Sheet::TextRef ref {};
                ref.offset = mBook.storeUtf8(utf8, &ref.length);
                mOut.push_back(ref);
            }
            if (mBook.wasStopped())
                return false;
            mInItem = false;
        } else if (mInItem) {
            mItem.end(name);
        }
        return true;
    }
    bool characters(QByteArrayView t) override
    {
        if (mInItem && mItem.inT)
            mItem.utf8.append(t);
        return true;
    }

private:
    Book& mBook;
    std::vector<Sheet::TextRef>& mOut;
    StringItemText mItem;
    bool mInItem = false;
};

bool XlsxReader::fail(const QString& message)
{
    return mBook.fail(message);
}

bool XlsxReader::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return mBook.failUnreachable(
            QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    if (file.size() == 0)
        return fail(QStringLiteral("Not an Office Open XML workbook: the file is empty"));
    if (file.read(8) == kOleSignature)
        return fail(oleMessage());
    file.close();
    QString error;
    if (!mZip.openFile(path, &error)) {
        const QString message = QStringLiteral("Not an Office Open XML workbook: %1").arg(error);
        return mZip.unreachable() ? mBook.failUnreachable(message) : fail(message);
    }
    return loadPackage();
}

bool XlsxReader::loadData(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return fail(QStringLiteral("Not an Office Open XML workbook: the file is empty"));
    if (bytes.startsWith(kOleSignature))
        return fail(oleMessage());
    QString error;
    if (!mZip.openData(bytes, &error))
        return fail(QStringLiteral("Not an Office Open XML workbook: %1").arg(error));
    return loadPackage();
}

bool XlsxReader::parsePart(
    const QString& part, XmlHandler& handler, QString* why, bool* failedCheck)
{
    XmlScanner scanner(handler);
    QString zipError;
    // UTF-8 streams straight into the scanner; a part in another encoding is gathered whole
    // and converted first. The first chunk tells which.
    bool decided = false;
    TextEncoding encoding;
    QByteArray gathered;
    const bool streamed = mZip.read(
        part,
        [&](const char* data, qsizetype size) {
            if (!mBook.keepGoing())
                return false;
            if (!decided) {
                decided = true;
                if (!xmlEncoding(QByteArrayView(data, size), &encoding, &zipError))
                    return false;
            }
            if (encoding.isNull())
                return scanner.feed(data, size);
            gathered.append(data, size);
            return true;
        },
        &zipError);
    // Bytes that failed the package's check all came; where the caller can say so, they are
    // read to their end like any others.
    const bool unchecked = !streamed && failedCheck && mZip.checkFailed();
    if (unchecked)
        *failedCheck = true;
    // Bytes that no longer read as XML may be bytes the check would catch, but their reading
    // stopped at the damage, before the check: the rest of the part is read to learn it, so
    // that what was read before the damage is not taken as good.
    if (!streamed && !unchecked && failedCheck && !scanner.errorString().isEmpty()
        && !mBook.wasStopped()
        && mZip.failsCheck(
            part, [this] { return mBook.keepGoing(); }, &zipError))
        *failedCheck = true;
    const bool whole = streamed || unchecked;
    if (whole && !encoding.isNull()) {
        const QByteArray utf8 = asUtf8(encoding.decode(gathered));
        gathered.clear();
        scanner.feed(utf8.constData(), utf8.size());
    }
    if (whole && scanner.finish()) {
        if (unchecked)
            *why = zipError.startsWith(part) ? zipError : QStringLiteral("%1: %2").arg(part, zipError);
        return true;
    }
    if (mBook.wasStopped())
        *why = QStringLiteral("The reading was stopped.");
    else if (!scanner.errorString().isEmpty())
        *why = QStringLiteral("%1: %2, line %3")
                   .arg(failedCheck && *failedCheck ? zipError : part, scanner.errorString())
                   .arg(scanner.lineNumber());
    else if (zipError.isEmpty())
        *why = QStringLiteral("%1: cannot be read").arg(part);
    else
        *why = zipError.startsWith(part) ? zipError : QStringLiteral("%1: %2").arg(part, zipError);
    return false;
}

bool XlsxReader::readRelationships(
    const QString& part, QHash<QString, Relationship>* rels, QString* why, bool* failedCheck)
{
    // The part a relationships file speaks for: "xl/_rels/workbook.xml.rels" -> "xl/workbook.xml".
    RelationshipsHandler handler;
    handler.source = part;
    handler.source.replace(QLatin1String("_rels/"), QString());
    handler.source.chop(5);
    QHash<QString, QPair<QString, QString>> found;
    handler.rels = &found;
    if (!parsePart(part, handler, why, failedCheck))
        return false;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        rels->insert(it.key(), { it.value().first, it.value().second });
    return true;
}

bool XlsxReader::readWorkbook(const QString& part, std::vector<SheetEntry>* entries)
{
    WorkbookHandler handler;
    QString why;
    bool failedCheck = false;
    if (!parsePart(part, handler, &why, &failedCheck))
        return fail(why);
    if (failedCheck) {
        // The sheets' names and parts come from here, and the date system of every date.
        mBook.noteFailedCheck({}, Book::FailedCheck::SheetList, why);
        mDateSystemFailedCheck = true;
    }
    mBook.mDate1904 = handler.date1904;
    for (const auto& s : std::as_const(handler.sheets))
        entries->push_back({ s.first, s.second });
    return true;
}

bool XlsxReader::readSharedStrings(const QString& part)
{
    SharedStringsHandler handler(mBook, mSharedStrings);
    QString why;
    const bool read = parsePart(part, handler, &why, &mStringsFailedCheck);
    if (mStringsFailedCheck)
        qDebug().noquote() << QStringLiteral("Workbook %1: the shared strings failed the check: %2")
                                  .arg(mBook.path(), why);
    if (read)
        return true;
    // A stop, or a table that unpacks beyond the caps, is no damage to read past.
    if (mBook.wasStopped() || mZip.capped())
        return fail(why);
    // A damaged table keeps the strings before the damage; a cell that names one after it is
    // left out when its sheet is read.
    qDebug().noquote()
        << QStringLiteral("Workbook %1: the shared strings end early: %2").arg(mBook.path(), why);
    mStringsDamaged = why;
    return true;
}

bool XlsxReader::readStyles(const QString& part)
{
    StylesHandler handler;
    handler.customFormats = &mBook.mCustomFormats;
    QString why;
    if (!parsePart(part, handler, &why, &mStylesFailedCheck))
        return fail(why);
    if (mStylesFailedCheck)
        qDebug().noquote() << QStringLiteral("Workbook %1: the styles failed the check: %2")
                                  .arg(mBook.path(), why);
    for (int id : handler.xfFormats)
        mBook.addFormat(id);
    return true;
}

bool XlsxReader::readWorksheet(const QString& part, QString* problem)
{
    Sheet& sheet = *mBook.mSheets.back();
    SheetHandler handler(
        mBook, sheet, mSharedStrings, mStringsDamaged, mCellCount, mZip.inflatedSizeBound(part));
    sheet.mDirty = true;
    QString why;
    bool failedCheck = false;
    const bool read = parsePart(part, handler, &why, &failedCheck);
    // Values from bytes that failed the check stay on show, and the user is told they may be
    // wrong: the sheet's own, and the texts it took from shared strings that failed it.
    const auto noteFailedChecks = [&] {
        if (failedCheck)
            mBook.noteFailedCheck(sheet.name(), Book::FailedCheck::SheetCells, why);
        if (mStringsFailedCheck && handler.sharedStringsUsed())
            mBook.noteFailedCheck(sheet.name(), Book::FailedCheck::SharedStrings, QString());
        noteBookChecks(sheet);
    };
    if (read) {
        noteFailedChecks();
        return true;
    }
    // A stop, or a sheet beyond the caps, is no damage to read past. On failure the book
    // drops its sheets, this one included: touch nothing after.
    if (mBook.wasStopped() || mZip.capped() || handler.capped())
        return fail(why);
    // Damage costs the rows from where it was met on; the rows before it are whole.
    const int fromRow = handler.keepWholeRows();
    if (fromRow == 0) {
        qDebug().noquote() << QStringLiteral("Workbook %1: sheet \"%2\" damaged after its rows: %3")
                                  .arg(mBook.path(), sheet.name(), why);
    } else if (!mBook.keepRowsBefore(&sheet, fromRow, why)) {
        *problem = why;
        return true; // the sheet is gone
    }
    noteFailedChecks();
    return true;
}

void XlsxReader::noteBookChecks(const Sheet& sheet)
{
    if (!mStylesFailedCheck && !mDateSystemFailedCheck)
        return;
    bool numbers = false, dates = false;
    for (const Sheet::Cell& cell : sheet.mCells) {
        if (cell.type != CellNumber)
            continue;
        numbers = true;
        // A date the sheet gives as text was made with the date system it is shown with.
        const Format* format = mBook.formatAt(cell.style);
        dates = dates
            || (!(cell.flags & Sheet::FlagDate) && format && format->isDate()
                && mBook.numberFormat(format->numFormat()).showsDate(cell.number, false));
        if (dates || !mDateSystemFailedCheck)
            break;
    }
    if (numbers && mStylesFailedCheck)
        mBook.noteFailedCheck(sheet.name(), Book::FailedCheck::NumberFormats, QString());
    if (dates && mDateSystemFailedCheck)
        mBook.noteFailedCheck(sheet.name(), Book::FailedCheck::DateSystem, QString());
}

QString XlsxReader::workbookPart()
{
    // The workbook part, as the package's relationships name it. Relationships that cannot be
    // read are no reason to give up: the workbook part is where Excel always puts it.
    const QString root = QStringLiteral("_rels/.rels");
    QString problem;
    if (mZip.contains(root)) {
        QHash<QString, Relationship> rootRels;
        bool failedCheck = false;
        if (readRelationships(root, &rootRels, &problem, &failedCheck)) {
            for (const Relationship& rel : std::as_const(rootRels))
                if (typeIs(rel.type, QLatin1String("/officeDocument"))
                    && mZip.contains(rel.target)) {
                    if (failedCheck)
                        mBook.noteFailedCheck({}, Book::FailedCheck::PartLinks, problem);
                    return rel.target;
                }
        } else if (mBook.wasStopped()) {
            fail(problem);
            return {};
        } else {
            qDebug().noquote() << QStringLiteral("Workbook %1: %2").arg(mBook.path(), problem);
        }
    }
    if (mZip.contains(QStringLiteral("xl/workbook.xml")))
        return QStringLiteral("xl/workbook.xml");
    fail(problem.isEmpty()
            ? QStringLiteral("Not an Office Open XML workbook: the package has no workbook part")
            : QStringLiteral("Not an Office Open XML workbook: %1").arg(problem));
    return {};
}

bool XlsxReader::loadPackage()
{
    const QString workbookPart = this->workbookPart();
    if (workbookPart.isEmpty())
        return false;

    std::vector<SheetEntry> entries;
    if (!readWorkbook(workbookPart, &entries))
        return false;
    QHash<QString, Relationship> rels;
    const QString relsPart = relsPartFor(workbookPart);
    QString relsProblem;
    bool relsFailedCheck = false;
    if (mZip.contains(relsPart)
        && !readRelationships(relsPart, &rels, &relsProblem, &relsFailedCheck))
        return fail(relsProblem);
    if (relsFailedCheck)
        mBook.noteFailedCheck({}, Book::FailedCheck::PartLinks, relsProblem);

    QString stylesPart, stringsPart;
    for (const Relationship& rel : std::as_const(rels)) {
        if (typeIs(rel.type, QLatin1String("/styles")))
            stylesPart = rel.target;
        else if (typeIs(rel.type, QLatin1String("/sharedStrings")))
            stringsPart = rel.target;
    }
    if (!stringsPart.isEmpty() && mZip.contains(stringsPart) && !readSharedStrings(stringsPart))
        return false;
    if (!stylesPart.isEmpty() && mZip.contains(stylesPart) && !readStyles(stylesPart))
        return false;
    if (mBook.mFormats.empty())
        mBook.addFormat(0); // every cell that exists has a format

    const int sheets = int(entries.size());
    int entryNumber = 0;
    QString firstProblem;
    for (const SheetEntry& entry : entries) {
        mBook.setReading(++entryNumber, sheets);
        // A sheet whose cells cannot be found is left out; the others are read.
        const auto rel = entry.relId.isEmpty() ? rels.constEnd() : rels.constFind(entry.relId);
        QString problem;
        if (rel == rels.constEnd())
            problem = entry.relId.isEmpty()
                ? QStringLiteral("%1: sheet \"%2\" names no part").arg(workbookPart, entry.name)
                : QStringLiteral("%1: sheet \"%2\" has no part (relationship \"%3\" missing)")
                      .arg(workbookPart, entry.name, entry.relId);
        else if (typeIs(rel->type, QLatin1String("/worksheet")) && !mZip.contains(rel->target))
            problem
                = QStringLiteral("%1: part missing (sheet \"%2\")").arg(rel->target, entry.name);
        if (!problem.isEmpty()) {
            mBook.leaveOutSheet(entry.name, problem);
            if (firstProblem.isEmpty())
                firstProblem = problem;
            continue;
        }
        mBook.mSheets.push_back(std::unique_ptr<Sheet>(new Sheet(&mBook, entry.name)));
        // Chart and dialog sheets hold no cells; they keep their place in the sheet order.
        if (!typeIs(rel->type, QLatin1String("/worksheet")))
            continue;
        if (!readWorksheet(rel->target, &problem))
            return false;
        if (firstProblem.isEmpty())
            firstProblem = problem;
    }
    // Only a workbook with nothing readable is refused.
    if (mBook.mSheets.empty() && !firstProblem.isEmpty())
        return fail(firstProblem);
    return true;
}

} // namespace xl
