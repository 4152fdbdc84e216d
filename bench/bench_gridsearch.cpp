// Grid search and replace benchmark on grids of 20 columns, a quarter of whose cells hold the
// search text, whose rows make their contacts on first read as an opened file's do: what the
// search window runs for "count" (clear the marks, count and mark over every column) when few
// or many cells match, then "replace all" and its Undo and Redo. Each step is timed on its own and
// reported in cells/s, with the memory the process gained meanwhile; comparing the 10k and
// 100k lines shows whether a step is linear in rows.
//
// The first count touches fresh memory for its marks; the second count, after the marks were
// cleared, reuses it, so the two lines tell the cost of the marks' memory from the search.
//
//   bench_gridsearch [rows...]      default: 10000 100000

#include "contact/Contact.h"
#include "import/ListboxExtensionsSearch.h"
#include "import/cEditableListbox.h"
#include "import/cReplaceAction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace
{

constexpr int kColumns = 20;

void fill(cEditableListbox& grid, int rows)
{
    grid.setColumnCount(kColumns);
    ListBox::BulkFill bulk(grid);
    for (int i = 0; i < rows; ++i) {
        std::vector<QString> row;
        row.reserve(kColumns);
        for (int c = 0; c < kColumns; ++c)
            row.push_back(c % 4 == 0 ? QStringLiteral("Müller %1").arg(i)
                                     : QStringLiteral("value %1/%2").arg(i).arg(c));
        grid.AddRow(std::move(row));
    }
}

// Resident memory of the process in MB.
double residentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Processor time of this thread in seconds: steadier than the clock on a busy machine.
double cpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Pages the process has touched for the first time: on a virtual machine each costs tens of
// microseconds, so the memory a step claims shows in its time.
long pageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// Times one step; the repaint it asked for is handled afterwards, outside the timing.
void step(const char* what, int rows, qint64 cells, const std::function<void()>& body)
{
    const double before = residentMB();
    const double cpuBefore = cpuSeconds();
    const long faultsBefore = pageFaults();
    QElapsedTimer timer;
    timer.start();
    body();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds() - cpuBefore;
    const long faults = pageFaults() - faultsBefore;
    std::printf("%-14s rows=%-7d %7.3f s (cpu %6.3f s) %10.0f cells/s %+7.1f MB %7ld faults\n",
        what, rows, seconds, cpu, double(cells) / seconds, residentMB() - before, faults);
    QApplication::processEvents();
}

void run(int rows)
{
    cEditableListbox grid;
    grid.resize(1000, 600);
    grid.show();
    fill(grid, rows);
    // As an opened file's grid: each row's contact is made when its tag is first read.
    grid.setRowTagsOnFirstRead(
        [&grid](int row) { grid.setContact(std::make_shared<Contact>(), row); });
    QApplication::processEvents();
    const qint64 cells = qint64(rows) * kColumns;
    const QString search = QStringLiteral("ller");
    const ListboxExtensions::cListboxSearchMode mode(
        false, StringExtensions::eSearchMode::containsIgnoringCase);

    // A keystroke that narrows the search to a few rows: the scan over every cell, few marks.
    const auto countFew = [&] {
        grid.resetSearchHits();
        ListboxExtensions::getNumOfHits(&grid, QStringLiteral("ller 4242"), mode);
    };
    step("count few", rows, cells, countFew);

    qint64 hits = 0;
    step("count", rows, cells, [&] {
        grid.resetSearchHits();
        hits = ListboxExtensions::getNumOfHits(&grid, search, mode);
    });
    step("count again", rows, cells, [&] {
        grid.resetSearchHits();
        hits = ListboxExtensions::getNumOfHits(&grid, search, mode);
    });
    step("count few", rows, cells, countFew);

    cReplaceAction action;
    step("replace all", rows, cells, [&] {
        ListboxExtensions::replaceInAllColumns(
            &grid, &action, search, QStringLiteral("LLER"), true, true, false);
    });
    step("replace undo", rows, action.count(), [&] { action.undo(); });
    step("replace redo", rows, action.count(), [&] { action.redo(); });
    if (hits != action.count() || hits != qint64(rows) * (kColumns / 4))
        std::printf("mismatch: %lld hits, %lld replaced\n", hits, action.count());
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::atoi(argv[i]));
    if (sizes.empty())
        sizes = { 10000, 100000 };
    for (const int rows : sizes)
        run(rows);
    return 0;
}
