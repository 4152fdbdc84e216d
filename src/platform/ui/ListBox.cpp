/*
 * Implements a table-view list whose rows, cells, tags and headings live in a ListBoxModel. A
 * delegate sends painting and inline QLineEdit editing back to the list, and each user action goes
 * through an Event_ hook, called inside guarded, that by default calls the matching bound handler.
 * Rows added during a BulkFill or while the list is hidden are held in the model until flushRows,
 * and column layout may be put off until layoutPutOffColumns; the calls that read selection,
 * vertical scrolling or rows under a point flush first. Column widths come from a comma-separated
 * spec of pixels, percentages and star weights, laid out again when the viewport width changes.
 */
#include "platform/ui/ListBox.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ListBoxModel.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyledItemDelegate>
#include <algorithm>
#include <numeric>

namespace
{

// Text is drawn this far in from the cell's left edge.
constexpr int kTextInset = 3;

// Sends the view's painting and editing back to the list. paint goes through paintCell with the
// cell's selected state, and each editor is a frameless QLineEdit in the list's font that
// registers itself through editorOpened as it is created.
class ListBoxDelegate final : public QStyledItemDelegate
{
public:
    explicit ListBoxDelegate(ListBox* list)
        : QStyledItemDelegate(list)
        , mList(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
        const QModelIndex& index) const override
    {
        mList->paintCell(painter, option.rect, index.row(), index.column(),
            option.state.testFlag(QStyle::State_Selected));
    }

    QWidget* createEditor(
        QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new QLineEdit(parent);
        editor->setFrame(false);
        editor->setFont(mList->ListFont());
        mList->editorOpened(editor, index.row(), index.column());
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        QString text;
        // The text starts empty and is set only by the cell read inside guarded.
        guarded("ListBox editor", [&] { text = mList->Cell(index.row(), index.column()); });
        static_cast<QLineEdit*>(editor)->setText(text);
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        // The model argument is not used: the text goes through commitEdit, which ignores an edit
        // whose row or column has gone and raises no change when the text is unchanged.
        mList->commitEdit(index.row(), index.column(), static_cast<QLineEdit*>(editor)->text());
    }

protected:
    // Tab and Shift+Tab are the list's to decide: the view would take the editor on to the
    // next row's first cell, or round to the first row.
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
                // Shift+Tab can arrive as Key_Backtab or as Key_Tab with Shift held, and both
                // count as backwards.
                const bool backwards
                    = key->key() == Qt::Key_Backtab || key->modifiers().testFlag(Qt::ShiftModifier);
                guarded("ListBox editor tab", [&] { mList->editorTab(backwards); });
                // Returning true keeps the key from both the editor and the view's own editor
                // navigation.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    ListBox* mList;
};

// Maps any int to -1, 0 or 1, so compareRows gives the same range whichever comparison produced
// the result.
int sign(int v)
{
    return (v > 0) - (v < 0);
}

} // namespace

// --- BulkFill ------------------------------------------------------------------------------

ListBox::BulkFill::BulkFill(ListBox& list, int expectedRows)
    : mList(&list)
{
    // Nested fills only deepen the count. The model is told the expected number of rows so it can
    // reserve room for them up front.
    ++list.mBulkDepth;
    list.mModel->reserveRows(expectedRows);
}

ListBox::BulkFill::~BulkFill()
{
    // A fill whose mList is null has nothing to finish.
    if (!mList)
        return;
    // Only the outermost fill finishes the work. A hidden list keeps its held-back rows until it
    // is shown or a reader flushes them.
    if (--mList->mBulkDepth > 0)
        return;
    if (mList->isVisible())
        mList->flushRows();
    // Applies any column layout that setColumnCount put off during the fill.
    mList->layoutPutOffColumns();
}

// --- Construction --------------------------------------------------------------------------

ListBox::ListBox(QWidget* parent)
    : QTableView(parent)
    , mModel(new ListBoxModel(this))
{
    // The model is owned by the list as its QObject parent, and every cell read and write goes
    // through it.
    setModel(mModel);
    setItemDelegate(new ListBoxDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // No edit triggers, so an editor opens only through EditCell.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With per-item scrolling, the vertical scroll bar's value counts rows, which ScrollPosition
    // and setScrollPosition rely on.
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setDragDropMode(QAbstractItemView::NoDragDrop);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A minimum of 1 lets setDefaultRowHeight go as low as one pixel.
    verticalHeader()->setMinimumSectionSize(1);

    QHeaderView* header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    // A minimum of 0 lets layoutColumns give a column no width at all, as the width spec can ask.
    header->setMinimumSectionSize(0);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The header filter passes heading presses to the MouseDown hook, and the viewport filter
    // watches for resizes that need a new column layout.
    header->viewport()->installEventFilter(this);
    viewport()->installEventFilter(this);
    // Tracking makes the viewport send moves with no button held, so the MouseMove hook hears
    // every move.
    viewport()->setMouseTracking(true);

    connect(header, &QHeaderView::sectionClicked, this,
        [this](int column) { guarded("ListBox heading click", [&] { headingClicked(column); }); });
    // User drags are written back into the width spec, so they survive the next layout.
    connect(header, &QHeaderView::sectionResized, this,
        [this](int column, int, int newSize) { columnResizedByUser(column, newSize); });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { guarded("ListBox.Change", [&] { Event_Change(); }); });
    // The delegate's closeEditor signal ends the edit and raises CellLostFocus.
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { editorClosed(); });
    // Connected after the view's own handlers, so the flag spans the view's reset().
    connect(
        mModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] { mModelResetting = true; });
    connect(mModel, &QAbstractItemModel::modelReset, this, [this] { mModelResetting = false; });

    applyFont();
}

