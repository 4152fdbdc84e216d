// The workbook layer on its own: 10,000 and 100,000 rows of 20 columns of contact-like text
// (benchdata::rowCell) streamed into an .xlsx, read back cell by cell from .xlsx, and read from an
// .xls of the same rows (made with python3-xlwt when it is installed; 65,536 rows per sheet) by
// our reader and, for reference, by bare FreeXL.
#include "BenchBooks.h"
#include "BenchHarness.h"
#include "platform/xl/XlsxWriter.h"

#include <QTemporaryDir>
#ifdef TOLVANE_BENCH_FREEXL
#include <freexl.h>
#endif

namespace
{

constexpr int kColumns = 20;

// Every cell of every sheet read as the grid fill reads it; answers the cells that held a value.
qint64 readAll(const QString& path, bool ooxml, QString* error)
{
    auto book = xl::Book::create(ooxml);
    if (!book->load(path)) {
        *error = book->errorMessage();
        return 0;
    }
    qint64 cells = 0;
    qsizetype chars = 0;
    for (xl::Sheet* s : book->sheets())
        for (int r = s->firstRow(); r < s->lastRow(); ++r)
            for (int c = s->firstCol(); c < s->lastCol(); ++c) {
                switch (s->cellType(r, c)) {
                case xl::CellString:
                    chars += s->readString(r, c).size();
                    ++cells;
                    break;
                case xl::CellNumber:
                    chars += s->readNumber(r, c) != 0;
                    ++cells;
                    break;
                default:
                    break;
                }
            }
    return chars > 0 ? cells : 0;
}

// FreeXL is only a reference here; without its package the case says so and reads nothing.
qint64 freexlReadAll(const QString& path, QString* error)
{
#ifndef TOLVANE_BENCH_FREEXL
    Q_UNUSED(path);
    *error = QStringLiteral("FreeXL is not installed (package libfreexl-dev)");
    return 0;
#else
    Q_UNUSED(error);
    const void* handle = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &handle) != FREEXL_OK)
        return 0;
    unsigned int sheets = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
    qint64 cells = 0;
    for (unsigned short s = 0; s < sheets; ++s) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        freexl_select_active_worksheet(handle, s);
        freexl_worksheet_dimensions(handle, &rows, &columns);
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle, r, c, &value) == FREEXL_OK
                    && value.type != FREEXL_CELL_NULL)
                    ++cells;
            }
    }
    freexl_close(handle);
    return cells;
#endif
}

QString xlsName(int rows)
{
    return benchdata::rowsFileName(rows, kColumns, "xls");
}

// The CSV file's rows written as .xls by python3-xlwt, so both hold the very same cells.
QString makeXls(int rows, const QString& dir)
{
    const QString path = benchdata::inputPath(dir, xlsName(rows));
    if (QFileInfo(path).size() > 0)
        return {};
    if (const QString why = benchdata::makeRowsCsv(rows, kColumns, dir); !why.isEmpty())
        return why;
    const QString script = QStringLiteral(R"(
import csv, sys
try:
    import xlwt
except ImportError:
    sys.exit(3)
book = xlwt.Workbook(encoding="utf-8")
sheet, row = None, 65536
with open(sys.argv[1], newline="", encoding="utf-8") as source:
    for fields in csv.reader(source):
        if row == 65536:
            sheet, row = book.add_sheet("Sheet%d" % (len(book._Workbook__worksheets) + 1)), 0
        for column, text in enumerate(fields):
            sheet.write(row, column, text)
        row += 1
        if row % 1000 == 0:
            sheet.flush_row_data()
book.save(sys.argv[2])
)");
    const int code = benchdata::runProgram({ benchdata::systemPython(), QStringLiteral("-c"),
        script, benchdata::inputPath(dir, benchdata::rowsFileName(rows, kColumns, "csv")), path });
    if (code == 3)
        return QStringLiteral("python3-xlwt is not installed");
    return code == 0 ? QString() : QStringLiteral("python3 could not write the .xls file");
}

