#include "search/winSearchAndReplace.h"

#include "app/App.h"
#include "app/Language.h"
#include "app/cPrefs.h"
#include "import/ImportRoad.h"
#include "import/cEditableListbox.h"
#include "import/cReplaceAction.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/base/Yield.h"
#include "platform/ui/ListBoxModel.h"
#include "search/SearchWindowHost.h"
#include "tabs/UIStuff.h"
#include "tabs/cPopup.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QShortcut>

using StringExtensions::eSearchMode;

namespace
{

bool isAllColumnsChoice(const QString& popupText)
{
    return popupText.compare(Language::kAllColumns(), Qt::CaseInsensitive) == 0;
}

// The rows popup's texts end in a count in parentheses; only the beginning tells the choice.
bool isSelectedRowsChoice(const QString& popupText)
{
    return popupText.startsWith(Language::kSelectedRecords(), Qt::CaseInsensitive);
}

// A row of the records popup: its text and the number of records it stands for.
QString recordsChoice(const QString& text, int count)
{
    return text + QStringLiteral(" (") + QString::number(count) + QLatin1Char(')');
}

// While a file opens into the grids a count waits; it is tried again this much later.
constexpr int kCountRetryMs = 100;

// The grid property naming the window whose count made the grid's marks.
const char* const kMarksOf = "tolvaneSearchMarksOf";

quint64 nextSerial()
{
    static quint64 last = 0;
    return ++last;
}

// A window or grid may close while a loop lets other events run; the work in hand then stops.
template <typename T> void requireAlive(const QPointer<T>& object, const char* what)
{
    if (!object)
        throw NilObjectException(
            QStringLiteral("The %1 closed meanwhile").arg(QLatin1String(what)));
}

} // namespace

winSearchAndReplace::winSearchAndReplace(SearchWindowHost& host, QWidget* parent)
    : QWidget(parent, Qt::Tool)
    , mHost(host)
    , mSerial(nextSerial())
{
    Layout();
    CreateControls();

    mRecountTimer.setSingleShot(true);
    mRecountTimer.setInterval(0);
    connect(&mRecountTimer, &QTimer::timeout, this,
        [this] { guarded("winSearchAndReplace recount", [this] { countAfterChange(); }); });
    mHost.watchPageOnShow(this, [this] { gridChanged(Change::Content); });

    // The open steps: each control's first, then the window's, whose count reads the filled
    // column popup. A failing step leaves the window open with what it has.
    mBusy = true;
    guarded("PU_WhichColumn_Open", [this] { PU_WhichColumn_Open(*PU_WhichColumn()); });
    guarded("PU_WhichRows_Open", [this] { PU_WhichRows_Open(*PU_WhichRows()); });
    mBusy = false;
    guarded("winSearchAndReplace::Event_Open", [this] { Event_Open(); });
    guarded("winSearchAndReplace focus", [this] { TF_Search()->setFocus(); });
}

winSearchAndReplace::~winSearchAndReplace() = default;

winSearchAndReplace* winSearchAndReplace::open(SearchWindowHost& host)
{
    // A tool window of the main window: it stays above it while the user works in the grid,
    // and opens over it rather than in a corner of the screen, over the status text that
    // reports its results.
    QWidget* owner = host.searchWindowOwner();
    auto* window = new winSearchAndReplace(host, owner);
    UIStuff::centreOver(*window, owner);
    window->show();
    // Opened to be typed into: active, with the search text taking the keys, not the main
    // window behind it nor the column popup first in the tab order.
    window->raise();
    window->activateWindow();
    return window;
}

// --- Building ------------------------------------------------------------------------------

void winSearchAndReplace::Layout()
{
    setWindowTitle(Language::kSearchAndReplaceSingleAmp());
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kDesignSize);
}

void winSearchAndReplace::CreateControls()
{
    createOptionControls();
    createTextControls();
    createButtons();

    // Keyboard focus in the order the window was designed with, not the order of creation.
    QWidget* chain[] = { PU_WhichColumn(), TF_Search(), TF_ReplaceWith(), PB_close(),
        PB_ReplaceAll(), PB_ReplaceNext(), rb_contains(), rb_beginsWith(), cb_caseSensitive(),
        cb_markHitCells(), PU_WhichRows() };
    for (size_t i = 1; i < std::size(chain); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);

    bindEvents();
}

