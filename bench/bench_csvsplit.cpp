// The CSV layer on its own, on generated files of 10,000 and 100,000 rows of 30 columns (a
// quoted name with a comma, a quoted field with a line break and doubled quotes, an empty field
// and plain values): decoding the file's bytes, and splitting the decoded text into fields.
#include "BenchData.h"
#include "BenchHarness.h"
#include "platform/text/CsvSplitter.h"
#include "platform/text/TextEncoding.h"

namespace
{

// Shared by the file generator, the file name and split's item count.
constexpr int kColumns = 30;

// The heading row runs from "Heading 0" to "Heading 29". In each data row, column c takes its cell
// from c % 6, which repeats five times across 30 columns: 0 is a quoted UTF-8 name holding a
// comma, 1 is a quoted field with a CRLF and doubled quotes, 2 is empty, and 3 to 5 hold "value"
// plus r * 30 + c. For example, row 2, column 4 holds "value64".
QByteArray splitFile(int rows)
{
    QByteArray out;
    // The size is a rough guess of 12 bytes per cell.
    out.reserve(qsizetype(rows) * kColumns * 12);
    for (int c = 0; c < kColumns; ++c)
        out += (c ? "," : "") + QByteArray("Heading ") + QByteArray::number(c);
    out += "\r\n";
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (c)
                out += ',';
            switch (c % 6) {
            case 0:
                out += "\"M\xC3\xBCller, J\xC3\xB6rg\"";
                break;
            case 1:
                // The CRLF sits inside quotes, so a splitter must not end the record there.
                out += "\"line one\r\nline \"\"two\"\"\"";
                break;
            case 2:
                break; // empty field
            default:
                out += "value" + QByteArray::number(r * kColumns + c);
            }
        }
        out += "\r\n";
    }
    return out;
}

QString fileName(int rows)
{
    return QStringLiteral("split-%1x%2.csv").arg(rows).arg(kColumns);
}

QByteArray readBytes(int rows, const QString& dir)
{
    QFile file(benchdata::inputPath(dir, fileName(rows)));
    // An unreadable file gives empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bench::Prepared decode(int rows, const QString& dir)
{
    const QByteArray bytes = readBytes(rows, dir);
    auto text = std::make_shared<QString>();
    bench::Prepared p;
    // Items are counted in megabytes, so the rate is MB per second: 12,000,000 bytes count as 12.
    p.items = double(bytes.size()) / 1e6;
    p.inputBytes = bytes.size();
    // Only the decoding is timed. After clears the text, so the next round decodes into an empty
    // string.
    p.round = [bytes, text] { *text = TextEncoding::utf8().decode(bytes); };
    p.after = [text] {
        const QString what = QStringLiteral("%1 characters").arg(text->size());
        text->clear();
        return what;
    };
    return p;
}

bench::Prepared split(int rows, const QString& dir)
{
    // The text is decoded once, before timing, so rounds measure splitting alone.
    const QString text = TextEncoding::utf8().decode(readBytes(rows, dir));
    auto counts = std::make_shared<std::pair<qint64, qint64>>();
    bench::Prepared p;
    // The + 1 counts the heading record: 10,000 rows give 10,001 × 30 = 300,030 cells.
    p.items = double(rows + 1) * kColumns;
    p.round = [text, counts] {
        CsvSplitter splitter(text);
        QStringList fields;
        qint64 cells = 0;
        qint64 records = 0;
        // Each call to next fills fields with one record and returns false after the last one.
        while (splitter.next(fields)) {
            cells += fields.size();
            ++records;
        }
        *counts = { cells, records };
    };
    p.after = [counts] {
        return QStringLiteral("%1 cells in %2 records").arg(counts->first).arg(counts->second);
    };
    return p;
}

QString makeFile(int rows, const QString& dir)
{
    // The generator is a lambda, so the bytes are built only when makeOnce calls it.
    return benchdata::makeOnce(
        benchdata::inputPath(dir, fileName(rows)), [rows] { return splitFile(rows); });
}

} // namespace

int main(int argc, char** argv)
{
    // Both cases take their input from makeFile and name their sizes in rows. Split aims at 10
    // million cells per second.
    return bench::main(argc, argv,
        bench::Program { .cases = {
                             {
                                 .key = "csv-decode",
                                 .title = "a CSV file's UTF-8 bytes decoded",
                                 .unit = "MB",
                                 .sizeUnit = "rows",
                                 .sizes = { 10000, 100000 },
                                 .prepare = decode,
                                 .makeInput = makeFile,
                             },
                             {
                                 .key = "csv-split",
                                 .title = "a decoded CSV text split into fields",
                                 .unit = "cells",
                                 .sizeUnit = "rows",
                                 .sizes = { 10000, 100000 },
                                 .prepare = split,
                                 .makeInput = makeFile,
                                 .targetRate = 10e6,
                             },
                         } });
}
