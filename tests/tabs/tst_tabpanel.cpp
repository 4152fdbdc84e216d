/*
 * Tests the tab bar (CustomTabPanelTabs) through the Host fixture, which holds a bar, its page
 * panel, a window, an event log and a veto flag. Each test builds a Host, appends tabs and then
 * checks several things: tab geometry, the selected value, the panel's page count and shown page,
 * paint counts and the logged events in order. A fake tick source is installed through the static
 * setTickSource before any test and reset after each one, so timed removal slides are repeatable.
 * The helpers below recompute expected widths and record a whole layout as text, so that two hosts
 * can be compared.
 */
#include "tst_tabpanel_support.h"

#include "platform/base/Guarded.h"
#include "tabs/CustomTabGlobals.h"

#include <QTimer>
#include <QtTest>

#include <cmath>

using namespace TabPanelTest;

namespace
{

// The length by which neighbouring tabs overlap, read from the right tab outline picture.
// Placement checks expect each tab to start at the previous tab's right edge minus this.
qint64 overlap()
{
    return rightTabOutline()->width();
}

// The width a tab takes when asked for a length (the tab's own clamp).
qint64 clamped(qint64 asked, qint64 optimum)
{
    if (asked <= 0)
        return optimum;
    // A positive request is held between 80 and the optimum. For example, with an optimum of 120,
    // asking 50 gives 80 and asking 200 gives 120. If the optimum is below 80, the result is 80.
    return std::max<qint64>(80, std::min(asked, optimum));
}

// The optimum width for a caption, read from a separate CustomTab built with no parent, so it does
// not depend on the bar's current layout.
qint64 optimumOf(const QString& caption)
{
    return CustomTab(caption, nullptr, true, 1).width();
}

// Captions of mixed lengths, so that tabs shrink to different lengths.
QString batchCaption(int k)
{
    // The x padding is k % 7 * 3 characters long. Sheet 1 gets 3 x's, sheet 6 gets 18 and sheet 7
    // none, so the pattern repeats every seven sheets.
    return QStringLiteral("Sheet %1 %2").arg(k).arg(QString(k % 7 * 3, QLatin1Char('x')));
}

// Where every tab stands and what the bar and its panel show.
QStringList layoutOf(const Host& host)
{
    const CustomTabPanelTabs& bar = *host.bar;
    QStringList out;
    // One line per tab gives its caption, position, size, visibility and page number, so comparing
    // two lists compares every tab.
    for (const CustomTabPtr& t : bar.tabs())
        out << QStringLiteral("%1 %2,%3 %4x%5 %6 page %7")
                   .arg(t->caption())
                   .arg(t->x())
                   .arg(t->y())
                   .arg(t->width())
                   .arg(t->height())
                   .arg(t->visible ? "shown" : "hidden")
                   .arg(t->tabValue);
    // A last line adds the bar's value, hidden index, more-tabs button visibility and the panel's
    // shown page and page count.
    out << QStringLiteral("value %1 hidden from %2 button %3 panel %4 of %5")
               .arg(bar.value())
               .arg(bar.hiddenIndex())
               .arg(bar.moreTabsButton()->visible ? "shown" : "hidden")
               .arg(host.panel->SelectedPanelIndex())
               .arg(host.panel->PageCount());
    return out;
}

} // namespace

// Each private slot is a test. A slot ending in _data supplies the rows for the slot of the same
// name, which reads them with QFETCH.
class tst_TabPanel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void openAndEmptyBar();
    void appendsAndThePanel();
    void panelAttachAndDetach();
    void clearKeepsThePages();
    void selection_data();
    void selection();
    void selectionOrder();
    void perTabSettings();
    void placement();
    void sharing_data();
    void sharing();
    void fitAtTheEdge();
    void beforeTheFirstPaintOnlyPlaces();
    void removalSlide();
    void removalOfTheLastTab();
    void removalVetoAndRange_data();
    void removalVetoAndRange();
    void removalRenumbersPages();
    void removeAllTabsButFirst();
    void removeAllTabsButFirstStopsOnAVeto();
    void staleOverflowAfterClearOrWhileHidden_data();
    void staleOverflowAfterClearOrWhileHidden();
    void batchAppendsLayOutAsOneByOne_data();
    void batchAppendsLayOutAsOneByOne();

