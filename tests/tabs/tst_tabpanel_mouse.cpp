/*
 * Drives a tab bar with synthetic mouse, hover and leave events, then checks its state, the
 * callback log, the page panel and the pixels it draws. Each test builds a Host: a window holding
 * a CountingBar and, usually, a PagePanel. It appends sheets, which empties the log, and sends
 * press, drag and release through the support helpers. One FakeTicks clock is installed as the
 * bar's tick source for the whole run and reset after each test, so a held-time threshold only
 * passes when a test moves mClock.now itself. A popup menu runs its own event loop, so what to do
 * with it is queued through onNextPopup before the click that opens it.
 */
#include "tst_tabpanel_support.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "tabs/CustomTabGlobalsImg.h"

#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace TabPanelTest;

namespace
{

// Runs act on the popup menu as soon as it shows (the menu runs its own event loop).
void onNextPopup(const std::function<void(QMenu*)>& act, int triesLeft = 200)
{
    // Polls every 5 ms, so the default 200 retries give up to 201 checks. If no visible menu turns
    // up, act never runs and the calling test fails on its own checks.
    QTimer::singleShot(5, [act, triesLeft] {
        // activePopupWidget is the topmost open popup, and qobject_cast yields null when that
        // popup is not a QMenu.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->isVisible())
            act(menu);
        else if (triesLeft > 0)
            onNextPopup(act, triesLeft - 1);
    });
}

// Marking the action active and pressing Return triggers it and closes the menu, which ends the
// menu's event loop and lets the blocked click return.
void choose(QMenu* menu, QAction* action)
{
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
}

// The button keeps its position in numeric fields in bar coordinates; the casts truncate them into
// a QRect the pixel checks can use.
QRect buttonRect(const CustomTabPanelTabs& bar)
{
    const LittleMiscButton& b = *bar.moreTabsButton();
    return QRect(static_cast<int>(b.x), static_cast<int>(b.y), static_cast<int>(b.width()),
        static_cast<int>(b.height()));
}

// Counts pixels of one colour inside rect. Right and bottom are inclusive because QRect::right()
// and bottom() name the last pixel.
int countColour(const QImage& image, const QRect& rect, QRgb colour)
{
    int n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (rgbAt(image, x, y) == colour)
                ++n;
    return n;
}

// Uses a point 12 px in from the tab's left edge and halfway down, well inside its face.
QPoint middleOf(const CustomTab& tab)
{
    return QPoint(static_cast<int>(tab.x() + 12), static_cast<int>(tab.y() + tab.height() / 2));
}

// Maps a bar point into the tab's own picture, so the grabbed bar can be compared with what the
// tab would show unshaded.
QRgb faceAt(const CustomTab& tab, QPoint barPoint)
{
    return rgbAt(tab.tabData()->image(), barPoint.x() - static_cast<int>(tab.x()),
        barPoint.y() - static_cast<int>(tab.y()));
}

} // namespace

class tst_TabPanelMouse : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void overflowImage();
    void clickSelectsABackTab();
    void dragWithoutReordering();
    void closeBoxRemovesTabAndPage();
    void closeBoxReleasedElsewhere();
    void reorderingSwapsUnderTheGhost();
    void dragThreshold_data();
    void dragThreshold();
    void ghostStopsAtTheStart_data();
    void ghostStopsAtTheStart();
    void moreTabsMenu();
    void moreTabsMenuDismissed();
    void contextMenu();
    void washWhenDisabledOrInactive_data();
    void washWhenDisabledOrInactive();
    void resizeMakesANewBuffer();
    void throwingHandlerEndsOnlyThatClick();
    void facingWithoutArtwork();
    void hoverAndLeaving();
    void tabClearedDuringItsPress();

private:
    // Shared by every test through the static tick source, so cleanup has to put it back.
    FakeTicks mClock;
};

void tst_TabPanelMouse::initTestCase()
{
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    // The tick source is static on the bar class, so installing it once covers every Host built
    // later.
    CustomTabPanelTabs::setTickSource(&mClock);
}

void tst_TabPanelMouse::cleanup()
{
    // Tests advance the clock, and FakeTicks::waitUntil can too; resetting it keeps held-time rows
    // independent of test order.
    mClock.now = 1000;
}