using Reader = std::function<qint64(const QString& path, QString* error)>;

// A case whose round reads the file of one size (named by fileName) and counts its cells.
bench::Case readCase(const char* key, const char* title, std::function<QString(int)> fileName,
    std::function<QString(int, const QString&)> makeInput, Reader read)
{
    return {
        .key = key,
        .title = title,
        .unit = "cells",
        .sizeUnit = "rows",
        .sizes = { 10000, 100000 },
        .prepare =
            [fileName, read](int rows, const QString& dir) {
                const QString path = benchdata::inputPath(dir, fileName(rows));
                auto found = std::make_shared<qint64>(0);
                auto error = std::make_shared<QString>();
                bench::Prepared p;
                p.items = double(rows) * kColumns;
                p.round = [path, read, found, error] { *found = read(path, error.get()); };
                p.after = [found, error] {
                    return error->isEmpty() ? QStringLiteral("%1 cells with a value").arg(*found)
                                            : QStringLiteral("load failed: ") + *error;
                };
                return p;
            },
        .makeInput = std::move(makeInput),
    };
}

bench::Prepared writeXlsx(int rows, const QString&)
{
    auto dir = std::make_shared<QTemporaryDir>();
    auto error = std::make_shared<QString>();
    bench::Prepared p;
    p.items = double(rows) * kColumns;
    // Cells go to the writer as they are made, as the export hands it the grid's rows and as
    // the comparison program hands them to libxlsxwriter.
    p.round = [rows, dir, error] {
        xl::XlsxWriter writer;
        bool ok = writer.begin(dir->filePath(QStringLiteral("out.xlsx")))
            && writer.beginSheet(QStringLiteral("sheet1"), rows, kColumns);
        for (int r = 0; ok && r < rows; ++r)
            for (int c = 0; c < kColumns; ++c)
                ok = writer.addCell(r, c, benchdata::rowCell(r, c)) && ok;
        if (!ok || !writer.finish())
            *error = writer.errorMessage();
    };
    p.after = [dir, error] {
        const QString path = dir->filePath(QStringLiteral("out.xlsx"));
        const QString text = error->isEmpty()
            ? QStringLiteral("%1 MB written").arg(double(QFileInfo(path).size()) / 1e6, 0, 'f', 1)
            : QStringLiteral("save failed: ") + *error;
        QFile::remove(path);
        return text;
    };
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    const auto xlsx = [](int rows) { return benchdata::rowsFileName(rows, kColumns, "xlsx"); };
    bench::Case readXlsx = readCase(
        "xlsx-read-20", "an .xlsx workbook of 20 columns loaded and every cell read", xlsx,
        [](int rows, const QString& dir) { return benchdata::makeRowsBook(rows, kColumns, dir); },
        [](const QString& path, QString* error) { return readAll(path, true, error); });
    // Raised from 1 M cells/s, which was met.
    readXlsx.targetRate = 2e6;
    readXlsx.peakTargetMB = 150;
    readXlsx.hugePageVariants = true;
    return bench::main(argc, argv,
        bench::Program {
            .cases = {
                {
                    .key = "xlsx-write-20",
                    .title = "an .xlsx workbook of 20 columns written",
                    .unit = "cells",
                    .sizeUnit = "rows",
                    .sizes = { 10000, 100000 },
                    .prepare = writeXlsx,
                    .targetRate = 260000,
                },
                readXlsx,
                readCase("xls-read-20", "an .xls workbook of 20 columns loaded and every cell read",
                    xlsName, makeXls,
                    [](const QString& path, QString* error) {
                        return readAll(path, false, error);
                    }),
                readCase("xls-read-freexl", "the same .xls read by bare FreeXL, for reference",
                    xlsName, makeXls,
                    [](const QString& path, QString* error) { return freexlReadAll(path, error); }),
            } });
}
