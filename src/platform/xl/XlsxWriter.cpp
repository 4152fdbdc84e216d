/*
 * Writes a Book as an xlsx package. begin opens a pending file with a ZipWriter over it.
 * beginSheet, addCell and endSheet then stream each sheet's XML through the fixed buffer mXml,
 * which is handed to the zip in pieces of about kXmlPiece bytes. finish writes the workbook,
 * relationships, theme, styles, content types and properties parts, ends the zip and commits the
 * file. Cells must come in row-then-column order and are all written as inline strings. After the
 * first fail the temporary is discarded and every later call returns false, so save can run the
 * whole sequence and report one message at the end.
 */
#include "platform/xl/XlsxWriter.h"

#include "platform/base/FileCommit.h"
#include "platform/base/PendingFile.h"
#include "platform/xl/Book.h"
#include "platform/xl/Escapes.h"
#include "platform/xl/ZipArchive.h"
#include "platform/xl/ZipWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cstring>

namespace xl
{

namespace
{

// The sheet's XML goes to the compressor in pieces of this size; the buffer holds one more
// cell of the longest kind (every character an escape of seven bytes) beyond it.
constexpr qsizetype kXmlPiece = qsizetype(64) << 10;
// addCell flushes before a cell once the buffer reaches kXmlPiece, so a cell always starts with
// less than that in the buffer. The cell's markup fits in the 1024 spare bytes, and its text in
// the kMaxText * 7 bytes, since appendText writes at most seven bytes per UTF-16 unit.
constexpr qsizetype kXmlBytes = kXmlPiece + qsizetype(Sheet::kMaxText) * 7 + 1024;

// The parts beside the sheets, as finish() writes them.
constexpr qsizetype kOtherParts = 8;
// Cut cells named in full; the rest are only counted.
constexpr qsizetype kCutCellsNamed = 3;

const char kXmlHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const char kMainNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char kRelNs[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kPackageRelNs[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// Escapes the four characters that matter in a double-quoted attribute. '&' goes first, so the '&'
// of the entities added after it is not escaped a second time.
QByteArray attribute(const QString& value)
{
    QByteArray out = value.toUtf8();
    out.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
    return out;
}

// Part names count from one: index 0 gives "xl/worksheets/sheet1.xml". This matches the Targets in
// workbookRelationships and the overrides in contentTypes, which must stay in step with it.
QByteArray sheetPart(qsizetype index)
{
    return "xl/worksheets/sheet" + QByteArray::number(index + 1) + ".xml";
}

// Declares the content type of each part: one override per sheet by the same numbering as
// sheetPart, then the fixed parts finish writes.
QByteArray contentTypes(qsizetype sheets)
{
    QByteArray xml = kXmlHead;
    xml += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>";
    for (qsizetype i = 0; i < sheets; ++i)
        xml += "<Override PartName=\"/" + sheetPart(i)
            + "\" ContentType=\"application/"
              "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    xml += "<Override PartName=\"/xl/theme/theme1.xml\" "
           "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
           "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
           "<Override PartName=\"/docProps/core.xml\" "
           "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
           "<Override PartName=\"/docProps/app.xml\" ContentType=\"application/"
           "vnd.openxmlformats-officedocument.extended-properties+xml\"/></Types>";
    return xml;
}

QByteArray packageRelationships()
{
    return QByteArray(kXmlHead) + "<Relationships xmlns=\"" + kPackageRelNs
        + "\"><Relationship Id=\"rId1\" Type=\"" + kRelNs
        + "/officeDocument\" Target=\"xl/workbook.xml\"/><Relationship Id=\"rId2\" "
          "Type=\"http://schemas.openxmlformats.org/package/2006/relationships/metadata/"
          "core-properties\" Target=\"docProps/core.xml\"/><Relationship Id=\"rId3\" Type=\""
        + kRelNs + "/extended-properties\" Target=\"docProps/app.xml\"/></Relationships>";
}

// Sheet i gets sheetId i + 1 and r:id "rId" + (i + 1), which workbookRelationships points at
// sheet(i + 1).xml.
QByteArray workbook(const QStringList& sheets)
{
    QByteArray xml = QByteArray(kXmlHead) + "<workbook xmlns=\"" + kMainNs + "\" xmlns:r=\""
        + kRelNs + "\"><bookViews><workbookView/></bookViews><sheets>";
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        // The name as the file holds it: a literal escape in it is escaped.
        xml += "<sheet name=\"" + attribute(encodeEscapes(sheets.at(i))) + "\" sheetId=\"" + n
            + "\" r:id=\"rId" + n + "\"/>";
    }
    return xml + "</sheets></workbook>";
}

// Sheets take rId1 to rIdN, the theme rIdN+1 and the styles rIdN+2, so no id is used twice. With 3
// sheets, the theme is rId4 and the styles rId5.
QByteArray workbookRelationships(qsizetype sheets)
{
    QByteArray xml = QByteArray(kXmlHead) + "<Relationships xmlns=\"" + kPackageRelNs + "\">";
    for (qsizetype i = 0; i < sheets; ++i)
        xml += "<Relationship Id=\"rId" + QByteArray::number(i + 1) + "\" Type=\"" + kRelNs
            + "/worksheet\" Target=\"worksheets/sheet" + QByteArray::number(i + 1) + ".xml\"/>";
    return xml + "<Relationship Id=\"rId" + QByteArray::number(sheets + 1) + "\" Type=\"" + kRelNs
        + "/theme\" Target=\"theme/theme1.xml\"/><Relationship Id=\"rId"
        + QByteArray::number(sheets + 2) + "\" Type=\"" + kRelNs
        + "/styles\" Target=\"styles.xml\"/></Relationships>";
}

// A stylesheet with one font, border, cell style format and cell format, plus two fills. The cells
// carry no style attribute, so all of them use cell format 0.
QByteArray styles()
{
    return QByteArray(kXmlHead) + "<styleSheet xmlns=\"" + kMainNs
        + "\"><fonts count=\"1\"><font><sz val=\"11\"/><color theme=\"1\"/>"
          "<name val=\"Calibri\"/><family val=\"2\"/><scheme val=\"minor\"/></font></fonts>"
          "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
          "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
          "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border>"
          "</borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
          "borderId=\"0\"/></cellStyleXfs><cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" "
          "fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs><cellStyles count=\"1\">"
          "<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
          "<dxfs count=\"0\"/><tableStyles count=\"0\"/></styleSheet>";
}

// The theme the styles' colour and font references (theme="1", scheme="minor") resolve in:
// Office's default colours and fonts, and the three fill, line, effect and background styles a
// theme must hold.
QByteArray theme()
{
    // Each row pairs a colour-scheme element name with its content. The loop below wraps the
    // content in an element of that name.
    static const char* const kColours[][2] = {
        { "dk1", "<a:sysClr val=\"windowText\" lastClr=\"000000\"/>" },
        { "lt1", "<a:sysClr val=\"window\" lastClr=\"FFFFFF\"/>" },
        { "dk2", "<a:srgbClr val=\"1F497D\"/>" }, { "lt2", "<a:srgbClr val=\"EEECE1\"/>" },
        { "accent1", "<a:srgbClr val=\"4F81BD\"/>" }, { "accent2", "<a:srgbClr val=\"C0504D\"/>" },
        { "accent3", "<a:srgbClr val=\"9BBB59\"/>" }, { "accent4", "<a:srgbClr val=\"8064A2\"/>" },
        { "accent5", "<a:srgbClr val=\"4BACC6\"/>" }, { "accent6", "<a:srgbClr val=\"F79646\"/>" },
        { "hlink", "<a:srgbClr val=\"0000FF\"/>" }, { "folHlink", "<a:srgbClr val=\"800080\"/>" }
    };
    QByteArray xml = QByteArray(kXmlHead)
        + "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
          "name=\"Office Theme\"><a:themeElements><a:clrScheme name=\"Office\">";
    for (const auto& colour : kColours)
        xml += QByteArray("<a:") + colour[0] + '>' + colour[1] + "</a:" + colour[0] + '>';
    xml += "</a:clrScheme><a:fontScheme name=\"Office\">"
           "<a:majorFont><a:latin typeface=\"Cambria\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>"
           "</a:majorFont><a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/>"
           "<a:cs typeface=\"\"/></a:minorFont></a:fontScheme><a:fmtScheme name=\"Office\">";
    // One fill referring to the placeholder colour, reused for the three line styles. It is also
    // the first of the three fills that make up both the fill and background fill lists.
    const QByteArray fill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";
    const QByteArray fills = fill
        + "<a:solidFill><a:schemeClr val=\"phClr\"><a:tint val=\"50000\"/>"
          "</a:schemeClr></a:solidFill><a:solidFill><a:schemeClr "
          "val=\"phClr\"><a:shade val=\"50000\"/></a:schemeClr></a:solidFill>";
    xml += "<a:fillStyleLst>" + fills + "</a:fillStyleLst><a:lnStyleLst>";
    for (const char* width : { "9525", "25400", "38100" })
        xml += QByteArray("<a:ln w=\"") + width + "\">" + fill + "</a:ln>";
    xml += "</a:lnStyleLst><a:effectStyleLst>"
        + QByteArray("<a:effectStyle><a:effectLst/></a:effectStyle>").repeated(3)
        + "</a:effectStyleLst><a:bgFillStyleLst>" + fills
        + "</a:bgFillStyleLst></a:fmtScheme></a:themeElements><a:objectDefaults/>"
          "<a:extraClrSchemeLst/></a:theme>";
    return xml;
}

QByteArray coreProperties()
{
    return QByteArray(kXmlHead)
        + "<cp:coreProperties "
          "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
          "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
          "xmlns:dcterms=\"http://purl.org/dc/terms/\" "
          "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"><dc:creator>Tolvane</dc:creator>"
          "</cp:coreProperties>";
}

QByteArray appProperties()
{
    return QByteArray(kXmlHead)
        + "<Properties "
          "xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
          "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
          "<Application>Tolvane</Application></Properties>";
}

// The four characters XML treats as whitespace; addCell uses them to decide when a cell's text
// needs xml:space="preserve".
bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

} // namespace

// The buffer is sized once. Nothing that appends to it checks bounds, because each caller keeps
// within kXmlBytes.
XlsxWriter::XlsxWriter()
    : mXml(new char[size_t(kXmlBytes)])
{
}

XlsxWriter::~XlsxWriter() = default;

// Keeps only the first message, so later failures that follow from it do not hide the cause. mFile
// is null when the failure comes before begin creates it. Returning false lets callers write
// "return fail(...)".
bool XlsxWriter::fail(const QString& why)
{
    if (mError.isEmpty())
        mError = why;
    // Nothing more is written: the temporary goes at once, not when the writer does.
    if (mFile)
        mFile->discard();
    return false;
}

// Checks the folder and target first, so that no temporary is created for a path that cannot be
// saved.
bool XlsxWriter::begin(const QString& path)
{
    mPath = path;
    const QFileInfo target(path);
    const QDir folder = target.absoluteDir();
    if (!folder.exists())
        return fail(QStringLiteral("Cannot save %1: the folder %2 does not exist")
                        .arg(path, folder.path()));
    if (target.isDir())
        return fail(QStringLiteral("Cannot save %1: it is a folder").arg(path));
    mFile = std::make_unique<PendingFile>();
    // A link stays, and its target gets the workbook.
    if (!mFile->create(FileCommit::writeTarget(target.absoluteFilePath())))
        return fail(QStringLiteral("Cannot save %1: %2").arg(path, mFile->errorString()));
    mZip = std::make_unique<ZipWriter>(*mFile);
    // The ZipWriter can report an error from its start on the file. That error becomes the
    // writer's error here, before any part is begun.
    return mZip->error().isEmpty() || fail(mZip->error());
}

// Copies without a bounds check; the caller's sizes keep mXmlSize within kXmlBytes.
void XlsxWriter::append(const char* text, qsizetype size)
{
    std::memcpy(mXml.get() + mXmlSize, text, size_t(size));
    mXmlSize += size;
}

// Digits are made least significant first and then copied in reverse; 42 makes "24" in digits and
// writes "42". The do-while writes "0" for zero. Twenty places hold the longest quint64.
void XlsxWriter::appendNumber(quint64 n)
{
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    char* out = mXml.get() + mXmlSize;
    for (int i = 0; i < count; ++i)
        out[i] = digits[count - 1 - i];
    mXmlSize += count;
}

// A zero-based column becomes letters in the bijective base 26 of cell references. Column 25 gives
// n = 26 and "Z". Column 26 gives n = 27, then 'A' from (27 - 1) % 26 = 0, and n = 26 / 26 = 1,
// then 'A', so "AA". The buffer holds up to four letters.
void XlsxWriter::appendColumn(int column)
{
    char letters[4];
    int count = 0;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters[count++] = char('A' + (n - 1) % 26);
    char* out = mXml.get() + mXmlSize;
    for (int i = 0; i < count; ++i)
        out[i] = letters[count - 1 - i];
    mXmlSize += count;
}

// The text as UTF-8 element content: markup characters as entities, characters XML cannot
// carry as "_xHHHH_", the "_" of a literal escape as "_x005F_", a lone surrogate as U+FFFD.
void XlsxWriter::appendText(QStringView text)
{
    // Writes straight into the buffer. Each UTF-16 unit costs at most seven bytes, and a surrogate
    // pair costs four for its two units.
    char* out = mXml.get() + mXmlSize;
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i];
        // Below 0x800, two UTF-8 bytes: U+00E9 becomes 0xC3 0xA9. A valid pair becomes four bytes,
        // and U+FFFE and U+FFFF, which XML cannot carry, become escapes. Any other unit, a lone
        // surrogate included, takes three bytes, with the surrogate replaced first.
        if (c >= 0x80) {
            if (c < 0x800) {
                *out++ = char(0xC0 | (c >> 6));
                *out++ = char(0x80 | (c & 0x3F));
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(p[i + 1])) {
                // The pre-increment consumes the low surrogate, so the loop does not see it again.
                const char32_t u = QChar::surrogateToUcs4(c, p[++i]);
                *out++ = char(0xF0 | (u >> 18));
                *out++ = char(0x80 | ((u >> 12) & 0x3F));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
                *out++ = char(0x80 | (u & 0x3F));
            } else if (c == 0xFFFE || c == 0xFFFF) {
                std::memcpy(out, c == 0xFFFE ? "_xFFFE_" : "_xFFFF_", 7);
                out += 7;
            } else {
                const char16_t u = QChar::isSurrogate(c) ? char16_t(0xFFFD) : c;
                *out++ = char(0xE0 | (u >> 12));
                *out++ = char(0x80 | ((u >> 6) & 0x3F));
                *out++ = char(0x80 | (u & 0x3F));
            }
            continue;
        }
        // ASCII: '<', '>' and '&' become entities. A quote needs none in element content.
        switch (c) {
        case u'<':
            std::memcpy(out, "&lt;", 4);
            out += 4;
            break;
        case u'>':
            std::memcpy(out, "&gt;", 4);
            out += 4;
            break;
        case u'&':
            std::memcpy(out, "&amp;", 5);
            out += 5;
            break;
        case u'_':
            if (underscoreReadsAsEscape(text, i)) {
                std::memcpy(out, "_x005F_", 7);
                out += 7;
            } else {
                *out++ = '_';
            }
            break;
        default:
            // Only ASCII reaches here, so two hex digits are enough: 0x01 gives "_x0001_".
            if (writtenAsEscape(c)) {
                static const char hex[] = "0123456789ABCDEF";
                std::memcpy(out, "_x00", 4);
                out[4] = hex[c >> 4];
                out[5] = hex[c & 0xF];
                out[6] = '_';
                out += 7;
            } else {
                *out++ = char(c);
            }
        }
    }
    // mXmlSize is taken from the write pointer, which counts every byte that went out.
    mXmlSize = out - mXml.get();
}