void winSearchAndReplace::place(QWidget* control, int left, int top, int width, int height)
{
    // Positions are given in window coordinates also for controls inside a group box.
    QPoint at(left, top);
    if (QWidget* holder = control->parentWidget(); holder && holder != this)
        at -= holder->mapTo(this, QPoint(0, 0));
    control->setGeometry(QRect(at, QSize(width, height)));
}

void winSearchAndReplace::createOptionControls()
{
    auto* box2 = new QGroupBox(QString(), this);
    box2->setObjectName(QStringLiteral("GroupBox2"));
    place(box2, 20, 108, 343, 75);

    auto* caseSensitive = new QCheckBox(Language::kCaseSensitive(), box2);
    caseSensitive->setObjectName(QStringLiteral("cb_caseSensitive"));
    place(caseSensitive, 24, 120, 330, 20);

    auto* markHits = new QCheckBox(Language::kMarkHits(), box2);
    markHits->setObjectName(QStringLiteral("cb_markHitCells"));
    place(markHits, 24, 152, 321, 20);

    auto* box1 = new QGroupBox(QString(), this);
    box1->setObjectName(QStringLiteral("GroupBox1"));
    place(box1, 375, 108, 193, 75);

    auto* contains = new QRadioButton(Language::kContains(), box1);
    contains->setObjectName(QStringLiteral("rb_contains"));
    place(contains, 389, 153, 116, 20);

    auto* beginsWith = new QRadioButton(Language::kBeginsWith(), box1);
    beginsWith->setObjectName(QStringLiteral("rb_beginsWith"));
    place(beginsWith, 389, 121, 118, 20);
    beginsWith->setChecked(true);
}

void winSearchAndReplace::createTextControls()
{
    auto label = [this](const char* name, const QString& text, QRect bounds) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        place(l, bounds.x(), bounds.y(), bounds.width(), bounds.height());
        return l;
    };
    auto field = [this](const char* name, QRect bounds) {
        auto* f = new QLineEdit(this);
        f->setObjectName(QString::fromLatin1(name));
        place(f, bounds.x(), bounds.y(), bounds.width(), bounds.height());
        return f;
    };
    auto popup = [this](const char* name, QRect bounds) {
        auto* p = new cPopup(this);
        p->setObjectName(QString::fromLatin1(name));
        p->mOldLine = 0;
        place(p, bounds.x(), bounds.y(), bounds.width(), bounds.height());
        return p;
    };

    label("LBL_Search", Language::kSearch(), { 20, 63, 560, 20 });
    field("TF_Search", { 126, 62, 454, 22 })->setPlaceholderText(Language::kEmptyCells());
    popup("PU_WhichColumn", { 126, 20, 193, 20 });
    label("LBL_Replace", Language::kReplace(), { 20, 227, 101, 20 });
    field("TF_ReplaceWith", { 126, 226, 454, 22 });
    // The rest is created with the buttons, in the window's order of creation.
}

void winSearchAndReplace::createButtons()
{
    auto button = [this](const char* name, const QString& caption, QRect bounds, bool enabled) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setDefault(false);
        b->setEnabled(enabled);
        place(b, bounds.x(), bounds.y(), bounds.width(), bounds.height());
        return b;
    };

    button("PB_close", Language::kClose(), { 266, 259, 97, 20 }, true);

    auto* hits = new QLabel(Language::kNumOfHits(), this);
    hits->setObjectName(QStringLiteral("LBL_NumOfHits"));
    hits->setTextFormat(Qt::PlainText);
    hits->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    place(hits, 126, 187, 442, 21);

    button("PB_ReplaceAll", Language::kReplaceAll(), { 483, 259, 97, 20 }, false);

    auto* searchIn = new QLabel(Language::kSearchIn(), this);
    searchIn->setObjectName(QStringLiteral("LBL_SearchIn"));
    searchIn->setTextFormat(Qt::PlainText);
    place(searchIn, 20, 21, 101, 20);

    button("PB_ReplaceNext", Language::kReplace(), { 375, 259, 97, 20 }, false);

    auto* rows = new cPopup(this);
    rows->setObjectName(QStringLiteral("PU_WhichRows"));
    rows->mOldLine = 0;
    place(rows, 375, 20, 193, 20);
}

