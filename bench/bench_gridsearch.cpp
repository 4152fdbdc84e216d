// Grid search and replace benchmark: counting hits over every column, replacing all of them,
// and undoing that replace run, on grids of 20 columns.
//
//   bench_gridsearch [rows...]      default: 10000 100000

#include "import/ListboxExtensionsSearch.h"
#include "import/cEditableListbox.h"
#include "import/cReplaceAction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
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

void report(const char* what, int rows, qint64 cells, qint64 nanoseconds)
{
    const double seconds = double(nanoseconds) / 1e9;
    std::printf(
        "%-28s rows=%-7d %8.3f s  %12.0f cells/s\n", what, rows, seconds, double(cells) / seconds);
}

void run(int rows)
{
    cEditableListbox grid;
    grid.resize(1000, 600);
    grid.show();
    fill(grid, rows);
    const qint64 cells = qint64(rows) * kColumns;
    QElapsedTimer timer;

    timer.start();
    const ListboxExtensions::cListboxSearchMode mode(
        false, StringExtensions::eSearchMode::containsIgnoringCase);
    const qint64 hits = ListboxExtensions::getNumOfHits(&grid, QStringLiteral("ller"), mode);
    report("getNumOfHits", rows, cells, timer.nsecsElapsed());
    QApplication::processEvents();

    cReplaceAction action;
    timer.restart();
    ListboxExtensions::replaceInAllColumns(
        &grid, &action, QStringLiteral("ller"), QStringLiteral("LLER"), true, true, false);
    report("replaceInAllColumns (all)", rows, cells, timer.nsecsElapsed());
    QApplication::processEvents();

    timer.restart();
    action.undo();
    report("replace undo", rows, action.count(), timer.nsecsElapsed());
    QApplication::processEvents();
    if (hits != action.count())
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
