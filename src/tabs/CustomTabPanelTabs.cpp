/*
 * A tab bar widget that keeps its tabs in two lists: mTabs in their order along the bar, where a
 * tab's index is its position, and mDrawOrder in painting order, whose last tab is the front,
 * selected one. Appending places a tab at mNextLoc, lays the bar out, and adds and selects a page
 * of the attached PagePanel; a Batch holds back the page selection and repaint until it ends. Each
 * paint syncs the back buffer and layout to the widget's size, hides tabs past the bar's end
 * behind a more-tabs button, and draws tabs back to front. Presses go to the button or the topmost
 * hit tab; a quick drag swaps tabs, a close box removes its tab with a ticked slide, and the panel
 * pages are renumbered to match.
 */
#include "tabs/CustomTabPanelTabs.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/PagePanel.h"
#include "tabs/CustomTabGlobalsImg.h"
#include "tabs/TabArtwork.h"
#include "tabs/graphicsStuff.h"
#include <algorithm>
#include <cmath>

#include <QElapsedTimer>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

namespace
{

// The one slot that setTickSource writes and tickSource reads; null means the built-in clock is in
// use.
CustomTabPanelTabs::TickSource*& installedTicks()
{
    static CustomTabPanelTabs::TickSource* source = nullptr;
    return source;
}

} // namespace

CustomTabPanelTabs::TickSource::~TickSource() = default;

// Counts 60ths of a second since the first call on any TickSource, since the clock is static:
// elapsed milliseconds * 60 / 1000, truncated, so 1000 ms gives 60 and 25 ms gives 1.
qint64 CustomTabPanelTabs::TickSource::ticks()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() * 60 / 1000;
}

// Blocks the calling thread, sleeping in 2 ms steps, until ticks reaches tick; a tick already
// passed returns at once.
void CustomTabPanelTabs::TickSource::waitUntil(qint64 tick)
{
    while (ticks() < tick)
        QThread::msleep(2);
}

// Only the pointer is kept and never deleted here, so an installed source must stay alive while
// installed; null goes back to the built-in clock.
void CustomTabPanelTabs::setTickSource(TickSource* source)
{
    installedTicks() = source;
}

// Every tick read in the bar (press time stamps, slide pacing) goes through here, so one installed
// source replaces them all.
CustomTabPanelTabs::TickSource& CustomTabPanelTabs::tickSource()
{
    static TickSource real;
    return installedTicks() ? *installedTicks() : real;
}

CustomTabPanelTabs::CustomTabPanelTabs(QWidget* parent)
    : QWidget(parent)
{
    // Painting covers every pixel through the back buffer; nothing needs erasing first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    // Tracking delivers moves with no button held, which onMouseMove turns into hover changes.
    setMouseTracking(true);
}

CustomTabPanelTabs::~CustomTabPanelTabs() = default;

namespace
{

// The more-tabs button sits this far from the bar's far end.
constexpr double kButtonInset = 17.0;
// A drag must move further than this from the press point to move the tab.
constexpr double kDragThreshold = 3.0;
// Ticks (a second) after which a press held still no longer turns into a drag.
constexpr qint64 kDragDelayTicks = 60;
// Frames of the slide that closes the gap left by a removed tab.
constexpr int kSlideSteps = 7;
// Opacity of the dragged tab's picture drawn over the bar while it is being moved.
constexpr float kGhostOpacity = 0.7f;
// Grey of the short lines drawn at the two ends of the separator strip.
const QColor kStripEnds(0xAA, 0xAA, 0xAA);
// Mask value of the white wash laid over the whole bar when its window is inactive or the bar is
// disabled.
const QColor kWashMask(0x88, 0x88, 0x88);

// Facings 0 and 1 lay tabs along x, 2 and 3 along y; any other facing is neither, and most layout
// and hit steps then do nothing.
bool horizontal(qint64 facing)
{
    return facing == 0 || facing == 1;
}

bool vertical(qint64 facing)
{
    return facing == 2 || facing == 3;
}

// Returns the artwork or raises the error requireObject gives for null, labelled with name.
const Picture& art(const PicturePtr& picture, const char* name)
{
    return requireObject(picture.get(), name);
}

// Guards each call into the panel: false with no panel or a page outside 0 to PageCount() - 1.
bool pageExists(const PagePanel* panel, qint64 page)
{
    return panel && page >= 0 && page < panel->PageCount();
}

// Menu icon from a picture rendered at scale 1.0; a null picture gives an empty icon.
QIcon iconFor(const PicturePtr& picture)
{
    if (!picture)
        return QIcon();
    return QIcon(QPixmap::fromImage(picture->drawableImage(1.0)));
}

} // namespace

// ---- opening and the tab list -----------------------------------------------------------------

void CustomTabPanelTabs::open()
{
    // Runs once, from the first show: later calls return here, so the button is built and Open
    // fires only once.
    if (mOpened)
        return;
    mOpened = true;
    mDoubleBuffer = true;
    fitSize();
    mScrollRightIcn = std::make_shared<LittleMiscButton>(
        moreTabsData(), moreTabsMask(), moreTabsMaskOver(), moreTabsMaskClicked());
    // The recorded size is what checkBackBuffer compares against when double buffering is off.
    mLastWidth = width();
    mLastHeight = height();
    if (Open)
        Open();
}

