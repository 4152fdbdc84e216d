/*
 * Drives the assignment of grid columns to import fields through the AssignmentWindow bridge.
 * Gestures on the data grid and the field list end in assignColumn, which performs an
 * AssignAction, appends it to the window's undo list and recounts. Undo takes the newest entry
 * still in force and redo the oldest undone one, each first showing the page of the grid it
 * changes. The recount writes each field's column number into the field list and the assigned
 * count into the status text. While any RecountLater lives, recounts wait, and the last one asked
 * for runs once when the outermost ends.
 */
#include "import/ColumnAssignment.h"

#include "app/Language.h"
#include "import/AssignAction.h"
#include "import/AssignmentWindow.h"
#include "import/ListboxExtensions.h"
#include "import/cEditableListbox.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/base/UiServices.h"

#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <exception>
#include <utility>

namespace ColumnAssignment
{

// A name starting with this marker unassigns: assignColumn strips the marker, sets the rest as the
// heading and adds no field row.
const QString& unassignedMarker()
{
    static const QString marker = QStringLiteral("$§");
    return marker;
}

// --- the undo list -----------------------------------------------------------------------

namespace
{

UndoableAction* newestInForce(const std::vector<std::unique_ptr<UndoableAction>>& list)
{
    // Searches from the end, so the most recent entry not undone is taken; the result is null when
    // every entry is undone or the list is empty.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!(*it)->isUndone())
            return it->get();
    return nullptr;
}

// Redo takes the oldest undone entry, wherever it stands.
UndoableAction* oldestUndone(const std::vector<std::unique_ptr<UndoableAction>>& list)
{
    for (const auto& entry : list)
        if (entry->isUndone())
            return entry.get();
    return nullptr;
}

// Undo and Redo change the grid of the entry, which may lie on a sheet not on show: the change
// is made where the user sees it.
void showPageOf(AssignmentWindow& window, const UndoableAction& entry)
{
    const cEditableListbox* grid = entry.changedGrid();
    // An entry without a grid, or whose grid is gone, changes no page.
    if (!grid)
        return;
    const qint64 page = window.assignPageOf(grid);
    // A grid on no page (-1), or on the page already shown, leaves the tabs as they are.
    if (page >= 0 && page != window.assignCurrentPage())
        window.assignShowPage(page);
}

void tellCellsKept(AssignmentWindow& window, const UndoableAction& entry)
{
    const qint64 kept = entry.cellsKept();
    // With no kept cells, the status text is left alone.
    if (kept == 1)
        window.assignSetStatusText(Language::kCellKeptAsChanged());
    else if (kept > 1)
        window.assignSetStatusText(
            Language::LoadString(Language::kCellsKeptAsChanged(), { QString::number(kept) }));
}

} // namespace

void undoLastAssignment(std::vector<std::unique_ptr<UndoableAction>>& list)
{
    // Changes the grid only: no page switch and no status text.
    if (UndoableAction* entry = newestInForce(list))
        entry->undo();
}

void undoLastAssignment(AssignmentWindow& window)
{
    UndoableAction* entry = newestInForce(window.assignUndoList());
    if (!entry)
        return;
    showPageOf(window, *entry);
    entry->undo();
    // Told after the undo, so this text replaces the count that an AssignAction's refresh has just
    // written.
    tellCellsKept(window, *entry);
}

void redoLastAction(AssignmentWindow& window)
{
    UndoableAction* entry = oldestUndone(window.assignUndoList());
    if (!entry)
        return;
    showPageOf(window, *entry);
    entry->redo();
    // Redo does not run the entry's refresh, so the count is renewed here, before the kept-cells
    // text.
    showNumOfAssignedColumns(window);
    tellCellsKept(window, *entry);
}

bool IsUndoableActionAvaliable(const std::vector<std::unique_ptr<UndoableAction>>& list)
{
    // True when any entry is still in force; the direction of the search does not change the
    // answer.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (!(*it)->isUndone())
            return true;
    return false;
}

bool IsRedoableActionAvaliable(const std::vector<std::unique_ptr<UndoableAction>>& list)
{
    // True when any entry is undone, which is the case in which redoLastAction finds something.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)->isUndone())
            return true;
    return false;
}

void clearUndoableActions(std::vector<std::unique_ptr<UndoableAction>>& list)
{
    // Destroys every entry, so undo and redo find nothing afterwards.
    list.clear();
}

// --- assigning ---------------------------------------------------------------------------

void assignColumn(AssignmentWindow& window, qint64 column, const QString& name)
{
    const qint64 page = window.assignCurrentPage();
    cEditableListbox* grid = window.assignGrid(page);
    requireObject(grid, "grid");
    // For example, the marker followed by "C" gives the heading "C" and skips the field list step
    // below.
    const bool unassigns = name.startsWith(unassignedMarker());
    const QString heading = unassigns ? name.mid(unassignedMarker().size()) : name;

    // The entry outlives this call; window is the window's lasting bridge (AssignmentWindow).
    auto action = std::make_unique<AssignAction>(grid, column, grid->Heading(int(column)), heading,
        [&window] { showNumOfAssignedColumns(window); });
    // Performed before it joins the list, so a single-use heading already on another column is
    // sent back first, and that change is kept inside the entry.
    action->perform();
    window.assignUndoList().push_back(std::move(action));

    ListBox* fields = window.assignFieldList(page);
    requireObject(fields, "field list");
    // A name the list lacks, such as a custom field typed in, joins it with 0 in its column cell;
    // the recount below writes the real column number.
    if (!unassigns && fields->FindRowIgnoringCase(0, name) < 0)
        fields->AddRow(QStringList { name, QStringLiteral("0"), QString() });

    // Deferred while a RecountLater is alive.
    showNumOfAssignedColumns(window);
    window.assignEnableExportButtons();
}

void addCustomFieldToListbox(AssignmentWindow& window)
{
    ListBox* fields = window.assignFieldList(window.assignCurrentPage());
    requireObject(fields, "field list");
    const int row = fields->AddRow(
        QStringList { Language::kCustomFieldDefaultName(), QStringLiteral("0"), QString() });
    // The new row opens for editing at once, so the user names the custom field in place.
    fields->EditCell(row, 0);
}

// --- the count ---------------------------------------------------------------------------

namespace
{
// How deep the living RecountLater objects are nested.
int gRecountsWaiting = 0;
// The window of the last recount asked for while they wait.
AssignmentWindow* gWaitingWindow = nullptr;
} // namespace

RecountLater::RecountLater()
    : mExceptions(std::uncaught_exceptions())
{
    ++gRecountsWaiting;
}

RecountLater::~RecountLater()
{
    // Only the outermost of nested RecountLater objects recounts; with three nested, the first two
    // destructors return here.
    if (--gRecountsWaiting > 0)
        return;
    // Cleared in every case, so a recount waited for by an unwinding scope is dropped rather than
    // carried into the next one.
    AssignmentWindow* window = std::exchange(gWaitingWindow, nullptr);
    // Work that broke off puts the window in order itself.
    if (window && std::uncaught_exceptions() == mExceptions)
        guarded("RecountLater", [window] { showNumOfAssignedColumns(*window); });
}

bool hasColumnBeenAssigned(AssignmentWindow& window, qint64 page, qint64 column)
{
    cEditableListbox* grid = window.assignGrid(page);
    requireObject(grid, "grid");
    ListBox* fields = window.assignFieldList(page);
    requireObject(fields, "field list");
    // Case is ignored: a heading "email" counts as assigned when the list holds "EMail".
    return fields->FindRowIgnoringCase(0, grid->Heading(int(column))) >= 0;
}

bool IsNoColumnAssigned(AssignmentWindow& window)
{
    const qint64 page = window.assignCurrentPage();
    const int columns = requireObject(window.assignGrid(page), "grid").ColumnCount();
    // Stops at the first assigned column.
    for (int c = 0; c < columns; ++c)
        if (hasColumnBeenAssigned(window, page, c))
            return false;
    return true;
}

void showNumOfAssignedColumns(AssignmentWindow& window)
{
    // Only the last window asked for is kept; ~RecountLater runs its recount.
    if (gRecountsWaiting > 0) {
        gWaitingWindow = &window;
        return;
    }
    const qint64 page = window.assignCurrentPage();
    cEditableListbox& grid = requireObject(window.assignGrid(page), "grid");
    ListBox& fields = requireObject(window.assignFieldList(page), "field list");

    const int columns = grid.ColumnCount();
    qint64 assigned = 0;
    // For example, with 12 columns of which 5 carry headings listed as fields, the text receives 5
    // and 12.
    for (int c = 0; c < columns; ++c)
        if (hasColumnBeenAssigned(window, page, c))
            ++assigned;
    showFieldCounts(grid, fields);

    const QString text = Language::LoadString(
        Language::kNumOfColumnsAssigned(), { QString::number(assigned), QString::number(columns) });
    window.assignSetStatusText(text);
    // Kept as the hint so that the count comes back when the pointer leaves a field list.
    window.assignPreviousHint() = text;
}

void showFieldCounts(const cEditableListbox& grid, ListBox& fields)
{
    for (int row = 0; row < fields.ListCount(); ++row) {
        const int column = grid.findHeading(fields.Cell(row, 0), 0);
        // Column numbers are one-based: a field found at index 2 shows 3, and a field on no column
        // shows 0 when findHeading answers -1.
        fields.setCell(row, 1, QString::number(column + 1));
    }
}

// --- gestures ----------------------------------------------------------------------------

void LB_Data_DropObject(AssignmentWindow& window, cEditableListbox& grid, const DragItem& item)
{
    // A drag without text assigns nothing.
    if (item.Text.isEmpty())
        return;
    const qint64 column
        = ListboxExtensions::getColFromXYRelToWindow(&grid, item.DropLeft, item.DropTop);
    // A drop beside the columns is ignored.
    if (column < 0 || column >= grid.ColumnCount())
        return;
    assignColumn(window, column, item.Text);
    showNumOfAssignedColumns(window);
}

namespace
{

QString chooseFromMenu(cEditableListbox& grid, const QStringList& items, int x, int y)
{
    // The menu belongs to this frame and is gone on return; the answer is the chosen item's text.
    QMenu menu(&grid);
    for (const QString& text : items)
        menu.addAction(text);
    return UiServices::instance().popupMenu(&menu, grid.mapToGlobal(QPoint(x, y)));
}

// The menu acts on the rows the grid shows selected while it is open: a row outside the
// selection becomes the selection first, a row inside it keeps the selection as it is. The
// press ends with the menu, so nothing selects or edits the row that moved under the pointer.
bool rowsMenu(cEditableListbox& grid, int x, int y)
{
    const int row = grid.RowFromXY(x, y);
    // A press below the last row gets no menu and returns false.
    if (row < 0 || row >= grid.ListCount())
        return false;
    if (!grid.Selected(row))
        grid.setListIndex(row);
    // The menu runs its own event loop, during which the grid may be closed; rows are deleted only
    // if the grid still exists.
    const QPointer<cEditableListbox> alive(&grid);
    const QString chosen = chooseFromMenu(grid, { Language::kDeleteRow() }, x, y);
    if (alive && chosen == Language::kDeleteRow())
        ListboxExtensions::removeSelectedRows(&grid);
    return true;
}

bool headingMenu(AssignmentWindow& window, cEditableListbox& grid, int x, int y)
{
    // x is in visible coordinates; adding the scroll offset turns it into a position along all the
    // columns.
    const qint64 column = ListboxExtensions::getColumnFromX(&grid, x + grid.ScrollPositionX());
    if (column < 0 || column >= grid.ColumnCount())
        return false;
    QStringList items;
    const qint64 page = window.assignPageOf(&grid);
    // A grid on no page counts as unassigned and offers only Delete column.
    const bool assigned = page >= 0 && hasColumnBeenAssigned(window, page, column);
    if (assigned)
        items << Language::kDeleteColumnAssignment();
    items << Language::kDeleteColumn();

    // The column the menu acts on shows as such while the menu is open.
    const QPointer<cEditableListbox> alive(&grid);
    grid.setMarkedHeading(int(column));
    QString chosen;
    {
        // Clears the mark however the menu ends, but only while the grid still exists.
        const auto unmark = qScopeGuard([&alive] {
            if (alive)
                alive->setMarkedHeading(-1);
        });
        chosen = chooseFromMenu(grid, items, x, y);
    }
    // A dismissed menu or a closed grid still counts as a handled press.
    if (chosen.isEmpty() || !alive)
        return true;
    if (assigned && chosen == Language::kDeleteColumnAssignment()) {
        // The column tag gives the name to assign. Without a tag, the marker plus the column's
        // letters is used; assignColumn strips the marker, leaving the letter heading and adding
        // no field row.
        QString tag = grid.ColumnTag(int(column)).toString();
        if (tag.isEmpty())
            tag = unassignedMarker()
                + cEditableListbox::getExcelLikeHeaderForColumnIndex(int(column));
        assignColumn(window, column, tag);
        return true;
    }
    if (chosen == Language::kDeleteColumn()) {
        ListboxExtensions::deleteColumn(&grid, column);
        // The field list's column numbers and the count of assigned columns go with it.
        showNumOfAssignedColumns(window);
    }
    return false;
}

} // namespace

bool LB_Data_MouseDown(AssignmentWindow& window, cEditableListbox& grid, int x, int y)
{
    // Only a context click opens a menu; other presses return false.
    if (!grid.IsContextualClick())
        return false;
    // Below the header the rows menu opens; the header, including its bottom line, gets the
    // heading menu.
    if (y > grid.HeaderHeight())
        return rowsMenu(grid, x, y);
    return headingMenu(window, grid, x, y);
}

void LB_Data_Open(cEditableListbox& grid)
{
    grid.AcceptTextDrop();
    grid.resetHeaders();
}

void LB_Data_CellTextChange(cEditableListbox& grid, int row, int column)
{
    // An edited cell loses its search-hit tag, so paintCellText draws its plain text again.
    grid.setCellTag(row, column, QVariant());
}

void LB_Headers_DoubleClick(AssignmentWindow& window, ListBox& list)
{
    const int row = list.ListIndex();
    // Nothing happens without a selected field.
    if (row < 0)
        return;
    const QString name = list.Cell(row, 0);
    cEditableListbox& grid = requireObject(window.assignGrid(window.assignCurrentPage()), "grid");
    // The field goes to the grid's first unassigned column.
    assignColumn(window, grid.getFirstUnassignedColumn(true), name);
}

bool LB_Headers_DragRow(ListBox& list, DragItem& item)
{
    const int row = list.ListIndex();
    // Without a selected row, the item's text is left as it is; true is returned in both cases.
    if (row >= 0)
        item.setText(list.Cell(row, 0));
    return true;
}

} // namespace ColumnAssignment