void tst_TabPanelMouse::overflowImage()
{
    Host host(400);
    host.appendSheets(10, true, QStringLiteral("Worksheet "));
    host.bar->setValue(0);
    const QImage image = host.image();
    CustomTabPanelTabs& bar = *host.bar;
    // Starts at the last index so that min() finds the lowest tab that does not fit. If every tab
    // fitted it would stay there, which the check below rules out.
    qint64 lowestHidden = bar.tabCount() - 1;
    qint64 lastShown = -1;
    for (const CustomTabPtr& t : bar.tabs()) {
        const bool fits = t->x() + t->width() <= bar.width();
        // A tab is drawn exactly when its right edge is within the bar's width.
        QCOMPARE(t->visible, fits);
        if (!fits)
            lowestHidden = std::min(lowestHidden, t->index());
        else
            lastShown = t->index();
    }
    QVERIFY(lowestHidden < bar.tabCount() - 1);
    // hiddenIndex must be the first tab that fails to fit, not merely some tab that does.
    QCOMPARE(bar.hiddenIndex(), lowestHidden);
    QVERIFY(bar.moreTabsButton()->visible);
    const QRect button = buttonRect(bar);
    // The button sits 17 px from the right edge and 2 px above the bottom.
    QCOMPARE(button.topLeft(),
        QPoint(
            static_cast<int>(400 - 17.0), static_cast<int>(bar.height() - button.height() - 2.0)));
    QVERIFY(countColour(image, button, 0xEEEEEE) > 8); // the oval around the glyph

    // Nothing of a hidden tab is drawn beyond the last shown tab (the button aside).
    const CustomTab& shown = *bar.tab(lastShown);
    // Alpha is masked off so the value compares with rgbAt, which drops it as well.
    const QRgb fill = bar.palette().window().color().rgb() & 0xFFFFFFu;
    // Scans from the right edge of the last fitting tab to the bar's end, skipping a 1 px margin
    // around the button, which may anti-alias past its rect.
    for (int x = static_cast<int>(shown.x() + shown.width()); x < bar.width(); ++x)
        for (int y = static_cast<int>(shown.y()); y < bar.height(); ++y)
            if (!button.adjusted(-1, -1, 1, 1).contains(x, y))
                QCOMPARE(rgbAt(image, x, y), fill);

    // The front tab is unshaded and joined to the strip; a back tab carries the grey shade.
    const CustomTab& front = *bar.tab(0);
    QCOMPARE(
        rgbAt(image, middleOf(front).x(), middleOf(front).y()), faceAt(front, middleOf(front)));
    // The top separator image is a single column; every interior column of the front tab must
    // repeat it.
    const QImage joint = tabTopMostSeparatorS()->image();
    for (int y = 0; y < joint.height(); ++y)
        for (int x = static_cast<int>(front.x() + 1); x <= front.x() + front.width() - 2; ++x)
            QCOMPARE(rgbAt(image, x, y), rgbAt(joint, 0, y));
    const CustomTab& back = *bar.tab(1);
    const QPoint p = middleOf(back) + QPoint(10, 0);
    // The point is 10 px further in than middleOf, still inside the face. mixed() expects 136/255
    // of the face plus 119/255 of 0x888888.
    QVERIFY(nearRgb(rgbAt(image, p.x(), p.y()), mixed(faceAt(back, p), 0x888888)));

    // All fitting: no button.
    bar.resize(4000, bar.height());
    const QImage wide = host.image();
    QCOMPARE(bar.hiddenIndex(), bar.tabCount() - 1);
    QVERIFY(!bar.moreTabsButton()->visible);
    QCOMPARE(countColour(wide, buttonRect(bar), 0xEEEEEE), 0);
}

void tst_TabPanelMouse::clickSelectsABackTab()
{
    Host host(2000);
    host.appendSheets(4);
    const CustomTab& target = *host.bar->tab(1);
    QTest::mouseClick(host.bar, Qt::LeftButton, Qt::NoModifier, bodyOf(target));
    // A single click selects the tab, fires TabChanged once and moves the panel to the matching
    // page.
    QCOMPARE(host.bar->value(), 1);
    QCOMPARE(host.log, QStringList { QStringLiteral("TabChanged 1") });
    QCOMPARE(host.panel->SelectedPanelIndex(), 1);
    const QImage image = host.image();
    QCOMPARE(
        rgbAt(image, middleOf(target).x(), middleOf(target).y()), faceAt(target, middleOf(target)));
}