private:
    // Handed to the bar class in initTestCase and assigned to one bar's clock in removalSlide. Its
    // now field is reset to 1000 after every test.
    FakeTicks mClock;
};

// Runs once before all tests: it points Picture at the resource folder so the tab artwork loads,
// then installs the fake clock.
void tst_TabPanel::initTestCase()
{
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    CustomTabPanelTabs::setTickSource(&mClock);
}

void tst_TabPanel::cleanup()
{
    // Resetting the clock after each test keeps the timing of one test independent of the tests
    // run before it.
    mClock.now = 1000;
}

void tst_TabPanel::openAndEmptyBar()
{
    Host host(300);
    QVERIFY(host.bar->isOpen());
    // Building the host logs exactly one event, Open, and nothing else.
    QCOMPARE(host.log, QStringList { QStringLiteral("Open") });
    QCOMPARE(host.panel, host.bar->panel());
    const int height = tabBackground()->height() + tabSeparator()->height();
    QCOMPARE(host.bar->height(), height);
    QVERIFY(host.bar->moreTabsButton());

    // The whole 300-pixel-wide image is checked pixel by pixel against a reference built from the
    // separator strip.
    const QImage image = host.image();
    const PicturePtr strip = tabSeparatorS();
    const int sh = strip->height();
    PicturePtr reference = Picture::create(300, sh, 32);
    reference->graphics().drawPicture(strip, 0, 0, 300, sh, 0, 0, strip->width(), sh);
    // The alpha byte is masked off so only RGB is compared, matching the masked value that rgbAt
    // returns in the comparison.
    const QRgb fill = host.bar->palette().window().color().rgb() & 0xFFFFFFu;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb expected = fill;
            // Rows inside the strip must match the strip stretched across 300 pixels, except the
            // two edge columns, which are 0xAAAAAA. Every row below the strip is the window
            // colour.
            if (y < sh)
                expected = (x == 0 || x == 299) ? 0xAAAAAAu : rgbAt(reference->image(), x, y);
            QCOMPARE(rgbAt(image, x, y), expected);
        }

    // The current facing again: no refit.
    host.bar->setFixedHeight(40);
    host.bar->setFacing(1);
    QCOMPARE(host.bar->height(), 40);
    // Facing 0 is a real change, so the bar refits and drops the fixed 40 back to background plus
    // separator height.
    host.bar->setFacing(0);
    QCOMPARE(host.bar->height(), height);
}

void tst_TabPanel::appendsAndThePanel()
{
    Host host;
    host.log.clear();
    // The first append adds no panel page, only TabChanged 0, and the panel then holds one page.
    host.bar->appendTab(QStringLiteral("Sheet 0"), true);
    QCOMPARE(host.log, QStringList { QStringLiteral("TabChanged 0") });
    QCOMPARE(host.panel->PageCount(), 1);
    host.log.clear();
    // From the second tab on, the panel page is added and logged before the selection change.
    host.bar->appendTab(QStringLiteral("Sheet 1"), true);
    QCOMPARE(host.log,
        (QStringList { QStringLiteral("PanelPageAdded 1"), QStringLiteral("TabChanged 1") }));
    QCOMPARE(host.panel->PageCount(), 2);
    QCOMPARE(host.panel->SelectedPanelIndex(), 1);
    QCOMPARE(host.bar->value(), 1);
    QCOMPARE(host.bar->tab(1)->tabValue, 1);
    // Tabs sit directly below the separator strip.
    QCOMPARE(host.bar->tab(1)->y(), tabSeparatorS()->height());
}

void tst_TabPanel::panelAttachAndDetach()
{
    Host host(600, 1, false);
    host.log.clear();
    host.bar->appendTab(QStringLiteral("A"));
    host.bar->appendTab(QStringLiteral("B"));
    QCOMPARE(
        host.log, (QStringList { QStringLiteral("TabChanged 0"), QStringLiteral("TabChanged 1") }));

    PagePanel panel(&host.window);
    host.bar->attachPanel(&panel);
    // Passing null does not replace the attached panel, as the next check shows.
    host.bar->attachPanel(nullptr);
    QCOMPARE(host.bar->panel(), &panel);
    QCOMPARE(panel.PageCount(), 0); // attaching touches no page
    // After detaching, appends leave the panel untouched: its page count stays 0 and only
    // TabChanged is logged.
    host.bar->detachPanel();
    host.log.clear();
    host.bar->appendTab(QStringLiteral("C"));
    QCOMPARE(panel.PageCount(), 0);
    QCOMPARE(host.log, QStringList { QStringLiteral("TabChanged 2") });
}

