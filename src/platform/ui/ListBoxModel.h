#pragma once

#include <QAbstractTableModel>
#include <QBrush>
#include <QImage>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/ui/ListBoxCells.h"

// What a row carries beyond its texts; made only for rows that need it, so a plain row of
// a large list costs its texts and a tag slot.
struct ListBoxRowExtras {
    std::vector<QVariant> cellTags;
    std::vector<bool> cellChecks;
    QImage picture;

    bool isEmpty() const;
};

struct ListBoxRow {
    // May be shorter than the column count: missing cells are empty.
    ListBoxCells cells;
    // Given once when the row is made and never again to another row of the list: what
    // remembers a row across changes of the list finds it by this, wherever it has moved.
    quint64 id = 0;
    // Mutable: a tag made on first read is stored by the read.
    mutable QVariant tag;
    std::unique_ptr<ListBoxRowExtras> extras;

    ListBoxRowExtras& ensureExtras();
};

// The list box's storage. Rows appended while the view is not to hear of them one by one
// (hidden list, bulk fill) are kept as pending and announced in one step by flush(); until
// then rowCount() answers only the rows the view knows.
class ListBoxModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ListBoxModel(QObject* parent = nullptr);
    ~ListBoxModel() override;

    // QAbstractTableModel
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Storage, whatever the view has been told.
    int storedRowCount() const { return static_cast<int>(mRows.size()); }
    int storedColumnCount() const { return mColumnCount; }
    // Columns added with defer reach the view with flushColumns(), in one step.
    void setColumnCount(int count, bool defer = false);
    void flushColumns();

    // Room for count more rows than are stored.
    void reserveRows(int count);
    // Appending: announced to the view now, or kept pending for flush() when defer is set.
    int appendRow(ListBoxCells cells, bool defer);
    void insertRow(int row, const std::vector<QString>& cells);
    void removeRow(int row);
    // Removes the rows whose flag is set, in one pass and one reset.
    void removeRows(const std::vector<bool>& remove);
    void removeAllRows();
    // Drops the texts, cell tags, column tag and heading of column and moves those of the
    // columns to its right one place left; the last column is left empty.
    void shiftColumnsLeft(int column);
    // Reorders rows so that new row i is old row order[i].
    void reorderRows(const std::vector<int>& order);

    bool hasPending() const { return mAnnouncedRows != storedRowCount(); }
    // Tells the view about pending rows.
    void flush();

    QString cell(int row, int column) const;
    // The cell's text without a copy; valid until the row changes.
    QStringView cellView(int row, int column) const;
    // The same text, in scratch when the row is kept one byte a character: for loops over many
    // rows, which then leave those rows as compact as they are. Valid until scratch or the row
    // changes. With longest, at most that many characters from the start.
    QStringView cellView(int row, int column, QString& scratch, qsizetype longest = -1) const;
    void setCell(int row, int column, const QString& text);
    QVariant cellTag(int row, int column) const;
    void setCellTag(int row, int column, const QVariant& tag);
    bool cellCheck(int row, int column) const;
    void setCellCheck(int row, int column, bool checked);
    QVariant rowTag(int row) const;
    void setRowTag(int row, const QVariant& tag);
    // Rows that have no tag now get theirs from maker(row) when it is first read; maker is
    // called at once for rows that have one. Rows still waiting take a later maker instead.
    void setRowTagsOnFirstRead(std::function<void(int row)> maker);
    // Whether the row's tag is still waiting for its first read; runs no maker.
    bool rowTagWaiting(int row) const;
    QImage rowPicture(int row) const;
    void setRowPicture(int row, const QImage& picture);

    QString heading(int column) const;
    void setHeading(int column, const QString& text);
    // Changes with every change of a heading or of the column count.
    quint64 headingsRevision() const { return mHeadingsRevision; }
    void setHeadings(const QStringList& headings);
    // One heading drawn in the given colours (the column a heading menu is open on); -1: none.
    int markedHeading() const { return mMarkedHeading; }
    void setMarkedHeading(int column, const QBrush& background, const QBrush& text);

signals:
    // Headings of columns first to last changed, or those columns came or went: raised for
    // every column stored, also those the view does not know yet.
    void storedHeadingsChanged(int first, int last);

public:
    QVariant columnTag(int column) const;
    void setColumnTag(int column, const QVariant& tag);

    // Ids no other row or column of this list ever had; 0 is never one.
    quint64 rowId(int row) const;
    // The row that has the id now; -1 when it is gone.
    int rowWithId(quint64 id) const;
    quint64 columnId(int column) const;
    int columnWithId(quint64 id) const;

    // The first column at or after start whose heading equals text ignoring case; -1 for none.
    int findHeading(QStringView text, int start) const;
    // The first row whose cell in column equals text ignoring case; -1 for none. Lists that
    // are looked up by name again and again (a field list for every column of a grid) answer
    // from an index of that column, kept while rows are only appended.
    int findRowIgnoringCase(int column, QStringView text) const;

    // Throws OutOfBoundsException for indices outside the stored rows / columns.
    void checkRow(int row) const;
    void checkColumn(int column) const;

private:
    void notifyCellChanged(int row, int column);
    // Tells the view about the headings it knows and storedHeadingsChanged about all.
    void announceHeadings(int first, int last);
    ListBoxRow& newRow();
    // Rows were inserted, removed or moved: what was looked up by position must be found again.
    void rowsMoved();
    void headingsRebuilt();
    void indexHeading(int column);
    void unindexHeading(int column);

    std::vector<ListBoxRow> mRows;
    quint64 mLastRowId = 0;
    // Rows appended or removed keep their ids ascending; only an insertion or a sort mixes them.
    bool mRowIdsAscending = true;
    // Row by id, for mixed rows; built when first asked.
    mutable std::vector<std::pair<quint64, int>> mRowsById;
    mutable bool mRowsByIdValid = false;
    std::vector<quint64> mColumnIds;
    quint64 mLastColumnId = 0;
    // Case-folded heading to its columns, ascending; built when first asked, then kept up to
    // date heading by heading.
    mutable std::unordered_map<QString, std::vector<int>> mHeadingColumns;
    mutable bool mHeadingColumnsValid = false;
    // Case-folded text of one column to its first row; built when first asked.
    mutable std::unordered_map<QString, int> mRowsByText;
    mutable int mRowsByTextColumn = -1;
    std::function<void(int row)> mRowTagMaker;
    int mColumnCount = 0;
    QStringList mHeadings;
    quint64 mHeadingsRevision = 0;
    int mMarkedHeading = -1;
    QBrush mMarkBackground;
    QBrush mMarkText;
    std::vector<QVariant> mColumnTags;
    int mAnnouncedRows = 0;
    int mAnnouncedColumns = 0;
};
