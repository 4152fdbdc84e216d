// The gestures that assign columns: a field name dropped on a grid, the grid's context menu,
// a double click on a field. Until column assignment is in place they leave the grid to its
// own handling.
#include "mainwindow/winMain.h"

#include "import/cEditableListbox.h"

void winMain::LB_Data_DropObject(cEditableListbox&, const DragItem&, int) { }

bool winMain::LB_Data_MouseDown(cEditableListbox&, int, int)
{
    return false;
}

void winMain::LB_Headers_DoubleClick(ListBox&) { }