void tst_TabPanel::clearKeepsThePages()
{
    Host host;
    host.appendSheets(3);
    QCOMPARE(host.panel->PageCount(), 3);
    // Clearing logs nothing, sets the value to -1 and leaves all three panel pages in place.
    host.bar->clear();
    QVERIFY(host.log.isEmpty());
    QCOMPARE(host.bar->tabCount(), 0);
    QCOMPARE(host.bar->value(), -1);
    QCOMPARE(host.panel->PageCount(), 3);
    // The new first tab reuses page 0 instead of adding a page, so the count stays 3 and no
    // PanelPageAdded is logged.
    host.bar->appendTab(QStringLiteral("Again"), true);
    QCOMPARE(host.panel->PageCount(), 3);
    QCOMPARE(host.panel->SelectedPanelIndex(), 0);
    QCOMPARE(host.log, QStringList { QStringLiteral("TabChanged 0") });
}

void tst_TabPanel::selection_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<qint64>("selectedBefore"); // -1: leave as appended
    QTest::addColumn<int>("disabled"); // -1: none
    QTest::addColumn<qint64>("assigned");
    QTest::addColumn<qint64>("valueAfter");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("paints");
    // On an empty bar the value stays -1 whatever is assigned. Assigning -1 costs no paint, while
    // any other value repaints once.
    QTest::addRow("empty-minus-1")
        << 0 << qint64(-1) << -1 << qint64(-1) << qint64(-1) << QStringList() << 0;
    QTest::addRow("empty-0") << 0 << qint64(-1) << -1 << qint64(0) << qint64(-1) << QStringList()
                             << 1;
    QTest::addRow("empty-5") << 0 << qint64(-1) << -1 << qint64(5) << qint64(-1) << QStringList()
                             << 1;
    QTest::addRow("empty-minus-3")
        << 0 << qint64(-1) << -1 << qint64(-3) << qint64(-1) << QStringList() << 1;
    // Assigning the selected value again logs nothing and does not repaint.
    QTest::addRow("same") << 3 << qint64(1) << -1 << qint64(1) << qint64(1) << QStringList() << 0;
    // Values wrap around the three tabs: 3 becomes 0 and -1 becomes 2. Wrapping onto the selected
    // tab still logs TabChanged.
    QTest::addRow("past-end-wraps-to-0")
        << 3 << qint64(1) << -1 << qint64(3) << qint64(0) << QStringList { "TabChanged 0" } << 1;
    QTest::addRow("negative-wraps-to-last")
        << 3 << qint64(1) << -1 << qint64(-1) << qint64(2) << QStringList { "TabChanged 2" } << 1;
    QTest::addRow("wrap-to-selected-again")
        << 3 << qint64(0) << -1 << qint64(3) << qint64(0) << QStringList { "TabChanged 0" } << 1;
    // A disabled tab cannot be selected: the value stays 1 and no event is logged, yet the bar
    // repaints once.
    QTest::addRow("disabled-target")
        << 3 << qint64(1) << 2 << qint64(2) << qint64(1) << QStringList() << 1;
    QTest::addRow("in-range") << 3 << qint64(1) << -1 << qint64(0) << qint64(0)
                              << QStringList { "TabChanged 0" } << 1;
}