ListBox::~ListBox()
{
    // The subclass is gone already: nothing may reach a hook from here on.
    mEditRow = -1;
    // Clearing the selection while the view is torn down would otherwise reach Event_Change.
    disconnect(selectionModel(), nullptr, this, nullptr);
    disconnect(itemDelegate(), nullptr, this, nullptr);
    // Editors still alive (the one in use, or one the view closed and keeps for deletion) go
    // with the base class; their destroyed signal must not reach this part of the list.
    for (QLineEdit* editor : findChildren<QLineEdit*>())
        disconnect(editor, nullptr, this, nullptr);
}

// --- Rows and cells --------------------------------------------------------------------------

int ListBox::ColumnCount() const
{
    return mModel->storedColumnCount();
}

void ListBox::setColumnCount(int count)
{
    // A negative count is taken as 0, and an unchanged count does nothing.
    count = std::max(0, count);
    if (count == ColumnCount())
        return;
    // An editor in a column that is about to go is committed and closed before the column is
    // removed.
    if (mEditColumn >= count)
        closeActiveEditor();
    // A card of thousands of fields adds its columns one by one: the view measured its
    // headings and laid all columns out again for each, so a bulk fill tells it once, at its end.
    const bool putOff = mBulkDepth > 0 && count > ColumnCount();
    // The number of sections the view knew before the change; only the sections after it need
    // resize modes.
    const int shown = horizontalHeader()->count();
    mModel->setColumnCount(count, putOff);
    // New columns start resizable and of the default type.
    mColumnResizable.resize(count, true);
    mColumnTypes.resize(count, ColumnTypes::Default);
    if (putOff) {
        mLayoutPutOff = true;
        return;
    }
    // Resize modes are applied only from the first new section, since the older ones already have
    // theirs.
    applyResizeModes(std::min(shown, count));
    layoutColumns();
}

int ListBox::ListCount() const
{
    return mModel->storedRowCount();
}

int ListBox::AddRow(const QString& text)
{
    std::vector<QString> cells;
    // An empty text adds a row with no stored cells, not one with a single empty cell.
    if (!text.isEmpty())
        cells.push_back(text);
    return AddRow(std::move(cells));
}

int ListBox::AddRow(const QStringList& texts)
{
    return AddRow(std::vector<QString>(texts.begin(), texts.end()));
}

int ListBox::AddRow(std::vector<QString> texts)
{
    return AddRow(ListBoxCells(texts));
}

int ListBox::AddRow(ListBoxCells cells)
{
    // A hidden list or a bulk fill hears of new rows in one step later.
    const bool defer = mBulkDepth > 0 || !isVisible();
    mLastIndex = mModel->appendRow(std::move(cells), defer);
    return mLastIndex;
}

void ListBox::InsertRow(int row, const QString& text)
{
    // Any open editor is closed first, because the rows after the insertion point change index.
    closeActiveEditor();
    std::vector<QString> cells;
    if (!text.isEmpty())
        cells.push_back(text);
    // Out-of-range positions are clamped: -5 inserts at the top, and anything past the end
    // appends.
    row = std::clamp(row, 0, ListCount());
    mModel->insertRow(row, std::move(cells));
    mLastIndex = row;
}

void ListBox::RemoveRow(int row)
{
    // The row is checked by the model before the editor or the rows are touched.
    mModel->checkRow(row);
    if (row == mEditRow)
        closeActiveEditor();
    mModel->removeRow(row);
}

void ListBox::DeleteAllRows()
{
    closeActiveEditor();
    mModel->removeAllRows();
    mLastIndex = -1;
}

void ListBox::RemoveRows(const std::vector<bool>& flags)
{
    // The editor is closed only when its own row is flagged; a flags list too short to reach that
    // row leaves it open.
    if (mEditRow >= 0 && static_cast<size_t>(mEditRow) < flags.size() && flags[mEditRow])
        closeActiveEditor();
    mModel->removeRows(flags);
}

void ListBox::ShiftColumnsLeft(int column)
{
    mModel->checkColumn(column);
    closeActiveEditor();
    // The model moves the cells left from column, then the count drops by one so the last column
    // goes.
    mModel->shiftColumnsLeft(column);
    setColumnCount(ColumnCount() - 1);
}

QString ListBox::Cell(int row, int column) const
{
    return mModel->cell(row, column);
}

QStringView ListBox::CellView(int row, int column) const
{
    return mModel->cellView(row, column);
}

QStringView ListBox::CellView(int row, int column, QString& scratch) const
{
    return mModel->cellView(row, column, scratch);
}

QStringView ListBox::shownLine(QStringView text)
{
    // Keeps at most kMaxShownChars characters, up to the first CR or LF. For example, "ab\ncd"
    // shows as "ab".
    const QStringView head = text.first(std::min(text.size(), kMaxShownChars));
    const auto lineEnd = std::find_if(head.cbegin(), head.cend(),
        [](QChar ch) { return ch == QLatin1Char('\r') || ch == QLatin1Char('\n'); });
    return head.first(lineEnd - head.cbegin());
}

QStringView ListBox::ShownLine(int row, int column, QString& scratch) const
{
    // The model is asked for no more than kMaxShownChars characters, so a huge cell is never
    // copied whole just to show one line.
    return shownLine(mModel->cellView(row, column, scratch, kMaxShownChars));
}

void ListBox::setCell(int row, int column, const QString& text)
{
    mModel->setCell(row, column, text);
}

QVariant ListBox::CellTag(int row, int column) const
{
    return mModel->cellTag(row, column);
}

