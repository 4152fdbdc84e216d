#include "mainwindow/winMain.h"

#include "app/Language.h"
#include "export/ExportRunGuard.h"
#include "import/ColumnAssignment.h"
#include "import/ImportRoad.h"
#include "import/PendingPage.h"
#include "mainwindow/winMainBridge.h"
#include "mainwindow/winMainLB_Data.h"
#include "mainwindow/winMainLB_Headers.h"
#include "menus/MenuUpdateTrigger.h"
#include "menus/Toolbar1.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/base/UiServices.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PagePanel.h"
#include "tabs/CustomTabPanelTabs.h"
#include "tabs/cBottomBar.h"
#include "tabs/cPopup.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QTimer>

QPointer<winMain> winMain::sInstance;

namespace
{

// The property under which a control keeps the edges it is locked to, so that placing it anew
// can take its distances again.
const char* const kLocksProperty = "tolvaneLocks";

constexpr QRect kPagePanelBounds { 11, 20, 1072, 486 };
constexpr QRect kTabBarBounds { 20, 505, 1065, 26 };
constexpr QRect kEncodingBounds { 892, 511, 193, 20 };
constexpr QRect kBottomBarBounds { 11, 594, 1085, 48 };
constexpr QRect kStatusBounds { 11, 535, 1072, 35 };

constexpr Anchoring::Locks kAllEdges
    = Anchoring::LockLeft | Anchoring::LockTop | Anchoring::LockRight | Anchoring::LockBottom;

} // namespace

winMain::winMain()
    : mBridge(new winMainBridge(*this))
{
    setObjectName(QStringLiteral("winMain"));
    setWindowTitle(Language::kAppName());
    // A closed window is gone: the next call of instance() builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    createControls();
    createToolbar();
    createMenuBar();
    setCentralAreaSize(kDesignSize);
    // Ready before the first CSV file is opened or exported.
    TextEncoding::prepareInBackground();
}

winMain::~winMain()
{
    // The controls outlive this part of the window for a moment while the base class deletes
    // them; no event of theirs may reach a handler of a window that is half gone.
    // No menu update may reach a window that is half gone.
    delete mMenuUpdate.data();
    // The entries keep the bridge; they go first.
    UndoableActions.clear();
    for (ListBox* list : findChildren<ListBox*>())
        list->handlers = ListBox::Handlers();
    if (mCTP) {
        mCTP->Open = nullptr;
        mCTP->TabChanged = nullptr;
    }
    // Its change handler reads through the bridge, which goes with this part of the window.
    if (mPU_Encoding)
        mPU_Encoding->evChange = nullptr;
    mAnchors.clear();
    if (QWidget* central = centralWidget())
        central->removeEventFilter(this);
    if (mPagePanel1)
        for (int page = 0; page < mPagePanel1->PageCount(); ++page)
            mPagePanel1->Page(page)->removeEventFilter(this);
}

void winMain::closeEvent(QCloseEvent* event)
{
    // An open runs on this window's stack and yields; deleting the window under it would leave
    // it working on controls that are gone. It is stopped, and the window closes after it.
    // An export yields too, and reports to this window at its end: it finishes first.
    if (ImportRoad::isOpening() || ExportRunGuard::isRunning()) {
        event->ignore();
        ImportRoad::stopOpening();
        QTimer::singleShot(50, this, [self = QPointer<winMain>(this)] {
            if (self)
                self->close();
        });
        return;
    }
    QMainWindow::closeEvent(event);
}

winMain& winMain::instance()
{
    if (!sInstance) {
        auto* window = new winMain;
        sInstance = window;
        window->show();
        guarded("winMain::Event_Open", [window] { window->Event_Open(); });
    }
    return *sInstance;
}

winMain* winMain::existing()
{
    return sInstance.data();
}

// --- Controls ------------------------------------------------------------------------------------

