/*
 * Builds legacy binary spreadsheet files for tests: either the BIFF8 form or the older one with
 * version 0x0500, wrapped in a compound file. Callers first register number formats, cell formats,
 * shared strings and sheets, whose list positions come back as the indices later calls use. Each
 * cell call then appends one fully encoded record to its sheet's byte buffer. stream() lays out
 * the globals and then every sheet's substream, working out sheet offsets before writing them.
 * file() hands that one stream to compoundFile(), which assigns sectors and builds the directory
 * and allocation tables.
 */
#include "BiffWriter.h"

#include <QStringEncoder>
#include <cstring>
#include <initializer_list>

namespace
{

// Record type codes, written by record() as the first 16-bit field of every record.
enum : quint16 {
    RecFormula = 0x0006,
    RecEof = 0x000A,
    RecDateMode = 0x0022,
    RecContinue = 0x003C,
    RecCodePage = 0x0042,
    RecBoundSheet = 0x0085,
    RecMulRk = 0x00BD,
    RecMulBlank = 0x00BE,
    RecXf = 0x00E0,
    RecSst = 0x00FC,
    RecLabelSst = 0x00FD,
    RecBlank = 0x0201,
    RecNumber = 0x0203,
    RecLabel = 0x0204,
    RecBoolErr = 0x0205,
    RecString = 0x0207,
    RecRk = 0x027E,
    RecFormat = 0x041E,
    RecBof = 0x0809,
};

// The explicit size keeps embedded zero bytes, which a C-string constructor would stop at.
QByteArray bytesOf(std::initializer_list<char> bytes)
{
    return QByteArray(bytes.begin(), qsizetype(bytes.size()));
}

// Checks UTF-16 units, so a character outside the BMP has surrogates above 0xFF and forces wide
// storage.
bool fitsOneByte(const QString& text)
{
    for (QChar ch : text)
        if (ch.unicode() > 0xFF)
            return false;
    return true;
}

// Wide output is little-endian UTF-16, for example U+00E9 gives E9 00. Narrow output keeps only
// the low byte, so it is lossless only when fitsOneByte() held.
QByteArray characters(const QString& text, bool wide)
{
    QByteArray out;
    for (QChar ch : text) {
        out += char(ch.unicode() & 0xFF);
        if (wide)
            out += char(ch.unicode() >> 8);
    }
    return out;
}

// Turns a code page number into a codec name: 874 and 1250 to 1258 give "windows-N", 10000 gives
// "macintosh", and any other number gives "IBMN", so 437 gives "IBM437".
QString codePageName(quint16 codePage)
{
    if (codePage == 874 || (codePage >= 1250 && codePage <= 1258))
        return QStringLiteral("windows-%1").arg(codePage);
    if (codePage == 10000)
        return QStringLiteral("macintosh");
    return QStringLiteral("IBM%1").arg(codePage);
}

} // namespace

BiffWriter::BiffWriter(bool biff8)
    : mBiff8(biff8)
{
}

// Low byte first, so 0x1234 becomes 34 12.
QByteArray BiffWriter::u16(quint16 v)
{
    return bytesOf({ char(v & 0xFF), char(v >> 8) });
}

QByteArray BiffWriter::u32(quint32 v)
{
    return u16(quint16(v & 0xFFFF)) + u16(quint16(v >> 16));
}

// memcpy copies the double's IEEE bits without aliasing trouble, and the low word goes first, so
// 1.0 becomes 00 00 00 00 00 00 F0 3F.
QByteArray BiffWriter::f64(double v)
{
    quint64 bits;
    memcpy(&bits, &v, sizeof bits);
    return u32(quint32(bits)) + u32(quint32(bits >> 32));
}

// The 4-byte header is the type and then the body length, and the length is cast to 16 bits, so
// each body must stay under 65536 bytes.
QByteArray BiffWriter::record(quint16 type, const QByteArray& body)
{
    return u16(type) + u16(quint16(body.size())) + body;
}

// Writes a character count of 8 or 16 bits, a flags byte of 1 for wide or 0 for narrow, then the
// characters, so "ab" with a 16-bit count gives 02 00 00 61 62.
QByteArray BiffWriter::unicodeString(const QString& text, bool lengthIn16Bits)
{
    const bool wide = !fitsOneByte(text);
    QByteArray out = lengthIn16Bits ? u16(quint16(text.size())) : QByteArray(1, char(text.size()));
    out += char(wide ? 1 : 0);
    return out + characters(text, wide);
}