void CustomTabPanelTabs::appendTab(const QString& caption)
{
    // Every caption overload ends in the four-argument form, which builds the tab with the bar's
    // current facing.
    appendTab(caption, nullptr, false);
}

void CustomTabPanelTabs::appendTab(const QString& caption, bool closeBox)
{
    appendTab(caption, nullptr, closeBox);
}

void CustomTabPanelTabs::appendTab(const QString& caption, PicturePtr icon)
{
    appendTab(caption, std::move(icon), false);
}

void CustomTabPanelTabs::appendTab(const QString& caption, PicturePtr icon, bool closeBox)
{
    appendTab(std::make_shared<CustomTab>(caption, std::move(icon), closeBox, mTabFacing));
}

void CustomTabPanelTabs::appendTab(const CustomTabPtr& tab)
{
    // The tab starts at mNextLoc along the bar; across it, facing 1 sits below the height of the S
    // separator, facing 2 right of the W separator's width, and facings 0 and 3 at 0.
    switch (mTabFacing) {
    case 0:
        tab->setX(mNextLoc);
        tab->setY(0);
        break;
    case 1:
        tab->setX(mNextLoc);
        tab->setY(art(tabSeparatorS(), "tabSeparatorS").height());
        break;
    case 2:
        tab->setX(art(tabSeparatorW(), "tabSeparatorW").width());
        tab->setY(mNextLoc);
        break;
    case 3:
        tab->setX(0);
        tab->setY(mNextLoc);
        break;
    default:
        break;
    }
    mTabs.push_back(tab);
    mDrawOrder.push_back(tab);
    // index is the tab's position and is renumbered by fixLocations; tabValue is its panel page
    // number, which stays with the tab when drags swap positions and shifts only in fixTabValues.
    tab->setIndex(tabCount() - 1);
    tab->tabValue = tabCount() - 1;
    // Inside a batch sizeChanged returns the first tab it re-placed, and only tabs from there on
    // get new overflow verdicts; the repaint waits for endBatch.
    if (mBatchDepth > 0) {
        // The tabs before the new one stand where the last layout put them: only those whose
        // length changes, and the ones after them, are placed and tested again.
        const qint64 moved = sizeChanged(tab->index());
        applyOverflowRule(moved);
    } else {
        // Outside a batch the whole bar is laid out and painted at once; the overflow rule then
        // runs within the paint.
        sizeChanged();
        Repaint();
    }
    // The first tab shows the panel's existing page 0.
    if (mPanel && tabCount() > 1) {
        mPanel->Append();
        if (PanelPageAdded)
            PanelPageAdded(mPanel, value());
    }
    doTabChange(value());
}

void CustomTabPanelTabs::attachPanel(PagePanel* panel)
{
    // A null panel is ignored; detachPanel is the way to drop the panel.
    if (panel)
        mPanel = panel;
}

void CustomTabPanelTabs::detachPanel()
{
    mPanel = nullptr;
}

CustomTabPtr CustomTabPanelTabs::tab(qint64 index) const
{
    // Each per-index getter and setter goes through here, so an index out of range reads as empty,
    // false or null, and setters do nothing.
    if (index < 0 || index >= tabCount())
        return nullptr;
    return mTabs[static_cast<size_t>(index)];
}

QString CustomTabPanelTabs::caption(qint64 index) const
{
    const CustomTabPtr t = tab(index);
    return t ? t->caption() : QString();
}

void CustomTabPanelTabs::setCaption(qint64 index, const QString& caption)
{
    if (const CustomTabPtr t = tab(index)) {
        t->setCaption(caption);
        // Caption, close box and icon change a tab's length, so the whole bar is laid out again;
        // setEnabled only repaints.
        sizeChanged();
        Repaint();
    }
}

bool CustomTabPanelTabs::closeBox(qint64 index) const
{
    const CustomTabPtr t = tab(index);
    return t && t->closeBox();
}

void CustomTabPanelTabs::setCloseBox(qint64 index, bool closeBox)
{
    if (const CustomTabPtr t = tab(index)) {
        t->setCloseBox(closeBox);
        sizeChanged();
        Repaint();
    }
}

PicturePtr CustomTabPanelTabs::icon(qint64 index) const
{
    const CustomTabPtr t = tab(index);
    return t ? t->icon() : nullptr;
}

void CustomTabPanelTabs::setIcon(qint64 index, PicturePtr icon)
{
    if (const CustomTabPtr t = tab(index)) {
        t->setIcon(std::move(icon));
        sizeChanged();
        Repaint();
    }
}

bool CustomTabPanelTabs::enabled(qint64 index) const
{
    const CustomTabPtr t = tab(index);
    return t && t->enabled;
}

void CustomTabPanelTabs::setEnabled(qint64 index, bool enabled)
{
    if (const CustomTabPtr t = tab(index)) {
        t->enabled = enabled;
        Repaint();
    }
}

void CustomTabPanelTabs::clear()
{
    // Drops every tab without asking CancelRemoveTab, firing TabRemoved or removing panel pages.
    mTabs.clear();
    mDrawOrder.clear();
    Repaint();
}

void CustomTabPanelTabs::removeAllTabsButFirst()
{
    // Removes from the last tab down; CancelRemoveTab may refuse each one, hence the count check
    // after each try.
    while (tabCount() >= 2) {
        const qint64 before = tabCount();
        removeTab(before - 1);
        if (tabCount() == before)
            return; // the owner vetoed: stop rather than ask forever
    }
}