// Bound after the initial values are set, so building the window runs no handler.
void winSearchAndReplace::bindEvents()
{
    QCheckBox* caseSensitive = cb_caseSensitive();
    connect(caseSensitive, &QCheckBox::toggled, this, [this, caseSensitive] {
        guarded("cb_caseSensitive_Action", [&] { cb_caseSensitive_Action(*caseSensitive); });
    });
    QCheckBox* markHits = cb_markHitCells();
    connect(markHits, &QCheckBox::toggled, this, [this, markHits] {
        guarded("cb_markHitCells_Action", [&] { cb_markHitCells_Action(*markHits); });
    });
    // A radio button acts when it is turned on; the one turned off by it stays quiet.
    QRadioButton* contains = rb_contains();
    connect(contains, &QRadioButton::toggled, this, [this, contains](bool on) {
        if (on)
            guarded("rb_contains_Action", [&] { rb_contains_Action(*contains); });
    });
    QRadioButton* beginsWith = rb_beginsWith();
    connect(beginsWith, &QRadioButton::toggled, this, [this, beginsWith](bool on) {
        if (on)
            guarded("rb_beginsWith_Action", [&] { rb_beginsWith_Action(*beginsWith); });
    });
    QLineEdit* search = TF_Search();
    connect(search, &QLineEdit::textChanged, this, [this, search] {
        guarded("TF_Search_TextChange", [&] { TF_Search_TextChange(*search); });
    });
    cPopup* columns = PU_WhichColumn();
    columns->evChange = [this, columns] {
        guarded("PU_WhichColumn_evChange", [&] { PU_WhichColumn_evChange(*columns); });
    };
    QPushButton* closeButton = PB_close();
    connect(closeButton, &QPushButton::clicked, this, [this, closeButton] {
        guarded("PB_close_Action", [&] { PB_close_Action(*closeButton); });
    });
    QPushButton* replaceAll = PB_ReplaceAll();
    connect(replaceAll, &QPushButton::clicked, this, [this, replaceAll] {
        guarded("PB_ReplaceAll_Action", [&] { PB_ReplaceAll_Action(*replaceAll); });
    });
    QPushButton* replaceNext = PB_ReplaceNext();
    connect(replaceNext, &QPushButton::clicked, this, [this, replaceNext] {
        guarded("PB_ReplaceNext_Action", [&] { PB_ReplaceNext_Action(*replaceNext); });
    });
    cPopup* rows = PU_WhichRows();
    rows->evChange
        = [this, rows] { guarded("PU_WhichRows_evChange", [&] { PU_WhichRows_evChange(*rows); }); };

    // Escape presses "close", the window's cancel button; Return presses nothing.
    auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    cancel->setContext(Qt::WindowShortcut);
    connect(cancel, &QShortcut::activated, this,
        [this] { guarded("winSearchAndReplace cancel", [this] { PB_close()->click(); }); });

    // Undo and Redo keys are the main window's wherever the focus is here, the text fields
    // included: the replace message tells the user to press them right here.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

winSearchAndReplace::UndoKey winSearchAndReplace::undoKeyOf(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers
        = key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (key.key() == Qt::Key_Z && modifiers == Qt::ControlModifier)
        return UndoKey::Undo;
    if ((key.key() == Qt::Key_Y && modifiers == Qt::ControlModifier)
        || (key.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)))
        return UndoKey::Redo;
    return UndoKey::None;
}

bool winSearchAndReplace::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const UndoKey key = undoKeyOf(*static_cast<QKeyEvent*>(event));
    if (key == UndoKey::None)
        return QWidget::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Claimed, so that it arrives here as a key press and runs once: not as the main
        // window's shortcut as well, and not as the text field's own undo.
        event->accept();
        return true;
    }
    QPointer<winSearchAndReplace> self(this);
    guarded("winSearchAndReplace undo key", [&] {
        if (key == UndoKey::Undo)
            mHost.runEditUndo();
        else
            mHost.runEditRedo();
        // The cells changed back: the count and the marks follow.
        if (self)
            requestCount();
    });
    return true;
}

