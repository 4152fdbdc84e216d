#include "import/ImportRoad.h"
#include "import/ImportWindow.h"

#include "app/Language.h"
#include "import/ColumnAssignment.h"
#include "import/ExcelSheetExtensions.h"
#include "import/ImportFill.h"
#include "import/ListboxExtensions.h"
#include "import/OpenProgress.h"
#include "import/PendingPage.h"
#include "import/cEditableListbox.h"
#include "platform/base/Exceptions.h"
#include "platform/base/LineEnd.h"
#include "platform/base/UiServices.h"
#include "platform/ui/PagePanel.h"
#include "platform/xl/Book.h"
#include "tabs/CustomTabPanelTabs.h"

#include <QDir>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace
{

// The grid shows sheet columns A to IU at most.
constexpr int kLastGridColumn = ImportRoad::kMaxGridColumns - 1;
// A row this long is packed on its own, with the window's turn while it is copied.
constexpr qsizetype kLongRowChars = 1024 * 1024;

QWidget& pageOf(ImportWindow& window, qint64 index)
{
    PagePanel& panel = requireObject(window.importPagePanel(), "PagePanel1");
    // The tab bar adds a page per tab; without an attached panel the page is made here.
    while (panel.PageCount() <= index)
        panel.Append();
    return requireObject(panel.Page(int(index)), "page");
}

} // namespace

namespace ImportRoad
{

SheetRows readSheetRows(const xl::Sheet& sheet)
{
    const int firstRow = std::max(0, sheet.firstRow());
    const int lastRow = sheet.lastRow();
    const int firstCol = std::max(0, sheet.firstCol());
    const int lastColumn = std::min(sheet.lastCol() - 1, kLastGridColumn);
    const int columns = std::max(0, lastColumn + 1);

    SheetRows read;
    for (int c = 0; c < columns; ++c)
        read.letters.append(ExcelSheetExtensions::colName(sheet, c));
    read.rows.reserve(size_t(std::max(0, lastRow - firstRow)));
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
            read.rows.push_back(ListBoxCells::pack(views, working));
            OpenProgress::working();
        } else {
            for (const QStringView view : views)
                cells.append(view);
            read.rows.push_back(cells.take());
        }
        OpenProgress::rows(qint64(row - firstRow) + 1, qint64(lastRow - firstRow));
    }
    return read;
}

namespace
{

void fillGrid(cEditableListbox& grid, SheetRows rows)
{
    const int columns = int(rows.letters.size());
    grid.setColumnCount(columns);
    for (int c = 0; c < columns; ++c) {
        grid.setHeading(c, rows.letters.at(c));
        grid.setColumnTag(c, QString(QStringLiteral("$§") + rows.letters.at(c)));
    }
    const qint64 count = qint64(rows.rows.size());
    ListBox::BulkFill fill(grid, int(count));
    for (qint64 k = 0; k < count; ++k) {
        grid.AddRow(std::move(rows.rows[size_t(k)]));
        OpenProgress::rows(k + 1, count);
    }
}

} // namespace

void fillGridFromSheet(cEditableListbox& grid, const xl::Sheet& sheet)
{
    fillGrid(grid, readSheetRows(sheet));
}

void showSheetRows(cEditableListbox& grid, SheetRows rows)
{
    fillGrid(grid, std::move(rows));
    ListboxExtensions::optimizeColumnWidths(&grid, 50);
    assignContactsToListbox(grid);
}

void showPendingPage(ImportWindow& window, qint64 index)
{
    PagePanel* panel = window.importPagePanel();
    if (!panel || index < 0 || index >= panel->PageCount())
        return;
    const QPointer<QWidget> page = panel->Page(int(index));
    std::unique_ptr<PendingPage> pending(PendingPage::of(page));
    if (!pending)
        return;
    // Taken off the page while its controls are made: their own handlers ask for them meanwhile,
    // and must find them, not make them again. Controls that could not be made leave the rows
    // waiting.
    pending->setParent(nullptr);
    std::pair<cEditableListbox*, ListBox*> controls;
    try {
        controls = window.importMakePage(index);
    } catch (...) {
        if (page)
            pending.release()->setParent(page);
        throw;
    }
    showSheetRows(requireObject(controls.first, "LB_Data"), pending->take());
}