void tst_TabPanelMouse::dragWithoutReordering()
{
    Host host(2000);
    host.appendSheets(3);
    // With reordering off, dragging only moves the pressed shade; the tab order never changes.
    host.bar->EnableTabReordering = false;
    const CustomTabPtr first = host.bar->tab(0);
    const QPoint start = bodyOf(*first);
    press(host.bar, start);
    drag(host.bar, start + QPoint(300, 0));
    // 300 px away the pointer has left the tab, so its pressed hit is dropped; coming back within
    // 2 px restores it.
    QVERIFY(!first->isMouseHit());
    drag(host.bar, start + QPoint(2, 0));
    QVERIFY(first->isMouseHit()); // the pressed shade follows the pointer
    QVERIFY(!host.bar->isDraggingWholeTab());
    QCOMPARE(host.bar->tab(0), first);
    release(host.bar, start + QPoint(2, 0));
    // Releasing over the pressed tab still selects it and logs TabChanged 0.
    QCOMPARE(host.bar->value(), 0);
    QCOMPARE(host.log, QStringList { QStringLiteral("TabChanged 0") });
}

void tst_TabPanelMouse::closeBoxRemovesTabAndPage()
{
    Host host(2000);
    host.appendSheets(5);
    host.bar->setValue(0);
    host.log.clear();
    const CustomTab& victim = *host.bar->tab(2);
    const QPoint box = closeBoxOf(victim);
    // The hover comes first, as with a real pointer reaching the box before pressing it.
    hover(host.bar, box);
    press(host.bar, box);
    release(host.bar, box);
    QCOMPARE(host.bar->tabCount(), 4);
    QCOMPARE(host.panel->PageCount(), 4);
    // CancelRemoveTab is asked before anything is removed; Host answers with veto (false), so
    // TabRemoved follows.
    QCOMPARE(host.log, (QStringList { "CancelRemoveTab 2", "TabRemoved 2" }));
    // Surviving tabs get new values 0..3 while each keeps its page. After removing Sheet 2, the
    // tab at index 2 is "Sheet 3" with tabValue 2, and page 2 must be "page-3" (mid(6) takes the
    // number after "Sheet ").
    for (qint64 i = 0; i < 4; ++i) {
        const CustomTab& t = *host.bar->tab(i);
        QCOMPARE(t.tabValue, i);
        QCOMPARE(host.panel->Page(static_cast<int>(t.tabValue))->objectName(),
            QStringLiteral("page-") + t.caption().mid(6));
    }
    QCOMPARE(host.bar->value(), 0);
}

void tst_TabPanelMouse::closeBoxReleasedElsewhere()
{
    Host host(2000);
    host.appendSheets(3);
    host.bar->setValue(0);
    host.log.clear();
    const QPoint box = closeBoxOf(*host.bar->tab(1));
    hover(host.bar, box);
    press(host.bar, box);
    // Dragging off the box and releasing far away abandons the close: no question, no removal, no
    // selection change.
    drag(host.bar, QPoint(1500, 5));
    release(host.bar, QPoint(1500, 5));
    QCOMPARE(host.bar->tabCount(), 3);
    QCOMPARE(host.bar->value(), 0);
    QVERIFY(host.log.isEmpty());
}