void winMain::createControls()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    // The controls are placed for the design size; the anchoring keeps them at their edges.
    central->resize(kDesignSize);
    central->installEventFilter(this);
    setCentralWidget(central);

    createPagePanel(central);
    createTabBar(central);
    createStatusControls(central);

    // When the bar cannot open (its artwork is missing) its Open event never comes; the window
    // links it to the pages all the same.
    if (!guarded("winMain::CTP open", [this] { mCTP->open(); }) && !mCTP->panel())
        guarded("winMain::CTP_Open", [this] { CTP_Open(*mCTP); });
}

void winMain::createPagePanel(QWidget* central)
{
    mPagePanel1 = new PagePanel(central);
    mPagePanel1->setObjectName(QStringLiteral("PagePanel1"));
    mPagePanel1->setGeometry(kPagePanelBounds);
    mPagePanel1->setPageCount(1);
    mPagePanel1->setSelectedPanelIndex(0);
    lock(mPagePanel1, kAllEdges, kDesignSize);
    makePageControls(0);
    // A sheet's page gets its grid and field list when it is first shown.
    connect(mPagePanel1, &QStackedWidget::currentChanged, this, [this](int index) {
        guarded("winMain::PagePanel1 shown",
            [this, index] { ImportRoad::showPendingPage(bridge(), index); });
    });
}

void winMain::createTabBar(QWidget* central)
{
    mCTP = new CustomTabPanelTabs(central);
    mCTP->setObjectName(QStringLiteral("CTP"));
    mCTP->setGeometry(kTabBarBounds);
    mCTP->setFocusPolicy(Qt::NoFocus);
    mCTP->EnableTabReordering = false;
    lock(mCTP, Anchoring::LockLeft | Anchoring::LockRight | Anchoring::LockBottom, kDesignSize);
    QPointer<CustomTabPanelTabs> tabs = mCTP;
    mCTP->Open = [this, tabs] {
        guarded("winMain::CTP_Open", [&] { CTP_Open(requireObject(tabs.data(), "tab bar")); });
    };
    mCTP->TabChanged = [this, tabs](qint64) {
        guarded("winMain::CTP_TabChanged",
            [&] { CTP_TabChanged(requireObject(tabs.data(), "tab bar")); });
    };

    // Declared inside the tab bar at its right end; its open step moves it onto the window so
    // that hiding the tab bar (CSV and vCard files) does not hide it.
    mPU_Encoding = new cPopup(mCTP);
    mPU_Encoding->setObjectName(QStringLiteral("PU_Encoding"));
    mPU_Encoding->setGeometry(kEncodingBounds.translated(-kTabBarBounds.topLeft()));
    mPU_Encoding->hide();
    mPU_Encoding->mOldLine = 0;
    guarded("winMain::PU_Encoding_Open", [this] { PU_Encoding_Open(*mPU_Encoding); });
}

void winMain::createStatusControls(QWidget* central)
{
    const Anchoring::Locks bottomRow
        = Anchoring::LockLeft | Anchoring::LockRight | Anchoring::LockBottom;

    // Lies below the central area at every size: declared, never seen.
    mBottomBar = new cBottomBar(central);
    mBottomBar->setObjectName(QStringLiteral("cv_BottomBar"));
    mBottomBar->setGeometry(kBottomBarBounds);
    mBottomBar->setFocusPolicy(Qt::NoFocus);
    lock(mBottomBar, bottomRow, kDesignSize);

    mLBL_Bottom = new QLabel(central);
    mLBL_Bottom->setObjectName(QStringLiteral("LBL_Bottom"));
    mLBL_Bottom->setGeometry(kStatusBounds);
    // Status texts are shown as written, never as markup.
    mLBL_Bottom->setTextFormat(Qt::PlainText);
    mLBL_Bottom->setWordWrap(true);
    mLBL_Bottom->setAlignment(Qt::AlignCenter);
    mLBL_Bottom->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = mLBL_Bottom->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    mLBL_Bottom->setPalette(palette);
    lock(mLBL_Bottom, bottomRow, kDesignSize);
}

