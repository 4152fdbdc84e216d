/*
 * Builds a field list with its design settings and binds eight list events to the window's
 * LB_Headers_ handlers. Each lambda holds only a QPointer<winMain>, so once the window is gone a
 * handler does nothing or returns false.
 */
#include "mainwindow/winMainLB_Headers.h"

#include "mainwindow/winMain.h"

#include <QPointer>

winMainLB_Headers::winMainLB_Headers(QWidget* parent)
    : ListBox(parent)
{
    setObjectName(QStringLiteral("LB_Headers"));
    setColumnCount(3);
    // Columns 1 and 2, 40 pixels each, are where LB_Headers_CellTextPaint draws the count badge
    // and the info icon.
    setColumnWidths(QStringLiteral("1*,40,40"));
    setDefaultRowHeight(20);
    setHasHeading(true);
    setHeadingIndex(-1);
    // LB_Headers_DragRow drags the text of ListIndex(), a single row, which fits this selection
    // type.
    setRowSelectionType(SelectionTypes::Single);
    setAllowRowDragging(false);
    setAllowResizableColumns(false);
    setHasVerticalScrollbar(true);
    setHasHorizontalScrollbar(false);
    setDropIndicatorShown(false);
    setFontName(QStringLiteral("System"));
    setFontSize(0);
    setBold(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    resize(kDesignBounds.size());
}

winMainLB_Headers::~winMainLB_Headers() = default;

void winMainLB_Headers::bindTo(winMain& window)
{
    QPointer<winMain> w = &window;
    handlers.Open = [w](ListBox& list) {
        if (w)
            w->LB_Headers_Open(list);
    };
    handlers.DragRow = [w](ListBox& list, DragItem& item, int row) {
        return w && w->LB_Headers_DragRow(list, item, row);
    };
    handlers.DoubleClick = [w](ListBox& list) {
        if (w)
            w->LB_Headers_DoubleClick(list);
    };
    handlers.CellTextPaint = [w](ListBox& list, Graphics& g, int row, int column, int x, int y) {
        return w && w->LB_Headers_CellTextPaint(list, g, row, column, x, y);
    };
    handlers.CompareRows = [w](ListBox& list, int row1, int row2, int column, int& result) {
        // False when the window is gone, as for columns other than 1 in LB_Headers_CompareRows;
        // result is then left unset.
        return w && w->LB_Headers_CompareRows(list, row1, row2, column, result);
    };
    handlers.MouseMove = [w](ListBox& list, int x, int y) {
        if (w)
            w->LB_Headers_MouseMove(list, x, y);
    };
    handlers.MouseExit = [w](ListBox& list) {
        if (w)
            w->LB_Headers_MouseExit(list);
    };
    handlers.MouseEnter = [w](ListBox& list) {
        // Enter saves the status text that MouseExit restores, so both must stay bound to the same
        // list.
        if (w)
            w->LB_Headers_MouseEnter(list);
    };
}