void tst_TabPanel::selection()
{
    QFETCH(int, tabs);
    QFETCH(qint64, selectedBefore);
    QFETCH(int, disabled);
    QFETCH(qint64, assigned);
    QFETCH(qint64, valueAfter);
    QFETCH(QStringList, events);
    QFETCH(int, paints);
    Host host;
    host.appendSheets(tabs);
    if (selectedBefore >= 0)
        host.bar->setValue(selectedBefore);
    if (disabled >= 0)
        host.bar->setEnabled(disabled, false);
    // Recorded before the assignment so the empty-bar rows can check that the panel's page did not
    // move.
    const int pageBefore = host.panel->SelectedPanelIndex();
    host.log.clear();
    // Counting restarts here so only the paints caused by this setValue are compared.
    host.bar->paints = 0;
    host.bar->setValue(assigned);
    QCOMPARE(host.bar->value(), valueAfter);
    QCOMPARE(host.log, events);
    QCOMPARE(host.bar->paints, paints);
    // A selected tab shows its own page number, tabValue, in the panel. With no selection the
    // panel keeps its earlier page.
    if (valueAfter >= 0)
        QCOMPARE(host.panel->SelectedPanelIndex(),
            static_cast<int>(host.bar->tab(valueAfter)->tabValue));
    else
        QCOMPARE(host.panel->SelectedPanelIndex(), pageBefore);
    // Reading the caption of a tab that does not exist returns an empty string.
    QCOMPARE(host.bar->caption(0), tabs ? QStringLiteral("Sheet 0") : QString());
}

void tst_TabPanel::selectionOrder()
{
    Host host;
    host.appendSheets(3);
    host.bar->setValue(2);
    host.bar->setValue(0);
    host.bar->setValue(1);
    QCOMPARE(host.bar->value(), 1);
    // The draw order runs from back to front. Each selection moves that tab to the end, so
    // selecting 2, 0, 1 gives the order 2, 0, 1.
    const auto& order = host.bar->drawOrder();
    QCOMPARE(order.size(), size_t(3));
    QCOMPARE(order[0]->index(), 2);
    QCOMPARE(order[1]->index(), 0);
    QCOMPARE(order[2]->index(), 1);
    // Tab 1 is drawn in front: unshaded in the bar's image.
    const QImage image = host.image();
    const CustomTab& front = *host.bar->tab(1);
    // The pixel 12 in from the front tab's left edge at mid height must equal the same pixel of
    // the tab's own image, so nothing is drawn over it.
    const QPoint p(
        static_cast<int>(front.x() + 12), static_cast<int>(front.y() + front.height() / 2));
    QCOMPARE(rgbAt(image, p.x(), p.y()),
        rgbAt(front.tabData()->image(), 12, static_cast<int>(front.height() / 2)));
}

void tst_TabPanel::perTabSettings()
{
    Host host;
    host.bar->paints = 0;
    host.bar->setCloseBox(0, true); // no tab: nothing, no repaint
    QCOMPARE(host.bar->paints, 0);
    // Every getter on a tab that does not exist answers false or null.
    QVERIFY(!host.bar->closeBox(0));
    QVERIFY(!host.bar->enabled(0));
    QVERIFY(!host.bar->icon(0));

    host.appendSheets(2, false);
    const qint64 width = host.bar->tab(1)->width();
    host.bar->setCloseBox(1, true);
    QVERIFY(host.bar->closeBox(1));
    // Turning on the close box widens the tab by exactly the close box picture's width.
    QCOMPARE(host.bar->tab(1)->width(), width + closeBoxData()->width());
    host.bar->setCaption(1, QStringLiteral("Renamed"));
    QCOMPARE(host.bar->caption(1), QStringLiteral("Renamed"));
    PicturePtr icon = Picture::create(16, 16, 32);
    host.bar->setIcon(0, icon);
    QCOMPARE(host.bar->icon(0), icon);
    // Disabling keeps the tab selected and its width.
    const qint64 selectedWidth = host.bar->tab(1)->width();
    host.bar->setEnabled(1, false);
    QCOMPARE(host.bar->value(), 1);
    QCOMPARE(host.bar->tab(1)->width(), selectedWidth);
    // Renaming an out-of-range tab is ignored, and reading its caption gives an empty string.
    host.bar->setCaption(5, QStringLiteral("none"));
    QCOMPARE(host.bar->caption(5), QString());
}

void tst_TabPanel::placement()
{
    // At 2000 pixels all four tabs fit.
    Host host(2000);
    host.appendSheets(4);
    const auto& tabs = host.bar->tabs();
    for (size_t k = 0; k < tabs.size(); ++k) {
        QCOMPARE(tabs[k]->index(), qint64(k));
        QCOMPARE(tabs[k]->y(), tabSeparatorS()->height());
        if (k > 0)
            QCOMPARE(tabs[k]->x(), tabs[k - 1]->x() + tabs[k - 1]->width() - overlap());
        else
            QCOMPARE(tabs[k]->x(), 0);
    }
    // With every tab fitting, hiddenIndex reads 3, the last index, and the more-tabs button stays
    // hidden.
    QCOMPARE(host.bar->hiddenIndex(), 3);
    QVERIFY(!host.bar->moreTabsButton()->visible);
}