std::pair<winMainLB_Data*, winMainLB_Headers*> winMain::makePageControls(qint64 index)
{
    PagePanel& panel = requireObject(PagePanel1(), "page panel");
    QWidget* page = panel.Page(static_cast<int>(index));
    page->installEventFilter(this);

    // Page 0's controls are declared in window coordinates; the page starts at the panel.
    const QSize pageSize = panel.contentsRect().size();
    const QPoint origin = kPagePanelBounds.topLeft();
    const int rightMargin = kPagePanelBounds.right() - winMainLB_Data::kDesignBounds.right();

    auto* headers = new winMainLB_Headers(page);
    const QRect headerBounds = winMainLB_Headers::kDesignBounds.translated(-origin);
    headers->setGeometry(headerBounds.x(), headerBounds.y(), headerBounds.width(),
        pageSize.height() - headerBounds.y());
    lock(headers, Anchoring::LockLeft | Anchoring::LockTop | Anchoring::LockBottom, pageSize);

    auto* grid = new winMainLB_Data(page);
    const QRect gridBounds = winMainLB_Data::kDesignBounds.translated(-origin);
    grid->setGeometry(gridBounds.x(), gridBounds.y(),
        pageSize.width() - gridBounds.x() - rightMargin, pageSize.height() - gridBounds.y());
    lock(grid, kAllEdges, pageSize);

    setTabOrder(headers, grid);
    headers->bindTo(*this);
    grid->bindTo(*this);
    headers->RaiseOpen();
    grid->RaiseOpen();
    // Controls made on a page already on show stay hidden until told otherwise; shown only
    // now, so that the first show does not raise Open before the handlers are bound.
    headers->setVisible(true);
    grid->setVisible(true);
    return { grid, headers };
}

// --- Anchoring -----------------------------------------------------------------------------------

Anchoring& winMain::anchorsFor(QWidget* container)
{
    std::erase_if(mAnchors, [](const auto& entry) { return entry.first.isNull(); });
    for (auto& [widget, anchors] : mAnchors)
        if (widget == container)
            return *anchors;
    mAnchors.emplace_back(container, std::make_unique<Anchoring>());
    return *mAnchors.back().second;
}

void winMain::lock(QWidget* control, Anchoring::Locks locks, const QSize& containerSize)
{
    control->setProperty(kLocksProperty, int(locks));
    anchorsFor(control->parentWidget()).lock(control, locks, containerSize);
}

void winMain::setControlBounds(QWidget* control, const QRect& bounds)
{
    requireObject(control, "control").setGeometry(bounds);
    const QVariant locks = control->property(kLocksProperty);
    QWidget* container = control->parentWidget();
    if (!locks.isValid() || !container)
        return;
    // A page waiting for its first layout still has its old size; it gets the panel's.
    const bool onPage = mPagePanel1 && container->parentWidget() == mPagePanel1.data();
    const QSize size = onPage ? mPagePanel1->contentsRect().size() : container->size();
    lock(control, Anchoring::Locks(locks.toInt()), size);
}

