#include "mainwindow/winMain.h"

#include "app/Language.h"
#include "import/ListboxExtensions.h"
#include "mainwindow/winMainLB_Headers.h"

#include <QRegularExpression>

void winMain::showToolTip(qint64 index, qint64, qint64)
{
    // One remembered row for the field lists of all pages: moves over the same row (many per
    // second) then cost only the row lookup.
    static qint64 lastHintedRow = -1;

    ListBox* list = LB_Headers(index);
    const qint64 row = ListboxExtensions::getRowFromCurMousePosition(list);
    if (row < 0 || row == lastHintedRow)
        return;
    const QString name = list->Cell(static_cast<int>(row), 0);
    const QString hint = Language::getHintForField(name);
    if (hint.isEmpty())
        return;
    // The status label shows one line.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QString oneLine = hint;
    oneLine.replace(lineEnd, QStringLiteral(" "));
    setBottomBarText(name + QStringLiteral(": ") + oneLine);
    lastHintedRow = row;
}