namespace
{

// A list of a message. A long one says what it is about and how much more there is.
QString namedList(const QStringList& items)
{
    constexpr qsizetype kNamed = 10;
    return Language::listWithMore(items.first(std::min(items.size(), kNamed)), items.size() - kNamed);
}

QString failedCheckText(const xl::Book::FailedCheck& entry)
{
    using What = xl::Book::FailedCheck::What;
    switch (entry.what) {
    case What::SheetCells:
        return Language::LoadString(Language::kSheetFailedCheck(), { entry.sheet });
    case What::SharedStrings:
        return Language::LoadString(Language::kStringsFailedCheck(), { entry.sheet });
    case What::NumberFormats:
        return Language::LoadString(Language::kFormatsFailedCheck(), { entry.sheet });
    case What::DateSystem:
        return Language::LoadString(Language::kDateSystemFailedCheck(), { entry.sheet });
    case What::SheetList:
        return Language::kSheetListFailedCheck();
    case What::PartLinks:
        return Language::kPartLinksFailedCheck();
    }
    return {};
}

QString failedCheckMessage(const xl::Book& book)
{
    QStringList parts;
    for (const xl::Book::FailedCheck& entry : book.failedChecks())
        parts << failedCheckText(entry);
    if (parts.isEmpty())
        return {};
    return Language::LoadString(Language::kWorkbookFailedCheck(),
        { QDir::toNativeSeparators(book.path()), namedList(parts) });
}

// Grid column c shows sheet column c: a sheet's columns are counted from A.
QString wideSheetsMessage(const xl::Book& book)
{
    QStringList parts;
    for (const xl::Sheet* sheet : book.sheets())
        if (sheet && sheet->lastCol() > kMaxGridColumns)
            parts << Language::LoadString(Language::kSheetColumnsLeftOut(),
                { QString::number(sheet->lastCol() - kMaxGridColumns),
                    QString::number(sheet->lastCol()), sheet->name() });
    if (parts.isEmpty())
        return {};
    return Language::LoadString(Language::kWorkbookColumnsLeftOut(),
        { QDir::toNativeSeparators(book.path()), QString::number(kMaxGridColumns),
            namedList(parts) });
}

} // namespace

QString leftOutMessage(const xl::Book& book)
{
    const std::vector<xl::Book::LeftOut>& leftOut = book.leftOut();
    if (leftOut.empty())
        return {};
    QStringList parts;
    for (const xl::Book::LeftOut& entry : leftOut) {
        if (entry.fromRow > 0)
            parts << Language::LoadString(
                Language::kRowsLeftOut(), { entry.sheet, QString::number(entry.fromRow) });
        else if (entry.cells == 0)
            parts << Language::LoadString(Language::kSheetLeftOut(), { entry.sheet });
        else if (entry.cells == 1)
            parts << Language::LoadString(Language::kCellLeftOut(), { entry.sheet });
        else
            parts << Language::LoadString(
                Language::kCellsLeftOut(), { QString::number(entry.cells), entry.sheet });
    }
    return Language::LoadString(Language::kWorkbookReadInPart(),
        { QDir::toNativeSeparators(book.path()), namedList(parts) });
}

QString workbookMessage(const xl::Book& book)
{
    QStringList paragraphs;
    for (const QString& paragraph :
        { leftOutMessage(book), failedCheckMessage(book), wideSheetsMessage(book) })
        if (!paragraph.isEmpty())
            paragraphs << paragraph;
    return paragraphs.join(LineEnd::text() + LineEnd::text());
}

void showData(ImportWindow& window)
{
    showWorkbook(window);
}

bool showWorkbook(ImportWindow& window)
{
    // A workbook that cannot be shown, or whose sheets the user stops reading, leaves the window
    // as it was: every sheet is read before anything on show changes.
    const std::shared_ptr<xl::Book> book = window.importBook();
    if (!book) {
        UiServices::instance().showMessage(QStringLiteral("Keine Datei zum Öffnen gefunden."));
        return false;
    }
    if (book->sheetCount() == 0) {
        UiServices::instance().showMessage(QStringLiteral("Die Datei enthält keine Daten."));
        return false;
    }
    const QList<xl::Sheet*> sheets = book->sheets();
    std::vector<std::optional<SheetRows>> read(size_t(sheets.size()));
    for (qsizetype i = 0; i < sheets.size(); ++i)
        if (const xl::Sheet* sheet = sheets.at(i))
            read[size_t(i)] = readSheetRows(*sheet);

    const OpenProgress::Finishing finishing;
    window.importResetPages();
    // The undo entries point at the grids just emptied.
    ColumnAssignment::clearUndoableActions(window.importUndoList());
    CustomTabPanelTabs& tabs = requireObject(window.importTabBar(), "CTP");
    tabs.clear();
    // The first grid stays hidden until its rows are in and its headings are guessed: the
    // yields of the assignments would otherwise paint a grid still holding its heading row.
    std::unique_ptr<ImportFill> filling;
    {
        // The panel stays on page 0 while the sheets are added; the bar is drawn once at the end.
        const CustomTabPanelTabs::Batch appending(tabs);
        for (qsizetype i = 0; i < sheets.size(); ++i) {
            const xl::Sheet* sheet = sheets.at(i);
            if (!sheet)
                continue;
            tabs.appendTab(sheet->name(), true);
            if (i == 0) {
                cEditableListbox& first = requireObject(window.importGrid(0), "LB_Data");
                filling = std::make_unique<ImportFill>(&first);
                showSheetRows(first, std::move(*read[size_t(i)]));
            } else {
                // A grid and a field list a page are many controls for a workbook of thousands
                // of sheets: a page gets them, with its rows, when it is first shown.
                new PendingPage(&pageOf(window, i), std::move(*read[size_t(i)]));
            }
        }

        if (tabs.tabCount() > 0)
            tabs.setValue(0);
    }
    requireObject(window.importPagePanel(), "PagePanel1").setSelectedPanelIndex(0);
    guessHeaders(window);
    // Field list 0 stays from the file before; its counts must be this sheet's.
    showFieldCounts(window);
    filling.reset();
    window.importEnableExportButtons();
    window.importSetStatusText(Language::kAssignColumns());
    return true;
}

} // namespace ImportRoad