void ListBox::setCellTag(int row, int column, const QVariant& tag)
{
    mModel->setCellTag(row, column, tag);
}

bool ListBox::CellCheck(int row, int column) const
{
    return mModel->cellCheck(row, column);
}

void ListBox::setCellCheck(int row, int column, bool checked)
{
    mModel->setCellCheck(row, column, checked);
}

QVariant ListBox::RowTag(int row) const
{
    return mModel->rowTag(row);
}

void ListBox::setRowTag(int row, const QVariant& tag)
{
    mModel->setRowTag(row, tag);
}

void ListBox::setRowTagsOnFirstRead(std::function<void(int row)> maker)
{
    mModel->setRowTagsOnFirstRead(std::move(maker));
}

bool ListBox::RowTagWaiting(int row) const
{
    return mModel->rowTagWaiting(row);
}

QImage ListBox::RowPicture(int row) const
{
    return mModel->rowPicture(row);
}

void ListBox::setRowPicture(int row, const QImage& picture)
{
    mModel->setRowPicture(row, picture);
}

QVariant ListBox::ColumnTag(int column) const
{
    return mModel->columnTag(column);
}

void ListBox::setColumnTag(int column, const QVariant& tag)
{
    mModel->setColumnTag(column, tag);
}

// --- Headings ------------------------------------------------------------------------------

QString ListBox::Heading(int column) const
{
    return mModel->heading(column);
}

quint64 ListBox::HeadingsRevision() const
{
    return mModel->headingsRevision();
}

quint64 ListBox::RowId(int row) const
{
    return mModel->rowId(row);
}

int ListBox::RowWithId(quint64 id) const
{
    return mModel->rowWithId(id);
}

quint64 ListBox::ColumnId(int column) const
{
    return mModel->columnId(column);
}

int ListBox::ColumnWithId(quint64 id) const
{
    return mModel->columnWithId(id);
}

int ListBox::FindHeading(const QString& text, int start) const
{
    return mModel->findHeading(text, start);
}

int ListBox::FindRowIgnoringCase(int column, const QString& text) const
{
    return mModel->findRowIgnoringCase(column, text);
}

void ListBox::setHeading(int column, const QString& text)
{
    mModel->setHeading(column, text);
}

void ListBox::setHeadings(const QString& tabJoined)
{
    // Splitting keeps empty parts: "a\t\tc" gives three headings with an empty middle one, and an
    // empty string gives one empty heading.
    mModel->setHeadings(tabJoined.split(QLatin1Char('\t')));
}

bool ListBox::HasHeading() const
{
    return mHasHeading;
}

void ListBox::setHasHeading(bool shown)
{
    mHasHeading = shown;
    horizontalHeader()->setVisible(shown);
}

int ListBox::HeaderHeight() const
{
    if (!mHasHeading)
        return 0;
    const QHeaderView* header = horizontalHeader();
    // A hidden header has no settled height yet, so its size hint is used instead.
    return isVisible() ? header->height() : header->sizeHint().height();
}

// --- Columns -------------------------------------------------------------------------------

void ListBox::setColumnWidths(const QString& widths)
{
    mColumnWidths = widths;
    layoutColumns();
}

int ListBox::ColumnWidthActual(int column) const
{
    mModel->checkColumn(column);
    // Applies any put-off layout first, so the width reflects the current spec.
    layoutPutOffColumns();
    return columnWidth(column);
}

void ListBox::setAllowResizableColumns(bool allow)
{
    mAllowResizableColumns = allow;
    applyResizeModes();
}

bool ListBox::ColumnResizable(int column) const
{
    mModel->checkColumn(column);
    return mColumnResizable[column];
}

void ListBox::setColumnResizable(int column, bool resizable)
{
    mModel->checkColumn(column);
    mColumnResizable[column] = resizable;
    applyResizeModes();
}

ListBox::ColumnTypes ListBox::ColumnType(int column) const
{
    mModel->checkColumn(column);
    return mColumnTypes[column];
}

void ListBox::setColumnType(int column, ColumnTypes type)
{
    mModel->checkColumn(column);
    mColumnTypes[column] = type;
    viewport()->update();
}

bool ListBox::effectiveResizable(int column) const
{
    // A column can be resized by the user only when the list allows it and the column itself is
    // marked resizable.
    return mAllowResizableColumns && mColumnResizable[column];
}

