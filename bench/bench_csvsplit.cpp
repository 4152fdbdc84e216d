// Speed of the CSV splitter and of decoding the file's bytes on generated files of 10,000
// and 100,000 rows of 30 columns, a few fields quoted with separators and line breaks.
#include "platform/text/CsvSplitter.h"
#include "platform/text/TextEncoding.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <cstdio>

namespace
{

constexpr int kColumns = 30;

QByteArray makeFile(int rows)
{
    QByteArray out;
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

void run(int rows)
{
    const QByteArray bytes = makeFile(rows);
    QElapsedTimer timer;
    timer.start();
    const QString text = TextEncoding::utf8().decode(bytes);
    const double decodeSeconds = timer.nsecsElapsed() / 1e9;

    timer.restart();
    CsvSplitter splitter(text);
    QStringList fields;
    qint64 cells = 0;
    qint64 records = 0;
    while (splitter.next(fields)) {
        cells += fields.size();
        ++records;
    }
    const double splitSeconds = timer.nsecsElapsed() / 1e9;
    std::printf("%7d rows: %.1f MB, decode %.0f MB/s, split %lld cells in %.3f s = %.2f M cells/s "
                "(%lld records)\n",
        rows, bytes.size() / 1e6, bytes.size() / 1e6 / decodeSeconds, static_cast<long long>(cells),
        splitSeconds, cells / 1e6 / splitSeconds, static_cast<long long>(records));
}

} // namespace

int main()
{
    std::printf("CSV splitting (target >= 10 M cells/s)\n");
    run(10000);
    run(100000);
    return 0;
}