// --- Control accessors -------------------------------------------------------------------------

template <typename T> T* winSearchAndReplace::control(const char* name) const
{
    T* found = findChild<T*>(QString::fromLatin1(name));
    if (!found)
        throw NilObjectException(
            QStringLiteral("The search window has no control %1").arg(QLatin1String(name)));
    return found;
}

QGroupBox* winSearchAndReplace::GroupBox2() const
{
    return control<QGroupBox>("GroupBox2");
}
QCheckBox* winSearchAndReplace::cb_caseSensitive() const
{
    return control<QCheckBox>("cb_caseSensitive");
}
QCheckBox* winSearchAndReplace::cb_markHitCells() const
{
    return control<QCheckBox>("cb_markHitCells");
}
QGroupBox* winSearchAndReplace::GroupBox1() const
{
    return control<QGroupBox>("GroupBox1");
}
QRadioButton* winSearchAndReplace::rb_contains() const
{
    return control<QRadioButton>("rb_contains");
}
QRadioButton* winSearchAndReplace::rb_beginsWith() const
{
    return control<QRadioButton>("rb_beginsWith");
}
QLabel* winSearchAndReplace::LBL_Search() const
{
    return control<QLabel>("LBL_Search");
}
QLineEdit* winSearchAndReplace::TF_Search() const
{
    return control<QLineEdit>("TF_Search");
}
cPopup* winSearchAndReplace::PU_WhichColumn() const
{
    return control<cPopup>("PU_WhichColumn");
}
QLabel* winSearchAndReplace::LBL_Replace() const
{
    return control<QLabel>("LBL_Replace");
}
QLineEdit* winSearchAndReplace::TF_ReplaceWith() const
{
    return control<QLineEdit>("TF_ReplaceWith");
}
QPushButton* winSearchAndReplace::PB_close() const
{
    return control<QPushButton>("PB_close");
}
QLabel* winSearchAndReplace::LBL_NumOfHits() const
{
    return control<QLabel>("LBL_NumOfHits");
}
QPushButton* winSearchAndReplace::PB_ReplaceAll() const
{
    return control<QPushButton>("PB_ReplaceAll");
}
QLabel* winSearchAndReplace::LBL_SearchIn() const
{
    return control<QLabel>("LBL_SearchIn");
}
QPushButton* winSearchAndReplace::PB_ReplaceNext() const
{
    return control<QPushButton>("PB_ReplaceNext");
}
cPopup* winSearchAndReplace::PU_WhichRows() const
{
    return control<cPopup>("PU_WhichRows");
}

// --- Open step and handlers --------------------------------------------------------------------

void winSearchAndReplace::Event_Open()
{
    // Every new window starts with marking off, matching its unticked box.
    App::instance().Prefs().setBooleanValue(cEditableListbox::kMarkHitCellsPref, false);
    runCounts();
}

void winSearchAndReplace::PU_WhichColumn_Open(cPopup& sender)
{
    QPointer<cPopup> popup(&sender);
    popup->AddRow(Language::kAllColumns());
    QPointer<cEditableListbox> grid(&shownGrid());
    for (int column = 0; column < grid->ColumnCount(); ++column) {
        popup->AddRow(grid->Heading(column));
        // Many columns must not freeze the program while the window opens.
        yield();
        requireAlive(popup, "search window");
        requireAlive(grid, "grid");
    }
    popup->SetLine(0);
    mColumnsOf = grid.data();
    mColumnsRevision = grid->HeadingsRevision();
}

void winSearchAndReplace::PU_WhichRows_Open(cPopup& sender)
{
    const cEditableListbox& grid = shownGrid();
    sender.AddRow(recordsChoice(Language::kAllRecords(), grid.ListCount()));
    sender.AddRow(recordsChoice(Language::kSelectedRecords(), grid.SelCount()));
    sender.SetLine(0);
}

void winSearchAndReplace::cb_caseSensitive_Action(QCheckBox&)
{
    requestCount();
}

void winSearchAndReplace::rb_contains_Action(QRadioButton&)
{
    requestCount();
}