// An empty buffer sends nothing. The size is reset even when the write fails, so stale bytes are
// never sent again.
bool XlsxWriter::flushXml()
{
    const bool ok = mXmlSize == 0 || mZip->write(mXml.get(), mXmlSize);
    mXmlSize = 0;
    return ok || failZip();
}

bool XlsxWriter::failZip()
{
    return fail(QStringLiteral("Cannot save %1, it was cut short: %2").arg(mPath, mZip->error()));
}

// A sheet still open is closed first, and the closing can itself fail. mError stops every call
// after a failure, and a null mZip means begin never succeeded.
bool XlsxWriter::beginSheet(const QString& name, int rows, int columns)
{
    if (!mError.isEmpty() || !mZip || (mInSheet && !endSheet()))
        return false;
    if (const QString refusal = sizeRefusal(rows, columns); !refusal.isEmpty())
        return fail(QStringLiteral("Cannot save %1: %2").arg(mPath, refusal));
    // What the program writes it opens again: the reader's cap on a package's parts.
    if (mSheets.size() + 1 + kOtherParts > ZipArchive::kMaxEntries)
        return fail(QStringLiteral("Cannot save %1: a workbook can hold at most %2 sheets")
                        .arg(mPath)
                        .arg(ZipArchive::kMaxEntries - kOtherParts));
    // The part number is the count of sheets so far, so the part is named before the name is added
    // to mSheets.
    if (!mZip->beginPart(sheetPart(mSheets.size())))
        return failZip();
    mSheets << name;
    mInSheet = true;
    // With -1 for both, the ordering test in addCell accepts any first cell, (0, 0) included.
    mRow = -1;
    mColumn = -1;
    append(kXmlHead);
    append("<worksheet xmlns=\"");
    append(kMainNs);
    append("\" xmlns:r=\"");
    append(kRelNs);
    append("\">");
    // rows and columns are counts: 10 rows and 3 columns give "A1:C10". With either at zero, no
    // dimension is written.
    if (rows > 0 && columns > 0) {
        append("<dimension ref=\"A1:");
        appendColumn(std::min(columns, Sheet::kMaxCols) - 1);
        appendNumber(quint64(std::min(rows, Sheet::kMaxRows)));
        append("\"/>");
    }
    // Only the first sheet is marked as the selected tab.
    if (mSheets.size() == 1)
        append("<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\"/></sheetViews>");
    else
        append("<sheetViews><sheetView workbookViewId=\"0\"/></sheetViews>");
    append("<sheetFormatPr defaultRowHeight=\"15\"/><sheetData>");
    return true;
}

