/*
 * Implements a Qt table model over a vector of rows, each holding packed cell texts, a list-unique
 * id, a tag and optional extras. Stored rows and columns may run ahead of what the view has been
 * told (mAnnouncedRows, mAnnouncedColumns); flush() and flushColumns() send the held-back insert
 * signals, and structural changes flush first so their begin/end signals name positions the view
 * already knows. Three lookups are built lazily in mutable members: row by id, row by case-folded
 * text of one column, and columns by case-folded heading. Inserting, removing or moving rows drops
 * the first two through rowsMoved(), and headingsRebuilt() drops the third. A row's tag can be
 * deferred: a marker variant stands in it until rowTag() runs the maker.
 */
#include "platform/ui/ListBoxModel.h"

#include "platform/base/Exceptions.h"

#include <algorithm>

namespace
{

// Stands in a row's tag until the tag is first read.
struct TagMadeOnRead {
};

// Only the type is compared, since the marker carries no data.
bool isMadeOnRead(const QVariant& tag)
{
    return tag.metaType() == QMetaType::fromType<TagMadeOnRead>();
}

} // namespace

// A row whose extras hold only invalid tags, false checks and no picture counts as empty;
// setCellTag uses this to free the extras.
bool ListBoxRowExtras::isEmpty() const
{
    return picture.isNull() && std::all_of(cellTags.begin(), cellTags.end(), [](const QVariant& v) {
        return !v.isValid();
    }) && std::none_of(cellChecks.begin(), cellChecks.end(), [](bool b) { return b; });
}

ListBoxRowExtras& ListBoxRow::ensureExtras()
{
    if (!extras)
        extras = std::make_unique<ListBoxRowExtras>();
    return *extras;
}

ListBoxModel::ListBoxModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

ListBoxModel::~ListBoxModel() = default;

int ListBoxModel::rowCount(const QModelIndex& parent) const
{
    // Only announced rows are reported, so rows appended with defer stay invisible to the view
    // until flush(); a valid parent is a cell and has no children.
    return parent.isValid() ? 0 : mAnnouncedRows;
}

int ListBoxModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : mAnnouncedColumns;
}

QVariant ListBoxModel::data(const QModelIndex& index, int role) const
{
    // Bounds are the announced counts, not the stored ones: cell() would accept a pending row
    // because checkRow() checks against storage.
    if (!index.isValid() || index.row() >= mAnnouncedRows || index.column() >= mAnnouncedColumns)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell(index.row(), index.column());
    return {};
}

QVariant ListBoxModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Headings are answered for every stored column, even ones the view has not been told of yet.
    if (orientation != Qt::Horizontal || section < 0 || section >= mColumnCount)
        return {};
    if (role == Qt::DisplayRole)
        return mHeadings.value(section);
    if (section == mMarkedHeading && role == Qt::BackgroundRole)
        return mMarkBackground;
    if (section == mMarkedHeading && role == Qt::ForegroundRole)
        return mMarkText;
    return {};
}

void ListBoxModel::setMarkedHeading(int column, const QBrush& background, const QBrush& text)
{
    const int before = mMarkedHeading;
    // A column outside the stored range clears the mark. Both the old and the new column are
    // signalled so the old mark is repainted away. Only announced columns are signalled: before 2,
    // new 5, with 4 announced, signals section 2 only.
    mMarkedHeading = column >= 0 && column < mColumnCount ? column : -1;
    mMarkBackground = background;
    mMarkText = text;
    for (int changed : { before, mMarkedHeading })
        if (changed >= 0 && changed < mAnnouncedColumns)
            emit headerDataChanged(Qt::Horizontal, changed, changed);
}