void tst_TabPanel::sharing_data()
{
    // The bar is first shown at startWidth (and painted), then resized to newWidth; the paint
    // at the new size runs one layout pass, which the test checks against the rule: the free
    // length after the last tab that fitted, shared equally (rounded) over all tabs, given to
    // the tabs up to that one, each within its own clamp.
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("startWidth");
    QTest::addColumn<int>("newWidth");
    QTest::addColumn<qint64>("shortenTo"); // tabs set to this width before the resize (0: no)
    QTest::addColumn<int>("lengthsChange"); // 1 changed, 0 unchanged, -1 either
    QTest::addRow("three-shrink") << 3 << 2000 << 500 << qint64(0) << 1;
    QTest::addRow("one-grows-to-optimum") << 1 << 2000 << 600 << qint64(120) << 1;
    // A newWidth of -1 asks the test to compute a width that leaves just one pixel of free length.
    QTest::addRow("tiny-free-length") << 3 << 2000 << -1 << qint64(0) << 0;
    // Ten long tabs at 400 pixels overflow, so widening to 450 changes only the tabs that fitted.
    QTest::addRow("ten-some-hidden") << 10 << 400 << 450 << qint64(0) << 1;
}

void tst_TabPanel::sharing()
{
    QFETCH(int, tabs);
    QFETCH(int, startWidth);
    QFETCH(int, newWidth);
    QFETCH(qint64, shortenTo);
    QFETCH(int, lengthsChange);
    Host host(startWidth);
    host.appendSheets(tabs, true, QStringLiteral("A rather long caption "));
    CustomTabPanelTabs& bar = *host.bar;
    if (shortenTo > 0)
        for (const CustomTabPtr& t : bar.tabs())
            t->setWidth(shortenTo);
    (void)host.image(); // a paint at the start width: the overflow state the pass reads

    std::vector<qint64> before;
    for (const CustomTabPtr& t : bar.tabs())
        before.push_back(t->width());
    const qint64 last = bar.tabCount() - 1;
    const qint64 lastLaidOut
        = bar.moreTabsButton()->visible ? std::min(bar.hiddenIndex() - 1, last) : last;
    const CustomTab& end = *bar.tab(lastLaidOut);
    if (newWidth < 0) // one pixel of free length: less than half a pixel per tab
        newWidth = static_cast<int>(end.x() + end.width() + overlap() + 1);
    // The free length after that tab, for example 500 - 300 - 200 - overlap for a tab 300 wide at
    // x 200.
    const qint64 free = newWidth - end.width() - end.x() - overlap();
    // The share is rounded per tab. One free pixel over three tabs is about 0.33 and rounds to 0,
    // which is why the tiny-free-length row expects no change.
    const qint64 share = std::llround(double(free) / double(bar.tabCount()));

    const qint64 passes = bar.layoutPassCount();
    bar.resize(newWidth, bar.height());
    (void)host.image();
    // The resize followed by one paint must run exactly one layout pass.
    QCOMPARE(bar.layoutPassCount(), passes + 1);
    const qint64 optimum = optimumOf(bar.caption(0));
    bool changed = false;
    for (qint64 i = 0; i <= last; ++i) {
        // Tabs beyond the last one laid out, or every tab when the share is 0, keep their old
        // widths. Tabs within range take the share and are then clamped.
        const qint64 expected = i <= lastLaidOut && share != 0
            ? clamped(before[size_t(i)] + share, optimumOf(bar.caption(i)))
            : before[size_t(i)];
        QCOMPARE(bar.tab(i)->width(), expected);
        changed = changed || expected != before[size_t(i)];
        if (i > 0)
            QCOMPARE(bar.tab(i)->x(), bar.tab(i - 1)->x() + bar.tab(i - 1)->width() - overlap());
    }
    if (lengthsChange >= 0)
        QCOMPARE(changed, lengthsChange == 1);
    // Shortened to 120 and then given a large share, the single tab is clamped back to its
    // optimum.
    if (shortenTo > 0)
        QCOMPARE(bar.tab(0)->width(), optimum);
    if (tabs == 10) {
        QVERIFY(lastLaidOut < last); // some tabs were hidden and kept their lengths
        QVERIFY(share != 0);
    }
}

