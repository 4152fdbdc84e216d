/*
 * Builds a data grid with fixed design settings and binds its six list events to the window's
 * LB_Data_ handlers. Each lambda holds only a QPointer to the window, so an event that comes after
 * the window is gone is dropped: void handlers return and bool handlers report false.
 */
#include "mainwindow/winMainLB_Data.h"

#include "mainwindow/winMain.h"

#include <QPointer>

winMainLB_Data::winMainLB_Data(QWidget* parent)
    : cEditableListbox(parent)
{
    setObjectName(QStringLiteral("LB_Data"));
    // Starts out of edit mode; the Undo and Redo menu actions read this flag to choose between the
    // cell editor and the undo list.
    IsInEditMode = false;
    setDefaultRowHeight(-1);
    setColumnWidths(QString());
    setColumnCount(10);
    setHasHeading(true);
    setHeadingIndex(-1);
    setHasHorizontalScrollbar(true);
    setHasVerticalScrollbar(true);
    setAllowResizableColumns(true);
    setAllowRowDragging(false);
    setRowSelectionType(SelectionTypes::Multiple);
    setFontName(QStringLiteral("System"));
    setFontSize(0);
    setBold(false);
    setDropIndicatorShown(true);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    resize(kDesignBounds.size());
}

winMainLB_Data::~winMainLB_Data() = default;

void winMainLB_Data::bindTo(winMain& window)
{
    // The grid may outlive a closing window for a moment (deferred deletion); a handler then
    // does nothing.
    QPointer<winMain> w = &window;
    // The handlers receive the ListBox base; this cast relies on every bound list being this
    // cEditableListbox.
    auto grid
        = [](ListBox& list) -> cEditableListbox& { return static_cast<cEditableListbox&>(list); };
    handlers.DropObject = [w, grid](ListBox& list, const DragItem& item, int action) {
        if (w)
            w->LB_Data_DropObject(grid(list), item, action);
    };
    handlers.Open = [w, grid](ListBox& list) {
        if (w)
            w->LB_Data_Open(grid(list));
    };
    handlers.MouseDown = [w, grid](ListBox& list, int x, int y) {
        // False once the window is gone, whatever the window's handler would have answered.
        return w && w->LB_Data_MouseDown(grid(list), x, y);
    };
    handlers.Change = [w, grid](ListBox& list) {
        if (w)
            w->LB_Data_Change(grid(list));
    };
    handlers.CellTextPaint
        = [w, grid](ListBox& list, Graphics& g, int row, int column, int x, int y) {
              return w && w->LB_Data_CellTextPaint(grid(list), g, row, column, x, y);
          };
    handlers.CellTextChange = [w, grid](ListBox& list, int row, int column) {
        if (w)
            w->LB_Data_CellTextChange(grid(list), row, column);
    };
}
