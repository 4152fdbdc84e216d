// The gestures that assign columns: a field name dropped on a grid, the grid's context menu,
// a double click on a field. Column assignment does the work through the window's lasting bridge.
#include "mainwindow/winMain.h"

#include "import/ColumnAssignment.h"
#include "import/ImportRoad.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMainBridge.h"

// While a file opens into the grids, no gesture assigns a column of them.

void winMain::LB_Data_DropObject(cEditableListbox& grid, const DragItem& item, int)
{
    if (ImportRoad::isOpening())
        return;
    ColumnAssignment::LB_Data_DropObject(bridge(), grid, item);
}

bool winMain::LB_Data_MouseDown(cEditableListbox& grid, int x, int y)
{
    if (ImportRoad::isOpening())
        return true;
    return ColumnAssignment::LB_Data_MouseDown(bridge(), grid, x, y);
}

void winMain::LB_Headers_DoubleClick(ListBox& list)
{
    if (ImportRoad::isOpening())
        return;
    ColumnAssignment::LB_Headers_DoubleClick(bridge(), list);
}