void tst_TabPanel::fitAtTheEdge()
{
    Host host(1000);
    host.appendSheets(2);
    CustomTab& second = *host.bar->tab(1);
    // Move the tab by hand (a paint at the same size runs no layout pass).
    second.setX(host.bar->width() - second.width());
    // A tab whose right edge lands exactly on the bar's width still counts as fitting.
    host.bar->Repaint();
    QVERIFY(second.visible);
    QVERIFY(!host.bar->moreTabsButton()->visible);
    QCOMPARE(host.bar->hiddenIndex(), 1);
    // One pixel further and the tab is hidden and the button shows. hiddenIndex stays 1, now
    // naming the hidden tab.
    second.setX(host.bar->width() - second.width() + 1);
    host.bar->Repaint();
    QVERIFY(!second.visible);
    QVERIFY(host.bar->moreTabsButton()->visible);
    QCOMPARE(host.bar->hiddenIndex(), 1);
}

void tst_TabPanel::beforeTheFirstPaintOnlyPlaces()
{
    // Opened but never shown: the more-tabs button still counts as visible with hidden index
    // 0, so layout passes place the tabs and share nothing out.
    Host host(300, 1, true, false);
    // open() is called here directly, and no image is taken, so no paint runs before the appends.
    host.bar->open();
    host.appendSheets(5, true, QStringLiteral("A long caption that cannot fit "));
    for (const CustomTabPtr& t : host.bar->tabs())
        QCOMPARE(t->width(), optimumOf(t->caption()));
    // Tab 4 sits four steps of tab 0's width minus the overlap from the start.
    QCOMPARE(host.bar->tab(4)->x(), 4 * (host.bar->tab(0)->width() - overlap()));
}

void tst_TabPanel::removalSlide()
{
    Host host(2000);
    // The bar uses the fake clock, and paintTicks records the tick at each paint.
    host.bar->clock = &mClock;
    host.appendSheets(4);
    bool eventsRan = false;
    // A zero-delay timer is queued to show whether the slide lets the event loop run.
    QTimer::singleShot(0, [&] { eventsRan = true; });
    host.bar->paints = 0;
    host.bar->paintTicks.clear();
    host.bar->removeTab(1);
    QVERIFY(!eventsRan); // the slide never returns to the event loop
    // The removal paints seven times, and each recorded tick is one more than the one before.
    QCOMPARE(host.bar->paints, 7);
    for (int i = 1; i < host.bar->paintTicks.size(); ++i)
        QCOMPARE(host.bar->paintTicks.at(i), host.bar->paintTicks.at(i - 1) + 1);
    QCOMPARE(host.bar->tabCount(), 3);
    const auto& tabs = host.bar->tabs();
    QCOMPARE(tabs[0]->x(), 0);
    for (size_t k = 1; k < tabs.size(); ++k) {
        QCOMPARE(tabs[k]->index(), qint64(k));
        QCOMPARE(tabs[k]->x(), tabs[k - 1]->x() + tabs[k - 1]->width() - overlap());
    }
    // The removal is first offered for veto as CancelRemoveTab and then reported as TabRemoved.
    QCOMPARE(host.log, (QStringList { "CancelRemoveTab 1", "TabRemoved 1" }));
    // The queued timer only runs now, so it was still pending throughout the slide.
    QCoreApplication::processEvents();
    QVERIFY(eventsRan);
}

void tst_TabPanel::removalOfTheLastTab()
{
    Host host(2000);
    host.appendSheets(3);
    host.bar->paints = 0;
    host.bar->removeTab(2);
    // Removing the rightmost tab paints once, not the seven times of a slide.
    QCOMPARE(host.bar->paints, 1);
    QCOMPARE(host.bar->tabCount(), 2);
    QCOMPARE(host.panel->PageCount(), 2);
}