void winSearchAndReplace::rb_beginsWith_Action(QRadioButton&)
{
    requestCount();
}

void winSearchAndReplace::TF_Search_TextChange(QLineEdit&)
{
    requestCount();
}

void winSearchAndReplace::PU_WhichColumn_evChange(cPopup&)
{
    requestCount();
}

void winSearchAndReplace::PU_WhichRows_evChange(cPopup&)
{
    requestCount();
}

void winSearchAndReplace::cb_markHitCells_Action(QCheckBox& sender)
{
    // No recount: the box only shows or hides the marks of the last count.
    App::instance().Prefs().setBooleanValue(
        cEditableListbox::kMarkHitCellsPref, sender.isChecked());
    shownGrid().Invalidate();
}

void winSearchAndReplace::PB_close_Action(QPushButton&)
{
    close();
}

void winSearchAndReplace::closeEvent(QCloseEvent* event)
{
    guarded("winSearchAndReplace::closeEvent", [this] { clearMarksOnClose(); });
    QWidget::closeEvent(event);
}

void winSearchAndReplace::clearMarksOnClose()
{
    // The marks belong to the search on screen: once it is closed they would stay green in
    // the grid with nothing to explain them. A grid whose last count was another window's
    // keeps that window's marks.
    cEditableListbox* grid = mMarkedGrid.data();
    if (!grid || grid->property(kMarksOf).toULongLong() != mSerial)
        return;
    grid->resetSearchHits();
    grid->setProperty(kMarksOf, QVariant());
    grid->Invalidate();
}

void winSearchAndReplace::PB_ReplaceAll_Action(QPushButton&)
{
    replaceThenCount(true);
}

void winSearchAndReplace::PB_ReplaceNext_Action(QPushButton&)
{
    replaceThenCount(false);
}

void winSearchAndReplace::replaceThenCount(bool all)
{
    // A click that arrives while the grid routines yield waits for no second run; nor does one
    // while a file opens into the grids.
    if (mBusy || ImportRoad::isOpening())
        return;
    if (mRecountTimer.isActive() && countIsStale()) {
        runCounts();
        return;
    }
    QPointer<winSearchAndReplace> self(this);
    mBusy = true;
    try {
        replace(all);
    } catch (...) {
        if (self)
            mBusy = false;
        throw;
    }
    requireAlive(self, "search window");
    mBusy = false;
    runCounts();
}

// --- Counting ----------------------------------------------------------------------------------

cEditableListbox& winSearchAndReplace::shownGrid() const
{
    return requireObject(mHost.getLBData(), "grid on show");
}

ListboxExtensions::cListboxSearchMode winSearchAndReplace::getSearchMode() const
{
    const bool caseSensitive = cb_caseSensitive()->isChecked();
    const bool beginsWith = rb_beginsWith()->isChecked();
    eSearchMode mode;
    if (beginsWith)
        mode = caseSensitive ? eSearchMode::beginsWithCaseSensitive
                             : eSearchMode::beginsWithIgnoringCase;
    else
        mode = caseSensitive ? eSearchMode::containsCaseSensitive
                             : eSearchMode::containsIgnoringCase;
    return ListboxExtensions::cListboxSearchMode(
        isSelectedRowsChoice(PU_WhichRows()->currentText()), mode);
}

void winSearchAndReplace::requestCount()
{
    if (mBusy || ImportRoad::isOpening()) {
        mCountPending = true;
        return;
    }
    runCounts();
}

void winSearchAndReplace::runCounts()
{
    QPointer<winSearchAndReplace> self(this);
    // This count shows every change made before it.
    mRecountTimer.stop();
    mContentChanged = false;
    mSelectionChanged = false;
    mBusy = true;
    mOwnChanges = true;
    struct Release {
        QPointer<winSearchAndReplace> window;
        ~Release()
        {
            if (window) {
                window->mBusy = false;
                window->mOwnChanges = false;
            }
        }
    } release { self };
    do {
        mCountPending = false;
        showNumOfHits();
    } while (self && mCountPending);
}

