#pragma once

#include <QPoint>
#include <QString>
#include <QtGlobal>
#include <functional>

class Graphics;
class ListBox;

// Layout and geometry helpers for any list box: column widths, visible lines, the row or
// column under a point, the count badge, and removing rows and columns. A missing list box
// raises the nil-object error.
namespace ListboxExtensions
{

// Fits every column to its heading and the first line of rows 0..lastRow, then spreads
// spare width over the columns. Leaves the widths alone when each lies within 5 pixels
// above what it needs. between, when given, is called after every few hundred columns (it may
// throw): a grid of 200,000 columns takes seconds to measure.
void optimizeColumnWidths(ListBox* list, qint64 lastRow, const std::function<void()>& between = {});
bool IsVerticalScrollbarVisible(ListBox* list);
qint64 getNumOfVisibleLines(ListBox* list);
qint64 getRowHeight(ListBox* list);
// Column under a point in window coordinates; the column count when right of the last one.
qint64 getColFromXYRelToWindow(ListBox* list, qint64 x, qint64 y);
// Column whose right edge is the first at or beyond x (content coordinates).
qint64 getColumnFromX(ListBox* list, qint64 x);
void drawBadge(ListBox* list, const QString& text, qint64 row, qint64 column, Graphics* g);
void removeSelectedRows(ListBox* list);
// Row / column under the mouse pointer, negative where none lies.
qint64 getRowFromCurMousePosition(ListBox* list);
qint64 getColFromCurMousePosition(ListBox* list);
// Removes column k's contents, moving the columns to its right one place left.
void deleteColumn(ListBox* list, qint64 column);

// Where the pointer is on the screen; tests replace it. An empty function restores the
// real pointer.
void setPointerPositionSource(std::function<QPoint()> source);

} // namespace ListboxExtensions