void CustomTabPanelTabs::setFacing(qint64 facing)
{
    if (facing == mTabFacing)
        return;
    // Only the bar's thickness is refitted here; the tabs are placed again by a later layout pass.
    mTabFacing = facing;
    fitSize();
}

// ---- appending in a batch ------------------------------------------------------------------

CustomTabPanelTabs::Batch::Batch(CustomTabPanelTabs& bar)
    : mBar(&bar)
{
    // Batches nest: each one raises the depth, and only the end of the outermost does the deferred
    // work.
    ++bar.mBatchDepth;
}

CustomTabPanelTabs::Batch::~Batch()
{
    // endBatch runs under guarded, the wrapper the event handlers use, labelled with the batch's
    // name.
    if (mBar)
        guarded("CustomTabPanelTabs::Batch", [this] { mBar->endBatch(); });
}

void CustomTabPanelTabs::endBatch()
{
    // With two nested batches the inner end brings the depth to 1 and returns; the outer end
    // reaches 0 and goes on.
    if (--mBatchDepth > 0)
        return;
    // The panel follows once, to the front tab's page, for everything appended in the batch.
    if (const CustomTabPtr front = tab(value()); front && pageExists(mPanel, front->tabValue))
        mPanel->setSelectedPanelIndex(static_cast<int>(front->tabValue));
    Repaint();
}

// ---- selection --------------------------------------------------------------------------------

qint64 CustomTabPanelTabs::value() const
{
    // The selected tab is the last one painted; with no tabs the value is -1. mDrawOrder holds the
    // same tabs as mTabs, so back() is safe here.
    if (mTabs.empty())
        return -1;
    return mDrawOrder.back()->index();
}

void CustomTabPanelTabs::setValue(qint64 v)
{
    // Out-of-range values wrap: with 3 tabs, setValue(3) selects tab 0 and setValue(-5) selects
    // tab 2. A value past the end always calls selectTab(0), even when tab 0 is already in front.
    const qint64 last = tabCount() - 1;
    if (v >= 0 && v <= last) {
        if (v != value())
            selectTab(v);
    } else if (v > last) {
        selectTab(0);
    } else if (v != value()) {
        selectTab(last);
    }
}

void CustomTabPanelTabs::selectTab(qint64 index)
{
    // A disabled or missing tab is neither brought forward nor reported through TabChanged, but
    // the bar is still repainted.
    if (enabled(index)) {
        moveTabToFront(index);
        doTabChange(index);
    }
    Repaint();
}

qint64 CustomTabPanelTabs::drawIndex(qint64 index) const
{
    // Linear search by index; a tab not found gives draw position 0.
    for (size_t i = 0; i < mDrawOrder.size(); ++i)
        if (mDrawOrder[i]->index() == index)
            return static_cast<qint64>(i);
    return 0;
}

// Precondition: index names an existing tab, as selectTab checks through enabled(); the tab at
// that position becomes the front, selected one.
void CustomTabPanelTabs::moveTabToFront(qint64 index)
{
    if (mTabs.empty())
        return;
    mDrawOrder.erase(mDrawOrder.begin() + drawIndex(index));
    mDrawOrder.push_back(mTabs[static_cast<size_t>(index)]);
}

void CustomTabPanelTabs::fixTabValues(qint64 removedValue)
{
    // After page removedValue is gone each higher page number drops by one: with pages 0, 1 and 2,
    // removing page 1 turns the tab holding 2 into 1.
    for (const CustomTabPtr& t : mTabs)
        if (t->tabValue > removedValue)
            t->tabValue -= 1;
}

void CustomTabPanelTabs::doTabChange(qint64 index)
{
    const CustomTabPtr t = tab(index);
    // A page change hides one page and shows another, with a walk over every page's controls:
    // within a batch the panel follows once, at its end.
    if (t && mBatchDepth == 0 && pageExists(mPanel, t->tabValue))
        mPanel->setSelectedPanelIndex(static_cast<int>(t->tabValue));
    // TabChanged fires even inside a batch and for an index with no tab.
    if (TabChanged)
        TabChanged(index);
}

// ---- layout -----------------------------------------------------------------------------------

void CustomTabPanelTabs::fitSize()
{
    // The bar's thickness is the background artwork's height plus the separator's, used as height
    // for facings 0 and 1 and as width for 2 and 3; any other facing changes no size limits.
    const qint64 thickness = art(tabBackground(), "tabBackground").height()
        + art(tabSeparator(), "tabSeparator").height();
    const int t = static_cast<int>(thickness);
    if (horizontal(mTabFacing)) {
        setMinimumWidth(0);
        setMaximumWidth(QWIDGETSIZE_MAX);
        setFixedHeight(t);
    } else if (vertical(mTabFacing)) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
        setFixedWidth(t);
    }
}

void CustomTabPanelTabs::fixLocations()
{
    fixLocations(0);
}