void tst_TabPanel::removalVetoAndRange_data()
{
    QTest::addColumn<qint64>("index");
    QTest::addColumn<bool>("veto");
    // One row is refused through the host's veto; the other two use indexes outside the three
    // tabs.
    QTest::addRow("vetoed") << qint64(1) << true;
    QTest::addRow("minus-1") << qint64(-1) << false;
    QTest::addRow("count") << qint64(3) << false;
}

void tst_TabPanel::removalVetoAndRange()
{
    QFETCH(qint64, index);
    QFETCH(bool, veto);
    Host host(2000);
    host.appendSheets(3);
    host.bar->setValue(1);
    host.log.clear();
    host.veto = veto;
    host.bar->removeTab(index);
    // Each row still logs the request with its index, but tabs, pages and the selection all stay
    // as they were.
    QCOMPARE(host.log, QStringList { QStringLiteral("CancelRemoveTab %1").arg(index) });
    QCOMPARE(host.bar->tabCount(), 3);
    QCOMPARE(host.panel->PageCount(), 3);
    QCOMPARE(host.bar->value(), 1);
    QCOMPARE(host.panel->SelectedPanelIndex(), 1);
}

void tst_TabPanel::removalRenumbersPages()
{
    Host host(2000);
    host.appendSheets(5);
    host.bar->setValue(2);
    host.bar->setValue(4);
    host.log.clear();
    host.bar->removeTab(4); // the selected tab: its draw-order predecessor (2) takes over
    QCOMPARE(host.log, (QStringList { "CancelRemoveTab 4", "TabRemoved 4" }));
    QCOMPARE(host.bar->value(), 2);
    QCOMPARE(host.panel->SelectedPanelIndex(), 2);
    // Removing tab 2 renumbers the pages after it down by one.
    host.bar->removeTab(2);
    QCOMPARE(host.panel->PageCount(), 3);
    for (const CustomTabPtr& t : host.bar->tabs()) {
        // Page names keep their original number, so each remaining tab must still reach the page
        // made for its sheet. For example, Sheet 3, now at index 2, maps to page-3.
        const QString page = host.panel->Page(static_cast<int>(t->tabValue))->objectName();
        QCOMPARE(page, QStringLiteral("page-") + t->caption().mid(6));
    }
    QCOMPARE(host.bar->tab(2)->tabValue, 2);
}

void tst_TabPanel::removeAllTabsButFirst()
{
    Host host(2000);
    host.appendSheets(5);
    // Tabs are removed from the last to the second, and each one is offered for veto and then
    // reported.
    host.bar->removeAllTabsButFirst();
    QCOMPARE(host.log,
        (QStringList { "CancelRemoveTab 4", "TabRemoved 4", "CancelRemoveTab 3", "TabRemoved 3",
            "CancelRemoveTab 2", "TabRemoved 2", "CancelRemoveTab 1", "TabRemoved 1" }));
    QCOMPARE(host.bar->tabCount(), 1);
    QCOMPARE(host.panel->PageCount(), 1);
    host.log.clear();
    // With only one tab left, a second call logs nothing.
    host.bar->removeAllTabsButFirst();
    QVERIFY(host.log.isEmpty());
}

void tst_TabPanel::removeAllTabsButFirstStopsOnAVeto()
{
    Host host(2000);
    host.appendSheets(3);
    host.veto = true;
    // A veto on the first request stops the loop, so only tab 2 is asked about.
    host.bar->removeAllTabsButFirst(); // must return
    QCOMPARE(host.log, QStringList { QStringLiteral("CancelRemoveTab 2") });
    QCOMPARE(host.bar->tabCount(), 3);
}

void tst_TabPanel::staleOverflowAfterClearOrWhileHidden_data()
{
    QTest::addColumn<bool>("useClear");
    QTest::addRow("clear") << true;
    QTest::addRow("hidden-remove-all") << false;
}

