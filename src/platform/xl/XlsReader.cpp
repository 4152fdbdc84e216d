#include "platform/xl/XlsReader.h"

#include "platform/xl/Book.h"
#include "platform/xl/CompoundFile.h"
#include "platform/xl/DateSerial.h"
#include "platform/xl/NumberFormat.h"

#include <QDebug>
#include <QFile>
#include <algorithm>
#include <cstring>

namespace xl
{

namespace
{

// Record types, as the format numbers them.
enum : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecFilePass = 0x002F,
    RecContinue = 0x003C,
    RecCodePage = 0x0042,
    RecBoundSheet = 0x0085,
    RecMulRk = 0x00BD,
    RecMulBlank = 0x00BE,
    RecRString = 0x00D6,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecDimensions = 0x0200,
    RecBlank = 0x0201,
    RecNumber = 0x0203,
    RecLabel = 0x0204,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecRk = 0x027E,
    RecDbCell = 0x00D7,
    RecWindow2 = 0x023E,
    RecFormula4 = 0x0406,
    RecFormat = 0x041E,
    RecBof = 0x0809,
};

enum : quint16 { BofGlobals = 0x0005, BofWorksheet = 0x0010 };

constexpr qsizetype kMaxFileBytes = qsizetype(1) << 30;
// Charts inside sheets nest one level; anything deeper is no workbook Excel wrote.
constexpr int kMaxNesting = 8;

QString zipMessage()
{
    return QStringLiteral("Not an .xls workbook: the file is a zip package (an .xlsx workbook?)");
}

// The BOF record types of Excel 2.x to 4.0, whose files are a bare record stream.
bool isOldExcelBof(quint16 type)
{
    return type == 0x0009 || type == 0x0209 || type == 0x0409;
}

QString oldExcelMessage()
{
    return QStringLiteral(
        "it is an Excel 2.x-4.0 workbook, which cannot be read; save it in a newer format");
}

double rkNumber(quint32 rk)
{
    double value;
    if (rk & 2) {
        value = double(qint32(rk) >> 2);
    } else {
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        memcpy(&value, &bits, sizeof value);
    }
    return (rk & 1) ? value / 100 : value;
}

// The code pages BIFF5 workbooks declare, by the names the converters know them by.
const char* codePageName(quint16 codePage)
{
    switch (codePage) {
    case 437:
        return "IBM437";
    case 737:
        return "ibm-737";
    case 775:
        return "IBM775";
    case 850:
        return "IBM850";
    case 852:
        return "IBM852";
    case 855:
        return "IBM855";
    case 857:
        return "IBM857";
    case 860:
        return "IBM860";
    case 861:
        return "IBM861";
    case 862:
        return "IBM862";
    case 863:
        return "IBM863";
    case 864:
        return "IBM864";
    case 865:
        return "IBM865";
    case 866:
        return "IBM866";
    case 869:
        return "IBM869";
    case 874:
        return "windows-874";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 949:
        return "windows-949";
    case 950:
        return "Big5";
    case 1250:
    case 1251:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258: {
        static const char* const names[]
            = { "windows-1250", "windows-1251", nullptr, "windows-1253", "windows-1254",
                  "windows-1255", "windows-1256", "windows-1257", "windows-1258" };
        return names[codePage - 1250];
    }
    case 10000:
    case 32768:
        return "macintosh";
    default:
        // 1252, 367 (ASCII, which Windows-1252 contains), 32769 and anything unknown.
        return "windows-1252";
    }
}

} // namespace

// The records of a stream one after the other; CONTINUE records travel with the record they
// continue.
class BiffRecords
{
public:
    explicit BiffRecords(ByteView stream)
        : mStream(stream)
    {
    }

