#pragma once

#include "platform/ui/PagePanel.h"
#include "platform/ui/Picture.h"
#include "tabs/CustomTab.h"
#include "tabs/LittleMiscButton.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <vector>

class Graphics;
class QAction;
class QMenu;

// The owner-drawn sheet tab bar. It shows a row (facings 0 and 1) or a column (2 and 3) of
// CustomTab objects, keeps an attached PagePanel on the page of the selected tab (one page per
// tab), lets the user select, close and (when EnableTabReordering is on) drag tabs, and lists
// the tabs that do not fit in a more-tabs menu. It paints through a back buffer.
//
// Index: a position in the list of tabs, from 0; a tab's tabValue is its page on the panel.
// Indices outside 0..tabCount()-1 given to the per-tab calls are ignored.
class CustomTabPanelTabs : public QWidget
{
    Q_OBJECT

public:
    // The clock the removal slide waits on, in sixtieths of a second. The real one sleeps
    // without processing events; tests install one that advances instead of sleeping.
    class TickSource
    {
    public:
        virtual ~TickSource();
        virtual qint64 ticks();
        // Returns once ticks() has reached tick.
        virtual void waitUntil(qint64 tick);
    };
    // nullptr restores the real clock. The bar does not own the source.
    static void setTickSource(TickSource* source);
    static TickSource& tickSource();

    explicit CustomTabPanelTabs(QWidget* parent = nullptr);
    ~CustomTabPanelTabs() override;

    // Appending many tabs at once (a workbook of thousands of sheets). While one lives, each
    // append lays the tabs out and decides which of them fit exactly as its paint would, but
    // draws nothing and leaves the panel on its page; when the last one ends, the panel shows
    // the selected tab's page and the bar is drawn once. Appending stays one pass over the tabs
    // instead of a paint of the bar and a page change of the panel per tab.
    class Batch
    {
    public:
        explicit Batch(CustomTabPanelTabs& bar);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        QPointer<CustomTabPanelTabs> mBar;
    };

    // Events to the owner. An empty one is not handled; a Boolean one then counts as false.
    // CancelRemoveTab(index): true vetoes the removal.
    std::function<bool(qint64)> CancelRemoveTab;
    // ConstructTabContextualMenu(tab, empty menu): fill the menu and answer true to pop it up.
    std::function<bool(const CustomTabPtr&, QMenu&)> ConstructTabContextualMenu;
    // Open(): the bar has opened (sized, with its more-tabs button).
    std::function<void()> Open;
    // PanelPageAdded(panel, value): an append added a page to the attached panel.
    std::function<void(PagePanel*, qint64)> PanelPageAdded;
    // TabChanged(index): a tab was selected (by an append or through value).
    std::function<void(qint64)> TabChanged;
    // TabContextualMenuAction(tab, item): the user chose an item of a tab's context menu.
    std::function<void(const CustomTabPtr&, QAction*)> TabContextualMenuAction;
    // TabRemoved(index): last step of a removal.
    std::function<void(qint64)> TabRemoved;

    // Runs the opening once: back buffer on, height (or width) from the artwork, the
    // more-tabs button, then Open. The owning window calls it after building its controls;
    // the first showEvent runs it when nobody did.
    void open();
    bool isOpen() const { return mOpened; }

    void appendTab(const QString& caption);
    void appendTab(const QString& caption, bool closeBox);
    void appendTab(const QString& caption, PicturePtr icon);
    void appendTab(const QString& caption, PicturePtr icon, bool closeBox);

    // A null panel changes nothing. Attaching or detaching touches no page.
    void attachPanel(PagePanel* panel);
    void detachPanel();
    PagePanel* panel() const { return mPanel; }

    QString caption(qint64 index) const;
    void setCaption(qint64 index, const QString& caption);
    bool closeBox(qint64 index) const;
    void setCloseBox(qint64 index, bool closeBox);
    PicturePtr icon(qint64 index) const;
    void setIcon(qint64 index, PicturePtr icon);
    bool enabled(qint64 index) const;
    void setEnabled(qint64 index, bool enabled);
    using QWidget::setEnabled;

    // Removes every tab at once, without events; the panel keeps its pages.
    void clear();
    // Slides the tab out (unless CancelRemoveTab vetoes), removes its page and raises
    // TabRemoved.
    void removeTab(qint64 index);
    // Removes the last tab until one is left; stops when a removal is vetoed.
    void removeAllTabsButFirst();
    // Redraws the bar at once.
    void Repaint();
    qint64 tabCount() const { return static_cast<qint64>(mTabs.size()); }

