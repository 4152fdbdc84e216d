#include "import/ImportRoad.h"
#include "import/ImportWindow.h"

#include "app/Language.h"
#include "import/ColumnAssignment.h"
#include "import/ExcelSheetExtensions.h"
#include "import/ImportFill.h"
#include "import/ListboxExtensions.h"
#include "import/OpenProgress.h"
#include "import/cEditableListbox.h"
#include "platform/base/Exceptions.h"
#include "platform/base/UiServices.h"
#include "platform/ui/PagePanel.h"
#include "platform/xl/Book.h"
#include "tabs/CustomTabPanelTabs.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace
{

// The grid shows sheet columns A to IU at most.
constexpr int kLastGridColumn = ImportRoad::kMaxGridColumns - 1;
// A row this long is packed on its own, with the window's turn while it is copied.
constexpr qsizetype kLongRowChars = 1024 * 1024;

std::pair<cEditableListbox*, ListBox*> pageControls(ImportWindow& window, qint64 index)
{
    if (index == 0)
        return { window.importGrid(0), window.importFieldList(0) };
    PagePanel& panel = requireObject(window.importPagePanel(), "PagePanel1");
    // The tab bar adds a page per tab; without an attached panel the page is made here.
    while (panel.PageCount() <= index)
        panel.Append();
    return window.importMakePage(index);
}

} // namespace

namespace ImportRoad
{

void fillGridFromSheet(cEditableListbox& grid, const xl::Sheet& sheet)
{
    const int firstRow = std::max(0, sheet.firstRow());
    const int lastRow = sheet.lastRow();
    const int firstCol = std::max(0, sheet.firstCol());
    const int lastColumn = std::min(sheet.lastCol() - 1, kLastGridColumn);
    const int columns = std::max(0, lastColumn + 1);

    grid.setColumnCount(columns);
    for (int c = 0; c < columns; ++c) {
        const QString letters = ExcelSheetExtensions::colName(sheet, c);
        grid.setHeading(c, letters);
        grid.setColumnTag(c, QString(QStringLiteral("$§") + letters));
    }

    ListBox::BulkFill fill(grid, std::max(0, lastRow - firstRow));
    ListBoxCells::Builder cells;
    static const std::function<void()> working = &OpenProgress::working;
    // Grid column c shows sheet column c, so columns left of the used range stay empty.
    // Most cells are short texts, read as views without a string of their own.
    std::vector<QString> texts(static_cast<size_t>(columns));
    std::vector<std::u16string> scratch(static_cast<size_t>(columns));
    std::vector<QStringView> views(static_cast<size_t>(columns));
    for (int row = firstRow; row < lastRow; ++row) {
        qsizetype rowChars = 0;
        for (int c = firstCol; c < columns; ++c) {
            const size_t k = size_t(c);
            views[k] = sheet.stringView(row, c, scratch[k], kLongRowChars);
            if (views[k].isNull()) {
                texts[k] = ExcelSheetExtensions::readCell(sheet, row, c, working);
                views[k] = texts[k];
            }
            rowChars += views[k].size();
        }
        if (rowChars >= kLongRowChars) {
            // Millions of characters: packed straight from the texts, one copy instead of
            // two, with the window live before, during and after it.
            OpenProgress::working();
            grid.AddRow(ListBoxCells::pack(views, working));
            OpenProgress::working();
        } else {
            for (const QStringView view : views)
                cells.append(view);
            grid.AddRow(cells.take());
        }
        OpenProgress::rows(qint64(row - firstRow) + 1, qint64(lastRow - firstRow));
    }
}

QString leftOutMessage(const xl::Book& book)
{
    // A long list says what it is about and how much more there is.
    constexpr size_t kNamed = 10;
    const std::vector<xl::Book::LeftOut>& leftOut = book.leftOut();
    if (leftOut.empty())
        return {};
    QStringList parts;
    for (size_t i = 0; i < leftOut.size() && i < kNamed; ++i) {
        const xl::Book::LeftOut& entry = leftOut[i];
        if (entry.cells == 0)
            parts << Language::LoadString(Language::kSheetLeftOut(), { entry.sheet });
        else if (entry.cells == 1)
            parts << Language::LoadString(Language::kCellLeftOut(), { entry.sheet });
        else
            parts << Language::LoadString(
                Language::kCellsLeftOut(), { QString::number(entry.cells), entry.sheet });
    }
    if (leftOut.size() > kNamed)
        parts << Language::LoadString(
            Language::kAndMoreLeftOut(), { QString::number(leftOut.size() - kNamed) });
    return Language::LoadString(Language::kWorkbookReadInPart(),
        { QDir::toNativeSeparators(book.path()), parts.join(QStringLiteral(", ")) });
}

void showData(ImportWindow& window)
{
    window.importResetPages();
    // The undo entries point at the grids just emptied.
    ColumnAssignment::clearUndoableActions(window.importUndoList());

    const std::shared_ptr<xl::Book> book = window.importBook();
    if (!book) {
        UiServices::instance().showMessage(QStringLiteral("Keine Datei zum Öffnen gefunden."));
        return;
    }
    if (book->sheetCount() == 0) {
        UiServices::instance().showMessage(QStringLiteral("Die Datei enthält keine Daten."));
        return;
    }

    CustomTabPanelTabs& tabs = requireObject(window.importTabBar(), "CTP");
    tabs.clear();
    // Each grid stays hidden until its rows are in and the shown one's headings are guessed:
    // the yields of the assignments would otherwise paint a grid still holding its heading row.
    std::vector<std::unique_ptr<ImportFill>> filling;
    const QList<xl::Sheet*> sheets = book->sheets();
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const xl::Sheet* sheet = sheets.at(i);
        if (!sheet)
            continue;
        tabs.appendTab(sheet->name(), true);
        const auto [grid, fieldList] = pageControls(window, i);
        cEditableListbox& target = requireObject(grid, "LB_Data");
        Q_UNUSED(fieldList);
        filling.push_back(std::make_unique<ImportFill>(&target));
        fillGridFromSheet(target, *sheet);
        ListboxExtensions::optimizeColumnWidths(&target, 50);
        assignContactsToListbox(target);
    }

    if (tabs.tabCount() > 0)
        tabs.setValue(0);
    requireObject(window.importPagePanel(), "PagePanel1").setSelectedPanelIndex(0);
    guessHeaders(window);
    // Field list 0 stays from the file before; its counts must be this sheet's.
    showFieldCounts(window);
    filling.clear();
    window.importEnableExportButtons();
    window.importSetStatusText(Language::kAssignColumns());
}

} // namespace ImportRoad