    // The next record; false at the end of the stream or at a record that runs past it.
    bool next()
    {
        if (!take(&mType, &mBody))
            return false;
        mOffset = mPos - 4 - mBody.size();
        mContinued = false;
        if (!nextIsContinue())
            return true;
        mParts.assign(1, mBody);
        mContinued = true;
        while (nextIsContinue()) {
            quint16 type;
            ByteView body;
            if (!take(&type, &body))
                return false;
            mParts.push_back(body);
        }
        return true;
    }
    quint16 type() const { return mType; }
    ByteView body() const { return mBody; }
    // The body and the bodies of the CONTINUE records after it.
    const std::vector<ByteView>& parts() const
    {
        if (!mContinued)
            mParts.assign(1, mBody);
        return mParts;
    }
    quint32 offset() const { return quint32(mOffset); }
    // A record header promised more bytes than the stream holds.
    bool broken() const { return mBroken; }
    // Of that record: its type and the bytes of its body the stream does hold.
    quint16 brokenType() const { return mBrokenType; }
    ByteView brokenBody() const { return mBrokenBody; }

private:
    bool nextIsContinue() const
    {
        return mStream.has(mPos, 4) && mStream.bytes()[mPos] == (RecContinue & 0xFF)
            && mStream.bytes()[mPos + 1] == (RecContinue >> 8);
    }
    bool take(quint16* type, ByteView* body)
    {
        if (!mStream.has(mPos, 4))
            return false; // a few bytes of padding at the end are no record
        const uchar* header = mStream.bytes() + mPos;
        const quint16 size = quint16(header[2] | (header[3] << 8));
        if (!mStream.has(mPos + 4, size)) {
            mBroken = true;
            mBrokenType = quint16(header[0] | (header[1] << 8));
            mBrokenBody = mStream.from(mPos + 4);
            return false;
        }
        *type = quint16(header[0] | (header[1] << 8));
        *body = ByteView(mStream.data() + mPos + 4, size);
        mPos += 4 + size;
        return true;
    }

    ByteView mStream;
    qsizetype mPos = 0;
    qsizetype mOffset = 0;
    quint16 mType = 0;
    ByteView mBody;
    bool mContinued = false;
    mutable std::vector<ByteView> mParts;
    bool mBroken = false;
    quint16 mBrokenType = 0;
    ByteView mBrokenBody;
};

// A record body and its continuations read as one run of bytes. Where the characters of a
// string run on into the next part, that part begins with a fresh flags byte giving the
// width of the characters that follow.
class BiffSegments
{
public:
    BiffSegments(const std::vector<ByteView>& parts, qsizetype start)
        : mParts(parts)
    {
        enter(0);
        skip(start);
    }

    bool ok() const { return mOk; }
    bool atEnd()
    {
        settle();
        return mPart >= mParts.size();
    }

    quint8 u8()
    {
        if (mAt < mSize)
            return mData[mAt++];
        settle();
        if (mAt >= mSize) {
            mOk = false;
            return 0;
        }
        return mData[mAt++];
    }
    quint16 u16()
    {
        if (mSize - mAt >= 2) {
            mAt += 2;
            return quint16(mData[mAt - 2] | (mData[mAt - 1] << 8));
        }
        const quint8 low = u8();
        return quint16(low | (u8() << 8));
    }
    quint32 u32()
    {
        const quint16 low = u16();
        return quint32(low) | (quint32(u16()) << 16);
    }
    void skip(qint64 n)
    {
        while (n > 0 && mOk) {
            settle();
            if (mAt >= mSize) {
                mOk = false;
                return;
            }
            const qint64 step = std::min<qint64>(n, mSize - mAt);
            mAt += step;
            n -= step;
        }
    }

