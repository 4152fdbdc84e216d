/*
 * Qt Test checks of PagePanel. Appending returns each new page's index, and selecting by index
 * changes the shown widget. Removing a page deletes it and its controls, and later pages move
 * down. Changing the page count keeps the leading pages and deletes the trailing ones. Bad indices
 * throw OutOfBoundsException and leave the count unchanged.
 */
#include "platform/base/Exceptions.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PagePanel.h"

#include <QPointer>
#include <QTest>

class TestPagePanel : public QObject
{
    Q_OBJECT

private slots:
    void pagesAreSelectedByIndex();
    void removeDeletesThePageAndItsControls();
    void pageCountGrowsAndShrinks_data();
    void pageCountGrowsAndShrinks();
    void outOfRangeRaises();
};

void TestPagePanel::pagesAreSelectedByIndex()
{
    PagePanel panel;
    // A new panel has no selection and reports -1.
    QCOMPARE(panel.SelectedPanelIndex(), -1);
    QCOMPARE(panel.Append(), 0);
    QCOMPARE(panel.Append(), 1);
    QCOMPARE(panel.Append(), 2);
    panel.setSelectedPanelIndex(2);
    QCOMPARE(panel.SelectedPanelIndex(), 2);
    QCOMPARE(panel.currentWidget(), panel.Page(2));
    panel.setSelectedPanelIndex(0);
    QCOMPARE(panel.currentWidget(), panel.Page(0));
}

void TestPagePanel::removeDeletesThePageAndItsControls()
{
    PagePanel panel;
    panel.setPageCount(3);
    // The QPointer turns null when the ListBox is deleted, which is how the test sees that
    // removing page 1 destroyed the controls on it.
    QPointer<ListBox> grid = new ListBox(panel.Page(1));
    QPointer<QWidget> page2 = panel.Page(2);
    panel.Remove(1);
    QVERIFY(grid.isNull());
    QCOMPARE(panel.PageCount(), 2);
    QCOMPARE(panel.Page(1), page2.data()); // later pages move down
}

void TestPagePanel::pageCountGrowsAndShrinks_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addRow("keep-first-only") << 4 << 1;
    QTest::addRow("grow") << 1 << 3;
    QTest::addRow("none") << 2 << 0;
}

void TestPagePanel::pageCountGrowsAndShrinks()
{
    QFETCH(int, from);
    QFETCH(int, to);
    PagePanel panel;
    panel.setPageCount(from);
    QPointer<QWidget> first = panel.Page(0);
    // The control sits on the last page, so it is deleted exactly when to is below from; with 2 to
    // 0 every page goes.
    QPointer<QWidget> control = new QWidget(panel.Page(from - 1));
    panel.setPageCount(to);
    QCOMPARE(panel.PageCount(), to);
    // With no pages left there is no Page(0) to compare.
    if (to > 0)
        QCOMPARE(panel.Page(0), first.data());
    QCOMPARE(control.isNull(), to < from);
}

void TestPagePanel::outOfRangeRaises()
{
    PagePanel panel;
    panel.Append();
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, panel.Remove(1));
    // -1 is refused as an index even though SelectedPanelIndex reports -1 when nothing is
    // selected.
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, panel.setSelectedPanelIndex(-1));
    // The failed calls leave the one page in place.
    QCOMPARE(panel.PageCount(), 1);
}

QTEST_MAIN(TestPagePanel)
#include "tst_pagepanel.moc"