void tst_TabPanelMouse::reorderingSwapsUnderTheGhost()
{
    // Never shown, so no paint records overflow: every layout pass only places the tabs.
    Host host(2000, 1, true, false);
    // open() fires the Open callback, which attaches the panel in place of showing the window.
    host.bar->open();
    host.appendSheets(4, false, QStringLiteral("A long enough caption "));
    CustomTabPanelTabs& bar = *host.bar;
    QStringList names;
    for (const CustomTabPtr& t : bar.tabs()) {
        t->setWidth(100);
        names << t->caption();
    }
    // Setting a caption to its own value forces a layout pass with the fixed 100 px widths.
    bar.setCaption(0, bar.caption(0)); // a layout pass
    const qint64 overlap = rightTabOutline()->width();
    // Neighbouring tabs overlap by one outline width, so tab i starts at i * (100 - overlap).
    for (qint64 i = 0; i < 4; ++i)
        QCOMPARE(bar.tab(i)->x(), i * (100 - overlap));
    QCOMPARE(leftTabOutline()->width(), overlap); // the spans below assume equal ends

    bar.EnableTabReordering = true;
    // Press 50 px into tab 0, then drag 150 px right, to x = 200.
    const QPoint start(50, static_cast<int>(bar.tab(0)->y() + 5));
    press(&bar, start);
    drag(&bar, start + QPoint(150, 0));
    QVERIFY(bar.isDraggingWholeTab());
    // Tab 0 ends up at index 2 and tab 2 at index 0, each taking the other's tabValue; tab 1 and
    // tab 3 stay where they are.
    const QStringList swapped { names[2], names[1], names[0], names[3] };
    QStringList now;
    for (const CustomTabPtr& t : bar.tabs())
        now << t->caption();
    QCOMPARE(now, swapped);
    QCOMPARE(bar.tab(2)->tabValue, 0);
    QCOMPARE(bar.tab(0)->tabValue, 2);
    // Repeating the same move must not swap again.
    drag(&bar, start + QPoint(150, 0));
    now.clear();
    for (const CustomTabPtr& t : bar.tabs())
        now << t->caption();
    QCOMPARE(now, swapped);
    // Reordering under the ghost fires no selection or removal callback.
    QVERIFY(host.log.isEmpty());
    release(&bar, QPoint(1900, 5));
    QVERIFY(!bar.isDraggingWholeTab());
}

void tst_TabPanelMouse::dragThreshold_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<qint64>("heldTicks");
    QTest::addColumn<bool>("dragging");
    // A move of 3 px either way is below the drag threshold; 4 px starts a whole-tab drag.
    QTest::addRow("3-right") << 3 << qint64(0) << false;
    QTest::addRow("3-left") << -3 << qint64(0) << false;
    QTest::addRow("4-right") << 4 << qint64(0) << true;
    QTest::addRow("4-after-59") << 4 << qint64(59) << true;
    // A press held for 60 ticks or more does not become a whole-tab drag, even after a 40 px move;
    // 59 ticks still does.
    QTest::addRow("4-after-60") << 4 << qint64(60) << false;
    QTest::addRow("40-after-60") << 40 << qint64(60) << false;
}

void tst_TabPanelMouse::dragThreshold()
{
    QFETCH(int, offset);
    QFETCH(qint64, heldTicks);
    QFETCH(bool, dragging);
    Host host(2000);
    host.appendSheets(3);
    host.bar->EnableTabReordering = true;
    const QPoint start = bodyOf(*host.bar->tab(1)) + QPoint(10, 0);
    press(host.bar, start);
    // Advancing the fake clock between press and move stands in for holding the button.
    mClock.now += heldTicks;
    drag(host.bar, start + QPoint(offset, 0));
    QCOMPARE(host.bar->isDraggingWholeTab(), dragging);
    // Releasing ends the press so Host teardown does not meet a half-finished drag.
    release(host.bar, start);
}

void tst_TabPanelMouse::ghostStopsAtTheStart_data()
{
    QTest::addColumn<bool>("inactive");
    QTest::addRow("active") << false;
    QTest::addRow("inactive-ghost-above-the-wash") << true;
}

void tst_TabPanelMouse::ghostStopsAtTheStart()
{
    QFETCH(bool, inactive);
    Host host(2000);
    host.appendSheets(2);
    QWidget other;
    // Making a second window active leaves the bar inactive, so it is drawn washed; the row checks
    // the ghost is painted over that wash.
    if (inactive) {
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
    }
    const QPoint start = bodyOf(*host.bar->tab(0));
    const QPoint left = start - QPoint(30, 0);

    // The first pass, with reordering off, gives the same press and move without a ghost, as a
    // base image.
    host.bar->EnableTabReordering = false;
    press(host.bar, start);
    drag(host.bar, left);
    const QImage plain = host.image();
    release(host.bar, left);

    host.bar->EnableTabReordering = true;
    press(host.bar, start);
    drag(host.bar, left);
    QVERIFY(host.bar->isDraggingWholeTab());
    const QImage withGhost = host.image();
    // The ghost is the tab's cached translucent picture, taken while the drag is live.
    const PicturePtr ghost = host.bar->tab(0)->cachedAlphaTabPicture();
    QVERIFY(ghost);
    release(host.bar, left);

    // Paints the ghost onto a copy of the base image at a given x and the tab's y, modelling where
    // the bar could have drawn it.
    const auto composed = [&](int x) {
        PicturePtr p = Picture::create(plain.width(), plain.height(), 32);
        p->image() = plain.copy();
        p->graphics().drawPicture(ghost, x, static_cast<double>(host.bar->tab(0)->y()));
        return p->image();
    };
    const QImage atZero = composed(0);
    const QImage atOffset = composed(-30);
    bool differsFromOffset = false;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x) {
            QVERIFY(nearRgb(rgbAt(withGhost, x, y), rgbAt(atZero, x, y)));
            differsFromOffset
                = differsFromOffset || !nearRgb(rgbAt(withGhost, x, y), rgbAt(atOffset, x, y));
        }
    // Dragged 30 px left of a tab already at x = 0, the ghost must stay at 0 rather than follow
    // the pointer to -30.
    QVERIFY(differsFromOffset);
}

