// Search window benchmark: what the user waits for in the search-and-replace window over a
// grid of 30 columns: opening it (popups and the first count), one keystroke (clear every
// mark, count and mark over all columns), a count in one column, and "Replace All" with the
// recount that follows it.
//
//   bench_searchwindow [rows...]      default: 10000 100000

#include "import/cEditableListbox.h"
#include "search/SearchWindowHost.h"
#include "search/winSearchAndReplace.h"
#include "tabs/cPopup.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <cstdio>
#include <vector>

namespace
{

constexpr int kColumns = 30;

class BenchHost final : public SearchWindowHost
{
public:
    QPointer<cEditableListbox> grid;
    std::vector<std::unique_ptr<UndoableAction>> undo;

    cEditableListbox* getLBData() override { return grid.data(); }
    std::vector<std::unique_ptr<UndoableAction>>& UndoableActions() override { return undo; }
    void notifyUser(const QString&) override { }
    QWidget* searchWindowOwner() override { return nullptr; }
    void runEditUndo() override { }
    void runEditRedo() override { }
};

void fill(cEditableListbox& grid, int rows)
{
    grid.setColumnCount(kColumns);
    grid.resetHeaders();
    ListBox::BulkFill bulk(grid);
    for (int i = 0; i < rows; ++i) {
        std::vector<QString> row;
        row.reserve(kColumns);
        for (int c = 0; c < kColumns; ++c)
            row.push_back(c % 5 == 0 ? QStringLiteral("Müller %1").arg(i)
                    : c % 7 == 0     ? QString()
                                     : QStringLiteral("value %1/%2").arg(i).arg(c));
        grid.AddRow(std::move(row));
    }
}

void report(const char* what, int rows, qint64 cells, qint64 nanoseconds)
{
    const double seconds = double(nanoseconds) / 1e9;
    std::printf(
        "%-30s rows=%-7d %8.3f s  %12.0f cells/s\n", what, rows, seconds, double(cells) / seconds);
}

void run(int rows)
{
    cEditableListbox grid;
    grid.resize(1000, 600);
    grid.show();
    fill(grid, rows);
    BenchHost host;
    host.grid = &grid;
    const qint64 cells = qint64(rows) * kColumns;
    QElapsedTimer timer;

    timer.start();
    auto* window = winSearchAndReplace::open(host);
    report("open (first count)", rows, cells, timer.nsecsElapsed());
    QApplication::processEvents();

    window->TF_Search()->setText(QStringLiteral("Mü"));
    timer.restart();
    window->TF_Search()->setText(QStringLiteral("Mül"));
    report("keystroke, all columns", rows, cells, timer.nsecsElapsed());
    QApplication::processEvents();

    window->PU_WhichColumn()->setCurrentIndex(1);
    timer.restart();
    window->TF_Search()->setText(QStringLiteral("Müll"));
    report("keystroke, one column", rows, cells, timer.nsecsElapsed());
    QApplication::processEvents();

    window->PU_WhichColumn()->setCurrentIndex(0);
    window->TF_ReplaceWith()->setText(QStringLiteral("Mueller"));
    timer.restart();
    window->PB_ReplaceAll()->click();
    report("Replace All with recount", rows, cells, timer.nsecsElapsed());
    QApplication::processEvents();

    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    for (int rows : sizes)
        run(rows);
    return 0;
}
