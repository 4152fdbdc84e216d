#pragma once

#include "import/UndoableAction.h"

#include <QString>
#include <memory>
#include <vector>

class AssignmentWindow;
class cEditableListbox;
class ListBox;
struct DragItem;

// Column assignment on the main window's pages: the undoable assignment itself, the undo
// list's walks, the assigned-column count, and the gestures that lead to an assignment. The
// window's methods of the same names forward here.
//
// Nothing in here processes events, so no gesture can run inside another.
namespace ColumnAssignment
{

// Names that begin with it stand for no field: the rest is the column's heading.
const QString& unassignedMarker();

// --- the undo list ---------------------------------------------------------------------
// Undoes the newest entry that is not undone.
void undoLastAssignment(std::vector<std::unique_ptr<UndoableAction>>& list);
// The same as the window's Undo: the status text says how many cells it left as the user
// changed them.
void undoLastAssignment(AssignmentWindow& window);
// Redoes the oldest entry that is undone, then recounts (and tells the cells left as the user
// changed them).
void redoLastAction(AssignmentWindow& window);
bool IsUndoableActionAvaliable(const std::vector<std::unique_ptr<UndoableAction>>& list);
bool IsRedoableActionAvaliable(const std::vector<std::unique_ptr<UndoableAction>>& list);
// For a new file that replaces the grids: their entries would only act on closed grids.
void clearUndoableActions(std::vector<std::unique_ptr<UndoableAction>>& list);

// --- assigning -------------------------------------------------------------------------
// Gives column (of the selected page's grid) the name as heading as one undoable entry; a
// name unknown to the field list becomes a custom row. Ends with a recount and the export
// buttons enabled.
void assignColumn(AssignmentWindow& window, qint64 column, const QString& name);
// A "new field" row at the end of the selected page's field list, its name in edit mode.
void addCustomFieldToListbox(AssignmentWindow& window);

// --- the count ---------------------------------------------------------------------------
// While one lives, the recounts asked for wait, and the last one asked for runs once when the
// last of them goes (not when it goes for an exception): a card of thousands of fields assigns
// a column per field, and a recount after each made opening it take time cubic in the fields.
class RecountLater
{
public:
    RecountLater();
    ~RecountLater();
    RecountLater(const RecountLater&) = delete;
    RecountLater& operator=(const RecountLater&) = delete;

private:
    int mExceptions;
};

// True when the column's heading names a row of the page's field list (case ignored).
bool hasColumnBeenAssigned(AssignmentWindow& window, qint64 page, qint64 column);
bool IsNoColumnAssigned(AssignmentWindow& window);
// Field-list numbers and the status text brought up to date for the selected page.
void showNumOfAssignedColumns(AssignmentWindow& window);
// The count column of fields: for each field the 1-based grid column headed by it, else "0".
void showFieldCounts(const cEditableListbox& grid, ListBox& fields);

// --- gestures ----------------------------------------------------------------------------
// A dropped text assigned to the column under the drop point (window coordinates).
void LB_Data_DropObject(AssignmentWindow& window, cEditableListbox& grid, const DragItem& item);
// The context menus of the rows and of the headings; true when the press is consumed.
bool LB_Data_MouseDown(AssignmentWindow& window, cEditableListbox& grid, int x, int y);
// Lets the grid take dropped text and gives it its letter headings.
void LB_Data_Open(cEditableListbox& grid);
// An edited cell loses its search-hit mark.
void LB_Data_CellTextChange(cEditableListbox& grid, int row, int column);
// The selected field to the first unassigned column (a new column when all are assigned).
void LB_Headers_DoubleClick(AssignmentWindow& window, ListBox& list);
// The selected field's name as the drag's text.
bool LB_Headers_DragRow(ListBox& list, DragItem& item);

} // namespace ColumnAssignment