// Places tabs from from on end to end, each overlapping the one before by the right outline's
// width, and renumbers index to list position. With overlap 10 and widths 80 and 90 from 0, the
// tabs land at 0 and 70, and mNextLoc, where the next appended tab goes, ends at 150.
void CustomTabPanelTabs::fixLocations(qint64 from)
{
    const qint64 overlap = art(rightTabOutline(), "rightTabOutline").width();
    mNextLoc = 0;
    if (from > 0) {
        const CustomTab& before = *mTabs[static_cast<size_t>(from - 1)];
        if (horizontal(mTabFacing))
            mNextLoc = before.x() + before.width() - overlap;
        else if (vertical(mTabFacing))
            mNextLoc = before.y() + before.height() - overlap;
    }
    for (size_t i = static_cast<size_t>(from); i < mTabs.size(); ++i) {
        CustomTab& t = *mTabs[i];
        if (horizontal(mTabFacing)) {
            t.setX(mNextLoc);
            t.setIndex(static_cast<qint64>(i));
            mNextLoc += t.width() - overlap;
        } else if (vertical(mTabFacing)) {
            t.setY(mNextLoc);
            t.setIndex(static_cast<qint64>(i));
            mNextLoc += t.height() - overlap;
        }
    }
}

void CustomTabPanelTabs::sizeChanged()
{
    sizeChanged(0);
}

// Spreads the bar's free length evenly over the laid-out tabs, then re-places tabs from the first
// whose length changed, or from placedBefore if earlier, and returns that start.
qint64 CustomTabPanelTabs::sizeChanged(qint64 placedBefore)
{
    ++mLayoutPasses;
    const qint64 last = tabCount() - 1;
    // While the more-tabs button shows, only the tabs before mHiddenIndex take part; hidden tabs
    // keep their lengths.
    qint64 lastLaidOut = (mScrollRightIcn && mScrollRightIcn->visible) ? mHiddenIndex - 1 : last;
    // hiddenIndex comes from the last paint that found tabs; after a clear or while hidden it
    // may name a tab that no longer exists.
    lastLaidOut = std::min(lastLaidOut, last);
    // from is held inside 0 to the last index; with no tabs it is 0.
    qint64 from = std::clamp<qint64>(placedBefore, 0, std::max<qint64>(last, 0));
    // With no tabs, or all tabs hidden, lastLaidOut is -1 and no length changes.
    if (lastLaidOut >= 0) {
        const bool alongX = horizontal(mTabFacing);
        const CustomTab& end = *mTabs[static_cast<size_t>(lastLaidOut)];
        const qint64 barLength = alongX ? width() : height();
        // Bar 600, last laid-out tab at 300 with length 100, outline 10: free is 190; with 4 tabs
        // the share is llround(47.5) = 48 added to each laid-out tab. A negative free length
        // shrinks them.
        const qint64 free = barLength - (alongX ? end.width() : end.height())
            - (alongX ? end.x() : end.y()) - art(rightTabOutline(), "rightTabOutline").width();
        const qint64 share
            = std::llround(static_cast<double>(free) / static_cast<double>(tabCount()));
        // A share of 0 means the bar is already filled; lengths stay and from stays placedBefore.
        if (share != 0) {
            for (qint64 i = 0; i <= lastLaidOut; ++i) {
                CustomTab& t = *mTabs[static_cast<size_t>(i)];
                const qint64 before = alongX ? t.width() : t.height();
                if (alongX)
                    t.setWidth(before + share);
                else
                    t.setHeight(before + share);
                // Only a length that really changed moves the start of re-placing back.
                if ((alongX ? t.width() : t.height()) != before)
                    from = std::min(from, i);
            }
        }
    }
    fixLocations(from);
    return from;
}

void CustomTabPanelTabs::applyOverflowRule()
{
    applyOverflowRule(0);
}

// Marks each tab from from on visible when its far end fits in the bar, sets mHiddenIndex to the
// lowest hidden index, or to the last draw position when none is hidden, and shows the more-tabs
// button exactly when some tab is hidden.
void CustomTabPanelTabs::applyOverflowRule(qint64 from)
{
    if (mTabs.empty())
        return;
    const qint64 barLength = horizontal(mTabFacing) ? width() : height();
    // Tabs before from kept their places since the last rule, at the same bar length: their
    // verdicts stand.
    if (barLength != mRuleBarLength)
        from = 0;
    mRuleBarLength = barLength;
    const qint64 n = static_cast<qint64>(mDrawOrder.size()) - 1;
    // Checking only later tabs keeps an earlier hidden tab counted: if tab 5 was hidden and the
    // check starts at 7, lowest starts at 5.
    bool anyHidden = from > 0 && mOverflowing;
    qint64 lowest = anyHidden ? mHiddenIndex : n;
    for (size_t i = static_cast<size_t>(std::max<qint64>(from, 0)); i < mTabs.size(); ++i) {
        CustomTab& t = *mTabs[i];
        if (tabFits(t)) {
            t.visible = true;
        } else {
            t.visible = false;
            anyHidden = true;
            lowest = std::min(lowest, t.index());
        }
    }
    mHiddenIndex = anyHidden ? lowest : n;
    mOverflowing = anyHidden;
    if (mScrollRightIcn)
        mScrollRightIcn->visible = anyHidden;
}

bool CustomTabPanelTabs::tabFits(const CustomTab& t) const
{
    // A tab fits when its far end is at or inside the bar's length; other facings never fit.
    if (horizontal(mTabFacing))
        return width() >= t.x() + t.width();
    if (vertical(mTabFacing))
        return height() >= t.y() + t.height();
    return false;
}

// ---- removal ----------------------------------------------------------------------------------