// The older form has no flags byte: text goes through the codec for mCodePage, and its length
// prefix counts encoded bytes, not characters.
QByteArray BiffWriter::text(const QString& value, bool lengthIn16Bits) const
{
    if (mBiff8)
        return unicodeString(value, lengthIn16Bits);
    QStringEncoder encoder(codePageName(mCodePage).toLatin1().constData());
    const QByteArray bytes = encoder.encode(value);
    return (lengthIn16Bits ? u16(quint16(bytes.size())) : QByteArray(1, char(bytes.size())))
        + bytes;
}

void BiffWriter::addFormat(int id, const QString& code)
{
    mFormats.append({ id, code });
}

// The returned position is the xf index that cell calls take.
int BiffWriter::addCellFormat(int formatId)
{
    mCellFormats.append(formatId);
    return int(mCellFormats.size() - 1);
}

int BiffWriter::addSharedString(const QString& value)
{
    mShared.append(value);
    return int(mShared.size() - 1);
}

int BiffWriter::addSheet(const QString& name, bool chart)
{
    mSheets.append({ name, chart, {} });
    return int(mSheets.size() - 1);
}

void BiffWriter::addGlobalRecord(quint16 type, const QByteArray& body)
{
    mExtraGlobals += record(type, body);
}

// sheet must be an index returned by addSheet(); records stay in call order.
void BiffWriter::addRecord(int sheet, quint16 type, const QByteArray& body)
{
    mSheets[sheet].cells += record(type, body);
}

// The six-byte prefix shared by single-cell records: row, column, xf.
QByteArray BiffWriter::cellHeader(int row, int col, int xf) const
{
    return u16(quint16(row)) + u16(quint16(col)) + u16(quint16(xf));
}

void BiffWriter::labelSst(int sheet, int row, int col, int sstIndex, int xf)
{
    addRecord(sheet, RecLabelSst, cellHeader(row, col, xf) + u32(quint32(sstIndex)));
}

void BiffWriter::label(int sheet, int row, int col, const QString& value, int xf)
{
    addRecord(sheet, RecLabel, cellHeader(row, col, xf) + text(value, true));
}

void BiffWriter::number(int sheet, int row, int col, double value, int xf)
{
    addRecord(sheet, RecNumber, cellHeader(row, col, xf) + f64(value));
}

void BiffWriter::rk(int sheet, int row, int col, quint32 value, int xf)
{
    addRecord(sheet, RecRk, cellHeader(row, col, xf) + u32(value));
}

// Each cell gets its own xf and RK value, and the body ends with the last column, so three values
// from column 2 end with column 4.
void BiffWriter::mulRk(int sheet, int row, int col, const QList<quint32>& values, int xf)
{
    QByteArray body = u16(quint16(row)) + u16(quint16(col));
    for (quint32 v : values)
        body += u16(quint16(xf)) + u32(v);
    addRecord(sheet, RecMulRk, body + u16(quint16(col + values.size() - 1)));
}

void BiffWriter::boolErr(int sheet, int row, int col, int value, bool error, int xf)
{
    addRecord(sheet, RecBoolErr,
        cellHeader(row, col, xf) + bytesOf({ char(value), char(error ? 1 : 0) }));
}

void BiffWriter::blank(int sheet, int row, int col, int xf)
{
    addRecord(sheet, RecBlank, cellHeader(row, col, xf));
}

void BiffWriter::mulBlank(int sheet, int row, int col, int count, int xf)
{
    QByteArray body = u16(quint16(row)) + u16(quint16(col));
    for (int i = 0; i < count; ++i)
        body += u16(quint16(xf));
    addRecord(sheet, RecMulBlank, body + u16(quint16(col + count - 1)));
}

void BiffWriter::formulaNumber(int sheet, int row, int col, double value, int xf)
{
    // Options, a cache id and an empty formula: the reader needs only the result.
    addRecord(sheet, RecFormula, cellHeader(row, col, xf) + f64(value) + u16(0) + u32(0) + u16(0));
}

