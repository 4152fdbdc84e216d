// Grid search and replace on grids of 10,000 and 100,000 rows of 20 columns, a quarter of
// whose cells hold the search text, whose rows make their contacts on first read as an opened
// file's do: what the search window runs for "count" (clear the marks, count and mark over
// every column) when few or many cells match, "replace all", and its Undo. The first count
// touches fresh memory for its marks; later rounds reuse it.
#include "BenchHarness.h"
#include "contact/Contact.h"
#include "import/ListboxExtensionsSearch.h"
#include "import/cEditableListbox.h"
#include "import/cReplaceAction.h"

namespace
{

constexpr int kColumns = 20;
const ListboxExtensions::cListboxSearchMode kMode(
    false, StringExtensions::eSearchMode::containsIgnoringCase);
const ListboxExtensions::cListboxSearchMode kReplaceMode(
    false, StringExtensions::eSearchMode::containsCaseSensitive);

std::shared_ptr<cEditableListbox> makeGrid(int rows)
{
    auto grid = std::make_shared<cEditableListbox>();
    grid->resize(1000, 600);
    grid->show();
    grid->setColumnCount(kColumns);
    {
        ListBox::BulkFill bulk(*grid);
        for (int i = 0; i < rows; ++i) {
            std::vector<QString> row;
            row.reserve(kColumns);
            for (int c = 0; c < kColumns; ++c)
                row.push_back(c % 4 == 0 ? QStringLiteral("M\u00fcller %1").arg(i)
                                         : QStringLiteral("value %1/%2").arg(i).arg(c));
            grid->AddRow(std::move(row));
        }
    }
    // As an opened file's grid: each row's contact is made when its tag is first read.
    cEditableListbox* raw = grid.get();
    grid->setRowTagsOnFirstRead(
        [raw](int row) { raw->setContact(std::make_shared<Contact>(), row); });
    QApplication::processEvents();
    return grid;
}

// A count over every column; the repaint it asks for is handled after the round.
bench::Prepared count(int rows, const QString& search)
{
    auto grid = makeGrid(rows);
    auto hits = std::make_shared<qint64>(0);
    bench::Prepared p;
    p.items = double(rows) * kColumns;
    p.round = [grid, hits, search] {
        grid->resetSearchHits();
        *hits = ListboxExtensions::getNumOfHits(grid.get(), search, kMode);
    };
    p.after = [hits] {
        QApplication::processEvents();
        return QStringLiteral("%1 hits").arg(*hits);
    };
    return p;
}

bench::Prepared replaceAll(int rows, const QString&)
{
    auto grid = makeGrid(rows);
    auto action = std::make_shared<std::unique_ptr<cReplaceAction>>();
    bench::Prepared p;
    p.items = double(rows) * kColumns;
    p.round = [grid, action] {
        *action = std::make_unique<cReplaceAction>();
        ListboxExtensions::replaceInAllColumns(grid.get(), action->get(), QStringLiteral("ller"),
            QStringLiteral("LLER"), kReplaceMode, true);
    };
    p.after = [action] {
        const qint64 replaced = (*action)->count();
        (*action)->undo();
        action->reset();
        QApplication::processEvents();
        return QStringLiteral("%1 cells replaced").arg(replaced);
    };
    return p;
}

bench::Prepared undoReplace(int rows, const QString&)
{
    auto grid = makeGrid(rows);
    auto action = std::make_shared<cReplaceAction>();
    ListboxExtensions::replaceInAllColumns(grid.get(), action.get(), QStringLiteral("ller"),
        QStringLiteral("LLER"), kReplaceMode, true);
    QApplication::processEvents();
    bench::Prepared p;
    p.items = double(action->count());
    p.round = [action] { action->undo(); };
    p.after = [action, grid] {
        const QString first = grid->Cell(0, 0);
        action->redo();
        QApplication::processEvents();
        return QStringLiteral("%1 cells put back, the first \"%2\"")
            .arg(action->count())
            .arg(first);
    };
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::main(argc, argv,
        bench::Program { .widgets = true,
            .cases = {
                bench::tenAndHundredThousand("search-count-few",
                    "count with a text few cells hold (a narrowing keystroke)", "cells", "rows",
                    [](int rows, const QString&) {
                        return count(rows, QStringLiteral("ller 4242"));
                    }),
                bench::tenAndHundredThousand("search-count",
                    "count with a text a quarter of the cells hold", "cells", "rows",
                    [](int rows, const QString&) { return count(rows, QStringLiteral("ller")); }),
                bench::tenAndHundredThousand("search-replace-all", "replace all over every column",
                    "cells", "rows", replaceAll),
                bench::tenAndHundredThousand("search-replace-undo", "Undo of that replace all",
                    "cells", "rows", undoReplace),
            } });
}