// Interactive sections can be dragged by the user, while Fixed ones keep the width that
// layoutColumns gives them.
void ListBox::applyResizeModes(int first)
{
    QHeaderView* header = horizontalHeader();
    // Only the columns the view has been told of.
    for (int c = std::max(0, first); c < header->count(); ++c)
        header->setSectionResizeMode(
            c, effectiveResizable(c) ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void ListBox::layoutPutOffColumns() const
{
    // A const reader may still have to apply a put-off layout, hence the const_cast.
    if (mLayoutPutOff)
        const_cast<ListBox*>(this)->layoutColumns();
}

void ListBox::layoutColumns()
{
    mLayoutPutOff = false;
    const int shown = horizontalHeader()->count();
    // Tells the view of columns the model has been holding back, and gives any newly shown
    // sections their resize modes.
    mModel->flushColumns();
    if (horizontalHeader()->count() > shown)
        applyResizeModes(shown);
    const int count = ColumnCount();
    // mLayingOut stops re-entry while resizeSection below sets off header and viewport signals. A
    // list with no columns has nothing to lay out.
    if (mLayingOut || count == 0)
        return;
    const int available = viewport()->width();
    // Recorded so that resize events that leave the width unchanged skip a new layout.
    mLastLayoutWidth = available;
    const QStringList entries
        = mColumnWidths.isEmpty() ? QStringList() : mColumnWidths.split(QLatin1Char(','));

    std::vector<int> widths(count, 0);
    std::vector<double> weights(count, 0);
    int fixed = 0;
    double totalWeight = 0;
    for (int c = 0; c < count; ++c) {
        const QString entry = entries.value(c).trimmed();
        bool ok = true;
        // Each entry gets either a weight or fixed pixels. A missing entry or "*" is weight 1,
        // "N*" is weight N (negative gives 0), "N%" is that share of the viewport and a bare
        // number is pixels; an entry that does not parse becomes weight 1.
        if (entry.isEmpty() || entry == QLatin1String("*")) {
            weights[c] = 1;
        } else if (entry.endsWith(QLatin1Char('*'))) {
            weights[c] = std::max(0.0, entry.chopped(1).trimmed().toDouble(&ok));
            if (!ok)
                weights[c] = 1;
        } else if (entry.endsWith(QLatin1Char('%'))) {
            const double percent = entry.chopped(1).trimmed().toDouble(&ok);
            widths[c] = ok ? std::max(0, static_cast<int>(available * percent / 100.0)) : 0;
            if (!ok)
                weights[c] = 1;
        } else {
            const double pixels = entry.toDouble(&ok);
            widths[c] = ok ? std::max(0, static_cast<int>(pixels)) : 0;
            if (!ok)
                weights[c] = 1;
        }
        totalWeight += weights[c];
        if (weights[c] == 0)
            fixed += widths[c];
    }
    if (totalWeight > 0) {
        // Star columns share what the fixed ones leave; if the fixed columns overflow, the star
        // columns get 0.
        const int remaining = std::max(0, available - fixed);
        int given = 0;
        int lastStar = -1;
        for (int c = 0; c < count; ++c) {
            if (weights[c] > 0) {
                // Star widths are truncated. With 300 pixels and "100,2*,*", the star columns
                // share 200 as 133 and 66, and the lost pixel goes to the first star, giving
                // widths 100, 134 and 66.
                widths[c] = static_cast<int>(remaining * weights[c] / totalWeight);
                given += widths[c];
                lastStar = c;
            }
        }
        // Pixels lost to rounding go to the star columns from the left, so they fill the area.
        for (int c = 0; c <= lastStar && given < remaining; ++c) {
            if (weights[c] > 0) {
                ++widths[c];
                ++given;
            }
        }
    }
    mLayingOut = true;
    // A header that draws finds each resized section's place on screen, which costs a walk over
    // the sections before it: thousands of columns would take time square in their number.
    // Updates already off (a page panel switching pages turns them off for its pages) are left
    // to whoever turned them off: setting them back here would keep them off for good.
    QHeaderView* header = horizontalHeader();
    const bool drawing = header->updatesEnabled();
    if (drawing)
        header->setUpdatesEnabled(false);
    for (int c = 0; c < count; ++c)
        header->resizeSection(c, widths[c]);
    if (drawing)
        header->setUpdatesEnabled(true);
    mLayingOut = false;
}

void ListBox::columnResizedByUser(int column, int newSize)
{
    // Resizes made by layoutColumns itself are ignored, as are sections outside the column count.
    if (mLayingOut || column < 0 || column >= ColumnCount())
        return;
    // A column the user sized keeps that width when the list is laid out again.
    QStringList entries
        = mColumnWidths.isEmpty() ? QStringList() : mColumnWidths.split(QLatin1Char(','));
    while (entries.size() <= column)
        entries.append(QString());
    // The entry becomes plain pixels, replacing any star or percentage. With "*,*", a user drag of
    // column 2 to 80 pixels gives "*,*,80".
    entries[column] = QString::number(newSize);
    mColumnWidths = entries.join(QLatin1Char(','));
}

// --- Selection -----------------------------------------------------------------------------

bool ListBox::Selected(int row) const
{
    mModel->checkRow(row);
    // Flushes so the row exists in the view's model. With no columns there is no index to select,
    // so the row reads as unselected.
    flushRows();
    if (ColumnCount() == 0)
        return false;
    return selectionModel()->isSelected(mModel->index(row, 0));
}

void ListBox::setSelected(int row, bool selected)
{
    mModel->checkRow(row);
    flushRows();
    if (ColumnCount() == 0)
        return;
    QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
    // In single selection a new selection replaces the old one; otherwise the row is added to
    // those already selected.
    if (!selected)
        flags |= QItemSelectionModel::Deselect;
    else if (mSelectionType == SelectionTypes::Single)
        flags |= QItemSelectionModel::ClearAndSelect;
    else
        flags |= QItemSelectionModel::Select;
    selectionModel()->select(mModel->index(row, 0), flags);
}

std::vector<bool> ListBox::SelectedRows() const
{
    flushRows();
    std::vector<bool> flags(ListCount(), false);
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        // With row selection each range spans every column, so only ranges that start at column 0
        // are counted; this counts each row once.
        if (range.left() > 0)
            continue;
        for (int r = std::max(0, range.top()); r <= range.bottom() && r < ListCount(); ++r)
            flags[r] = true;
    }
    return flags;
}

int ListBox::SelCount() const
{
    const auto flags = SelectedRows();
    return static_cast<int>(std::count(flags.begin(), flags.end(), true));
}

int ListBox::ListIndex() const
{
    const auto flags = SelectedRows();
    const auto it = std::find(flags.begin(), flags.end(), true);
    // The first selected row, or -1 when none is selected.
    return it == flags.end() ? -1 : static_cast<int>(it - flags.begin());
}

void ListBox::setListIndex(int row)
{
    flushRows();
    if (row < 0) {
        selectionModel()->clearSelection();
        return;
    }
    mModel->checkRow(row);
    if (ColumnCount() == 0)
        return;
    const QModelIndex index = mModel->index(row, 0);
    // The current index is moved without touching the selection, so keyboard moves then start from
    // this row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    selectionModel()->select(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void ListBox::setRowSelectionType(SelectionTypes type)
{
    mSelectionType = type;
    // Any type other than Single gives extended selection.
    setSelectionMode(type == SelectionTypes::Single ? QAbstractItemView::SingleSelection
                                                    : QAbstractItemView::ExtendedSelection);
}

void ListBox::setSelectedRows(const std::vector<bool>& flags)
{
    flushRows();
    if (ColumnCount() == 0)
        return;
    QItemSelection selection;
    const int count = std::min(static_cast<int>(flags.size()), ListCount());
    // Runs of flagged rows become one range each, so flags 1,1,0,1 give rows 0 to 1 and row 3.
    // ClearAndSelect drops every earlier selection, including rows past the end of flags.
    for (int r = 0; r < count;) {
        if (!flags[r]) {
            ++r;
            continue;
        }
        int end = r;
        while (end + 1 < count && flags[end + 1])
            ++end;
        selection.select(mModel->index(r, 0), mModel->index(end, ColumnCount() - 1));
        r = end + 1;
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// --- Appearance ----------------------------------------------------------------------------

void ListBox::setDefaultRowHeight(int height)
{
    // Any negative height becomes -1, which means a height worked out from the font.
    mDefaultRowHeight = height < 0 ? -1 : height;
    applyRowHeight();
}

int ListBox::RowHeight() const
{
    if (mDefaultRowHeight >= 0)
        return mDefaultRowHeight;
    // The font height plus 4, but never under 18. A font 13 high gives 18, and one 16 high gives
    // 20.
    return std::max(18, QFontMetrics(ListFont()).height() + 4);
}

void ListBox::applyRowHeight()
{
    verticalHeader()->setDefaultSectionSize(std::max(1, RowHeight()));
}

void ListBox::setFontName(const QString& name)
{
    mFontName = name;
    applyFont();
}

void ListBox::setFontSize(double points)
{
    mFontSize = points;
    applyFont();
}

void ListBox::setBold(bool bold)
{
    mBold = bold;
    applyFont();
}

QFont ListBox::ListFont() const
{
    QFont font = QApplication::font();
    // "System" in any case, or an empty name, keeps the application's font family.
    if (mFontName.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0
        && !mFontName.isEmpty())
        font.setFamilies({ mFontName });
    if (mFontSize > 0)
        font.setPointSizeF(mFontSize);
    font.setBold(mBold);
    return font;
}

void ListBox::applyFont()
{
    setFont(ListFont());
    applyRowHeight();
}

void ListBox::setHasVerticalScrollbar(bool has)
{
    mHasVerticalScrollbar = has;
    // When enabled, the scroll bar appears only when the content needs it.
    setVerticalScrollBarPolicy(has ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void ListBox::setHasHorizontalScrollbar(bool has)
{
    mHasHorizontalScrollbar = has;
    setHorizontalScrollBarPolicy(has ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

int ListBox::ScrollPositionX() const
{
    return horizontalScrollBar()->value();
}

void ListBox::setScrollPositionX(int pixels)
{
    horizontalScrollBar()->setValue(pixels);
}

int ListBox::ScrollPosition() const
{
    flushRows();
    return verticalScrollBar()->value();
}

void ListBox::setScrollPosition(int row)
{
    flushRows();
    // Because the list scrolls per item, this value is a row index, not pixels.
    verticalScrollBar()->setValue(row);
}

// --- Geometry ------------------------------------------------------------------------------

int ListBox::Left() const
{
    // The position relative to the top-level window; a list that is its own window is at 0.
    return window() == this ? 0 : mapTo(window(), QPoint(0, 0)).x();
}

int ListBox::Top() const
{
    return window() == this ? 0 : mapTo(window(), QPoint(0, 0)).y();
}

QPoint ListBox::listPoint(const QPoint& viewportPoint) const
{
    // List coordinates include the heading, so a viewport point moves down by the header height.
    return QPoint(viewportPoint.x(), viewportPoint.y() + HeaderHeight());
}

int ListBox::RowFromXY(int x, int y) const
{
    flushRows();
    // The inverse of listPoint. With a 20-pixel header, y 25 is viewport y 5, and points on the
    // heading or outside the viewport's width give -1.
    const int viewY = y - HeaderHeight();
    if (viewY < 0 || x < 0 || x >= viewport()->width())
        return -1;
    return rowAt(viewY);
}

int ListBox::ColumnFromXY(int x, int y) const
{
    if (y < 0 || y >= HeaderHeight() + viewport()->height())
        return -1;
    return columnAt(x);
}

// --- Editing -------------------------------------------------------------------------------

void ListBox::EditCell(int row, int column)
{
    // Both indices are checked, and rows are flushed so the index exists in the view. Any earlier
    // editor is committed and closed before the new one opens.
    mModel->checkRow(row);
    mModel->checkColumn(column);
    flushRows();
    closeActiveEditor();
    const QModelIndex index = mModel->index(row, column);
    scrollTo(index);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    // edit() has the delegate create the editor, whose editorOpened sets mActiveEditor before the
    // check below.
    edit(index);
    if (mActiveEditor) {
        mActiveEditor->setFocus(Qt::OtherFocusReason);
        mActiveEditor->selectAll();
    }
}

void ListBox::editorOpened(QLineEdit* editor, int row, int column)
{
    mActiveEditor = editor;
    mEditRow = row;
    mEditColumn = column;
    // Editors the view drops without closing them (rows removed) still end the edit.
    connect(editor, &QObject::destroyed, this, [this, editor] {
        if (mActiveEditor == nullptr || mActiveEditor == editor)
            editorClosed();
    });
}

void ListBox::commitEdit(int row, int column, const QString& text)
{
    if (row < 0 || row >= ListCount() || column < 0 || column >= ColumnCount())
        return;
    if (mModel->cellView(row, column) == text)
        return;
    mModel->setCell(row, column, text);
    guarded("ListBox.CellTextChange", [&] { Event_CellTextChange(row, column); });
}

void ListBox::editorClosed()
{
    // Only one tracked edit raises CellLostFocus, so the several ways an editor can end it do not
    // raise the event twice.
    if (mEditRow < 0)
        return;
    const int row = mEditRow;
    const int column = mEditColumn;
    // The state is cleared before the hook runs, so a hook that opens another editor keeps it.
    mEditRow = -1;
    mEditColumn = -1;
    mActiveEditor = nullptr;
    guarded("ListBox.CellLostFocus", [&] { Event_CellLostFocus(row, column); });
}

void ListBox::editorTab(bool backwards)
{
    if (mEditRow < 0)
        return;
    tabFromEditor(mEditRow, mEditColumn, backwards);
}

void ListBox::tabFromEditor(int, int, bool)
{
    // This implementation ignores the row, column and direction: it closes the editor and gives
    // the focus back to the list.
    closeActiveEditor();
    setFocus(Qt::TabFocusReason);
}

void ListBox::closeActiveEditor()
{
    if (QLineEdit* editor = mActiveEditor) {
        // The text is committed first, because closeEditor alone would drop it.
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    // Calling the view's closeEditor directly does not emit the delegate's signal, so the edit is
    // ended here.
    editorClosed();
}

// --- Painting ------------------------------------------------------------------------------

void ListBox::Invalidate()
{
    viewport()->update();
}

void ListBox::InvalidateCell(int row, int column)
{
    flushRows();
    if (row < 0 || row >= ListCount())
        return;
    // A negative column repaints the whole row, while a row or column out of range repaints
    // nothing.
    if (column < 0) {
        viewport()->update(QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row)));
        return;
    }
    if (column < ColumnCount())
        viewport()->update(visualRect(mModel->index(row, column)));
}

void ListBox::paintCell(QPainter* painter, const QRect& rect, int row, int column, bool selected)
{
    painter->save();
    // Clipping and translating let hooks draw in cell coordinates from (0, 0) without spilling
    // into neighbouring cells; restore() at the end undoes both.
    painter->setClipRect(rect);
    painter->translate(rect.topLeft());
    const int w = rect.width();
    const int h = rect.height();
    const QPalette::ColorGroup group = isActiveWindow() ? QPalette::Active : QPalette::Inactive;

    bool backgroundDone = false;
    {
        // The Graphics is scoped so it is gone before the painter is used directly again.
        Graphics g(painter, w, h);
        g.setTextFont(mFontName);
        g.setTextSize(mFontSize);
        g.setBold(mBold);
        guarded("ListBox.CellBackgroundPaint",
            [&] { backgroundDone = Event_CellBackgroundPaint(g, row, column); });
    }
    // A background hook that returns true also takes over the selection fill.
    if (!backgroundDone && selected)
        painter->fillRect(QRect(0, 0, w, h), palette().color(group, QPalette::Highlight));

    const QFont font = ListFont();
    const QFontMetrics metrics(font);
    int x = kTextInset;
    // Only column 0 shows the row picture, centred vertically, with the text pushed to its right.
    if (column == 0) {
        const QImage picture = mModel->rowPicture(row);
        if (!picture.isNull()) {
            painter->drawImage(QPoint(x, (h - picture.height()) / 2), picture);
            x += picture.width() + kTextInset;
        }
    }
    if (column < static_cast<int>(mColumnTypes.size())
        && mColumnTypes[column] == ColumnTypes::CheckBox) {
        QStyleOptionButton box;
        // The box is at most 16 pixels and two pixels shorter than the row, so a row 18 high gets
        // 16 and a row 12 high gets 10.
        const int side = std::min(h - 2, 16);
        box.rect = QRect(x, (h - side) / 2, side, side);
        box.state = QStyle::State_Enabled
            | (mModel->cellCheck(row, column) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
        x += side + kTextInset;
    }
    // Centres the font's height in the cell. With h 18, height 13 and ascent 10, the baseline is 2
    // + 10 = 12.
    const int baseline = (h - metrics.height()) / 2 + metrics.ascent();

    bool textDone = false;
    {
        Graphics g(painter, w, h);
        g.setTextFont(mFontName);
        g.setTextSize(mFontSize);
        g.setBold(mBold);
        g.setForeColor(
            palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        guarded("ListBox.CellTextPaint",
            [&] { textDone = Event_CellTextPaint(g, row, column, x, baseline); });
    }
    if (!textDone) {
        QString scratch;
        const QString text = ShownLine(row, column, scratch).toString();
        painter->setFont(font);
        painter->setPen(
            palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        // The first line is elided to the width left after the picture, the box and the right
        // inset.
        painter->drawText(
            x, baseline, metrics.elidedText(text, Qt::ElideRight, w - x - kTextInset));
    }
    painter->restore();
}

// --- Mouse ---------------------------------------------------------------------------------

bool ListBox::pressReachesList(QMouseEvent* event, bool doubleClick)
{
    // A hook may destroy the list, so self is checked after each one and a gone list stops all
    // further handling.
    const QPointer<ListBox> self(this);
    const QPoint viewportPoint = event->position().toPoint();
    const QPoint point = listPoint(viewportPoint);
    // Records whether this press is a right click, for hooks that ask.
    mContextualClick = event->button() == Qt::RightButton;
    bool consumed = false;
    guarded("ListBox.MouseDown", [&] { consumed = Event_MouseDown(point.x(), point.y()); });
    if (!self)
        return false;
    // CellClick is raised only when MouseDown did not take the press and the point is over a cell.
    if (!consumed) {
        const QModelIndex index = indexAt(viewportPoint);
        if (index.isValid()) {
            guarded("ListBox.CellClick", [&] {
                consumed = Event_CellClick(index.row(), index.column(), point.x(), point.y());
            });
            if (!self)
                return false;
        }
    }
    if (consumed) {
        // A press taken by a hook also swallows its move handling and its release, and can start
        // no row drag.
        mSwallowRelease = true;
        mPressRow = -1;
        event->accept();
        return false;
    }
    const QModelIndex index = indexAt(viewportPoint);
    mPressRow = index.isValid() ? index.row() : -1;
    // The row and position are kept so a later move can tell when to start a drag.
    mPressPos = viewportPoint;
    Q_UNUSED(doubleClick);
    return true;
}

void ListBox::mousePressEvent(QMouseEvent* event)
{
    flushRows();
    // Cleared for every new press, so a swallow never outlives the press that caused it.
    mSwallowRelease = false;
    if (pressReachesList(event, false))
        QTableView::mousePressEvent(event);
}

void ListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    flushRows();
    mSwallowRelease = false;
    const QPointer<ListBox> self(this);
    if (pressReachesList(event, true))
        QTableView::mouseDoubleClickEvent(event);
    // DoubleClick is raised even when a hook has taken the press.
    if (self)
        guarded("ListBox.DoubleClick", [&] { Event_DoubleClick(); });
}

void ListBox::mouseMoveEvent(QMouseEvent* event)
{
    const QPointer<ListBox> self(this);
    const QPoint viewportPoint = event->position().toPoint();
    const QPoint point = listPoint(viewportPoint);
    guarded("ListBox.MouseMove", [&] { Event_MouseMove(point.x(), point.y()); });
    if (!self || mSwallowRelease)
        return;
    // A row drag starts only with the left button held, dragging allowed, a valid pressed row, and
    // a move of at least the platform's drag distance.
    if (event->buttons().testFlag(Qt::LeftButton) && mAllowRowDragging && mPressRow >= 0
        && mPressRow < ListCount()
        && (viewportPoint - mPressPos).manhattanLength() >= QApplication::startDragDistance()) {
        const int row = mPressRow;
        // Cleared so that one press starts at most one drag.
        mPressRow = -1;
        DragItem item;
        bool start = false;
        guarded("ListBox.DragRow", [&] { start = Event_DragRow(item, row); });
        // The drag starts only when the hook agrees and supplies text.
        if (self && start && item.TextAvailable) {
            auto* mime = new QMimeData;
            mime->setText(item.Text);
            auto* drag = new QDrag(this);
            drag->setMimeData(mime);
            execDrag(drag);
            drag->deleteLater();
        }
        return;
    }
    QTableView::mouseMoveEvent(event);
}

Qt::DropAction ListBox::execDrag(QDrag* drag)
{
    // Offers copy or move with copy as the default, and blocks until the drag ends.
    return drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}

void ListBox::mouseReleaseEvent(QMouseEvent* event)
{
    mPressRow = -1;
    if (mSwallowRelease) {
        mSwallowRelease = false;
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

void ListBox::enterEvent(QEnterEvent* event)
{
    QTableView::enterEvent(event);
    guarded("ListBox.MouseEnter", [&] { Event_MouseEnter(); });
}

void ListBox::leaveEvent(QEvent* event)
{
    QTableView::leaveEvent(event);
    guarded("ListBox.MouseExit", [&] { Event_MouseExit(); });
}

bool ListBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress
            || event->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint p = mouse->position().toPoint();
            // Header presses are given to MouseDown in the header viewport's coordinates. A hook
            // that takes one returns true, so the header does not see the click and does not sort.
            mContextualClick = mouse->button() == Qt::RightButton;
            bool consumed = false;
            guarded("ListBox.MouseDown", [&] { consumed = Event_MouseDown(p.x(), p.y()); });
            if (consumed)
                return true;
        }
    } else if (watched == viewport() && event->type() == QEvent::Resize) {
        // Lays the columns out again only when the viewport's width has changed.
        if (viewport()->width() != mLastLayoutWidth)
            layoutColumns();
    }
    return QTableView::eventFilter(watched, event);
}

// --- Drag and drop -------------------------------------------------------------------------

void ListBox::AcceptTextDrop()
{
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
}

void ListBox::setAllowRowDragging(bool allow)
{
    mAllowRowDragging = allow;
}

void ListBox::dragEnterEvent(QDragEnterEvent* event)
{
    // Only drags that carry text are accepted.
    if (event->mimeData() && event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListBox::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData() && event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void ListBox::dropEvent(QDropEvent* event)
{
    if (!event->mimeData() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    DragItem item;
    item.setText(event->mimeData()->text());
    // The drop point is given in the window's coordinates.
    const QPoint inWindow = viewport()->mapTo(window(), event->position().toPoint());
    item.DropLeft = inWindow.x();
    item.DropTop = inWindow.y();
    // The action is read before acceptProposedAction, which sets the drop action to the proposed
    // one.
    const int action = static_cast<int>(event->dropAction());
    event->acceptProposedAction();
    guarded("ListBox.DropObject", [&] { Event_DropObject(item, action); });
}

// --- Sorting -------------------------------------------------------------------------------

int ListBox::MarkedHeading() const
{
    return mModel->markedHeading();
}

void ListBox::setMarkedHeading(int column)
{
    const QPalette& colours = palette();
    // The marking colours are taken from the Active palette group whatever the window's state.
    mModel->setMarkedHeading(column, colours.brush(QPalette::Active, QPalette::Highlight),
        colours.brush(QPalette::Active, QPalette::HighlightedText));
}

void ListBox::setHeadingClickSorts(bool sorts)
{
    mHeadingClickSorts = sorts;
}

void ListBox::setHeadingIndex(int column)
{
    mHeadingIndex = column;
}

void ListBox::headingClicked(int column)
{
    if (!mHeadingClickSorts || column < 0 || column >= ColumnCount())
        return;
    // Clicking the sorted column again flips the direction, while a new column starts ascending.
    if (mHeadingIndex == column)
        mSortAscending = !mSortAscending;
    else
        mSortAscending = true;
    mHeadingIndex = column;
    Sort();
}

int ListBox::compareRows(int row1, int row2, int column)
{
    int result = 0;
    bool handled = false;
    guarded(
        "ListBox.CompareRows", [&] { handled = Event_CompareRows(row1, row2, column, result); });
    // Without a handling hook, rows compare by cell text ignoring case.
    if (!handled) {
        QString scratch1, scratch2;
        result = mModel->cellView(row1, column, scratch1)
                     .compare(mModel->cellView(row2, column, scratch2), Qt::CaseInsensitive);
    }
    return sign(result);
}

void ListBox::Sort()
{
    const int column = mHeadingIndex;
    if (column < 0 || column >= ColumnCount())
        return;
    flushRows();
    // The editor is closed and the selection read before any row moves, so both refer to the old
    // row order.
    closeActiveEditor();
    const std::vector<bool> selected = SelectedRows();
    std::vector<int> order(ListCount());
    std::iota(order.begin(), order.end(), 0);
    // The hook sees the rows' indices before anything moves.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int r = compareRows(a, b, column);
        return mSortAscending ? r < 0 : r > 0;
    });
    mModel->reorderRows(order);
    std::vector<bool> moved(order.size(), false);
    // order[i] is the old index of the row now at i, so each selection flag follows its row.
    for (size_t i = 0; i < order.size(); ++i)
        moved[i] = selected[order[i]];
    setSelectedRows(moved);
    horizontalHeader()->setSortIndicatorShown(true);
    horizontalHeader()->setSortIndicator(
        column, mSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// --- Open, show, resize --------------------------------------------------------------------

void ListBox::RaiseOpen()
{
    if (mOpened)
        return;
    // The flag is set before the hook runs, so Open is raised at most once even if the hook shows
    // the list again.
    mOpened = true;
    guarded("ListBox.Open", [&] { Event_Open(); });
}

void ListBox::flushRows() const
{
    mModel->flush();
}

void ListBox::showEvent(QShowEvent* event)
{
    // Rows are flushed before the view shows so that it sees them, and columns are laid out after
    // Open at the width the list now has.
    flushRows();
    QTableView::showEvent(event);
    RaiseOpen();
    layoutColumns();
}

void ListBox::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (viewport()->width() != mLastLayoutWidth)
        layoutColumns();
}

// --- Default hooks: the bound handler, if any ------------------------------------------------

void ListBox::Event_Open()
{
    // Each default hook calls its bound handler when one is set. The hooks that return a bool
    // return false when none is bound, so the list goes on with its own handling.
    if (handlers.Open)
        handlers.Open(*this);
}

bool ListBox::Event_CellClick(int row, int column, int x, int y)
{
    return handlers.CellClick && handlers.CellClick(*this, row, column, x, y);
}

void ListBox::Event_CellLostFocus(int row, int column)
{
    if (handlers.CellLostFocus)
        handlers.CellLostFocus(*this, row, column);
}

bool ListBox::Event_CellBackgroundPaint(Graphics& g, int row, int column)
{
    return handlers.CellBackgroundPaint && handlers.CellBackgroundPaint(*this, g, row, column);
}

bool ListBox::Event_CellTextPaint(Graphics& g, int row, int column, int x, int y)
{
    return handlers.CellTextPaint && handlers.CellTextPaint(*this, g, row, column, x, y);
}

void ListBox::Event_CellTextChange(int row, int column)
{
    if (handlers.CellTextChange)
        handlers.CellTextChange(*this, row, column);
}

void ListBox::Event_DropObject(const DragItem& item, int action)
{
    if (handlers.DropObject)
        handlers.DropObject(*this, item, action);
}

bool ListBox::Event_DragRow(DragItem& item, int row)
{
    return handlers.DragRow && handlers.DragRow(*this, item, row);
}

bool ListBox::Event_MouseDown(int x, int y)
{
    return handlers.MouseDown && handlers.MouseDown(*this, x, y);
}

void ListBox::Event_DoubleClick()
{
    if (handlers.DoubleClick)
        handlers.DoubleClick(*this);
}

bool ListBox::Event_CompareRows(int row1, int row2, int column, int& result)
{
    return handlers.CompareRows && handlers.CompareRows(*this, row1, row2, column, result);
}

void ListBox::Event_MouseEnter()
{
    if (handlers.MouseEnter)
        handlers.MouseEnter(*this);
}

void ListBox::Event_MouseMove(int x, int y)
{
    if (handlers.MouseMove)
        handlers.MouseMove(*this, x, y);
}

void ListBox::Event_MouseExit()
{
    if (handlers.MouseExit)
        handlers.MouseExit(*this);
}

void ListBox::Event_Change()
{
    if (handlers.Change)
        handlers.Change(*this);
}