    // The selected tab's index, -1 without tabs. Assigning wraps out-of-range values around
    // (above the last: tab 0; below 0: the last tab) and ignores a disabled target.
    qint64 value() const;
    void setValue(qint64 value);

    // The edge the tabs hang from: 0 top row on a bottom separator, 1 below a top separator,
    // 2 right of a left separator, 3 left of a right separator.
    qint64 Facing() const { return mTabFacing; }
    void setFacing(qint64 facing);

    bool EnableTabReordering = true;

    // Read-outs for the owner and for tests.
    CustomTabPtr tab(qint64 index) const;
    const std::vector<CustomTabPtr>& tabs() const { return mTabs; }
    const std::vector<CustomTabPtr>& drawOrder() const { return mDrawOrder; }
    // The lowest index of a tab that did not fit at the last paint that found tabs.
    qint64 hiddenIndex() const { return mHiddenIndex; }
    const LittleMiscButtonPtr& moreTabsButton() const { return mScrollRightIcn; }
    bool isDraggingWholeTab() const { return mDraggingWholeTab; }
    const PicturePtr& backBuffer() const { return mBackBuffer; }
    // How many layout passes ran (tests check that a paint at the same size runs none).
    qint64 layoutPassCount() const { return mLayoutPasses; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Events of the canvas, in the bar's own terms.
    bool onMouseDown(qint64 x, qint64 y);
    void onMouseDrag(qint64 x, qint64 y);
    void onMouseMove(qint64 x, qint64 y);
    void onMouseUp(qint64 x, qint64 y);
    void onMouseExit();

    void appendTab(const CustomTabPtr& tab);
    qint64 drawIndex(qint64 index) const;
    void moveTabToFront(qint64 index);
    void fixTabValues(qint64 removedValue);
    void selectTab(qint64 index);

    void endBatch();
    // The overflow rule of a paint that finds tabs: each tab's visible flag, hiddenIndex and
    // whether the more-tabs button shows. With from, the tabs before it are known to stand where
    // they stood at the last rule and keep their verdicts.
    void applyOverflowRule();
    void applyOverflowRule(qint64 from);

    void fitSize();
    void fixLocations();
    // Places the tabs from index from on, those before it standing where they were placed.
    void fixLocations(qint64 from);
    void sizeChanged();
    // The same pass for a bar whose tabs before placedBefore stand where the last pass put
    // them; answers the first tab that was placed again.
    qint64 sizeChanged(qint64 placedBefore);
    bool tabFits(const CustomTab& tab) const;

    void animateTabsLeft(qint64 start, qint64 target);
    void animateTabsUp(qint64 start, qint64 target);
    // Slides the tabs from start on towards target, along x or along y.
    void slideTabs(qint64 start, qint64 target, bool alongX);
    void doContextualMissingTabs();
    void doTabChange(qint64 index);
    void doTabRemove(qint64 index, qint64 page);
    void swapTabsIfNeeded();

    void checkBackBuffer();
    void drawBar(Graphics& g);
    void drawDragGhost(Graphics& g);

    bool mOpened = false;
    std::vector<CustomTabPtr> mTabs;
    std::vector<CustomTabPtr> mDrawOrder;
    QPointer<PagePanel> mPanel;
    qint64 mTabFacing = 0;
    qint64 mNextLoc = 0;
    qint64 mHiddenIndex = 0;
    LittleMiscButtonPtr mScrollRightIcn;
    CustomTabPtr mCurrentActionTab;
    bool mDraggingWholeTab = false;
    std::array<qint64, 5> mDragRect {};
    qint64 mDragOffsetX = 0;
    qint64 mDragOffsetY = 0;
    qint64 mLastMouseX = 0;
    qint64 mLastMouseY = 0;
    qint64 mMouseDownTimeStamp = 0;
    qint64 mLastWidth = 0;
    qint64 mLastHeight = 0;
    PicturePtr mBackBuffer;
    bool mDoubleBuffer = false;
    bool mPressAnswered = false;
    qint64 mLayoutPasses = 0;
    int mBatchDepth = 0;
    // What the last overflow rule found, and at which bar length.
    bool mOverflowing = false;
    qint64 mRuleBarLength = -1;
};
