// What the user waits for in the search-and-replace window over a grid of 30 columns at 10,000
// and 100,000 rows: opening it (popups and the first count), one keystroke (clear every mark,
// count and mark over all columns), a keystroke with one column chosen, and "Replace All" with
// the recount that follows it.
#include "BenchHarness.h"
#include "import/cEditableListbox.h"
#include "search/SearchWindowHost.h"
#include "search/winSearchAndReplace.h"
#include "tabs/cPopup.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace
{

// Each row holds this many cells, and the item counts below multiply rows by it: 10,000 rows make
// 300,000 cells.
constexpr int kColumns = 30;

// The host the window is opened with: it hands over the scene's grid and keeps the undo list, and
// its remaining hooks do nothing.
class BenchHost final : public SearchWindowHost
{
public:
    // A QPointer, so getLBData answers null rather than a dangling pointer once the grid is
    // destroyed.
    QPointer<cEditableListbox> grid;
    // replaceAll's after step undoes and pops the last entry here to put the grid back as it was.
    std::vector<std::unique_ptr<UndoableAction>> undo;

    cEditableListbox* getLBData() override { return grid.data(); }
    // One grid on show for the whole run.
    void watchPageOnShow(QObject*, std::function<void()>) override { }
    std::vector<std::unique_ptr<UndoableAction>>& UndoableActions() override { return undo; }
    void notifyUser(const QString&) override { }
    QWidget* searchWindowOwner() override { return nullptr; }
    void runEditUndo() override { }
    void runEditRedo() override { }
};

// The grid, its host and (once opened) the window over it.
struct Scene {
    // Declared first, so it is destroyed last, after the host whose QPointer watches it.
    std::unique_ptr<cEditableListbox> grid = std::make_unique<cEditableListbox>();
    BenchHost host;
    QPointer<winSearchAndReplace> window;

    // In each row, columns 0, 5, 10, 15, 20 and 25 hold "Müller i", columns 7, 14, 21 and 28 stay
    // empty, and the rest hold "value i/c", so six cells in each row contain the searched name.
    explicit Scene(int rows)
    {
        grid->resize(1000, 600);
        grid->show();
        grid->setColumnCount(kColumns);
        grid->resetHeaders();
        {
            // The fill stays inside this scope, so BulkFill's destructor runs before the host gets
            // the grid and events are processed.
            ListBox::BulkFill bulk(*grid);
            for (int i = 0; i < rows; ++i) {
                std::vector<QString> row;
                row.reserve(kColumns);
                for (int c = 0; c < kColumns; ++c)
                    row.push_back(c % 5 == 0 ? QStringLiteral("M\u00fcller %1").arg(i)
                            : c % 7 == 0     ? QString()
                                             : QStringLiteral("value %1/%2").arg(i).arg(c));
                grid->AddRow(std::move(row));
            }
        }
        host.grid = grid.get();
        // Lets pending events run now, so that setup work is not counted in the first round.
        QApplication::processEvents();
    }

    ~Scene() { close(); }

    // Objects queued with deleteLater are deleted here, because no event loop runs between rounds
    // to delete them.
    void close()
    {
        if (window)
            window->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Empty when no window is open, for instance after close.
    QString hits() const { return window ? window->LBL_NumOfHits()->text() : QString(); }
};

// Each round opens a fresh window over the same grid, and the after step lets queued events run,
// reads the count and closes the window for the next round; the input folder is unused.
bench::Prepared openWindow(int rows, const QString&)
{
    auto scene = std::make_shared<Scene>(rows);
    bench::Prepared p;
    p.items = double(rows) * kColumns;
    p.round = [scene] { scene->window = winSearchAndReplace::open(scene->host); };
    p.after = [scene] {
        QApplication::processEvents();
        const QString text = scene->hits();
        scene->close();
        return text;
    };
    return p;
}

// A keystroke that makes "M\u00fc" into "M\u00fcl"; column 0 is all columns.
bench::Prepared keystroke(int rows, int column)
{
    auto scene = std::make_shared<Scene>(rows);
    scene->window = winSearchAndReplace::open(scene->host);
    // Index 0 means all columns, and index 1 picks a single column.
    scene->window->PU_WhichColumn()->setCurrentIndex(column);
    scene->window->TF_Search()->setText(QStringLiteral("M\u00fc"));
    // The count for "Mü" finishes here, before any round is measured.
    QApplication::processEvents();
    bench::Prepared p;
    // With 10,000 rows, all columns give 300,000 items and one column gives 10,000.
    p.items = double(rows) * (column == 0 ? kColumns : 1);
    p.round = [scene] { scene->window->TF_Search()->setText(QStringLiteral("M\u00fcl")); };
    p.after = [scene] {
        QApplication::processEvents();
        const QString text = scene->hits();
        // Going back to "Mü" makes every round the same one-letter change.
        scene->window->TF_Search()->setText(QStringLiteral("M\u00fc"));
        QApplication::processEvents();
        return text;
    };
    return p;
}

// The round replaces "Müll" with "Muell" everywhere, so cell (0,0) goes from "Müller 0" to
// "Mueller 0".
bench::Prepared replaceAll(int rows, const QString&)
{
    auto scene = std::make_shared<Scene>(rows);
    scene->window = winSearchAndReplace::open(scene->host);
    scene->window->TF_Search()->setText(QStringLiteral("M\u00fcll"));
    scene->window->TF_ReplaceWith()->setText(QStringLiteral("Muell"));
    QApplication::processEvents();
    bench::Prepared p;
    p.items = double(rows) * kColumns;
    p.round = [scene] { scene->window->PB_ReplaceAll()->click(); };
    p.after = [scene] {
        QApplication::processEvents();
        const QString text
            = scene->hits() + QStringLiteral("; first cell \"%1\"").arg(scene->grid->Cell(0, 0));
        // Back to the grid as it was, counted again.
        if (!scene->host.undo.empty()) {
            // Popping after undo keeps the list from growing by one entry each round.
            scene->host.undo.back()->undo();
            scene->host.undo.pop_back();
        }
        // The search text passes through "Mü" and back, so the text changes and the window counts
        // the restored grid again.
        scene->window->TF_Search()->setText(QStringLiteral("M\u00fc"));
        scene->window->TF_Search()->setText(QStringLiteral("M\u00fcll"));
        QApplication::processEvents();
        return text;
    };
    return p;
}

} // namespace

// Four cases, each at 10,000 and 100,000 rows; the two keystroke cases differ only in the chosen
// column index.
int main(int argc, char** argv)
{
    return bench::main(argc, argv,
        bench::Program { .widgets = true,
            .cases = {
                bench::tenAndHundredThousand("searchwindow-open",
                    "the window opened with its first count", "cells", "rows", openWindow),
                bench::tenAndHundredThousand("searchwindow-keystroke",
                    "a keystroke counted over all columns", "cells", "rows",
                    [](int rows, const QString&) { return keystroke(rows, 0); }),
                bench::tenAndHundredThousand("searchwindow-keystroke-column",
                    "a keystroke counted in one chosen column", "cells", "rows",
                    [](int rows, const QString&) { return keystroke(rows, 1); }),
                bench::tenAndHundredThousand("searchwindow-replace-all",
                    "Replace All with the recount after it", "cells", "rows", replaceAll),
            } });
}