void CustomTabPanelTabs::removeTab(qint64 index)
{
    // CancelRemoveTab is asked before the index is checked, so it may be handed an index with no
    // tab; true keeps the tab.
    if (CancelRemoveTab && CancelRemoveTab(index))
        return;
    if (index < 0 || index >= tabCount())
        return;
    const CustomTabPtr removed = mTabs[static_cast<size_t>(index)];
    // The page number is kept before the tab leaves the lists, for doTabRemove.
    const qint64 page = removed->tabValue;
    mTabs.erase(mTabs.begin() + index);
    // By identity: an index may be shared while positions are being renumbered.
    mDrawOrder.erase(std::find(mDrawOrder.begin(), mDrawOrder.end(), removed));

    const bool alongX = horizontal(mTabFacing);
    qint64 target = 0;
    // The slide ends where fixLocations would put the removed tab's successor: after the previous
    // tab less the overlap, or 0 when the first tab went.
    if (index > 0) {
        const CustomTab& before = *mTabs[static_cast<size_t>(index - 1)];
        target = (alongX ? before.x() + before.width() : before.y() + before.height())
            - art(rightTabOutline(), "rightTabOutline").width();
    }
    if (alongX)
        animateTabsLeft(index, target);
    else
        animateTabsUp(index, target);
    // Page removal, layout and reselection come after the slide has finished.
    doTabRemove(index, page);
}

void CustomTabPanelTabs::animateTabsLeft(qint64 start, qint64 target)
{
    slideTabs(start, target, true);
}

void CustomTabPanelTabs::animateTabsUp(qint64 start, qint64 target)
{
    slideTabs(start, target, false);
}

// Moves every tab from start on by step in each of 7 frames, painting each frame. From 150 to 70
// the step is 80 / 7 = 11 truncated, 77 in all; the exact places come from the sizeChanged in
// doTabRemove.
void CustomTabPanelTabs::slideTabs(qint64 start, qint64 target, bool alongX)
{
    // When the last tab was removed nothing follows it, so only a repaint is needed.
    if (start > tabCount() - 1) {
        Repaint();
        return;
    }
    const CustomTab& first = *mTabs[static_cast<size_t>(start)];
    const qint64 from = alongX ? first.x() : first.y();
    const auto step = static_cast<qint64>((from - target) / 7.0);
    TickSource& clock = tickSource();
    qint64 t = 0;
    // At 60 ticks a second each frame waits for the tick after the previous frame, about a
    // sixtieth of a second; with t at 0 the first wait ends at once on a running clock.
    for (int i = 0; i < kSlideSteps; ++i) {
        for (qint64 j = start; j < tabCount(); ++j) {
            CustomTab& moving = *mTabs[static_cast<size_t>(j)];
            if (alongX)
                moving.setX(moving.x() - step);
            else
                moving.setY(moving.y() - step);
        }
        // Waits without returning to the event loop, so the frames show at a steady pace.
        clock.waitUntil(t + 1);
        t = clock.ticks();
        Repaint();
    }
}

// Removes the tab's page, renumbers the remaining pages, lays the bar out again and selects the
// page of the new front tab, which is the next one in draw order if the removed tab was in front;
// TabRemoved gets the old index.
void CustomTabPanelTabs::doTabRemove(qint64 index, qint64 page)
{
    // A page the owner already took away (or never had) is not removed twice.
    if (pageExists(mPanel, page))
        mPanel->Remove(static_cast<int>(page));
    fixTabValues(page);
    sizeChanged();
    if (mPanel && !mTabs.empty()) {
        const CustomTabPtr front = tab(value());
        if (front && pageExists(mPanel, front->tabValue))
            mPanel->setSelectedPanelIndex(static_cast<int>(front->tabValue));
    }
    if (TabRemoved)
        TabRemoved(index);
}

// ---- pointer ----------------------------------------------------------------------------------

bool CustomTabPanelTabs::onMouseDown(qint64 x, qint64 y)
{
    // A disabled bar answers no press, so no drag or release follows it.
    if (!isEnabled())
        return false;
    mCurrentActionTab.reset();
    // The more-tabs button takes a press before any tab; its menu blocks until closed, and true
    // still marks the press answered, so the release reaches the button through onMouseUp.
    if (mScrollRightIcn && mScrollRightIcn->mouseDown(x, y)) {
        Repaint();
        doContextualMissingTabs();
        // The menu took the release of this press: the button lets go here.
        mScrollRightIcn->mouseUp(-1, -1);
        Repaint();
        return true;
    }
    // From the front of the draw order down, so the tab drawn on top wins where tab ends overlap.
    for (auto it = mDrawOrder.rbegin(); it != mDrawOrder.rend(); ++it) {
        if ((*it)->mouseDown(x, y)) {
            mCurrentActionTab = *it;
            break;
        }
    }
    if (mCurrentActionTab) {
        const CustomTab& t = *mCurrentActionTab;
        // The pressed tab's rectangle at press time; the drag centre used for swapping and the
        // ghost's position are this rectangle moved by the drag offsets.
        mDragRect = { t.x(), t.y(), t.width(), t.height(), 0 };
    }
    if (mCurrentActionTab && ConstructTabContextualMenu) {
        QMenu menu(this);
        const CustomTabPtr pressed = mCurrentActionTab;
        // When the owner fills the menu, the tab is selected, the menu opens at the tab's start
        // past its left end, below the bar or beside it, and false is returned so no drag or
        // release follows.
        if (ConstructTabContextualMenu(pressed, menu)) {
            setValue(pressed->index());
            Repaint();
            // The window's origin in bar coordinates stays the anchor only for a facing that is
            // neither horizontal nor vertical.
            QPoint anchor = mapTo(window(), QPoint(0, 0)) * -1; // the window's origin
            if (horizontal(mTabFacing)) {
                anchor = QPoint(
                    static_cast<int>(pressed->x()
                        + art(CustomTabGlobals::leftTabImg(mTabFacing), "tab end").width()),
                    height());
            } else if (vertical(mTabFacing)) {
                anchor = QPoint(width(),
                    static_cast<int>(pressed->y()
                        + art(CustomTabGlobals::leftTabImg(mTabFacing), "tab end").height()));
            }
            // Blocks until an item is chosen; a dismissed menu gives null and no action.
            QAction* chosen = menu.exec(mapToGlobal(anchor));
            if (chosen && TabContextualMenuAction)
                TabContextualMenuAction(pressed, chosen);
            return false;
        }
    }
    Repaint();
    mDraggingWholeTab = false;
    // Press time in ticks; a drag that crosses the threshold later than kDragDelayTicks after this
    // never starts moving the tab.
    mMouseDownTimeStamp = tickSource().ticks();
    mLastMouseX = x;
    mLastMouseY = y;
    // True only when a tab was hit; mousePressEvent keeps this, and only an answered press gets
    // drags and a release.
    return static_cast<bool>(mCurrentActionTab);
}