qint64 winSearchAndReplace::getNumOfHits()
{
    QPointer<winSearchAndReplace> self(this);
    QPointer<cEditableListbox> grid(&shownGrid());
    followGrid(*grid);
    followSearch();
    grid->resetSearchHits();
    // Rows that lose their mark are repainted too, not only those that gain one.
    grid->Invalidate();
    mMarkedGrid = grid;
    grid->setProperty(kMarksOf, mSerial);

    const QString choice = PU_WhichColumn()->currentText();
    const QString searchText = TF_Search()->text();
    qint64 count = 0;
    if (isAllColumnsChoice(choice)) {
        count = ListboxExtensions::getNumOfHits(grid, searchText, getSearchMode(), &mDone);
    } else {
        // A heading that has left the grid gives -1: a column without hits.
        const qint64 column = ListboxExtensions::getColumnFromHeading(grid, choice);
        count = ListboxExtensions::getNumOfHitsInColumn(
            grid, column, searchText, getSearchMode(), &mDone);
    }
    requireAlive(self, "search window");

    PB_ReplaceAll()->setEnabled(count > 0);
    PB_ReplaceNext()->setEnabled(count > 0);
    return count;
}

void winSearchAndReplace::showNumOfHits()
{
    QPointer<winSearchAndReplace> self(this);
    const QString searchText = TF_Search()->text();
    const qint64 hits = getNumOfHits();
    requireAlive(self, "search window");
    const QString message = searchText.isEmpty()
        ? Language::LoadString(
            QString::number(hits) + QLatin1Char(' ') + Language::kEmptyCellsHaveBeenFound())
        : Language::LoadString(Language::kNumOfHits(), { QString::number(hits) });
    LBL_NumOfHits()->setText(message);
    ++mCountsShown;
}

// --- Replacing ---------------------------------------------------------------------------------

void winSearchAndReplace::replace(bool all)
{
    // The host outlives every search window; the run's record must reach it even when this
    // window closes while the grid routines yield.
    SearchWindowHost& host = mHost;
    QPointer<cEditableListbox> grid(&shownGrid());
    auto action = std::make_unique<cReplaceAction>();
    followSearch();

    // The rule of the count the user was shown: mode, match case, column and rows, so that
    // the cells changed are the cells counted.
    const ListboxExtensions::cListboxSearchMode mode = getSearchMode();
    const QString choice = PU_WhichColumn()->currentText();
    const bool allColumns = isAllColumnsChoice(choice);
    const qint64 column = allColumns ? -1 : ListboxExtensions::getColumnFromHeading(grid, choice);
    const QString searchText = TF_Search()->text();
    const QString replacement = TF_ReplaceWith()->text();

    QPointer<winSearchAndReplace> self(this);
    mOwnChanges = true;
    const auto replaced = qScopeGuard([&self] {
        if (self)
            self->mOwnChanges = false;
    });
    try {
        if (allColumns)
            ListboxExtensions::replaceInAllColumns(
                grid, action.get(), searchText, replacement, mode, all, &mDone);
        else
            ListboxExtensions::replaceInColumn(
                grid, action.get(), column, searchText, replacement, mode, all, &mDone);
    } catch (...) {
        // Cells already changed stay undoable although the run broke off.
        if (action->count() > 0)
            host.UndoableActions().push_back(std::move(action));
        throw;
    }

    // A run that changed nothing leaves no undo entry: it would undo nothing, and the next
    // Undo would seem to do nothing while the user's last real change stays.
    const qint64 changed = action->count();
    if (changed == 0) {
        host.notifyUser(Language::kNoSubstitutionsMade());
        return;
    }
    host.UndoableActions().push_back(std::move(action));
    host.notifyUser(Language::LoadString(
        Language::kNumOfReplacementsHaveBeenExecuted(), { QString::number(changed) }));
}

// --- Following the grid and the search ---------------------------------------------------------

void winSearchAndReplace::followGrid(cEditableListbox& grid)
{
    watchGrid(grid);
    refreshColumnPopup(grid);
    refreshRowsPopup(grid);
}