void tst_TabPanelMouse::moreTabsMenu()
{
    Host host(400);
    host.appendSheets(10, true, QStringLiteral("Worksheet "));
    PicturePtr icon = Picture::create(16, 16, 32);
    icon->image().fill(0x3366CC);
    // Only tab 9 gets an icon and is selected, so the menu must show exactly one checked entry
    // with an icon.
    host.bar->setIcon(9, icon);
    host.bar->setValue(9);
    (void)host.image();
    const qint64 hidden = host.bar->hiddenIndex();
    QVERIFY(hidden < 9);
    host.log.clear();

    QStringList texts;
    QList<bool> checks;
    QList<bool> icons;
    onNextPopup([&](QMenu* menu) {
        for (QAction* a : menu->actions()) {
            texts << a->text();
            checks << a->isChecked();
            icons << !a->icon().isNull();
        }
        choose(menu, menu->actions().first());
    });
    QTest::mouseClick(host.bar, Qt::LeftButton, Qt::NoModifier, buttonRect(*host.bar).center());
    QStringList expected;
    QList<bool> expectedChecks;
    QList<bool> expectedIcons;
    // The menu lists every hidden tab, from hiddenIndex through the last, in order, with captions
    // as the tab captions.
    for (qint64 j = hidden; j < 10; ++j) {
        expected << QStringLiteral("Worksheet %1").arg(j);
        expectedChecks << (j == 9);
        expectedIcons << (j == 9);
    }
    QCOMPARE(texts, expected);
    QCOMPARE(checks, expectedChecks);
    QCOMPARE(icons, expectedIcons);
    // Choosing the first entry selects the first hidden tab, fires one TabChanged and moves the
    // panel.
    QCOMPARE(host.bar->value(), hidden);
    QCOMPARE(host.log, QStringList { QStringLiteral("TabChanged %1").arg(hidden) });
    QCOMPARE(host.panel->SelectedPanelIndex(), static_cast<int>(hidden));
    (void)host.image();
    // Selecting from the menu does not bring the tab into view, and the button is no longer drawn
    // pressed.
    QVERIFY(!host.bar->tab(hidden)->visible);
    QVERIFY(!host.bar->moreTabsButton()->isClicked());
}