// kind goes in the first result byte and value in the third. The closing pair of 0xFF bytes sets
// this result apart from the eight-byte double that formulaNumber() writes in the same place.
void BiffWriter::formulaSpecial(int sheet, int row, int col, int kind, int value, int xf)
{
    const QByteArray result
        = bytesOf({ char(kind), 0, char(value), 0, 0, 0, char(0xFF), char(0xFF) });
    addRecord(sheet, RecFormula, cellHeader(row, col, xf) + result + u16(0) + u32(0) + u16(0));
}

// The STRING record must come straight after its formula record in the same sheet, because that is
// where the text result is found.
void BiffWriter::formulaText(int sheet, int row, int col, const QString& value, int xf)
{
    formulaSpecial(sheet, row, col, 0, 0, xf);
    addRecord(sheet, RecString, text(value, true));
}

// Packs the shared strings into bodies of at most mLimit bytes. For example, with mLimit 16 the
// counts take 8 bytes. "abcdefghij" then adds its 3-byte header, and "abcde" fills the body to 16.
// A new body follows with a flags byte of 0 and then "fghij".
QByteArray BiffWriter::sharedStringRecords() const
{
    // Each string's header travels with its first character; characters that run on into
    // the next record are preceded there by a flags byte of their own.
    QList<QByteArray> bodies;
    // Both counts are the list size, since addSharedString() never merges duplicates.
    QByteArray current = u32(quint32(mShared.size())) + u32(quint32(mShared.size()));
    for (const QString& s : mShared) {
        const bool wide = !fitsOneByte(s);
        const int charSize = wide ? 2 : 1;
        // A string header is never left alone at the end of a body: it needs room for at least one
        // character.
        if (current.size() + 3 + charSize > mLimit) {
            bodies << current;
            current.clear();
        }
        current += u16(quint16(s.size())) + char(wide ? 1 : 0);
        qsizetype done = 0;
        while (done < s.size()) {
            const qsizetype room = (mLimit - current.size()) / charSize;
            if (room <= 0) {
                bodies << current;
                current = QByteArray(1, char(wide ? 1 : 0));
                continue;
            }
            const qsizetype n = std::min(room, s.size() - done);
            current += characters(s.mid(done, n), wide);
            done += n;
        }
    }
    bodies << current;
    // bodies is never empty, because the last current is always pushed, so first() is defined.
    // Later bodies become CONTINUE records.
    QByteArray out = record(RecSst, bodies.first());
    for (qsizetype i = 1; i < bodies.size(); ++i)
        out += record(RecContinue, bodies.at(i));
    return out;
}

QByteArray BiffWriter::stream() const
{
    const quint16 version = mBiff8 ? 0x0600 : 0x0500;
    // The BOF kind is 0x0005 for the globals; below, chart sheets get 0x0020 and other sheets
    // 0x0010. BIFF8 adds eight more bytes to the body.
    auto bof = [&](quint16 kind) {
        QByteArray body = u16(version) + u16(kind) + u16(0x0DBB) + u16(0x07CC);
        if (mBiff8)
            body += u32(0) + u32(0x06);
        return record(RecBof, body);
    };
    QByteArray head = bof(0x0005);
    // BIFF8 always writes 1200; the older form writes mCodePage, which also drives text().
    head += record(RecCodePage, u16(mBiff8 ? 1200 : mCodePage));
    head += record(RecDateMode, u16(mDate1904 ? 1 : 0));
    for (const auto& [id, code] : mFormats)
        head += record(
            RecFormat, u16(quint16(id)) + (mBiff8 ? unicodeString(code) : text(code, false)));
    for (int format : mCellFormats)
        head += record(RecXf, u16(0) + u16(quint16(format)) + QByteArray(mBiff8 ? 16 : 12, '\0'));
    QList<QByteArray> boundSheets;
    for (const SheetData& s : mSheets)
        boundSheets << QByteArray(1, '\0') + char(s.chart ? 2 : 0) + text(s.name, false);
    QByteArray tail;
    if (mBiff8 && !mShared.isEmpty())
        tail += sharedStringRecords();
    tail += mExtraGlobals + record(RecEof, {});

    // Each BOUNDSHEET holds the absolute offset of its sheet's BOF, so the whole globals size is
    // needed first: each one adds a 4-byte header and 4 bytes of position. With 300 bytes of
    // globals and a 120-byte first sheet, the offsets are 300 and 420.
    qsizetype globalsSize = head.size() + tail.size();
    for (const QByteArray& b : boundSheets)
        globalsSize += 4 + 4 + b.size();
    QByteArray globals = head;
    QByteArray sheets;
    for (qsizetype i = 0; i < mSheets.size(); ++i) {
        const quint32 position = quint32(globalsSize + sheets.size());
        globals += record(RecBoundSheet, u32(position) + boundSheets.at(i));
        sheets += bof(mSheets.at(i).chart ? 0x0020 : 0x0010) + mSheets.at(i).cells
            + record(RecEof, {});
    }
    // This order must match the size sum above, or every BOUNDSHEET offset is wrong.
    return globals + tail + sheets;
}

