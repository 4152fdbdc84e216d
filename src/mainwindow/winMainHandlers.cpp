// Handlers of the grids' and field lists' events. One handler serves every page; the page is
// the control's index.
#include "mainwindow/winMain.h"

#include "import/CellTextPainter.h"
#include "import/cEditableListbox.h"
#include "platform/ui/ListBox.h"

#include <QLabel>

void winMain::LB_Data_Open(cEditableListbox& grid)
{
    grid.AcceptTextDrop();
    grid.resetHeaders();
}

void winMain::LB_Data_Change(cEditableListbox&) { }

void winMain::LB_Data_CellTextChange(cEditableListbox& grid, int row, int column)
{
    // An edited cell is no longer the text a search marked.
    grid.setCellTag(row, column, QVariant());
}

bool winMain::LB_Data_CellTextPaint(
    cEditableListbox& grid, Graphics& g, int row, int column, int, int)
{
    return paintCellText(&grid, &g, row, column);
}

void winMain::LB_Headers_Open(ListBox& list)
{
    resetLBHeaders(pageIndexOf(&list));
}

void winMain::LB_Headers_MouseEnter(ListBox&)
{
    mPreviousHint = LBL_Bottom()->text();
}

void winMain::LB_Headers_MouseMove(ListBox& list, int x, int y)
{
    showToolTip(pageIndexOf(&list), x, y);
}

void winMain::LB_Headers_MouseExit(ListBox&)
{
    LBL_Bottom()->setText(mPreviousHint);
}