bool winMain::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched->isWidgetType()) {
        auto* container = static_cast<QWidget*>(watched);
        guarded("winMain::resize", [&] { anchorsFor(container).apply(container->size()); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void winMain::setCentralAreaSize(const QSize& size)
{
    if (layout())
        layout()->activate();
    const QSize extra = centralWidget() ? this->size() - centralWidget()->size() : QSize();
    resize(size + extra);
}

// --- Accessors -----------------------------------------------------------------------------------

PagePanel* winMain::PagePanel1() const
{
    return &requireObject(mPagePanel1.data(), "PagePanel1");
}

namespace
{

template <typename Control>
Control* memberOnPage(winMainBridge& bridge, PagePanel& panel, qint64 index, const char* what)
{
    if (index < 0 || index >= panel.PageCount())
        throw OutOfBoundsException(QStringLiteral("%1(%2): the window has %3 pages")
                                       .arg(QLatin1String(what))
                                       .arg(index)
                                       .arg(panel.PageCount()));
    QWidget* page = panel.Page(static_cast<int>(index));
    auto* control = page->findChild<Control*>(QString(), Qt::FindDirectChildrenOnly);
    // A sheet's page not shown yet gets its controls when they are asked for.
    if (!control && PendingPage::of(page)) {
        ImportRoad::showPendingPage(bridge, index);
        control = page->findChild<Control*>(QString(), Qt::FindDirectChildrenOnly);
    }
    if (!control)
        throw NilObjectException(
            QStringLiteral("%1(%2) does not exist").arg(QLatin1String(what)).arg(index));
    return control;
}

} // namespace

winMainLB_Data* winMain::LB_Data(qint64 index) const
{
    return memberOnPage<winMainLB_Data>(bridge(), *PagePanel1(), index, "LB_Data");
}

winMainLB_Headers* winMain::LB_Headers(qint64 index) const
{
    return memberOnPage<winMainLB_Headers>(bridge(), *PagePanel1(), index, "LB_Headers");
}

CustomTabPanelTabs* winMain::CTP() const
{
    return &requireObject(mCTP.data(), "CTP");
}

cPopup* winMain::PU_Encoding() const
{
    return &requireObject(mPU_Encoding.data(), "PU_Encoding");
}

cBottomBar* winMain::cv_BottomBar() const
{
    return &requireObject(mBottomBar.data(), "cv_BottomBar");
}

QLabel* winMain::LBL_Bottom() const
{
    return &requireObject(mLBL_Bottom.data(), "LBL_Bottom");
}

Toolbar1* winMain::TB1() const
{
    return &requireObject(mTB1.data(), "TB1");
}

qint64 winMain::pageIndexOf(const QWidget* control) const
{
    if (!control || !mPagePanel1)
        return -1;
    return mPagePanel1->indexOf(control->parentWidget());
}

// --- Window events -------------------------------------------------------------------------------

void winMain::Event_Open()
{
    ++mOpenCount;
    // Alt held while the program starts opens the window at the size used for screenshots.
    if (UiServices::instance().keyboardModifiers().testFlag(Qt::AltModifier)) {
        setCentralAreaSize(QSize(1280, 722));
        move(100, 100);
    }
    setBottomBarText(Language::kOpenAFile());
    initToolbar();
}

void winMain::Event_Activate()
{
    if (cEditableListbox* grid = getLBData())
        grid->viewport()->update();
}

void winMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        guarded("winMain::Event_Activate", [this] { Event_Activate(); });
}

// --- Tab bar and encoding popup
// --------------------------------------------------------------------

void winMain::CTP_Open(CustomTabPanelTabs& tabs)
{
    tabs.attachPanel(PagePanel1());
    // Without its artwork (no resources folder) the bar cannot fit its height; the window
    // still opens, and the pages still follow the tabs.
    guarded("winMain::CTP_Open facing", [&] { tabs.setFacing(1); });
    // The bar ends where the first grid ends.
    const winMainLB_Data* grid = LB_Data(0);
    const QPoint gridLeft = grid->mapTo(tabs.parentWidget(), QPoint(0, 0));
    setControlBounds(
        &tabs, QRect(tabs.x(), tabs.y(), gridLeft.x() + grid->width() - tabs.x(), tabs.height()));
}

void winMain::CTP_TabChanged(CustomTabPanelTabs&)
{
    // Each sheet has assignments of its own: the status text counts those of the sheet now on
    // show, not of the one before. While a file opens its road writes the status text.
    if (ImportRoad::isOpening() || !isDataLoaded())
        return;
    ColumnAssignment::showNumOfAssignedColumns(bridge());
}

void winMain::PU_Encoding_Open(cPopup& popup)
{
    QWidget* central = centralWidget();
    if (!central || popup.parentWidget() == central)
        return;
    const QRect bounds(popup.mapTo(central, QPoint(0, 0)), popup.size());
    const bool visible = popup.isVisibleTo(popup.parentWidget());
    popup.setParent(central);
    popup.setGeometry(bounds);
    popup.setVisible(visible);
    lock(&popup, Anchoring::LockRight | Anchoring::LockBottom, central->size());
}