    // count characters, one byte each (the low byte of UTF-16) or two, into out.
    bool chars(quint32 count, bool wide, char16_t* out)
    {
        while (count > 0 && mOk) {
            if (mAt < mSize) {
                const uchar* p = mData + mAt;
                const qsizetype avail = mSize - mAt;
                const qsizetype n = std::min<qsizetype>(count, wide ? avail / 2 : avail);
                if (n == 0) {
                    mOk = false; // half a character
                    break;
                }
                if (wide) {
                    for (qsizetype i = 0; i < n; ++i)
                        out[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
                } else {
                    for (qsizetype i = 0; i < n; ++i)
                        out[i] = p[i];
                }
                out += n;
                count -= quint32(n);
                mAt += wide ? 2 * n : n;
                continue;
            }
            // The characters go on in the next part, after a flags byte of its own.
            if (mPart + 1 >= mParts.size() || mParts[mPart + 1].isEmpty()) {
                mOk = false;
                break;
            }
            enter(mPart + 1);
            wide = mData[0] & 1;
            mAt = 1;
        }
        return mOk;
    }

private:
    void enter(size_t part)
    {
        mPart = part;
        mAt = 0;
        mData = part < mParts.size() ? mParts[part].bytes() : nullptr;
        mSize = part < mParts.size() ? mParts[part].size() : 0;
    }
    // Steps over parts that are used up.
    void settle()
    {
        while (mAt >= mSize && mPart < mParts.size())
            enter(mPart + 1);
    }

    const std::vector<ByteView>& mParts;
    size_t mPart = 0;
    const uchar* mData = nullptr;
    qsizetype mSize = 0;
    qsizetype mAt = 0;
    bool mOk = true;
};

struct XlsReader::Parts {
    const BiffRecords& in;
    ByteView body() const { return in.body(); }
    const std::vector<ByteView>& all() const { return in.parts(); }
};

// Most frequent first: the table is searched once per record.
const XlsReader::Rule XlsReader::kCellRules[] = {
    { RecLabelSst, 10, true, &XlsReader::onLabelSst },
    { RecRk, 10, true, &XlsReader::onRk },
    { RecNumber, 14, true, &XlsReader::onNumber },
    { RecMulRk, 6, true, &XlsReader::onMulRk },
    { RecBlank, 6, false, &XlsReader::onBlank },
    { RecMulBlank, 6, false, &XlsReader::onMulBlank },
    { RecFormula, 20, true, &XlsReader::onFormula },
    { RecString, 2, false, &XlsReader::onString },
    { RecLabel, 8, true, &XlsReader::onLabel },
    { RecRString, 8, true, &XlsReader::onLabel },
    { RecBoolErr, 8, true, &XlsReader::onBoolErr },
    { RecDimensions, 8, false, &XlsReader::onDimensions },
    // The formula record of Excel 4.0, which some writers still use; its cached result is
    // where the later record has it.
    { RecFormula4, 16, true, &XlsReader::onFormula },
    { 0, 0, false, nullptr },
};

const XlsReader::Rule XlsReader::kGlobalRules[] = {
    { RecXf, 4, false, &XlsReader::onCellFormat },
    { RecFormat, 3, false, &XlsReader::onFormat },
    { RecBoundSheet, 7, false, &XlsReader::onBoundSheet },
    { RecSst, 8, false, &XlsReader::onSharedStrings },
    { RecCodePage, 2, false, &XlsReader::onCodePage },
    { RecDateMode, 2, false, &XlsReader::onDateMode },
    { RecFilePass, 0, false, &XlsReader::onFilePass },
    { 0, 0, false, nullptr },
};

bool XlsReader::dispatch(const Rule* rules, const Parts& record)
{
    const quint16 type = record.in.type();
    for (; rules->handle; ++rules)
        if (rules->type == type) {
            if (record.body().size() >= rules->minSize)
                return (this->*rules->handle)(record);
            ++mPassedOver;
            if (rules->holdsValue)
                leaveOutCell(QStringLiteral("a cell record (type 0x%1) too short for its kind")
                                 .arg(type, 4, 16, QLatin1Char('0')));
            return true;
        }
    return true;
}

void XlsReader::leaveOutCell(const QString& why)
{
    if (mSheet)
        mBook.leaveOutCells(mSheet->name(), 1, why);
}

XlsReader::XlsReader(Book& book)
    : mBook(book)
    , mCodePage(codePageName(1252))
{
}

XlsReader::~XlsReader() = default;

bool XlsReader::fail(const QString& why)
{
    return mBook.fail(QStringLiteral("Cannot read the .xls workbook: %1").arg(why));
}

bool XlsReader::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return mBook.failUnreachable(
            QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    if (file.size() > kMaxFileBytes)
        return fail(QStringLiteral("the file is too large (more than 1 GB)"));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return mBook.failUnreachable(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return loadData(bytes);
}

bool XlsReader::loadData(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return fail(QStringLiteral("the file is empty"));
    if (bytes.size() > kMaxFileBytes)
        return fail(QStringLiteral("the file is too large (more than 1 GB)"));
    if (bytes.startsWith("PK"))
        return mBook.fail(zipMessage());
    if (!bytes.startsWith(CompoundFile::kSignature)) {
        if (isOldExcelBof(ByteView(bytes).u16(0)))
            return fail(oldExcelMessage());
        if (bytes.trimmed().startsWith('<'))
            return fail(QStringLiteral(
                "it is an HTML or XML file named .xls, not an Excel 97-2003 workbook"));
        return fail(
            QStringLiteral("it is not an Excel 97-2003 workbook (no compound file header)"));
    }
    CompoundFile container;
    QString error;
    if (!container.open(bytes, &error))
        return fail(error);
    const QStringList streams = container.rootStreams();
    auto has = [&streams](const char* name) {
        return streams.contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    QString name;
    if (has("Workbook"))
        name = QStringLiteral("Workbook");
    else if (has("Book"))
        name = QStringLiteral("Book");
    else if (has("EncryptedPackage"))
        return mBook.fail(QStringLiteral(
            "The workbook is encrypted (password protected): an encrypted .xlsx inside a "
            "compound file"));
    else
        return fail(QStringLiteral("the compound file holds no workbook stream"));
    QByteArray storage;
    ByteView stream;
    if (!container.readRootStream(name, &storage, &stream, &error))
        return fail(error);
    if (!readStream(stream, name == QLatin1String("Workbook")))
        return mEncrypted ? mBook.fail(mError) : fail(mError);
    if (mPassedOver > 0)
        qDebug().noquote() << QStringLiteral(
            "%1 damaged record(s) of the .xls workbook passed over")
                                  .arg(mPassedOver);
    return true;
}

bool XlsReader::readStream(ByteView stream, bool biff8Stream)
{
    mStreamSize = stream.size();
    BiffRecords in { stream };
    if (!in.next() || in.type() != RecBof) {
        mError = isOldExcelBof(in.type())
            ? oldExcelMessage()
            : QStringLiteral("the workbook stream does not begin with a BOF record");
        return false;
    }
    const quint16 version = in.body().u16(0);
    mBiff8 = version == 0x0600 ? true : version == 0x0500 ? false : biff8Stream;
    if (in.body().u16(2) != BofGlobals) {
        mError = QStringLiteral("the workbook stream does not begin with the workbook globals");
        return false;
    }
    if (!readGlobals(in))
        return false;
    makeFormats();

    // Each sheet's records begin where its BOUNDSHEET says; a writer that got the position
    // wrong still wrote the sheets in order.
    size_t left = mSheets.size();
    while (left > 0 && in.next()) {
        if (in.type() != RecBof)
            continue;
        mBook.setReading(int(mSheets.size() - left) + 1, int(mSheets.size()));
        // Asked before each sheet as well: a workbook of thousands of small sheets never
        // reaches the count within one, yet takes long as a whole.
        if (!mBook.keepGoing()) {
            mError = QStringLiteral("the reading was stopped");
            return false;
        }
        const size_t index = sheetAt(in.offset());
        Sheet* sheet = index < mSheets.size() ? mSheets[index].sheet : nullptr;
        if (index < mSheets.size())
            --left;
        if (!readSubstream(in, sheet, in.body().u16(2) == BofWorksheet))
            return false;
    }
    // A sheet whose records are not there is left out; only a workbook with none is refused.
    for (const SheetEntry& entry : mSheets)
        if (!entry.read && entry.sheet) {
            const QString problem
                = QStringLiteral("sheet \"%1\" is missing from the workbook stream")
                      .arg(entry.sheet->name());
            if (mFirstProblem.isEmpty())
                mFirstProblem = problem;
            mBook.dropSheet(entry.sheet, problem);
        }
    if (mBook.mSheets.empty() && !mFirstProblem.isEmpty()) {
        mError = mFirstProblem;
        return false;
    }
    for (const auto& s : mBook.mSheets)
        s->mDirty = true;
    return true;
}

bool XlsReader::readGlobals(BiffRecords& in)
{
    const Parts parts { in };
    while (in.next()) {
        if (in.type() == RecEof)
            return true;
        if (!dispatch(kGlobalRules, parts))
            return false;
    }
    mError = in.broken() ? QStringLiteral("a record of the workbook globals runs past the end")
                         : QStringLiteral("the workbook globals have no end (EOF record)");
    return false;
}

bool XlsReader::readSubstream(BiffRecords& in, Sheet* sheet, bool worksheet)
{
    mSheet = worksheet ? sheet : nullptr;
    mPending = false;
    const Parts parts { in };
    int depth = 1;
    // Asked every few thousand records: a record costs a fraction of a microsecond.
    constexpr unsigned kRecordsPerAsk = 4096;
    unsigned records = 0;
    // The last record of the sheet read (or begun); a chart inside it counts as its BOF.
    quint16 last = 0;
    // Whether a record that comes only after the whole cell table was read since the last
    // cell record: the records after it may break off, the rows are whole.
    bool tableRead = false;
    while (in.next()) {
        if (++records % kRecordsPerAsk == 0 && !mBook.keepGoing()) {
            mError = QStringLiteral("the reading was stopped");
            return false;
        }
        const quint16 type = in.type();
        last = depth > 1 ? quint16(RecBof) : type;
        if (last != RecDbCell && endsCellTable(last))
            tableRead = true;
        else if (tableRead && isCellRecord(type))
            tableRead = false;
        if (type == RecBof) {
            if (++depth > kMaxNesting) {
                last = 0; // no workbook nests so deep: these records tell nothing
                tableRead = false;
                break;
            }
            continue;
        }
        if (type == RecEof) {
            if (--depth == 0)
                return flushPending();
            continue;
        }
        if (depth != 1 || !mSheet)
            continue;
        if (!dispatch(kCellRules, parts))
            return false;
    }
    const QString name = sheet ? sheet->name() : QString();
    // The cut record tells where the break is once its header is there; a cut CONTINUE
    // belongs to the record before it.
    if (in.broken()) {
        last = in.brokenType() == RecContinue ? in.type() : in.brokenType();
        if (isCellRecord(last))
            tableRead = false;
    }
    const QString why = depth > kMaxNesting
        ? QStringLiteral("sheet \"%1\": its records are nested too deeply").arg(name)
        : in.broken() ? QStringLiteral("sheet \"%1\": a record runs past the end").arg(name)
                      : QStringLiteral("sheet \"%1\": the records end without an EOF").arg(name);
    if (!mSheet) {
        mPending = false;
        return true;
    }
    return keepWholeRows(in, last, tableRead, why);
}

bool XlsReader::endsCellTable(quint16 type)
{
    // A sheet's cells come first, row by row in blocks each closed by a DBCELL; the window
    // settings, drawings, notes, merged cells, links and validations follow them. A chart
    // inside the sheet comes after its cells too.
    switch (type) {
    case RecDbCell:
    case RecWindow2:
    case RecBof:
    case RecEof:
    case 0x001C: // NOTE
    case 0x001D: // SELECTION
    case 0x0041: // PANE
    case 0x005D: // OBJ
    case 0x00A0: // SCL
    case 0x00E5: // MERGEDCELLS
    case 0x00EC: // MSODRAWING
    case 0x00EF: // PHONETICINFO
    case 0x01B0: // CONDFMT
    case 0x01B1: // CF
    case 0x01B2: // DVAL
    case 0x01B6: // TXO
    case 0x01B8: // HLINK
    case 0x01BA: // CODENAME
    case 0x01BE: // DV
    case 0x0862: // SHEETEXT
    case 0x088B: // PLV
        return true;
    default:
        return false;
    }
}

bool XlsReader::isCellRecord(quint16 type)
{
    return type != RecDimensions
        && std::any_of(std::begin(kCellRules), std::end(kCellRules),
            [type](const Rule& rule) { return rule.handle && rule.type == type; });
}

bool XlsReader::keepWholeRows(
    const BiffRecords& in, quint16 last, bool tableRead, const QString& why)
{
    // Cell records come row by row. A cell record cut off says in which row the damage is.
    // Records that come only after the cells say the rows read are whole: after a DBCELL the
    // next rows may be gone, after any other the cell table was read whole, also when more
    // records followed before the break. Elsewhere the break is among the cell records, and
    // the row of the last cell read may lack the cells after it.
    const quint16 broken = in.broken() ? in.brokenType() : 0;
    const bool cellCutOff
        = in.brokenBody().size() >= 2 && broken != RecString && isCellRecord(broken);
    const bool tableWhole
        = !cellCutOff && (tableRead || (last != RecDbCell && endsCellTable(last)));
    const bool rowsWhole = tableWhole || (!cellCutOff && last == RecDbCell);
    // A formula's text would have come right after it: the cell stays, as at a sheet's end.
    if (!rowsWhole)
        mPending = false;
    else if (!flushPending())
        return false;
    if (tableWhole) {
        qDebug().noquote() << QStringLiteral("%1, after its cells").arg(why);
        mSheet = nullptr;
        return true;
    }
    BigArray<Sheet::Cell>& cells = mSheet->mCells;
    size_t kept = 0;
    int fromRow = 0;
    if (!cells.empty()) {
        fromRow = cellCutOff ? int(in.brokenBody().u16(0))
                             : Sheet::rowOf(cells.back()) + (rowsWhole ? 1 : 0);
        for (size_t i = 0; i < cells.size(); ++i)
            if (Sheet::rowOf(cells[i]) < fromRow)
                cells[kept++] = cells[i];
        mCellCount -= qint64(cells.size() - kept);
        cells.resize(kept);
    }
    if (!mBook.keepRowsBefore(mSheet, fromRow + 1, why) && mFirstProblem.isEmpty())
        mFirstProblem = why;
    mSheet = nullptr;
    return true;
}

size_t XlsReader::sheetAt(quint32 position)
{
    const auto it = mSheetAt.constFind(position);
    size_t index = it != mSheetAt.constEnd() ? it.value() : mSheets.size();
    if (index >= mSheets.size() || mSheets[index].read) {
        while (mNextSheet < mSheets.size() && mSheets[mNextSheet].read)
            ++mNextSheet;
        index = mNextSheet;
    }
    if (index < mSheets.size())
        mSheets[index].read = true;
    return index;
}

void XlsReader::makeFormats()
{
    for (int id : mCellFormats)
        mBook.addFormat(id);
    if (mBook.mFormats.empty())
        mBook.addFormat(0); // every cell that exists has a format
    mFormatCount = quint32(mBook.mFormats.size());
}

// ---- text

QString XlsReader::unicodeText(BiffSegments& in, quint32 chars, bool* ok)
{
    const bool wide = in.u8() & 1;
    QString text(qsizetype(chars), Qt::Uninitialized);
    *ok = in.ok() && in.chars(chars, wide, reinterpret_cast<char16_t*>(text.data()));
    return *ok ? text : QString();
}

Sheet::TextRef XlsReader::storeChars(BiffSegments& in, quint32 chars, bool wide, bool* ok)
{
    Book::TextStore& store = mBook.mText;
    const Sheet::TextRef ref { quint32(store.size), chars };
    char16_t* out = store.reserveMore(chars);
    *ok = in.ok() && in.chars(chars, wide, out);
    if (!*ok)
        return {};
    store.size += chars;
    return ref;
}

Sheet::TextRef XlsReader::storeUnicode(BiffSegments& in, quint32 chars, bool* ok)
{
    const bool wide = in.u8() & 1;
    return storeChars(in, chars, wide, ok);
}

QString XlsReader::codePageText(ByteView bytes)
{
    mCodePage.resetState();
    return mCodePage.decode(QByteArrayView(bytes.data(), bytes.size()));
}

Sheet::TextRef XlsReader::storeCodePage(ByteView bytes)
{
    const QString text = codePageText(bytes);
    return { mBook.storeText(text), quint32(text.size()) };
}

bool XlsReader::readCellText(const Parts& r, qsizetype at, Sheet::TextRef* text)
{
    if (!mBiff8) {
        const quint16 chars = r.body().u16(at);
        const ByteView bytes = r.body().mid(at + 2, chars);
        if (bytes.size() != chars)
            return false;
        *text = storeCodePage(bytes);
        return true;
    }
    BiffSegments in(r.all(), at);
    const quint16 chars = in.u16();
    bool ok = in.ok();
    if (ok)
        *text = storeUnicode(in, chars, &ok);
    return ok;
}

// ---- workbook globals

bool XlsReader::onCodePage(const Parts& r)
{
    mCodePage = QStringDecoder(codePageName(r.body().u16(0)));
    if (!mCodePage.isValid())
        mCodePage = QStringDecoder(codePageName(1252));
    return true;
}

bool XlsReader::onDateMode(const Parts& r)
{
    mBook.mDate1904 = r.body().u16(0) != 0;
    return true;
}

bool XlsReader::onFilePass(const Parts&)
{
    mError = QStringLiteral("The .xls workbook is encrypted (password protected)");
    mEncrypted = true;
    return false;
}

bool XlsReader::onBoundSheet(const Parts& r)
{
    const ByteView body = r.body();
    const quint32 position = body.u32(0);
    if (!mSheetAt.contains(position))
        mSheetAt.insert(position, mSheets.size());
    // Visual Basic modules of Excel 5 are no sheets a user sees; their records are passed over.
    if (body.u8(5) == 6) {
        mSheets.push_back({ position, nullptr });
        return true;
    }
    const quint8 chars = body.u8(6);
    QString name;
    if (mBiff8) {
        BiffSegments in(r.all(), 7);
        bool ok = false;
        name = unicodeText(in, chars, &ok);
    } else {
        name = codePageText(body.mid(7, std::min<qsizetype>(chars, body.size() - 7)));
    }
    mBook.mSheets.push_back(std::unique_ptr<Sheet>(new Sheet(&mBook, name)));
    mSheets.push_back({ position, mBook.mSheets.back().get() });
    return true;
}

bool XlsReader::onSharedStrings(const Parts& r)
{
    // A string's header may be continued without a flags byte; only its characters get one.
    BiffSegments in(r.all(), 8);
    qint64 bytes = 0;
    for (const ByteView& part : r.all())
        bytes += part.size();
    mShared.reserve(size_t(std::min<qint64>(r.body().u32(4), bytes / 3)));
    // No string has more characters than bytes: room for all of them at once.
    mBook.mText.reserveMore(bytes);
    while (!in.atEnd()) {
        const quint16 chars = in.u16();
        const quint8 flags = in.u8();
        const quint16 runs = (flags & 8) ? in.u16() : 0;
        const quint32 extra = (flags & 4) ? in.u32() : 0;
        if (!in.ok())
            break;
        bool ok = false;
        const Sheet::TextRef ref = storeChars(in, chars, flags & 1, &ok);
        if (!ok) {
            // A damaged table: the strings read so far stand, a cell naming a later one is
            // left out.
            mSharedDamaged = QStringLiteral(
                "the shared string table is damaged at string %1 (%2 characters claimed)")
                                 .arg(mShared.size())
                                 .arg(chars);
            break;
        }
        mShared.push_back(ref);
        in.skip(qint64(runs) * 4);
        in.skip(extra);
        if (!in.ok()) {
            mSharedDamaged = QStringLiteral(
                "the shared string table is damaged after string %1 (its formatting runs past "
                "the table)")
                                 .arg(mShared.size() - 1);
            break;
        }
    }
    return true;
}

bool XlsReader::onFormat(const Parts& r)
{
    const ByteView body = r.body();
    const int id = body.u16(0);
    QString code;
    if (mBiff8) {
        BiffSegments in(r.all(), 2);
        const quint16 chars = in.u16();
        bool ok = in.ok();
        if (ok)
            code = unicodeText(in, chars, &ok);
        if (!ok)
            return true;
    } else {
        const quint8 chars = body.u8(2);
        code = codePageText(body.mid(3, std::min<qsizetype>(chars, body.size() - 3)));
    }
    mBook.mCustomFormats.insert(id, code);
    return true;
}

bool XlsReader::onCellFormat(const Parts& r)
{
    mCellFormats.push_back(r.body().u16(2));
    return true;
}

// ---- cells

Sheet::Cell XlsReader::cellAt(int row, int col, quint16 style) const
{
    Sheet::Cell cell {};
    cell.key = Sheet::key(row, col);
    cell.style = style < mFormatCount ? style : 0;
    return cell;
}

Sheet::Cell XlsReader::cellAt(ByteView body) const
{
    return cellAt(body.u16(0), body.u16(2), body.u16(4));
}

template <typename Fill>
bool XlsReader::pushRun(ByteView body, qsizetype count, qsizetype step, Fill fill)
{
    // Row, first column, then per cell its format and step - 2 bytes of value.
    const int row = body.u16(0);
    const int first = body.u16(2);
    for (qsizetype i = 0; i < count && first + i < Sheet::kMaxCols; ++i) {
        Sheet::Cell cell = cellAt(row, int(first + i), body.u16(4 + step * i));
        fill(cell, i);
        if (!pushCell(cell))
            return false;
    }
    return true;
}

bool XlsReader::flushPending()
{
    if (!mPending)
        return true;
    mPending = false;
    // The STRING record with the formula's text never came: an empty text.
    return pushCell(mPendingCell);
}

bool XlsReader::pushCell(const Sheet::Cell& cell)
{
    if (mPending && !flushPending())
        return false;
    if (Sheet::colOf(cell) >= Sheet::kMaxCols)
        return true;
    if (++mCellCount > Book::kMaxCells) {
        mError = QStringLiteral("more than %1 cells").arg(Book::kMaxCells);
        return false;
    }
    mSheet->mCells.push_back(cell);
    return true;
}

bool XlsReader::onLabelSst(const Parts& r)
{
    const quint32 index = r.body().u32(6);
    if (index >= mShared.size()) {
        leaveOutCell(mSharedDamaged.isEmpty()
                ? QStringLiteral("shared string %1 does not exist").arg(index)
                : mSharedDamaged);
        return true;
    }
    Sheet::Cell cell = cellAt(r.body());
    cell.type = CellString;
    cell.text = mShared[index];
    return pushCell(cell);
}

bool XlsReader::onLabel(const Parts& r)
{
    Sheet::Cell cell = cellAt(r.body());
    cell.type = CellString;
    if (!readCellText(r, 6, &cell.text)) {
        leaveOutCell(QStringLiteral("a text cell holds fewer characters than it claims"));
        return true;
    }
    return pushCell(cell);
}

bool XlsReader::onNumber(const Parts& r)
{
    Sheet::Cell cell = cellAt(r.body());
    cell.type = CellNumber;
    cell.number = r.body().f64(6);
    return pushCell(cell);
}

bool XlsReader::onRk(const Parts& r)
{
    Sheet::Cell cell = cellAt(r.body());
    cell.type = CellNumber;
    cell.number = rkNumber(r.body().u32(6));
    return pushCell(cell);
}

bool XlsReader::onMulRk(const Parts& r)
{
    // Six bytes a cell between the first column and the last column at the end.
    const ByteView body = r.body();
    return pushRun(body, (body.size() - 6) / 6, 6, [&body](Sheet::Cell& cell, qsizetype i) {
        cell.type = CellNumber;
        cell.number = rkNumber(body.u32(6 + 6 * i));
    });
}

bool XlsReader::onBlank(const Parts& r)
{
    Sheet::Cell cell = cellAt(r.body());
    cell.type = CellBlank;
    return pushCell(cell);
}

bool XlsReader::onMulBlank(const Parts& r)
{
    const ByteView body = r.body();
    return pushRun(body, (body.size() - 6) / 2, 2,
        [](Sheet::Cell& cell, qsizetype) { cell.type = CellBlank; });
}

bool XlsReader::onFormula(const Parts& r)
{
    const ByteView body = r.body();
    Sheet::Cell cell = cellAt(body);
    cell.flags = Sheet::FlagFormula;
    // The cached result: a number, or a marker 0xFFFF in the top bytes with its kind first.
    if (body.u16(12) != 0xFFFF) {
        cell.type = CellNumber;
        cell.number = body.f64(6);
        return pushCell(cell);
    }
    switch (body.u8(6)) {
    case 0: // text, in the STRING record that follows
        if (!flushPending())
            return false;
        cell.type = CellString;
        cell.text = {};
        mPendingCell = cell;
        mPending = true;
        return true;
    case 1:
        cell.type = CellBoolean;
        cell.number = body.u8(8) != 0 ? 1 : 0;
        return pushCell(cell);
    case 2: {
        const QString text = Sheet::errorText(body.u8(8));
        cell.type = CellError;
        cell.error = body.u8(8);
        cell.text = { mBook.storeText(text), quint32(text.size()) };
        return pushCell(cell);
    }
    case 3:
        cell.type = CellString;
        cell.text = {};
        return pushCell(cell);
    default:
        return true;
    }
}

bool XlsReader::onString(const Parts& r)
{
    if (!mPending)
        return true;
    Sheet::Cell cell = mPendingCell;
    mPending = false;
    bool ok;
    if (mBiff8) {
        BiffSegments in(r.all(), 0);
        const quint16 chars = in.u16();
        ok = in.ok();
        if (ok)
            cell.text = storeUnicode(in, chars, &ok);
    } else {
        const quint16 chars = r.body().u16(0);
        const ByteView bytes = r.body().mid(2, chars);
        ok = bytes.size() == chars;
        if (ok)
            cell.text = storeCodePage(bytes);
    }
    if (!ok) {
        leaveOutCell(QStringLiteral("a formula's text holds fewer characters than it claims"));
        cell.text = {};
    }
    return pushCell(cell);
}

bool XlsReader::onBoolErr(const Parts& r)
{
    const ByteView body = r.body();
    Sheet::Cell cell = cellAt(body);
    const quint8 value = body.u8(6);
    if (body.u8(7)) {
        const QString text = Sheet::errorText(value);
        cell.type = CellError;
        cell.error = value;
        cell.text = { mBook.storeText(text), quint32(text.size()) };
    } else {
        cell.type = CellBoolean;
        cell.number = value != 0 ? 1 : 0;
    }
    return pushCell(cell);
}

bool XlsReader::onDimensions(const Parts& r)
{
    const ByteView body = r.body();
    // BIFF8 counts rows in 32 bits, BIFF5 in 16.
    const qint64 rows
        = mBiff8 ? qint64(body.u32(4)) - body.u32(0) : qint64(body.u16(2)) - body.u16(0);
    const qint64 cols
        = mBiff8 ? qint64(body.u16(10)) - body.u16(8) : qint64(body.u16(6)) - body.u16(4);
    // A guess of the cell count, no more: capped by what the stream can hold (ten bytes a cell
    // at the least) so that a false one costs little.
    if (rows > 0 && cols > 0)
        mSheet->mCells.reserve(
            size_t(std::min<qint64>({ rows * cols, mStreamSize / 10, 4'000'000 })));
    return true;
}

} // namespace xl
