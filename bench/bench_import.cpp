// Opening a generated 10,000- and 100,000-row CSV file and .xlsx workbook of 20 and 30
// columns through the real Open roads into a grid: rows/s, cells/s and peak memory. Every
// file is made, and every open measured, in a process of its own, so each peak is its own.
//
//   bench_import                     every kind, width and size
//   bench_import csv|xlsx [columns]  only the 100,000-row open of that kind (for profiling)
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
#include <ctime>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

QString cellText(int r, int c, int columns)
{
    return (c % 4 == 0) ? QStringLiteral("M\u00fcller, J\u00f6rg %1").arg(r)
                        : QStringLiteral("value%1").arg(r * columns + c);
}

QString makeCsv(const QString& path, int rows, int columns)
{
    QByteArray out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                out += ',';
            const QByteArray text = cellText(r, c, columns).toUtf8();
            out += (c % 4 == 0) ? '"' + text + '"' : text;
        }
        out += "\r\n";
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(out);
    return path;
}

QString makeBook(const QString& path, int rows, int columns)
{
    auto book = xl::Book::create(true);
    xl::Sheet* sheet = book->addSheet(QStringLiteral("Sheet1"));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            sheet->writeString(r, c, cellText(r, c, columns));
    book->save(path);
    return path;
}

// Processor time of this process: on a shared machine it varies far less than the wall clock.
double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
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

void run(const char* what, const QString& path, int rows, int columns)
{
    // The real window, so the time includes its own grids, field lists and assignment.
    winMainBridge& window = winMainBridge::instance();
    ScriptedUiServices* ui = new ScriptedUiServices;
    ScopedUiServices scope { std::unique_ptr<UiServices>(ui) };
    ui->openAnswers.push_back({ path });
    QElapsedTimer timer;
    const double cpuBefore = cpuSeconds();
    timer.start();
    ImportRoad::openFileCheckAndshow(window);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const int shown = window.importGrid(0)->ListCount();
    if (!ui->messages().isEmpty())
        std::printf("message: %s\n",
            qPrintable(
                ui->messages().first().replace(QStringLiteral("\r\n"), QStringLiteral(" | "))));
    std::printf("%-5s %7d rows x %d: %.3f s (cpu %.3f s), %.0f rows/s, %.2f M cells/s, grid rows "
                "%d, messages %d, peak %ld MB\n",
        what, rows, columns, seconds, cpu, rows / seconds, rows * double(columns) / seconds / 1e6,
        shown, int(ui->messages().size()), peakKilobytes() / 1024);
    std::fflush(stdout);
}

// Where the time of one CSV open goes.
void phases(const QString& path, int rows, int columns)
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
    std::printf("  csv %d rows x %d: read %.3f s (%.2f M cells/s), headings %.3f s, contacts "
                "%.3f s\n",
        rows, columns, read, rows * double(columns) / read / 1e6, guess, contacts);
    std::fflush(stdout);
}

// Runs work in a child process; false when it failed.
bool inChild(const std::function<void()>& work)
{
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        work();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One open (and for CSV the phase breakdown) with a fresh application and window.
void openInChild(char* program, const char* what, const QString& path, int rows, int columns)
{
    inChild([&] {
        int argc = 1;
        char* argv[] = { program, nullptr };
        QApplication app(argc, argv);
        Picture::setResourcesFolder(QFileInfo(QStringLiteral(__FILE__))
                                        .dir()
                                        .absoluteFilePath(QStringLiteral("../resources")));
        FileTypes1::_Initialize();
        run(what, path, rows, columns);
        if (QLatin1String(what) == QLatin1String("csv"))
            phases(path, rows, columns);
    });
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    const QString only = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (!only.isEmpty()) {
        const int columns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
        const bool csv = only == QLatin1String("csv");
        const QString path = dir.filePath(QStringLiteral("only.") + only);
        inChild([&] { csv ? makeCsv(path, 100000, columns) : makeBook(path, 100000, columns); });
        int appArgc = 1;
        QApplication app(appArgc, argv);
        Picture::setResourcesFolder(QFileInfo(QStringLiteral(__FILE__))
                                        .dir()
                                        .absoluteFilePath(QStringLiteral("../resources")));
        FileTypes1::_Initialize();
        run(qPrintable(only), path, 100000, columns);
        return 0;
    }
    for (int columns : { 20, 30 }) {
        for (int rows : { 10000, 100000 }) {
            const QString stem = dir.filePath(QStringLiteral("bench%1x%2").arg(rows).arg(columns));
            const QString csv = stem + QStringLiteral(".csv");
            const QString book = stem + QStringLiteral(".xlsx");
            inChild([&] { makeCsv(csv, rows, columns); });
            inChild([&] { makeBook(book, rows, columns); });
            openInChild(argv[0], "csv", csv, rows, columns);
            openInChild(argv[0], "xlsx", book, rows, columns);
        }
    }
    return 0;
}