Qt::ItemFlags ListBoxModel::flags(const QModelIndex& index) const
{
    // The root index (an invalid index) accepts drops; every cell is enabled, selectable and
    // editable.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

void ListBoxModel::checkRow(int row) const
{
    if (row < 0 || row >= storedRowCount())
        throw OutOfBoundsException(
            QStringLiteral("Row %1 is outside the list (%2 rows)").arg(row).arg(storedRowCount()));
}

void ListBoxModel::checkColumn(int column) const
{
    if (column < 0 || column >= mColumnCount)
        throw OutOfBoundsException(QStringLiteral("Column %1 is outside the list (%2 columns)")
                                       .arg(column)
                                       .arg(mColumnCount));
}

void ListBoxModel::setColumnCount(int count, bool defer)
{
    // Growing with defer adds storage without signals and leaves mAnnouncedColumns behind;
    // otherwise earlier deferred columns are flushed first so the insert starts at the announced
    // count. Shrinking always flushes first, so the removal range names known columns.
    count = std::max(0, count);
    if (count == mColumnCount)
        return;
    ++mHeadingsRevision;
    if (count > mColumnCount) {
        const int first = mColumnCount;
        if (!defer) {
            flushColumns();
            beginInsertColumns(QModelIndex(), first, count - 1);
        }
        mColumnCount = count;
        while (mHeadings.size() < count)
            mHeadings.append(QString());
        mColumnTags.resize(count);
        for (int c = first; c < count; ++c) {
            // Each new id is greater than all earlier ones, so mColumnIds stays ascending for
            // columnWithId's binary search.
            mColumnIds.push_back(++mLastColumnId);
            // Does nothing unless findHeading has built the heading index; once built, the new
            // empty heading joins it.
            indexHeading(c);
        }
        if (!defer) {
            mAnnouncedColumns = count;
            endInsertColumns();
        }
        emit storedHeadingsChanged(first, count - 1);
        return;
    }
    flushColumns();
    const int last = mColumnCount - 1;
    beginRemoveColumns(QModelIndex(), count, mColumnCount - 1);
    mColumnCount = count;
    mAnnouncedColumns = count;
    mHeadings.resize(count);
    mColumnTags.resize(count);
    mColumnIds.resize(count);
    // Columns above count left the heading index; it is rebuilt on the next findHeading.
    headingsRebuilt();
    // The row-by-text index belongs to a removed column and must not answer again.
    if (mRowsByTextColumn >= count)
        mRowsByTextColumn = -1;
    // Cells of removed columns go with them; a column added later starts empty.
    for (ListBoxRow& row : mRows) {
        row.cells.truncate(count);
        if (row.extras) {
            if (row.extras->cellTags.size() > static_cast<size_t>(count))
                row.extras->cellTags.resize(count);
            if (row.extras->cellChecks.size() > static_cast<size_t>(count))
                row.extras->cellChecks.resize(count);
        }
    }
    endRemoveColumns();
    emit storedHeadingsChanged(count, last);
}

void ListBoxModel::flushColumns()
{
    if (mAnnouncedColumns >= mColumnCount)
        return;
    beginInsertColumns(QModelIndex(), mAnnouncedColumns, mColumnCount - 1);
    mAnnouncedColumns = mColumnCount;
    endInsertColumns();
}

void ListBoxModel::announceHeadings(int first, int last)
{
    // The view hears only of announced columns; storedHeadingsChanged gets the full range. For
    // example, first 3, last 7 with 5 announced gives headerDataChanged for 3 to 4 and
    // storedHeadingsChanged for 3 to 7.
    last = std::min(last, mAnnouncedColumns - 1);
    if (first <= last)
        emit headerDataChanged(Qt::Horizontal, first, last);
    emit storedHeadingsChanged(first, last);
}

void ListBoxModel::reserveRows(int count)
{
    if (count > 0)
        mRows.reserve(mRows.size() + size_t(count));
}

int ListBoxModel::appendRow(ListBoxCells cells, bool defer)
{
    // Cells beyond the column count are dropped so a row never stores more than the list shows.
    cells.truncate(mColumnCount);
    const int row = storedRowCount();
    // try_emplace keeps an earlier row with the same folded text as the answer, matching
    // findRowIgnoringCase's first-row rule; the index survives appends.
    if (mRowsByTextColumn >= 0)
        mRowsByText.try_emplace(cells.text(mRowsByTextColumn).toCaseFolded(), row);
    // Appended ids stay ascending, but a built id table lacks the new row.
    mRowsByIdValid = false;
    if (defer) {
        newRow().cells = std::move(cells);
        return row;
    }
    // Pending rows are announced first so the new row's insert position equals mAnnouncedRows.
    flush();
    beginInsertRows(QModelIndex(), row, row);
    newRow().cells = std::move(cells);
    mAnnouncedRows = storedRowCount();
    endInsertRows();
    return row;
}

ListBoxRow& ListBoxModel::newRow()
{
    ListBoxRow& row = mRows.emplace_back();
    // Ids start at 1, leaving 0 free as the no-row value.
    row.id = ++mLastRowId;
    return row;
}

void ListBoxModel::rowsMoved()
{
    mRowsByIdValid = false;
    mRowsByText.clear();
    mRowsByTextColumn = -1;
}

// Flushes first so the insert position refers to rows the view knows.
void ListBoxModel::insertRow(int row, const std::vector<QString>& cells)
{
    flush();
    row = std::clamp(row, 0, storedRowCount());
    ListBoxRow inserted;
    inserted.cells = ListBoxCells(cells);
    inserted.cells.truncate(mColumnCount);
    inserted.id = ++mLastRowId;
    // The new id is the largest, so placing it before the end breaks ascending order and rowWithId
    // falls back to its sorted table.
    if (row < storedRowCount())
        mRowIdsAscending = false;
    rowsMoved();
    beginInsertRows(QModelIndex(), row, row);
    mRows.insert(mRows.begin() + row, std::move(inserted));
    mAnnouncedRows = storedRowCount();
    endInsertRows();
}

void ListBoxModel::removeRow(int row)
{
    // An out-of-range row throws before any state or signal changes.
    checkRow(row);
    flush();
    rowsMoved();
    beginRemoveRows(QModelIndex(), row, row);
    mRows.erase(mRows.begin() + row);
    mAnnouncedRows = storedRowCount();
    endRemoveRows();
}

void ListBoxModel::removeRows(const std::vector<bool>& remove)
{
    flush();
    bool any = false;
    // Flags beyond the stored rows are ignored, and rows past the end of remove are kept; with
    // nothing flagged there is no reset.
    for (size_t i = 0; i < remove.size() && i < mRows.size(); ++i)
        any = any || remove[i];
    if (!any)
        return;
    rowsMoved();
    beginResetModel();
    size_t out = 0;
    // Compacts in place, keeping survivor order, so ascending ids stay ascending.
    for (size_t i = 0; i < mRows.size(); ++i) {
        if (i < remove.size() && remove[i])
            continue;
        if (out != i)
            mRows[out] = std::move(mRows[i]);
        ++out;
    }
    mRows.resize(out);
    mAnnouncedRows = storedRowCount();
    endResetModel();
}

void ListBoxModel::removeAllRows()
{
    rowsMoved();
    mRowIdsAscending = true;
    beginResetModel();
    mRows.clear();
    // Releases the row vector's memory, not just its contents.
    mRows.shrink_to_fit();
    mAnnouncedRows = 0;
    endResetModel();
}

// The column count does not change, so cells of column and right of it are reported changed rather
// than removed and inserted.
void ListBoxModel::shiftColumnsLeft(int column)
{
    checkColumn(column);
    flushColumns();
    for (ListBoxRow& row : mRows) {
        row.cells.erase(column);
        if (row.extras && static_cast<size_t>(column) < row.extras->cellTags.size())
            row.extras->cellTags.erase(row.extras->cellTags.begin() + column);
    }
    mHeadings.removeAt(column);
    mHeadings.append(QString());
    ++mHeadingsRevision;
    mColumnTags.erase(mColumnTags.begin() + column);
    mColumnTags.emplace_back();
    // The column's cells are gone; the emptied last column is a new one.
    mColumnIds.erase(mColumnIds.begin() + column);
    // The erased id leaves the rest ascending; the new last column gets a fresh larger id.
    mColumnIds.push_back(++mLastColumnId);
    headingsRebuilt();
    if (mRowsByTextColumn >= column)
        mRowsByTextColumn = -1;
    if (mAnnouncedRows > 0)
        emit dataChanged(index(0, column), index(mAnnouncedRows - 1, mColumnCount - 1));
    announceHeadings(column, mColumnCount - 1);
}

// Each entry of order is used as an index into mRows without checks and each row is moved out
// once, so order must list every row exactly once.
void ListBoxModel::reorderRows(const std::vector<int>& order)
{
    flush();
    std::vector<ListBoxRow> sorted;
    sorted.reserve(mRows.size());
    for (int from : order)
        sorted.push_back(std::move(mRows[from]));
    rowsMoved();
    // Ascending ids are recomputed, so a sort back into creation order restores the binary search
    // in rowWithId.
    mRowIdsAscending = std::is_sorted(sorted.begin(), sorted.end(),
        [](const ListBoxRow& a, const ListBoxRow& b) { return a.id < b.id; });
    beginResetModel();
    mRows = std::move(sorted);
    endResetModel();
}

void ListBoxModel::flush()
{
    // Normally stored rows are ahead of announced ones, e.g. 10 announced and 250 stored gives one
    // insert of rows 10 to 249. Announcing more than stored is repaired by a reset.
    const int stored = storedRowCount();
    if (mAnnouncedRows == stored)
        return;
    if (mAnnouncedRows > stored) {
        beginResetModel();
        mAnnouncedRows = stored;
        endResetModel();
        return;
    }
    // One announcement for the whole batch: the view sizes its rows once.
    beginInsertRows(QModelIndex(), mAnnouncedRows, stored - 1);
    mAnnouncedRows = stored;
    endInsertRows();
}

QString ListBoxModel::cell(int row, int column) const
{
    // Checks against stored rows, so pending rows can be read before flush().
    checkRow(row);
    checkColumn(column);
    return mRows[row].cells.text(column);
}

QStringView ListBoxModel::cellView(int row, int column) const
{
    checkRow(row);
    checkColumn(column);
    return mRows[row].cells.view(column);
}

QStringView ListBoxModel::cellView(int row, int column, QString& scratch, qsizetype longest) const
{
    checkRow(row);
    checkColumn(column);
    return mRows[row].cells.view(column, scratch, longest);
}

void ListBoxModel::setCell(int row, int column, const QString& text)
{
    checkRow(row);
    checkColumn(column);
    ListBoxCells& cells = mRows[row].cells;
    // An empty text past the stored cells already reads empty, so nothing changes and nothing is
    // signalled.
    if (column >= cells.size() && text.isEmpty())
        return;
    // The row-by-text index cannot be patched for one cell, so it is dropped and rebuilt on the
    // next lookup.
    if (column == mRowsByTextColumn) {
        mRowsByText.clear();
        mRowsByTextColumn = -1;
    }
    cells.set(column, text);
    notifyCellChanged(row, column);
}

QVariant ListBoxModel::cellTag(int row, int column) const
{
    checkRow(row);
    checkColumn(column);
    const auto& extras = mRows[row].extras;
    if (!extras || static_cast<size_t>(column) >= extras->cellTags.size())
        return {};
    return extras->cellTags[column];
}

void ListBoxModel::setCellTag(int row, int column, const QVariant& tag)
{
    checkRow(row);
    checkColumn(column);
    ListBoxRow& r = mRows[row];
    // An invalid tag clears the slot; the extras are freed once nothing is left in them. Tags are
    // not shown, so no signal is sent.
    if (!tag.isValid()) {
        if (r.extras && static_cast<size_t>(column) < r.extras->cellTags.size()) {
            r.extras->cellTags[column] = QVariant();
            if (r.extras->isEmpty())
                r.extras.reset();
        }
        return;
    }
    auto& tags = r.ensureExtras().cellTags;
    if (static_cast<size_t>(column) >= tags.size())
        tags.resize(column + 1);
    tags[column] = tag;
}

bool ListBoxModel::cellCheck(int row, int column) const
{
    checkRow(row);
    checkColumn(column);
    const auto& extras = mRows[row].extras;
    return extras && static_cast<size_t>(column) < extras->cellChecks.size()
        && extras->cellChecks[column];
}

void ListBoxModel::setCellCheck(int row, int column, bool checked)
{
    checkRow(row);
    checkColumn(column);
    ListBoxRow& r = mRows[row];
    // Unchecking a row with no extras changes nothing; unchecking otherwise keeps the extras even
    // when all checks are false.
    if (!checked && !r.extras)
        return;
    auto& checks = r.ensureExtras().cellChecks;
    if (static_cast<size_t>(column) >= checks.size())
        checks.resize(column + 1);
    checks[column] = checked;
    notifyCellChanged(row, column);
}

QVariant ListBoxModel::rowTag(int row) const
{
    checkRow(row);
    if (isMadeOnRead(mRows[row].tag)) {
        // Cleared first: the maker may read and write the tag through the list.
        mRows[row].tag = QVariant();
        // The maker is copied so it may replace mRowTagMaker while it runs without destroying the
        // function being called.
        const std::function<void(int)> maker = mRowTagMaker;
        if (maker)
            maker(row);
    }
    return mRows[row].tag;
}

bool ListBoxModel::rowTagWaiting(int row) const
{
    checkRow(row);
    return isMadeOnRead(mRows[row].tag);
}

void ListBoxModel::setRowTagsOnFirstRead(std::function<void(int row)> maker)
{
    mRowTagMaker = std::move(maker);
    // Rows appended after this call start with an invalid tag and are not made on read. The loop
    // bound is read each pass, so a maker that appends rows makes the loop cover them too.
    const QVariant waiting = QVariant::fromValue(TagMadeOnRead());
    for (int row = 0; row < storedRowCount(); ++row) {
        if (!mRows[row].tag.isValid())
            mRows[row].tag = waiting;
        else if (!isMadeOnRead(mRows[row].tag) && mRowTagMaker)
            mRowTagMaker(row);
    }
}

void ListBoxModel::setRowTag(int row, const QVariant& tag)
{
    checkRow(row);
    mRows[row].tag = tag;
}

QImage ListBoxModel::rowPicture(int row) const
{
    checkRow(row);
    return mRows[row].extras ? mRows[row].extras->picture : QImage();
}

void ListBoxModel::setRowPicture(int row, const QImage& picture)
{
    checkRow(row);
    if (picture.isNull() && !mRows[row].extras)
        return;
    mRows[row].ensureExtras().picture = picture;
    // The picture change is reported as a change of the row's first cell.
    notifyCellChanged(row, 0);
}

QString ListBoxModel::heading(int column) const
{
    checkColumn(column);
    return mHeadings.value(column);
}

void ListBoxModel::setHeading(int column, const QString& text)
{
    checkColumn(column);
    // The column leaves the heading index under its old text and rejoins it under the new one.
    unindexHeading(column);
    mHeadings[column] = text;
    indexHeading(column);
    ++mHeadingsRevision;
    announceHeadings(column, column);
}

void ListBoxModel::setHeadings(const QStringList& headings)
{
    // Missing entries become empty headings, and entries past the column count are ignored.
    for (int c = 0; c < mColumnCount; ++c)
        mHeadings[c] = headings.value(c);
    headingsRebuilt();
    ++mHeadingsRevision;
    if (mColumnCount > 0)
        announceHeadings(0, mColumnCount - 1);
}

QVariant ListBoxModel::columnTag(int column) const
{
    checkColumn(column);
    return mColumnTags[column];
}

void ListBoxModel::setColumnTag(int column, const QVariant& tag)
{
    checkColumn(column);
    mColumnTags[column] = tag;
}

void ListBoxModel::notifyCellChanged(int row, int column)
{
    // Pending rows and columns are skipped; the view reads them fresh when they are announced.
    if (row < mAnnouncedRows && column < mAnnouncedColumns) {
        const QModelIndex i = index(row, column);
        emit dataChanged(i, i, { Qt::DisplayRole });
    }
}

quint64 ListBoxModel::rowId(int row) const
{
    checkRow(row);
    return mRows[row].id;
}

int ListBoxModel::rowWithId(quint64 id) const
{
    if (id == 0)
        return -1;
    // With ascending ids, binary search over the rows themselves needs no extra table.
    if (mRowIdsAscending) {
        const auto at = std::lower_bound(mRows.begin(), mRows.end(), id,
            [](const ListBoxRow& row, quint64 wanted) { return row.id < wanted; });
        return at != mRows.end() && at->id == id ? int(at - mRows.begin()) : -1;
    }
    if (!mRowsByIdValid) {
        mRowsById.clear();
        mRowsById.reserve(mRows.size());
        for (size_t r = 0; r < mRows.size(); ++r)
            mRowsById.emplace_back(mRows[r].id, int(r));
        std::sort(mRowsById.begin(), mRowsById.end());
        mRowsByIdValid = true;
    }
    // Row positions are never negative, so the pair (id, -1) sorts before any entry with that id
    // and lower_bound lands on it.
    const auto at
        = std::lower_bound(mRowsById.begin(), mRowsById.end(), std::pair<quint64, int>(id, -1));
    return at != mRowsById.end() && at->first == id ? at->second : -1;
}

quint64 ListBoxModel::columnId(int column) const
{
    checkColumn(column);
    return mColumnIds[size_t(column)];
}

int ListBoxModel::columnWithId(quint64 id) const
{
    // Ids ascend left to right: new columns come at the right, and a removed column's
    // neighbours keep their order.
    const auto at = std::lower_bound(mColumnIds.begin(), mColumnIds.end(), id);
    // Id 0 is never given, so it finds nothing even if a lookup would land on it.
    return id != 0 && at != mColumnIds.end() && *at == id ? int(at - mColumnIds.begin()) : -1;
}

void ListBoxModel::headingsRebuilt()
{
    mHeadingColumns.clear();
    mHeadingColumnsValid = false;
}

void ListBoxModel::indexHeading(int column)
{
    if (!mHeadingColumnsValid)
        return;
    std::vector<int>& columns = mHeadingColumns[mHeadings.value(column).toCaseFolded()];
    // Keeps each heading's column list ascending so findHeading can binary search it.
    columns.insert(std::lower_bound(columns.begin(), columns.end(), column), column);
}

void ListBoxModel::unindexHeading(int column)
{
    if (!mHeadingColumnsValid)
        return;
    const auto it = mHeadingColumns.find(mHeadings.value(column).toCaseFolded());
    if (it == mHeadingColumns.end())
        return;
    std::vector<int>& columns = it->second;
    const auto at = std::lower_bound(columns.begin(), columns.end(), column);
    if (at != columns.end() && *at == column)
        columns.erase(at);
    if (columns.empty())
        mHeadingColumns.erase(it);
}

int ListBoxModel::findHeading(QStringView text, int start) const
{
    // Built lazily on the first search after headingsRebuilt(); setHeading and setColumnCount keep
    // it current after that.
    if (!mHeadingColumnsValid) {
        mHeadingColumns.clear();
        for (int c = 0; c < mColumnCount; ++c)
            mHeadingColumns[mHeadings.value(c).toCaseFolded()].push_back(c);
        mHeadingColumnsValid = true;
    }
    const auto it = mHeadingColumns.find(text.toString().toCaseFolded());
    if (it == mHeadingColumns.end())
        return -1;
    // A negative start counts as 0. For example, headings "Name", "x", "NAME" give "name" the
    // columns 0 and 2, so a search from start 1 returns 2.
    const auto at = std::lower_bound(it->second.begin(), it->second.end(), std::max(0, start));
    return at != it->second.end() ? *at : -1;
}

int ListBoxModel::findRowIgnoringCase(int column, QStringView text) const
{
    checkColumn(column);
    if (mRowsByTextColumn != column) {
        mRowsByText.clear();
        mRowsByText.reserve(mRows.size());
        // try_emplace keeps the first row for duplicate texts, so the lowest matching row is
        // answered.
        for (size_t r = 0; r < mRows.size(); ++r)
            mRowsByText.try_emplace(mRows[r].cells.text(column).toCaseFolded(), int(r));
        mRowsByTextColumn = column;
    }
    const auto it = mRowsByText.find(text.toString().toCaseFolded());
    return it != mRowsByText.end() ? it->second : -1;
}