void CustomTabPanelTabs::onMouseDrag(qint64 x, qint64 y)
{
    if (!mCurrentActionTab)
        return;
    // The offset runs from the press point along the bar's axis only: press at x 100 and drag to
    // 105 gives 5, more than 3, so within a second of the press the tab starts moving.
    if (horizontal(mTabFacing)) {
        mDragOffsetX = x - mLastMouseX;
        mDragOffsetY = 0;
    } else {
        mDragOffsetY = y - mLastMouseY;
        mDragOffsetX = 0;
    }
    const qint64 offset = horizontal(mTabFacing) ? mDragOffsetX : mDragOffsetY;
    if (std::abs(static_cast<double>(offset)) > kDragThreshold && EnableTabReordering) {
        // Once moving, the tab keeps swapping on every move, whatever the time.
        if (mDraggingWholeTab) {
            swapTabsIfNeeded();
        } else if (tickSource().ticks() < mMouseDownTimeStamp + kDragDelayTicks) {
            mDraggingWholeTab = true;
            swapTabsIfNeeded();
        }
    }
    // The tab handles every drag itself; the bar repaints when it reports a change or while the
    // tab is moving.
    const bool changed = mCurrentActionTab->mouseDrag(x, y);
    if (changed || mDraggingWholeTab)
        Repaint();
}

void CustomTabPanelTabs::swapTabsIfNeeded()
{
    const CustomTabPtr dragged = mCurrentActionTab;
    const auto gx
        = static_cast<qint64>(std::max(static_cast<double>(mDragRect[0] + mDragOffsetX), 0.0));
    // The centre of the dragged tab's ghost, clamped at 0: rect x 70, width 80, offset 50 gives gx
    // 120 and centre 160.
    const auto cx = static_cast<qint64>(mDragRect[2] * 0.5 + static_cast<double>(gx));
    const auto gy
        = static_cast<qint64>(std::max(static_cast<double>(mDragRect[1] + mDragOffsetY), 0.0));
    const auto cy = static_cast<qint64>(mDragRect[3] * 0.5 + static_cast<double>(gy));
    for (size_t k = 0; k < mTabs.size(); ++k) {
        const CustomTabPtr target = mTabs[k];
        if (target == dragged)
            continue;
        bool hit = false;
        if (horizontal(mTabFacing)) {
            // A target is hit when the centre lies on its body between the two end outlines: at x
            // 150, width 90, ends 10 each, that is 160 to 230, so centre 160 hits.
            hit = target->x() + art(leftTabOutline(), "leftTabOutline").width() <= cx
                && cx <= target->x() + target->width()
                        - art(rightTabOutline(), "rightTabOutline").width();
        } else if (vertical(mTabFacing)) {
            // Upright tabs measure their ends with the artwork's heights.
            hit = target->y() + art(leftTabOutline(), "leftTabOutline").height() <= cy
                && cy <= target->y() + target->height()
                        - art(rightTabOutline(), "rightTabOutline").height();
        }
        if (!hit)
            continue;
        const qint64 from = dragged->index();
        // The dragged tab's index must still name it; after a change to the list no swap happens.
        if (from < 0 || from >= tabCount() || mTabs[static_cast<size_t>(from)] != dragged)
            return; // the list changed under the drag; leave it as it is
        // Only the first tab hit swaps; fixLocations renumbers both and moves them to their new
        // places, while their pages and the draw order stay.
        mTabs[k] = dragged;
        mTabs[static_cast<size_t>(from)] = target;
        fixLocations();
        return;
    }
}

void CustomTabPanelTabs::onMouseMove(qint64 x, qint64 y)
{
    bool anyChanged = false;
    for (const CustomTabPtr& t : mTabs)
        anyChanged = t->mouseMove(x, y) || anyChanged;
    if (anyChanged) {
        Repaint();
        return;
    }
    // The button gets the move only when no tab changed.
    if (mScrollRightIcn && mScrollRightIcn->mouseMove(x, y))
        Repaint();
}