bool XlsxWriter::addCell(int row, int column, QStringView text)
{
    if (!mError.isEmpty() || !mInSheet)
        return false;
    // Empty text writes nothing and leaves mRow and mColumn as they were, so the next cell may
    // take its place.
    if (text.isEmpty())
        return true;
    // Positions must rise strictly, by row and then by column within a row. A duplicate, or a cell
    // before the last one, fails the whole save.
    if (row < 0 || row >= Sheet::kMaxRows || column < 0 || column >= Sheet::kMaxCols || row < mRow
        || (row == mRow && column <= mColumn))
        return fail(QStringLiteral("Cannot save %1: a cell out of place (row %2, column %3)")
                        .arg(mPath)
                        .arg(row + 1)
                        .arg(column + 1));
    // The flush comes before the cell is appended, so the buffer never holds more than one piece
    // plus one cell, as kXmlBytes allows.
    if (mXmlSize >= kXmlPiece && !flushXml())
        return false;
    // A new row closes the previous one, if one was opened. Rows that hold no written cell get no
    // element.
    if (row != mRow) {
        if (mRow >= 0)
            append("</row>");
        append("<row r=\"");
        appendNumber(quint64(row) + 1);
        append("\">");
        mRow = row;
    }
    mColumn = column;
    // Text too long for a cell is shortened. Its position is kept for the first few cuts, and
    // every cut is counted.
    if (!fitsACell(text)) {
        text = cutToFit(text);
        if (mFirstCutCells.size() < size_t(kCutCellsNamed))
            mFirstCutCells.push_back({ row, column });
        ++mCutCells;
    }
    append("<c r=\"");
    appendColumn(column);
    appendNumber(quint64(row) + 1);
    // Spaces at either end are the text's own.
    if (isSpace(text.front().unicode()) || isSpace(text.back().unicode()))
        append("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    else
        append("\" t=\"inlineStr\"><is><t>");
    appendText(text);
    append("</t></is></c>");
    return true;
}

// mInSheet is cleared first, so a sheet is never closed twice even when a step below fails.
bool XlsxWriter::endSheet()
{
    mInSheet = false;
    if (mRow >= 0)
        append("</row>");
    append("</sheetData><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" "
           "header=\"0.3\" footer=\"0.3\"/></worksheet>");
    if (!flushXml())
        return false;
    if (!mZip->endPart())
        return failZip();
    // What the program writes it opens again: the reader's cap on what a part may unpack to.
    // The zip writer keeps below it but for a sheet beyond the reader's largest.
    const qint64 limit = ZipArchive::unpackLimit(mZip->lastPartPacked());
    if (mZip->lastPartBytes() > limit)
        return fail(QStringLiteral("Cannot save %1: the sheet \"%2\" would unpack to %3 MB, and "
                                   "the program opens no part larger than %4 MB (its guard "
                                   "against zip bombs); export fewer rows or columns at a time")
                        .arg(mPath, mSheets.last())
                        .arg(mZip->lastPartBytes() >> 20)
                        .arg(limit >> 20));
    return true;
}

// Stops at the first step that fails; any failure is reported through failZip.
bool XlsxWriter::writePart(const QByteArray& name, const QByteArray& xml)
{
    if (mZip->beginPart(name) && mZip->write(xml.constData(), xml.size()) && mZip->endPart())
        return true;
    return failZip();
}

bool XlsxWriter::finish()
{
    // mFinished stops a second finish on a file already committed.
    if (!mError.isEmpty() || !mZip || mFinished || (mInSheet && !endSheet()))
        return false;
    if (!writePart("xl/workbook.xml", workbook(mSheets))
        || !writePart("xl/_rels/workbook.xml.rels", workbookRelationships(mSheets.size()))
        || !writePart("xl/theme/theme1.xml", theme()) || !writePart("xl/styles.xml", styles())
        || !writePart("[Content_Types].xml", contentTypes(mSheets.size()))
        || !writePart("_rels/.rels", packageRelationships())
        || !writePart("docProps/core.xml", coreProperties())
        || !writePart("docProps/app.xml", appProperties()))
        return false;
    if (!mZip->finish())
        return failZip();
    // The file is committed only after the zip is complete. A failed commit still goes through
    // fail, which discards the temporary.
    if (!mFile->commit())
        return fail(QStringLiteral("Cannot save %1: %2").arg(mPath, mFile->errorString()));
    mFinished = true;
    return true;
}

int XlsxWriter::folderSyncError() const
{
    // Zero unless finish succeeded with a file.
    return mFinished && mFile ? mFile->folderSyncError() : 0;
}

bool XlsxWriter::fitsACell(QStringView text)
{
    if (text.size() > Sheet::kMaxText)
        return false;
    // Escapes make the text longer in the file, where the same limit holds; each takes at most
    // seven characters for one.
    return text.size() <= Sheet::kMaxText / 7
        || encodeEscapes(text.toString()).size() <= Sheet::kMaxText;
}

// Starts at the length limit, then shrinks until the escaped form fits too.
QStringView XlsxWriter::cutToFit(QStringView text)
{
    qsizetype length = std::min(text.size(), qsizetype(Sheet::kMaxText));
    for (;;) {
        // A high surrogate whose low half would be cut off is dropped as well, so the cut never
        // leaves a lone surrogate.
        if (length > 0 && length < text.size()
            && QChar::isHighSurrogate(text[length - 1].unicode()))
            --length;
        const QStringView start = text.first(length);
        if (fitsACell(start))
            return start;
        // Each character the file holds as an escape takes seven: at least this many go.
        const qsizetype over = encodeEscapes(start.toString()).size() - Sheet::kMaxText;
        length -= std::max<qsizetype>(1, (over + 6) / 7);
    }
}

// Inclusive: a sheet may have exactly kMaxRows rows and kMaxCols columns.
bool XlsxWriter::fitsASheet(qint64 rows, qint64 columns)
{
    return rows <= Sheet::kMaxRows && columns <= Sheet::kMaxCols;
}

// Empty when the size fits. The English locale groups digits the same way whatever the system
// locale is, so 12345 reads "12,345".
QString XlsxWriter::sizeRefusal(qint64 rows, qint64 columns)
{
    if (fitsASheet(rows, columns))
        return {};
    const QLocale english(QLocale::English);
    return QStringLiteral(
        "a sheet holds at most %1 rows and %2 columns, and this one would have %3 "
        "rows and %4 columns")
        .arg(english.toString(Sheet::kMaxRows), english.toString(Sheet::kMaxCols),
            english.toString(rows), english.toString(columns));
}

// error must point to a string whenever false is returned. A stop returns without finish, so
// nothing is committed.
bool XlsxWriter::save(
    const Book& book, const QString& path, QString* error, const std::function<bool()>& keepGoing)
{
    XlsxWriter writer;
    const QString stopped = QStringLiteral("The saving was stopped.");
    // Asked once before anything is written, so that a stop is never missed by a quick save.
    if (keepGoing && !keepGoing()) {
        *error = stopped;
        return false;
    }
    if (!writer.begin(path)) {
        *error = writer.errorMessage();
        return false;
    }
    // Every cell counts toward the stop check, the ones skipped below included, and the count runs
    // across all sheets.
    constexpr unsigned kCellsPerAsk = 4096;
    unsigned cells = 0;
    for (const Sheet* sheet : book.sheets()) {
        // Called before the sheet's cells and last row and column are read.
        sheet->finish();
        // The result is not needed here: a failure sets mError, the next addCell returns false and
        // ends the sheet's loop, and finish then returns false with the message.
        writer.beginSheet(sheet->name(), sheet->lastRow(), sheet->lastCol());
        for (const Sheet::Cell& cell : sheet->mCells) {
            if (keepGoing && ++cells % kCellsPerAsk == 0 && !keepGoing()) {
                *error = stopped;
                return false;
            }
            // Only string cells with text are saved; cells of other types and empty strings are
            // skipped.
            if (cell.type != CellString || cell.text.length == 0)
                continue;
            if (!writer.addCell(Sheet::rowOf(cell), Sheet::colOf(cell), sheet->textOf(cell)))
                break;
        }
    }
    // Asked again after the last cell, so a stop that comes late still prevents the commit.
    if (keepGoing && !keepGoing()) {
        *error = stopped;
        return false;
    }
    if (!writer.finish()) {
        *error = writer.errorMessage();
        return false;
    }
    return true;
}

} // namespace xl
