// The field list's own gestures and drawing: dragging a field name, ordering by the count
// column, the count badge and the info icon.
#include "mainwindow/winMain.h"

#include <QRegularExpression>

#include "app/Language.h"
#include "import/ListboxExtensions.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ListBox.h"
#include "tabs/Icons.h"

bool winMain::LB_Headers_DragRow(ListBox& list, DragItem& item, int)
{
    const int row = list.ListIndex();
    if (row >= 0)
        item.setText(list.Cell(row, 0));
    return true;
}

bool winMain::LB_Headers_CompareRows(ListBox& list, int row1, int row2, int column, int& result)
{
    if (column != 1)
        return false;
    // Numerically, so that 10 follows 9: the leading decimal number of each text, 0 for none.
    const auto leadingNumber = [](const QString& text) {
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)"));
        const QRegularExpressionMatch match = number.match(text);
        return match.hasMatch() ? match.captured(0).toDouble() : 0.0;
    };
    const double first = leadingNumber(list.Cell(row1, 1));
    const double second = leadingNumber(list.Cell(row2, 1));
    result = first > second ? 1 : (first == second ? 0 : -1);
    return true;
}

bool winMain::LB_Headers_CellTextPaint(ListBox& list, Graphics& g, int row, int column, int, int)
{
    if (row < 0 || row >= list.ListCount())
        return false;
    if (column == 1) {
        const QString count = list.Cell(row, 1);
        ListboxExtensions::drawBadge(
            &list, count.isEmpty() ? QStringLiteral("0") : count, row, column, &g);
        // An empty cell is left to the list, whose empty text adds nothing to the badge.
        return !count.isEmpty();
    }
    if (column == 2) {
        if (!Language::getHintForField(list.Cell(row, 0)).isEmpty())
            if (const PicturePtr icon = pic_info26())
                g.drawPicture(icon, 0, 0, 18, 18, 0, 0, icon->width(), icon->height());
        return true;
    }
    return false;
}