QByteArray BiffWriter::file(int sectorShift) const
{
    return compoundFile({ { streamName(), stream() } }, sectorShift);
}

// Sector numbers follow byte order. Each chainOf() call appends to fat in the same order the
// pieces are joined in the return: regular streams, mini stream, mini FAT, directory, FAT, then
// DIFAT.
QByteArray compoundFile(const QList<QPair<QString, QByteArray>>& streams, int sectorShift)
{
    constexpr quint32 kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD,
                      kDifatSector = 0xFFFFFFFC;
    // A sectorShift of 9 gives 512-byte sectors with 128 table entries each; 12 gives 4096 bytes.
    const qsizetype size = qsizetype(1) << sectorShift;
    const qsizetype perSector = size / 4;
    auto sectorsFor = [size](qsizetype bytes) { return (bytes + size - 1) / size; };

    // Where each stream goes: small ones into the mini stream, 64 bytes a sector.
    QList<quint32> starts;
    QList<quint32> fat, miniFat;
    QByteArray mini, regular;
    // Appends count entries that each link to the next, ending in kEnd. For example, a table of
    // size 5 and a count of 3 gets 6, 7, kEnd and returns 5. A count of 0 returns kEnd.
    auto chainOf = [](QList<quint32>& table, qsizetype count) {
        const quint32 first = quint32(table.size());
        for (qsizetype i = 0; i < count; ++i)
            table << (i + 1 < count ? quint32(table.size() + 1) : kEnd);
        return count > 0 ? first : kEnd;
    };
    for (const auto& [name, bytes] : streams) {
        Q_UNUSED(name);
        // The 4096-byte cutoff matches the value written into the header below.
        if (bytes.size() < 4096) {
            starts << chainOf(miniFat, (bytes.size() + 63) / 64);
            mini += bytes + QByteArray((64 - bytes.size() % 64) % 64, '\0');
        } else {
            starts << chainOf(fat, sectorsFor(bytes.size()));
            regular += bytes + QByteArray((size - bytes.size() % size) % size, '\0');
        }
    }
    // The mini stream itself lives in regular sectors, right after the regular streams.
    const quint32 miniStart = chainOf(fat, sectorsFor(mini.size()));
    const QByteArray miniStream = mini + QByteArray((size - mini.size() % size) % size, '\0');
    QByteArray miniFatBytes;
    for (quint32 v : miniFat)
        miniFatBytes += BiffWriter::u32(v);
    while (miniFatBytes.size() % size)
        miniFatBytes += BiffWriter::u32(kFree);
    const quint32 miniFatStart = chainOf(fat, miniFatBytes.size() / size);

    QByteArray directory;
    auto entry = [&](const QString& name, quint8 type, quint32 right, quint32 child, quint32 start,
                     quint64 bytes) {
        // A 128-byte directory entry: up to 31 UTF-16 name characters, the name length in bytes
        // including the terminator, the type and a byte of 1. Then follow a left sibling of kFree,
        // the right sibling, the child, the start sector at 0x74 and a 64-bit size at 0x78.
        QByteArray e(128, '\0');
        for (qsizetype i = 0; i < name.size() && i < 31; ++i) {
            e[2 * i] = char(name.at(i).unicode() & 0xFF);
            e[2 * i + 1] = char(name.at(i).unicode() >> 8);
        }
        const QByteArray rest = BiffWriter::u16(name.isEmpty() ? 0 : quint16(2 * name.size() + 2))
            + bytesOf({ char(type), 1 }) + BiffWriter::u32(kFree) + BiffWriter::u32(right)
            + BiffWriter::u32(child);
        e.replace(0x40, rest.size(), rest);
        e.replace(0x74, 4, BiffWriter::u32(start));
        e.replace(0x78, 8, BiffWriter::u32(quint32(bytes)) + BiffWriter::u32(quint32(bytes >> 32)));
        directory += e;
    };
    // The root's start and size describe the mini stream. Its child is entry 1, and the streams
    // are linked in order through right siblings.
    entry(QStringLiteral("Root Entry"), 5, kFree, streams.isEmpty() ? kFree : 1,
        mini.isEmpty() ? kEnd : miniStart, quint64(mini.size()));
    for (qsizetype i = 0; i < streams.size(); ++i)
        entry(streams.at(i).first, 2, i + 1 < streams.size() ? quint32(i + 2) : kFree, kFree,
            starts.at(i), quint64(streams.at(i).second.size()));
    // Pads the directory to whole sectors with empty entries.
    while (directory.size() % size)
        entry(QString(), 0, kFree, kFree, 0, 0);
    const quint32 directoryStart = chainOf(fat, directory.size() / size);

    // The allocation table covers itself and the sectors that list it.
    qsizetype fatSectors = 0, difatSectors = 0;
    // The FAT must also list its own sectors and the DIFAT sectors, so this repeats until the
    // counts stop changing. The header holds 109 FAT locations, and each DIFAT sector holds
    // perSector minus 1 more. With 512-byte sectors and 200 entries, 2 FAT sectors make 202
    // entries, which still need 2, so it stops.
    for (;;) {
        const qsizetype total = fat.size() + fatSectors + difatSectors;
        const qsizetype needFat = (total + perSector - 1) / perSector;
        const qsizetype needDifat
            = needFat > 109 ? (needFat - 109 + perSector - 2) / (perSector - 1) : 0;
        if (needFat == fatSectors && needDifat == difatSectors)
            break;
        fatSectors = needFat;
        difatSectors = needDifat;
    }
    QList<quint32> fatIndex;
    for (qsizetype i = 0; i < fatSectors; ++i) {
        fatIndex << quint32(fat.size());
        fat << kFatSector;
    }
    const quint32 difatStart = difatSectors > 0 ? quint32(fat.size()) : kEnd;
    for (qsizetype i = 0; i < difatSectors; ++i)
        fat << kDifatSector;
    while (fat.size() % perSector)
        fat << kFree;

    QByteArray header(512, '\0');
    header.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    // Version 4 goes with 4096-byte sectors and version 3 otherwise; only version 4 records the
    // directory's sector count.
    const QByteArray fields = BiffWriter::u16(0x3E) + BiffWriter::u16(sectorShift == 12 ? 4 : 3)
        + BiffWriter::u16(0xFFFE) + BiffWriter::u16(quint16(sectorShift)) + BiffWriter::u16(6)
        + QByteArray(6, '\0')
        + BiffWriter::u32(sectorShift == 12 ? quint32(directory.size() / size) : 0)
        + BiffWriter::u32(quint32(fatSectors)) + BiffWriter::u32(directoryStart)
        + BiffWriter::u32(0) + BiffWriter::u32(4096)
        + BiffWriter::u32(miniFatBytes.isEmpty() ? kEnd : miniFatStart)
        + BiffWriter::u32(quint32(miniFatBytes.size() / size)) + BiffWriter::u32(difatStart)
        + BiffWriter::u32(quint32(difatSectors));
    header.replace(0x18, fields.size(), fields);
    // The first 109 FAT sector locations live in the header.
    for (qsizetype i = 0; i < 109; ++i)
        header.replace(
            0x4C + 4 * i, 4, BiffWriter::u32(i < fatIndex.size() ? fatIndex.at(i) : kFree));
    header += QByteArray(size - 512, '\0');

    QByteArray fatBytes;
    for (quint32 v : fat)
        fatBytes += BiffWriter::u32(v);
    fatBytes.truncate(fatSectors * size);
    QByteArray difat;
    // Each DIFAT sector continues the FAT locations after the first 109. Its last slot points to
    // the next DIFAT sector, or holds kEnd in the last one.
    for (qsizetype d = 0; d < difatSectors; ++d) {
        for (qsizetype i = 0; i < perSector - 1; ++i) {
            const qsizetype k = 109 + d * (perSector - 1) + i;
            difat += BiffWriter::u32(k < fatIndex.size() ? fatIndex.at(k) : kFree);
        }
        difat += BiffWriter::u32(d + 1 < difatSectors ? difatStart + quint32(d) + 1 : kEnd);
    }
    return header + regular + miniStream + miniFatBytes + directory + fatBytes + difat;
}