void winSearchAndReplace::watchGrid(cEditableListbox& grid)
{
    if (mWatchedGrid == &grid)
        return;
    for (const QMetaObject::Connection& connection : mGridWatch)
        disconnect(connection);
    mGridWatch.clear();
    mWatchedGrid = &grid;

    const auto content = [this] { gridChanged(Change::Content); };
    const QAbstractItemModel* model = grid.model();
    mGridWatch.push_back(connect(model, &QAbstractItemModel::dataChanged, this, content));
    mGridWatch.push_back(connect(model, &QAbstractItemModel::rowsInserted, this, content));
    mGridWatch.push_back(connect(model, &QAbstractItemModel::rowsRemoved, this, content));
    mGridWatch.push_back(connect(model, &QAbstractItemModel::modelReset, this, content));
    mGridWatch.push_back(connect(model, &QAbstractItemModel::layoutChanged, this, content));
    // Columns and headings the view does not know yet count too.
    mGridWatch.push_back(
        connect(grid.listModel(), &ListBoxModel::storedHeadingsChanged, this, content));
    mGridWatch.push_back(connect(grid.selectionModel(), &QItemSelectionModel::selectionChanged,
        this, [this] { gridChanged(Change::Selection); }));
}

void winSearchAndReplace::refreshColumnPopup(const cEditableListbox& grid)
{
    if (mColumnsOf == &grid && mColumnsRevision == grid.HeadingsRevision())
        return;
    cPopup* popup = PU_WhichColumn();
    // The chosen heading stays chosen where the grid has it. Where it has not, it stays in the
    // popup as the choice, which finds nothing, rather than the search spreading to other
    // columns unasked.
    const bool headingChosen = popup->currentIndex() > 0;
    const QString chosen = popup->currentText();
    popup->SuppressChangeHandler();
    popup->clear();
    popup->AddRow(Language::kAllColumns());
    int line = headingChosen ? -1 : 0;
    for (int column = 0; column < grid.ColumnCount(); ++column) {
        const QString heading = grid.Heading(column);
        popup->AddRow(heading);
        if (line < 0 && heading.compare(chosen, Qt::CaseInsensitive) == 0)
            line = popup->count() - 1;
    }
    if (line < 0) {
        popup->AddRow(chosen);
        line = popup->count() - 1;
    }
    popup->SetLine(line);
    mColumnsOf = &grid;
    mColumnsRevision = grid.HeadingsRevision();
}

void winSearchAndReplace::refreshRowsPopup(const cEditableListbox& grid)
{
    cPopup* popup = PU_WhichRows();
    const QString all = recordsChoice(Language::kAllRecords(), grid.ListCount());
    const QString selected = recordsChoice(Language::kSelectedRecords(), grid.SelCount());
    if (popup->count() == 2) {
        // Texts only: the choice stays, and no change is raised.
        if (popup->itemText(0) != all)
            popup->setItemText(0, all);
        if (popup->itemText(1) != selected)
            popup->setItemText(1, selected);
        return;
    }
    // A popup that opened without a grid gets its two rows now.
    popup->SuppressChangeHandler();
    popup->clear();
    popup->AddRow(all);
    popup->AddRow(selected);
    popup->SetLine(0);
}

void winSearchAndReplace::gridChanged(Change change)
{
    if (mOwnChanges)
        return;
    (change == Change::Content ? mContentChanged : mSelectionChanged) = true;
    mRecountTimer.start(0);
}

void winSearchAndReplace::countAfterChange()
{
    if (ImportRoad::isOpening()) {
        mRecountTimer.start(kCountRetryMs);
        return;
    }
    if (mBusy) {
        // The count or run under way counts again once it is over.
        mCountPending = true;
        return;
    }
    if (countIsStale()) {
        runCounts();
        return;
    }
    mSelectionChanged = false;
    // The selection changed, which the count over all records does not depend on: only the
    // record popup's number of selected records does.
    if (cEditableListbox* grid = mHost.getLBData())
        refreshRowsPopup(*grid);
}

bool winSearchAndReplace::countIsStale() const
{
    return mContentChanged || (mSelectionChanged && getSearchMode().mSelectedRowsOnly);
}

void winSearchAndReplace::followSearch()
{
    // The options (case, mode, column, records) only narrow the same search: a replacement
    // made under one is the search's own under the others as well.
    const QString search = TF_Search()->text();
    if (search == mDoneSearch)
        return;
    mDone.clear();
    mDoneSearch = search;
}
