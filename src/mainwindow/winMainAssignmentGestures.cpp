// The gestures that assign columns: a field name dropped on a grid, the grid's context menu,
// a double click on a field. Column assignment does the work through the window's lasting bridge.
#include "mainwindow/winMain.h"

#include "import/ColumnAssignment.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMainBridge.h"

void winMain::LB_Data_DropObject(cEditableListbox& grid, const DragItem& item, int)
{
    ColumnAssignment::LB_Data_DropObject(bridge(), grid, item);
}

bool winMain::LB_Data_MouseDown(cEditableListbox& grid, int x, int y)
{
    return ColumnAssignment::LB_Data_MouseDown(bridge(), grid, x, y);
}

void winMain::LB_Headers_DoubleClick(ListBox& list)
{
    ColumnAssignment::LB_Headers_DoubleClick(bridge(), list);
}