void CustomTabPanelTabs::onMouseExit()
{
    // (-1, -1) lies outside the button, so its hover look is dropped when the pointer leaves; tabs
    // are not told.
    if (mScrollRightIcn && mScrollRightIcn->mouseMove(-1, -1))
        Repaint();
}

void CustomTabPanelTabs::onMouseUp(qint64 x, qint64 y)
{
    mDraggingWholeTab = false;
    if (mCurrentActionTab) {
        const CustomTabPtr t = mCurrentActionTab;
        // A tab no longer at its index has left the bar during the press and gets no release.
        if (tab(t->index()) != t) {
            // The tab left the bar during the press (an owner's handler cleared it): its
            // index may name another tab now.
            Repaint();
            return;
        }
        const bool closing = t->isClosing();
        const bool released = t->mouseUp(x, y);
        // A release the tab accepts either removes the tab, when it was closing, or selects it.
        if (closing && released)
            removeTab(t->index());
        else if (released)
            setValue(t->index());
        Repaint();
        return;
    }
    // No tab was pressed, so the release goes to the more-tabs button.
    if (mScrollRightIcn)
        mScrollRightIcn->mouseUp(x, y);
    Repaint();
}

void CustomTabPanelTabs::doContextualMissingTabs()
{
    QMenu menu(this);
    // Lists the hidden tabs from mHiddenIndex to the end, the selected one checked, each item
    // carrying its index; when mHiddenIndex is past the end the menu is empty.
    for (qint64 j = mHiddenIndex; j < tabCount(); ++j) {
        QAction* item = menu.addAction(caption(j));
        item->setData(j);
        if (j == value()) {
            item->setCheckable(true);
            item->setChecked(true);
        }
        if (const PicturePtr pic = icon(j))
            item->setIcon(iconFor(pic));
    }
    const int buttonY = mScrollRightIcn ? static_cast<int>(mScrollRightIcn->y) : 0;
    // Opens at the bar's far edge at the button's y; a choice goes through setValue like any
    // selection.
    QAction* chosen = menu.exec(mapToGlobal(QPoint(width(), buttonY)));
    if (chosen)
        setValue(chosen->data().toLongLong());
}

// ---- Qt events --------------------------------------------------------------------------------

void CustomTabPanelTabs::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Stays false unless onMouseDown answers the press.
    mPressAnswered = false;
    guarded(
        "CustomTabPanelTabs::mousePressEvent", [&] { mPressAnswered = onMouseDown(p.x(), p.y()); });
    event->accept();
}

void CustomTabPanelTabs::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    guarded("CustomTabPanelTabs::mouseMoveEvent", [&] {
        // With a button held, moves go to the drag only after an answered press; without, they are
        // hover moves.
        if (event->buttons() != Qt::NoButton) {
            if (mPressAnswered)
                onMouseDrag(p.x(), p.y());
        } else {
            onMouseMove(p.x(), p.y());
        }
    });
    event->accept();
}

void CustomTabPanelTabs::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    // Cleared before the release is handled, so the next press starts unanswered.
    const bool answered = mPressAnswered;
    mPressAnswered = false;
    guarded("CustomTabPanelTabs::mouseReleaseEvent", [&] {
        if (answered)
            onMouseUp(p.x(), p.y());
    });
    event->accept();
}

void CustomTabPanelTabs::leaveEvent(QEvent* event)
{
    guarded("CustomTabPanelTabs::leaveEvent", [&] { onMouseExit(); });
    QWidget::leaveEvent(event);
}

void CustomTabPanelTabs::wheelEvent(QWheelEvent* event)
{
    // Ignored, so the wheel goes on to the parent widget.
    event->ignore();
}

void CustomTabPanelTabs::changeEvent(QEvent* event)
{
    guarded("CustomTabPanelTabs::changeEvent", [&] {
        // Activation and enable changes switch the faded wash on or off, so the bar is redrawn.
        if (event->type() == QEvent::ActivationChange || event->type() == QEvent::EnabledChange)
            update();
    });
    QWidget::changeEvent(event);
}

bool CustomTabPanelTabs::event(QEvent* event)
{
    // A bar inside a window never gets ActivationChange, only its window does; it learns of
    // its window's activation from these. Without them it keeps the faded look it was last
    // drawn with.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate)
        update();
    return QWidget::event(event);
}

void CustomTabPanelTabs::showEvent(QShowEvent* event)
{
    // The first show opens the bar; later shows do nothing in open().
    guarded("CustomTabPanelTabs::showEvent", [&] { open(); });
    QWidget::showEvent(event);
}

// ---- painting ---------------------------------------------------------------------------------

void CustomTabPanelTabs::Repaint()
{
    // Paints at once instead of queueing, which lets each slide frame show while slideTabs blocks.
    repaint();
}

void CustomTabPanelTabs::paintEvent(QPaintEvent*)
{
    guarded("CustomTabPanelTabs::paintEvent", [&] {
        // Runs first so the buffer and layout match the widget's current size before drawing.
        checkBackBuffer();
        QPainter painter(this);
        if (mDoubleBuffer) {
            Picture& buffer = requireObject(mBackBuffer.get(), "back buffer");
            Graphics& g = buffer.graphics();
            // The buffer is filled with the window colour, as opaque painting leaves no background
            // drawn.
            g.setForeColor(palette().window().color());
            g.fillRect(0, 0, width(), height());
            g.setForeColor(Qt::black);
            drawBar(g);
            painter.drawImage(QPoint(0, 0), buffer.image());
        } else {
            Graphics g(&painter, width(), height());
            drawBar(g);
        }
    });
}

