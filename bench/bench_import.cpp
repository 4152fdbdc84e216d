// Opening generated files through the real window's Open command until the grid is painted:
// CSV files and .xlsx workbooks of 10,000 and 100,000 rows of 20 and 30 columns, a vCard file
// of 10,000 and 100,000 cards, one card of 200 to 200,000 custom (X-) properties, and the CSV
// reading step alone (bytes to grid rows, the part a CSV parser elsewhere does).
#include "BenchBooks.h"
#include "BenchHarness.h"
#include "BenchWindow.h"
#include "import/ImportFill.h"
#include "import/cEditableListbox.h"
#include "tabs/cPopup.h"

namespace
{

QString gridSummary(const QStringList& messages)
{
    const cEditableListbox* grid = winMainBridge::instance().importGrid(0);
    QString text = QStringLiteral("grid rows %1, columns %2")
                       .arg(grid ? grid->ListCount() : -1)
                       .arg(grid ? grid->ColumnCount() : -1);
    if (!messages.isEmpty())
        text += QStringLiteral("; message: ")
            + QString(messages.first()).replace(QStringLiteral("\r\n"), QStringLiteral(" | "));
    return text;
}

// bytesCount: the file's size is worth holding the time and memory against (not for a
// compressed workbook).
bench::Prepared openFile(const QString& path, double items, bool bytesCount)
{
    benchwindow::prepareApplication();
    benchwindow::renewWindow();
    auto messages = std::make_shared<QStringList>();
    bench::Prepared p;
    p.items = items;
    p.inputBytes = bytesCount ? QFileInfo(path).size() : 0;
    p.round = [path, messages] { *messages = benchwindow::open(path); };
    p.after = [messages] {
        const QString summary = gridSummary(*messages);
        benchwindow::renewWindow();
        return summary;
    };
    return p;
}

bench::Case openCase(const char* key, const char* title, const char* extension, int columns)
{
    const bool csv = QLatin1String(extension) == QLatin1String("csv");
    return {
        .key = key,
        .title = title,
        .unit = "cells",
        .sizeUnit = "rows",
        .sizes = { 10000, 100000 },
        .prepare =
            [=](int rows, const QString& dir) {
                return openFile(
                    benchdata::inputPath(dir, benchdata::rowsFileName(rows, columns, extension)),
                    double(rows) * columns, csv);
            },
        .makeInput =
            [=](int rows, const QString& dir) {
                return csv ? benchdata::makeRowsCsv(rows, columns, dir)
                           : benchdata::makeRowsBook(rows, columns, dir);
            },
        .rounds = 3,
        // About a second for 100,000 rows of 30 columns.
        .targetRate = csv ? 0.0 : 3e6,
        .peakTargetMB = csv ? 0.0 : 500,
    };
}

// The reading step of a CSV open alone: the file's bytes decoded, split and packed into grid
// rows, with the grid hidden as the Open command hides it.
bench::Prepared readCsv(int rows, const QString& dir)
{
    const QString path = benchdata::inputPath(dir, benchdata::rowsFileName(rows, 20, "csv"));
    benchwindow::prepareApplication();
    benchwindow::renewWindow();
    winMainBridge& window = winMainBridge::instance();
    ImportRoad::initPUEncoding(window);
    bench::Prepared p;
    p.items = double(rows) * 20;
    p.inputBytes = QFileInfo(path).size();
    p.round = [path] {
        winMainBridge& w = winMainBridge::instance();
        cEditableListbox& grid = *w.importGrid(0);
        ImportFill fill(&grid);
        FolderItemExtensions::readCSVIntoListbox(path, grid, *w.importEncodingPopup());
    };
    p.after = [] {
        winMainBridge& w = winMainBridge::instance();
        const QString summary = gridSummary({});
        // The next round guesses the encoding again and fills an empty grid.
        w.importGrid(0)->DeleteAllRows();
        w.importEncodingPopup()->setCurrentIndex(-1);
        return summary;
    };
    return p;
}

// One vCard 3.0 card as programs that keep their own fields write it: a name, then one X-
// property per field of theirs, each of which becomes a grid column of its own.
QByteArray wideCard(int properties)
{
    QByteArray out = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Anna;;;\r\nFN:Anna Berg\r\n";
    out.reserve(out.size() + qsizetype(properties) * 20 + 16);
    for (int i = 0; i < properties; ++i) {
        const QByteArray n = QByteArray::number(i);
        out += "X-FIELD-" + n + ":Wert " + n + "\r\n";
    }
    return out + "END:VCARD\r\n";
}

QString wideCardName(int properties)
{
    return QStringLiteral("wide-card-%1.vcf").arg(properties);
}

bench::Case wideCardCase(const char* key, const char* title, std::vector<int> sizes)
{
    return {
        .key = key,
        .title = title,
        .unit = "properties",
        .sizes = std::move(sizes),
        .prepare =
            [](int properties, const QString& dir) {
                return openFile(
                    benchdata::inputPath(dir, wideCardName(properties)), properties, true);
            },
        .makeInput =
            [](int properties, const QString& dir) {
                return benchdata::makeOnce(benchdata::inputPath(dir, wideCardName(properties)),
                    [properties] { return wideCard(properties); });
            },
        .rounds = 1,
        // 20,000 properties in 2 s.
        .targetRate = 10e3,
    };
}

} // namespace

int main(int argc, char** argv)
{
    return bench::main(argc, argv,
        bench::Program { .widgets = true,
            .cases = {
                openCase("csv-open-20", "a CSV file of 20 columns opened into the grid", "csv", 20),
                openCase("csv-open-30", "a CSV file of 30 columns opened into the grid", "csv", 30),
                openCase("xlsx-open-20", "an .xlsx workbook of 20 columns opened into the grid",
                    "xlsx", 20),
                openCase("xlsx-open-30", "an .xlsx workbook of 30 columns opened into the grid",
                    "xlsx", 30),
                {
                    .key = "csv-read-20",
                    .title
                    = "the reading step of a CSV open (decode, split, grid rows), 20 columns",
                    .unit = "cells",
                    .sizeUnit = "rows",
                    .sizes = { 10000, 100000 },
                    .prepare = readCsv,
                    .makeInput
                    = [](int rows,
                          const QString& dir) { return benchdata::makeRowsCsv(rows, 20, dir); },
                    .targetRate = 10e6,
                },
                {
                    .key = "vcard-open",
                    .title = "a generated vCard file opened into the grid",
                    .unit = "cards",
                    .sizes = { 10000, 100000 },
                    .prepare =
                        [](int cards, const QString& dir) {
                            return openFile(
                                benchdata::inputPath(dir, benchdata::vCardFileName(cards)), cards,
                                true);
                        },
                    .makeInput = benchdata::makeVCardFile,
                    .rounds = 3,
                },
                wideCardCase("vcard-wide-card",
                    "one card of many custom (X-) properties opened into the grid",
                    { 200, 2000, 20000 }),
                // Ten times the properties in about ten times the time and memory: every step
                // of the open (parse, custom fields, grid columns, undo entries, field list) is
                // linear in them; the linearity line compares the two sizes.
                wideCardCase("vcard-wide-card-linear",
                    "one card of 20,000 and of 200,000 custom (X-) properties opened",
                    { 20000, 200000 }),
            } });
}
