/*
 * Sizes a list box's columns to their contents, counts the lines that fit, finds the row or column
 * under a point or the mouse pointer, and removes rows or columns. Every public function first
 * passes its pointer through requireObject, so a null list box raises before any work is done.
 * Column sizing measures texts through the CellWidths cache, and it asks
 * IsVerticalScrollbarVisible, which depends on getNumOfVisibleLines and getRowHeight, how much
 * width is free. The pointer lookups read a replaceable position source that falls back to the
 * real cursor.
 */
#include "import/ListboxExtensions.h"

#include "app/ArrayExtensions.h"
#include "app/StringExtensions.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ListBox.h"
#include "tabs/graphicsStuff.h"

#include <QCursor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <algorithm>

namespace ListboxExtensions
{

namespace
{

std::function<QPoint()>& pointerSource()
{
    // Empty by default, so pointerPosition uses QCursor::pos() until setPointerPositionSource
    // installs a function.
    static std::function<QPoint()> source;
    return source;
}

QPoint pointerPosition()
{
    return pointerSource() ? pointerSource()() : QCursor::pos();
}

// A grid's columns often repeat their texts (cities, companies, codes): each is shaped once.
// The first few thousand texts are kept: a card of 200,000 fields would otherwise keep a copy
// of every one of its texts, none of them measured twice.
class CellWidths
{
public:
    explicit CellWidths(const ListBox& list)
        : mWidths(list.FontName(), static_cast<qint64>(list.FontSize()), list.Bold())
    {
    }
    qint64 width(const QString& text)
    {
        // Once 4096 distinct texts are stored, new texts are still measured but no longer kept,
        // while texts already stored keep answering from the hash.
        constexpr qsizetype kKept = 4096;
        const auto known = mKnown.constFind(text);
        if (known != mKnown.cend())
            return *known;
        const qint64 w = mWidths.width(text);
        if (mKnown.size() < kKept)
            mKnown.insert(text, w);
        return w;
    }

private:
    StringExtensions::TextWidths mWidths;
    QHash<QString, qint64> mKnown;
};

} // namespace

void setPointerPositionSource(std::function<QPoint()> source)
{
    pointerSource() = std::move(source);
}

void optimizeColumnWidths(ListBox* listPtr, qint64 lastRow, const std::function<void()>& between)
{
    constexpr int kColumnsPerStep = 256;
    ListBox& list = requireObject(listPtr, "list box");
    const int count = list.ColumnCount();
    // Clamps to the list's last row: lastRow 1000 on a 50-row list measures rows 0..49, and an
    // empty list gives -1, so no cell is measured.
    const qint64 lastMeasured = std::min<qint64>(lastRow, list.ListCount() - 1);
    QList<qint64> wanted;
    CellWidths measured(list);
    for (int c = 0; c < count; ++c) {
        // Every column starts at its heading's width plus 10 pixels of padding.
        qint64 w = std::max<qint64>(0, measured.width(list.Heading(c)) + 10);
        if (list.ColumnType(c) == ListBox::ColumnTypes::CheckBox) {
            // A check box column keeps its heading width and cannot be resized by the user.
            list.setColumnResizable(c, false);
        } else {
            QString scratch;
            for (qint64 r = 0; r <= lastMeasured; ++r) {
                // An empty cell measures nothing; shaping it would still cost a text layout.
                const QStringView shown = list.ShownLine(int(r), c, scratch);
                qint64 cellWidth = shown.isEmpty() ? 0 : measured.width(shown.toString());
                if (c == 0) {
                    const QImage picture = list.RowPicture(int(r));
                    if (!picture.isNull())
                        cellWidth += picture.width() + 16;
                }
                w = std::max(w, cellWidth + 10);
            }
        }
        wanted.append(w);
        // Called after columns 256, 512 and so on, so a list of 255 columns never calls it.
        if (between && (c + 1) % kColumnsPerStep == 0)
            between();
    }

    qint64 available = list.Width();
    // Reserves 15 pixels for the scrollbar when rows overflow the visible lines.
    if (IsVerticalScrollbarVisible(&list))
        available -= 15;
    // Can be negative when the columns need more than the list is wide.
    const qint64 spare = available - ArrayExtensions::Sum(wanted);

    if (count > 0) {
        bool withinTolerance = true;
        for (int c = 0; c < count && withinTolerance; ++c) {
            const qint64 actual = list.ColumnWidthActual(c);
            withinTolerance = actual >= wanted[c] && actual <= wanted[c] + 5;
        }
        if (withinTolerance)
            return;
    }

    // Spare width is shared out only when there is more than one pixel per column, by integer
    // division: a spare of 103 over 4 columns adds 25 to each and leaves 3 unused.
    const qint64 extra = count > 0 && spare > count ? spare / count : 0;
    QString widths;
    widths.reserve(qsizetype(count) * 5);
    for (qint64 w : wanted) {
        if (!widths.isEmpty())
            widths += QLatin1Char(',');
        widths += QString::number(w + extra);
    }
    // Applied as one comma-separated list, for example "105,80,62".
    list.setColumnWidths(widths);
}

bool IsVerticalScrollbarVisible(ListBox* listPtr)
{
    ListBox& list = requireObject(listPtr, "list box");
    if (!list.HasVerticalScrollbar())
        return false;
    // The scrollbar only counts as visible when more rows exist than fit.
    return getNumOfVisibleLines(&list) < list.ListCount();
}

qint64 getNumOfVisibleLines(ListBox* listPtr)
{
    ListBox& list = requireObject(listPtr, "list box");
    const qint64 rowHeight = getRowHeight(&list);
    // Guards the division below against a zero or unknown row height.
    if (rowHeight <= 0)
        return 0;
    qint64 height = list.Height();
    if (list.HasHeading())
        height -= list.HeaderHeight();
    // Truncates: a height of 205 with a 20-pixel header and 18-pixel rows gives 185 / 18 = 10.27,
    // so 10 lines.
    return static_cast<qint64>(double(height) / double(rowHeight));
}

qint64 getRowHeight(ListBox* listPtr)
{
    ListBox& list = requireObject(listPtr, "list box");
    // -1 means no fixed row height; the font's text height is then measured on a 1x1 picture.
    if (list.DefaultRowHeight() != -1)
        return list.DefaultRowHeight();
    const PicturePtr picture = graphicsStuff::newPicture(1, 1, 1);
    Graphics& g = picture->graphics();
    g.setTextSize(list.FontSize());
    g.setTextFont(list.FontName());
    return static_cast<qint64>(g.textHeight());
}

qint64 getColFromXYRelToWindow(ListBox* listPtr, qint64 x, qint64)
{
    ListBox& list = requireObject(listPtr, "list box");
    // Turns a window x into a content x by removing the list's left edge and adding the horizontal
    // scroll; y is ignored.
    return getColumnFromX(&list, x - list.Left() + list.ScrollPositionX());
}

qint64 getColumnFromX(ListBox* listPtr, qint64 x)
{
    ListBox& list = requireObject(listPtr, "list box");
    const int count = list.ColumnCount();
    qint64 right = 0;
    for (int c = 0; c < count; ++c) {
        right += list.ColumnWidthActual(c);
        // An x on a right edge belongs to that column: with widths 50 and 60, x = 50 gives 0, x =
        // 51 gives 1 and x = 111 gives 2.
        if (right >= x)
            return c;
    }
    return count;
}

void drawBadge(ListBox* list, const QString& text, qint64, qint64, Graphics* g)
{
    // The row and column arguments are not used; the list box is only checked for presence.
    requireObject(list, "list box");
    graphicsStuff::drawBadge(&requireObject(g, "graphics"), text);
}

void removeSelectedRows(ListBox* listPtr)
{
    ListBox& list = requireObject(listPtr, "list box");
    // One pass over the rows instead of one removal per row: the same rows go.
    list.RemoveRows(list.SelectedRows());
}

namespace
{

QPoint pointerInList(const ListBox& list)
{
    const QPoint screen = pointerPosition();
    const QWidget* window = list.window();
    const QPoint windowOrigin = window ? window->mapToGlobal(QPoint(0, 0)) : QPoint();
    // Screen position minus the window's screen origin and the list's left and top; with no window
    // the origin is (0, 0).
    return QPoint(
        screen.x() - list.Left() - windowOrigin.x(), screen.y() - list.Top() - windowOrigin.y());
}

} // namespace

qint64 getRowFromCurMousePosition(ListBox* listPtr)
{
    ListBox& list = requireObject(listPtr, "list box");
    const QPoint p = pointerInList(list);
    return list.RowFromXY(p.x(), p.y());
}

qint64 getColFromCurMousePosition(ListBox* listPtr)
{
    ListBox& list = requireObject(listPtr, "list box");
    const QPoint p = pointerInList(list);
    return list.ColumnFromXY(p.x(), p.y());
}

void deleteColumn(ListBox* listPtr, qint64 column)
{
    ListBox& list = requireObject(listPtr, "list box");
    // A column at or beyond the column count leaves the list unchanged.
    if (column >= list.ColumnCount())
        return;
    list.ShiftColumnsLeft(int(column));
}

} // namespace ListboxExtensions