void tst_TabPanelMouse::moreTabsMenuDismissed()
{
    Host host(400);
    host.appendSheets(10, true, QStringLiteral("Worksheet "));
    host.bar->setValue(0);
    (void)host.image();
    const QPoint centre = buttonRect(*host.bar).center();
    hover(host.bar, centre);
    // The hovered image is taken before the click, so it is the reference for what the bar must
    // return to.
    QVERIFY(host.bar->moreTabsButton()->isHovered());
    const QImage hovered = host.image();
    host.log.clear();
    bool shown = false;
    onNextPopup([&](QMenu* menu) {
        shown = true;
        // Escape closes the menu with nothing chosen.
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    QTest::mouseClick(host.bar, Qt::LeftButton, Qt::NoModifier, centre);
    QVERIFY(shown);
    QCOMPARE(host.bar->value(), 0);
    QVERIFY(host.log.isEmpty());
    QVERIFY(!host.bar->moreTabsButton()->isClicked());
    // Drawn as before the click (hovered, not pressed: the pressed glyph sits a pixel lower).
    // The platform may pass the activation to the closed menu late; once that is over the
    // window is made active again, as a click on it would: an inactive bar is drawn washed.
    QTest::qWait(50);
    QApplication::setActiveWindow(&host.window);
    QVERIFY(host.bar->isActiveWindow());
    QCOMPARE(host.image(), hovered);
}

void tst_TabPanelMouse::contextMenu()
{
    Host host(2000);
    host.appendSheets(3);
    host.bar->EnableTabReordering = true;
    // Returning true lets the menu be shown; the callback adds two entries in order.
    host.bar->ConstructTabContextualMenu = [&](const CustomTabPtr& tab, QMenu& menu) {
        host.log << QStringLiteral("Construct ") + tab->caption();
        menu.addAction(QStringLiteral("Rename"));
        menu.addAction(QStringLiteral("Delete"));
        return true;
    };
    host.bar->TabContextualMenuAction = [&](const CustomTabPtr& tab, QAction* action) {
        host.log << QStringLiteral("Action %1 %2").arg(tab->caption(), action->text());
    };
    const CustomTab& target = *host.bar->tab(1);
    QPoint menuAt;
    onNextPopup([&](QMenu* menu) {
        menuAt = menu->pos();
        choose(menu, menu->actions().at(1));
    });
    const QPoint start = bodyOf(target);
    // The press alone opens the menu and blocks until it closes, so the whole log is written
    // before press returns: construction, then selection, then the chosen action.
    press(host.bar, start);
    QCOMPARE(
        host.log, (QStringList { "Construct Sheet 1", "TabChanged 1", "Action Sheet 1 Delete" }));
    QCOMPARE(host.bar->value(), 1);
    // The menu opens at the bar's bottom edge, shifted right by the width of the tab's left-end
    // image, in screen coordinates.
    const QPoint anchor(static_cast<int>(target.x() + CustomTabGlobals::leftTabImg(1)->width()),
        host.bar->height());
    QCOMPARE(menuAt, host.bar->mapToGlobal(anchor));
    // The press ended with the menu: no drag or release handling.
    drag(host.bar, start + QPoint(400, 0));
    QVERIFY(!host.bar->isDraggingWholeTab());
    release(host.bar, start + QPoint(400, 0));
    // Three entries means the later drag and release added nothing.
    QCOMPARE(host.log.size(), 3);
}

void tst_TabPanelMouse::washWhenDisabledOrInactive_data()
{
    QTest::addColumn<bool>("disable");
    QTest::addRow("disabled") << true;
    QTest::addRow("inactive-window") << false;
}

void tst_TabPanelMouse::washWhenDisabledOrInactive()
{
    QFETCH(bool, disable);
    Host host(400);
    host.appendSheets(10, true, QStringLiteral("Worksheet "));
    const QImage active = host.image();
    QVERIFY(host.bar->moreTabsButton()->visible);
    QWidget other;
    if (disable) {
        // Disabling the bar or activating another window must give the same wash.
        host.bar->setEnabled(false);
    } else {
        other.resize(100, 100);
        other.show();
        other.activateWindow();
        QApplication::setActiveWindow(&other);
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QVERIFY(!host.bar->isActiveWindow());
    }
    const QImage washed = host.image();
    // Every pixel must be the active pixel washed toward white. Black, for example, becomes (0*136
    // + 255*119)/255 = 119 per channel, 0x777777. A failure reports the point and both colours in
    // hex.
    for (int y = 0; y < active.height(); ++y)
        for (int x = 0; x < active.width(); ++x)
            QVERIFY2(nearRgb(rgbAt(washed, x, y), mixed(rgbAt(active, x, y), 0xFFFFFF)),
                qPrintable(QStringLiteral("(%1, %2): %3 from %4")
                               .arg(x)
                               .arg(y)
                               .arg(rgbAt(washed, x, y), 6, 16)
                               .arg(rgbAt(active, x, y), 6, 16)));
}

void tst_TabPanelMouse::resizeMakesANewBuffer()
{
    Host host(600);
    host.appendSheets(3);
    (void)host.image();
    // The back buffer and layout pass count are noted after the first paint.
    const PicturePtr buffer = host.bar->backBuffer();
    const qint64 passes = host.bar->layoutPassCount();
    // A repaint at the same size reuses the buffer and runs no layout pass.
    host.bar->Repaint();
    (void)host.image();
    QCOMPARE(host.bar->backBuffer(), buffer);
    QCOMPARE(host.bar->layoutPassCount(), passes);
    // A resize brings in a new buffer of the new width and exactly one more layout pass.
    host.bar->resize(500, host.bar->height());
    (void)host.image();
    QVERIFY(host.bar->backBuffer() != buffer);
    QCOMPARE(host.bar->backBuffer()->width(), 500);
    QCOMPARE(host.bar->layoutPassCount(), passes + 1);
}

void tst_TabPanelMouse::throwingHandlerEndsOnlyThatClick()
{
    Host host(2000);
    host.appendSheets(3);
    bool throwOnce = true;
    // The handler throws on its first call only, before logging, so that selection leaves no log
    // entry.
    host.bar->TabChanged = [&](qint64 i) {
        if (throwOnce) {
            throwOnce = false;
            throw NilObjectException(QStringLiteral("handler failed"));
        }
        host.log << QStringLiteral("TabChanged %1").arg(i);
    };
    const int absorbed = guardedAbsorbedCount();
    QTest::mouseClick(host.bar, Qt::LeftButton, Qt::NoModifier, bodyOf(*host.bar->tab(0)));
    // The exception is absorbed by the guard, which counts it, and does not leave the event
    // handler.
    QCOMPARE(guardedAbsorbedCount(), absorbed + 1);
    // The next click is handled as usual, so the throw ended only the earlier click.
    QTest::mouseClick(host.bar, Qt::LeftButton, Qt::NoModifier, bodyOf(*host.bar->tab(1)));
    QCOMPARE(host.bar->value(), 1);
    QCOMPARE(host.log, QStringList { QStringLiteral("TabChanged 1") });
    QCOMPARE(host.panel->SelectedPanelIndex(), 1);
}

void tst_TabPanelMouse::facingWithoutArtwork()
{
    // Facing 4 with a 30 px high bar places no tabs; only the overflow button is shown.
    Host host(300, 4);
    host.bar->resize(300, 30);
    host.appendSheets(2);
    const QImage image = host.image();
    for (const CustomTabPtr& t : host.bar->tabs())
        QVERIFY(!t->visible);
    const LittleMiscButton& button = *host.bar->moreTabsButton();
    QVERIFY(button.visible);
    QCOMPARE(button.x, static_cast<qint64>(300 - 17.0));
    // That button's x is set but its y is left alone.
    QCOMPARE(button.y, 0); // never placed for this facing: it keeps its y
    // No strip and no tab: only the fill and the button.
    const QRgb fill = host.bar->palette().window().color().rgb() & 0xFFFFFFu;
    const QRect around = buttonRect(*host.bar).adjusted(-1, -1, 1, 1);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!around.contains(x, y))
                QCOMPARE(rgbAt(image, x, y), fill);
}

void tst_TabPanelMouse::tabClearedDuringItsPress()
{
    Host host(2000);
    host.appendSheets(3);
    const QPoint box = closeBoxOf(*host.bar->tab(2));
    hover(host.bar, box);
    press(host.bar, box);
    // Clearing and refilling during the press replaces the pressed tab with a new one at the same
    // place.
    host.bar->clear();
    host.appendSheets(3);
    release(host.bar, box); // the pressed tab is gone: nothing is removed in its place
    QCOMPARE(host.bar->tabCount(), 3);
    QVERIFY(host.log.isEmpty());
}

void tst_TabPanelMouse::hoverAndLeaving()
{
    Host host(400);
    host.appendSheets(10, true, QStringLiteral("Worksheet "));
    host.bar->setValue(0);
    (void)host.image();
    const LittleMiscButton& button = *host.bar->moreTabsButton();
    const CustomTab& first = *host.bar->tab(0);
    hover(host.bar, buttonRect(*host.bar).center());
    QVERIFY(button.isHovered());
    hover(host.bar, closeBoxOf(first));
    QVERIFY(first.closeBoxButton()->isHovered());
    // A tab's hover changed in that event: the button's hover was not updated.
    QVERIFY(button.isHovered());
    // Paints are counted from here so the Leave event's own repaint can be counted.
    host.bar->paints = 0;
    QEvent leave(QEvent::Leave);
    // Leave clears the button's hover but keeps the close box hover, and repaints exactly once.
    QApplication::sendEvent(host.bar, &leave);
    QVERIFY(!button.isHovered());
    QVERIFY(first.closeBoxButton()->isHovered());
    QCOMPARE(host.bar->paints, 1);
}

QTEST_MAIN(tst_TabPanelMouse)
#include "tst_tabpanel_mouse.moc"
