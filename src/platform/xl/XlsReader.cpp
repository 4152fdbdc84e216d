#include "platform/xl/XlsReader.h"

#include "platform/xl/Book.h"
#include "platform/xl/DateSerial.h"

#include <QFile>
#include <freexl.h>

namespace xl
{

namespace
{

QString freexlErrorText(int code)
{
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file does not exist or cannot be read");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("not enough memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("not an .xls workbook (no OLE compound file header)");
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return QStringLiteral("the compound file is damaged");
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("no workbook stream (not an Excel 97-2003 workbook)");
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return QStringLiteral("the shared string table is damaged");
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return QStringLiteral("text in an unsupported character set");
    case FREEXL_ILLEGAL_RK_VALUE:
        return QStringLiteral("a damaged number cell");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("the file is severely damaged");
    default:
        return QStringLiteral("FreeXL error %1").arg(code);
    }
}

struct Handle {
    const void* h = nullptr;
    ~Handle()
    {
        if (h)
            freexl_close(h);
    }
};

} // namespace

bool XlsReader::fail(const QString& message)
{
    return mBook.fail(message);
}

bool XlsReader::loadFile(const QString& path)
{
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open %1: %2").arg(path, probe.errorString()));
    if (probe.read(2) == "PK")
        return fail(
            QStringLiteral("Not an .xls workbook: the file is a zip package (an .xlsx workbook?)"));
    probe.close();

    Handle xls;
    const int opened = freexl_open(QFile::encodeName(path).constData(), &xls.h);
    if (opened != FREEXL_OK)
        return fail(
            QStringLiteral("Cannot read the .xls workbook: %1").arg(freexlErrorText(opened)));

    unsigned int info = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED)
        return fail(QStringLiteral("The .xls workbook is encrypted (password protected)"));
    if (freexl_get_info(xls.h, FREEXL_BIFF_DATEMODE, &info) == FREEXL_OK)
        mBook.mDate1904 = info == FREEXL_BIFF_DATEMODE_1904;
    unsigned int sheetCount = 0;
    if (freexl_get_info(xls.h, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK)
        return fail(QStringLiteral("Cannot read the .xls workbook: no sheet list"));
    mBook.addFormat(0, false);

    for (unsigned int s = 0; s < sheetCount && s < 65536; ++s) {
        const char* utf8 = nullptr;
        int rc = freexl_get_worksheet_name(xls.h, (unsigned short)s, &utf8);
        if (rc != FREEXL_OK)
            return fail(
                QStringLiteral("Cannot read sheet %1: %2").arg(s + 1).arg(freexlErrorText(rc)));
        const QString name = QString::fromUtf8(utf8);
        mBook.mSheets.push_back(std::unique_ptr<Sheet>(new Sheet(&mBook, name)));
        Sheet& sheet = *mBook.mSheets.back();
        unsigned int rows = 0;
        unsigned short cols = 0;
        rc = freexl_select_active_worksheet(xls.h, (unsigned short)s);
        if (rc == FREEXL_OK)
            rc = freexl_worksheet_dimensions(xls.h, &rows, &cols);
        if (rc != FREEXL_OK)
            return fail(
                QStringLiteral("Cannot read sheet \"%1\": %2").arg(name, freexlErrorText(rc)));
        if (rows > 65536 || cols > 256)
            return fail(QStringLiteral(
                "Cannot read sheet \"%1\": %2 rows and %3 columns exceed the .xls limits")
                            .arg(name)
                            .arg(rows)
                            .arg(cols));
        sheet.mCells.reserve(size_t(rows) * cols / 2);
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                rc = freexl_get_cell_value(xls.h, r, c, &v);
                if (rc != FREEXL_OK)
                    return fail(QStringLiteral("Cannot read sheet \"%1\", cell %2: %3")
                                    .arg(name, Sheet::columnLetters(c) + QString::number(r + 1),
                                        freexlErrorText(rc)));
                Sheet::Cell cell {};
                cell.key = Sheet::key(int(r), c);
                switch (v.type) {
                case FREEXL_CELL_INT:
                    cell.type = CellNumber;
                    cell.number = v.value.int_value;
                    break;
                case FREEXL_CELL_DOUBLE:
                    cell.type = CellNumber;
                    cell.number = v.value.double_value;
                    break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: {
                    const QString text
                        = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                    cell.type = CellString;
                    cell.text = { mBook.storeText(text), quint32(text.size()) };
                    break;
                }
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    // FreeXL hands dates over as ISO text; back to a serial in the book's system.
                    const QString text
                        = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                    QDate date(1899, 12, 30);
                    QTime time(0, 0);
                    if (v.type == FREEXL_CELL_DATE) {
                        date = QDate::fromString(text, Qt::ISODate);
                    } else if (v.type == FREEXL_CELL_DATETIME) {
                        const QDateTime dt
                            = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
                        date = dt.date();
                        time = dt.time();
                    } else {
                        time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
                        if (mBook.mDate1904)
                            date = QDate(1904, 1, 1);
                    }
                    if (date.isValid() && time.isValid()) {
                        cell.type = CellNumber;
                        cell.number = packDate(date, time, mBook.mDate1904);
                        cell.flags = Sheet::FlagDate;
                    } else {
                        cell.type = CellString;
                        cell.text = { mBook.storeText(text), quint32(text.size()) };
                    }
                    break;
                }
                default:
                    continue; // FREEXL_CELL_NULL: no cell
                }
                sheet.mCells.push_back(cell);
            }
        }
        sheet.mDirty = true;
    }
    return true;
}

} // namespace xl