void tst_TabPanel::staleOverflowAfterClearOrWhileHidden()
{
    QFETCH(bool, useClear);
    Host host(400);
    host.appendSheets(10, true, QStringLiteral("Worksheet "));
    (void)host.image();
    QVERIFY(host.bar->moreTabsButton()->visible);
    QVERIFY(host.bar->hiddenIndex() > 1);
    // Taken from the Guarded counter; it must not grow while the new tabs are appended.
    const int absorbed = guardedAbsorbedCount();
    if (useClear) {
        host.bar->clear();
        // Clearing keeps the pages, so the panel is cut back to one page, which the first new tab
        // then reuses.
        host.panel->setPageCount(1);
    } else {
        host.window.hide();
        host.bar->removeAllTabsButFirst(); // the hidden bar paints nothing: the state stays
        QCOMPARE(host.bar->tabCount(), 1);
        QCOMPARE(host.panel->PageCount(), 1);
    }
    host.bar->appendTab(QStringLiteral("New 1"), true);
    host.bar->appendTab(QStringLiteral("New 2"), true);
    QCOMPARE(guardedAbsorbedCount(), absorbed);
    const qint64 count = host.bar->tabCount();
    QCOMPARE(host.panel->PageCount(), static_cast<int>(count));
    // Every tab's index and page number equal its position, and the last appended tab is selected.
    for (qint64 i = 0; i < count; ++i) {
        QCOMPARE(host.bar->tab(i)->index(), i);
        QCOMPARE(host.bar->tab(i)->tabValue, i);
    }
    QCOMPARE(host.bar->value(), count - 1);
    QCOMPARE(host.panel->SelectedPanelIndex(), static_cast<int>(count - 1));
}

// A workbook's sheets are appended in a batch: each append lays the tabs out and decides which
// fit as its paint would, without painting or changing the panel's page; at the end the bar
// and the panel stand exactly as after the same appends one by one, with one paint.
void tst_TabPanel::batchAppendsLayOutAsOneByOne_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<qint64>("facing");
    QTest::addColumn<int>("tabs");
    QTest::addRow("few-that-fit") << 1000 << qint64(1) << 3;
    QTest::addRow("shrinking-to-fit") << 700 << qint64(1) << 7;
    QTest::addRow("overflowing") << 600 << qint64(1) << 40;
    QTest::addRow("hundreds") << 1000 << qint64(1) << 400;
    QTest::addRow("facing-0") << 600 << qint64(0) << 40;
    QTest::addRow("upright-facing-2") << 400 << qint64(2) << 30;
    QTest::addRow("upright-facing-3") << 400 << qint64(3) << 30;
}

void tst_TabPanel::batchAppendsLayOutAsOneByOne()
{
    QFETCH(int, width);
    QFETCH(qint64, facing);
    QFETCH(int, tabs);
    // For facings 2 and 3 the bar is made as tall as the width value, so the tabs run along its
    // height.
    const auto upright = [facing](Host& host, int length) {
        if (facing == 2 || facing == 3)
            host.bar->resize(host.bar->width(), length);
    };
    Host single(width, facing);
    upright(single, width);
    (void)single.image();
    for (int k = 0; k < tabs; ++k)
        single.bar->appendTab(batchCaption(k), true);
    // Appending one tab at a time paints at least once per append.
    QCOMPARE(single.bar->paints >= tabs, true);

    Host batch(width, facing);
    upright(batch, width);
    (void)batch.image();
    const int paintsBefore = batch.bar->paints;
    QList<int> pagesShown;
    // Records every page the panel switches to during the batch.
    connect(batch.panel, &QStackedWidget::currentChanged, [&](int page) { pagesShown << page; });
    {
        // While this object lives, appends neither paint nor move the panel. Its destruction at
        // the closing brace paints once and shows the last page.
        const CustomTabPanelTabs::Batch appending(*batch.bar);
        for (int k = 0; k < tabs; ++k)
            batch.bar->appendTab(batchCaption(k), true);
        QCOMPARE(batch.bar->paints, paintsBefore);
        QCOMPARE(batch.panel->SelectedPanelIndex(), 0);
    }
    QCOMPARE(batch.bar->paints, paintsBefore + 1);
    // The panel switches pages exactly once, straight to the last tab's page.
    QCOMPARE(pagesShown, QList<int> { tabs - 1 });
    // The same events, in the same order.
    QCOMPARE(batch.log, single.log);
    QCOMPARE(layoutOf(batch), layoutOf(single));
    // And the same after the next paint, which lays out at an unchanged size no more.
    (void)single.image();
    (void)batch.image();
    QCOMPARE(layoutOf(batch), layoutOf(single));
}

QTEST_MAIN(tst_TabPanel)
#include "tst_tabpanel.moc"