// A missing or wrongly sized back buffer is rebuilt and the bar laid out again; without double
// buffering a change from the last recorded size does the layout. A resize is thus laid out on its
// next paint.
void CustomTabPanelTabs::checkBackBuffer()
{
    if (mDoubleBuffer) {
        if (mBackBuffer && mBackBuffer->width() == width() && mBackBuffer->height() == height())
            return;
        // A 32-deep picture the size of the bar, refilled on every paint.
        mBackBuffer = graphicsStuff::newPicture(width(), height(), 32);
        sizeChanged();
        return;
    }
    if (width() == mLastWidth && height() == mLastHeight)
        return;
    mLastWidth = width();
    mLastHeight = height();
    sizeChanged();
}

// Draws the separator strip stretched along the bar's edge: bottom for facing 0, top for 1, left
// for 2, right for 3, closed by grey end lines. Then tabs, button, the fading wash and the moving
// tab's ghost follow, in that order.
void CustomTabPanelTabs::drawBar(Graphics& g)
{
    const double gw = g.width();
    const double gh = g.height();
    const double w = width();
    const double h = height();
    g.setForeColor(kStripEnds);
    switch (mTabFacing) {
    case 0: {
        const PicturePtr strip = tabSeparator();
        const Picture& s = art(strip, "tabSeparator");
        g.drawPicture(strip, 0, gh - s.height(), w, s.height(), 0, 0, s.width(), s.height());
        g.drawLine(0, gh, 0, gh - s.height());
        g.drawLine(w - 1, gh, w - 1, gh - s.height());
        break;
    }
    case 1: {
        const PicturePtr strip = tabSeparatorS();
        const Picture& s = art(strip, "tabSeparatorS");
        g.drawPicture(strip, 0, 0, w, s.height(), 0, 0, s.width(), s.height());
        g.drawLine(0, 0, 0, s.height() - 1);
        g.drawLine(w - 1, 0, w - 1, s.height() - 1);
        break;
    }
    case 2: {
        const PicturePtr strip = tabSeparatorE();
        const Picture& s = art(strip, "tabSeparatorE");
        g.drawPicture(strip, 0, 0, s.width(), h, 0, 0, s.width(), s.height());
        g.drawLine(0, 0, s.width() - 1, 0);
        g.drawLine(0, h - 1, s.width() - 1, h - 1);
        break;
    }
    case 3: {
        const PicturePtr strip = tabSeparatorW();
        const Picture& s = art(strip, "tabSeparatorW");
        g.drawPicture(strip, gw - s.width(), 0, s.width(), h, 0, 0, s.width(), s.height());
        g.drawLine(gw, 0, gw - s.width(), 0);
        g.drawLine(gw, h - 1, gw - s.width(), h - 1);
        break;
    }
    default:
        break;
    }
    if (mTabs.empty())
        return;

    // Verdicts are taken again from the first tab on each paint, as the bar's length may have
    // changed.
    applyOverflowRule();
    // A copy: painting a tab never changes the lists, but the tabs must outlive the loop.
    const std::vector<CustomTabPtr> order = mDrawOrder;
    const size_t front = order.size() - 1;
    // Back to front, and only the last, selected tab is painted as the front one.
    for (size_t i = 0; i <= front; ++i)
        order[i]->paint(&g, i == front);

    if (mScrollRightIcn) {
        LittleMiscButton& button = *mScrollRightIcn;
        const double bh = static_cast<double>(button.height());
        // The button sits 17 pixels from the right edge for every facing: 2 from the top for
        // facing 0, 2 above the bottom for 1 and 2; facing 3 also moves it left past the W
        // separator plus 1.
        button.x = static_cast<qint64>(gw - kButtonInset);
        switch (mTabFacing) {
        case 0:
            button.y = 2;
            break;
        case 1:
        case 2:
            button.y = static_cast<qint64>(gh - bh - 2.0);
            break;
        case 3:
            button.x = button.x - 1 - art(tabSeparatorW(), "tabSeparatorW").width();
            button.y = static_cast<qint64>(gh - bh - 2.0);
            break;
        default:
            break;
        }
        button.paint(&g, 0, 0);
    }

    // A white picture with a grey mask is laid over the whole bar, fading it; a new one is built
    // on each such paint.
    if (!isActiveWindow() || !isEnabled()) {
        PicturePtr wash = graphicsStuff::newPicture(width(), height(), 32);
        Graphics& mask = wash->mask()->graphics();
        mask.setForeColor(kWashMask);
        mask.fillRect(0, 0, w, h);
        Graphics& white = wash->graphics();
        white.setForeColor(Qt::white);
        white.fillRect(0, 0, w, h);
        g.drawPicture(wash, 0, 0);
    }

    // The ghost goes on top of everything, at the press rectangle moved by the offsets and kept at
    // or past 0.
    if (mDraggingWholeTab && mCurrentActionTab) {
        const PicturePtr ghost = mCurrentActionTab->alphaTabPicture(kGhostOpacity);
        g.drawPicture(ghost, std::max(static_cast<double>(mDragRect[0] + mDragOffsetX), 0.0),
            std::max(static_cast<double>(mDragRect[1] + mDragOffsetY), 0.0));
    }
}
