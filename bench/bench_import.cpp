// Opening a generated 10,000- and 100,000-row CSV file and .xlsx workbook of 20 columns
// through the real Open roads into a grid: rows/s, cells/s and peak memory.
#include "import/FileTypes1.h"
#include "import/ImportRoad.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMainBridge.h"
#include "platform/base/UiServices.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"
#include "platform/xl/Book.h"
#include "tabs/cPopup.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

constexpr int kColumns = 20;

QString cellText(int r, int c)
{
    return (c % 4 == 0) ? QStringLiteral("M\u00fcller, J\u00f6rg %1").arg(r)
                        : QStringLiteral("value%1").arg(r * kColumns + c);
}

QString makeCsv(const QString& path, int rows)
{
    QByteArray out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            if (c)
                out += ',';
            const QByteArray text = cellText(r, c).toUtf8();
            out += (c % 4 == 0) ? '"' + text + '"' : text;
        }
        out += "\r\n";
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(out);
    return path;
}

QString makeBook(const QString& path, int rows)
{
    auto book = xl::Book::create(true);
    xl::Sheet* sheet = book->addSheet(QStringLiteral("Sheet1"));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c)
            sheet->writeString(r, c, cellText(r, c));
    book->save(path);
    return path;
}

long peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}

void run(const char* what, const QString& path, int rows)
{
    // The real window, so the time includes its own grids, field lists and assignment.
    winMainBridge& window = winMainBridge::instance();
    ScriptedUiServices* ui = new ScriptedUiServices;
    ScopedUiServices scope { std::unique_ptr<UiServices>(ui) };
    ui->openAnswers.push_back({ path });
    QElapsedTimer timer;
    timer.start();
    ImportRoad::openFileCheckAndshow(window);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const int shown = window.importGrid(0)->ListCount();
    if (!ui->messages().isEmpty())
        std::printf("message: %s\n",
            qPrintable(
                ui->messages().first().replace(QStringLiteral("\r\n"), QStringLiteral(" | "))));
    std::printf("%-5s %7d rows: %.3f s, %.0f rows/s, %.2f M cells/s, grid rows %d, messages %d, "
                "peak %ld MB\n",
        what, rows, seconds, rows / seconds, rows * double(kColumns) / seconds / 1e6, shown,
        int(ui->messages().size()), peakKilobytes() / 1024);
}

// Where the time of one CSV open goes.
void phases(const QString& path, int rows)
{
    winMainBridge& window = winMainBridge::instance();
    QElapsedTimer timer;
    timer.start();
    ImportRoad::initPUEncoding(window);
    const double popup = timer.nsecsElapsed() / 1e9;
    cEditableListbox& grid = *window.importGrid(0);
    timer.restart();
    FolderItemExtensions::readCSVIntoListbox(path, grid, *window.importEncodingPopup());
    const double read = timer.nsecsElapsed() / 1e9;
    timer.restart();
    ImportRoad::guessHeaders(window);
    const double guess = timer.nsecsElapsed() / 1e9;
    timer.restart();
    ImportRoad::assignContactsToListbox(grid);
    const double contacts = timer.nsecsElapsed() / 1e9;
    std::printf("  popup filled in %.3f s\n", popup);
    std::printf("  csv %d rows: read %.3f s (%.2f M cells/s), headings %.3f s, contacts %.3f s\n",
        rows, read, rows * double(kColumns) / read / 1e6, guess, contacts);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Picture::setResourcesFolder(
        QFileInfo(QStringLiteral(__FILE__)).dir().absoluteFilePath(QStringLiteral("../resources")));
    FileTypes1::_Initialize();
    QTemporaryDir dir;
    // "csv" or "xlsx" as argument: only the 100,000-row open of that kind (for profiling).
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!only.isEmpty()) {
        const QString path = dir.filePath(QStringLiteral("only.") + only);
        run(qPrintable(only),
            only == QLatin1String("csv") ? makeCsv(path, 100000) : makeBook(path, 100000), 100000);
        return 0;
    }
    for (int rows : { 10000, 100000 }) {
        const QString csv = makeCsv(dir.filePath(QStringLiteral("bench%1.csv").arg(rows)), rows);
        run("csv", csv, rows);
        phases(csv, rows);
        run("xlsx", makeBook(dir.filePath(QStringLiteral("bench%1.xlsx").arg(rows)), rows), rows);
    }
    return 0;
}
