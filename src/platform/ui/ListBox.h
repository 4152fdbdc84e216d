#pragma once

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QVariant>
#include <functional>
#include <vector>

#include "platform/ui/ListBoxCells.h"

class Graphics;
class ListBox;
class ListBoxModel;
class QDrag;

// What a drag carries into or out of a list: its text, and for a drop the point where it
// landed in the coordinates of the list's window.
struct DragItem {
    QString Text;
    bool TextAvailable = false;
    int DropLeft = 0;
    int DropTop = 0;

    void setText(const QString& text)
    {
        Text = text;
        TextAvailable = true;
    }
};

// A multi-column list box: rows of texts with optional row, cell and column tags, headings,
// column widths given as text ("1*,40,40"), in-place editing, row dragging, text drops and
// painting hooks. Rows are kept compactly in its own model, so large lists open fast.
//
// Hooks are the virtual Event_ methods; each runs guarded, so a hook that throws counts as
// not handled. Their default implementations call the matching function of `handlers` when
// one is set, so an owner can bind without subclassing.
//
// Points handed to hooks are in the list's space: x from the cell area's left edge, y from
// the top of the heading row (so presses on the headings arrive with y <= HeaderHeight()).
class ListBox : public QTableView
{
    Q_OBJECT

public:
    enum class ColumnTypes { Default, CheckBox };
    enum class SelectionTypes { Single, Multiple };

    struct Handlers {
        std::function<void(ListBox&)> Open;
        std::function<bool(ListBox&, int row, int column, int x, int y)> CellClick;
        std::function<void(ListBox&, int row, int column)> CellLostFocus;
        std::function<bool(ListBox&, Graphics& g, int row, int column)> CellBackgroundPaint;
        std::function<bool(ListBox&, Graphics& g, int row, int column, int x, int y)> CellTextPaint;
        std::function<void(ListBox&, int row, int column)> CellTextChange;
        std::function<void(ListBox&, const DragItem& item, int action)> DropObject;
        std::function<bool(ListBox&, DragItem& item, int row)> DragRow;
        std::function<bool(ListBox&, int x, int y)> MouseDown;
        std::function<void(ListBox&)> DoubleClick;
        std::function<bool(ListBox&, int row1, int row2, int column, int& result)> CompareRows;
        std::function<void(ListBox&)> MouseEnter;
        std::function<void(ListBox&, int x, int y)> MouseMove;
        std::function<void(ListBox&)> MouseExit;
        std::function<void(ListBox&)> Change;
    };
    Handlers handlers;

    // While alive, rows added to the list reach the view in one step at the end, and columns
    // added are laid out once at the end. A fill that knows how many rows it adds says so: the
    // storage then grows once instead of doubling.
    class BulkFill
    {
    public:
        explicit BulkFill(ListBox& list, int expectedRows = 0);
        ~BulkFill();
        BulkFill(const BulkFill&) = delete;
        BulkFill& operator=(const BulkFill&) = delete;

    private:
        QPointer<ListBox> mList;
    };

    explicit ListBox(QWidget* parent = nullptr);
    ~ListBox() override;

    // --- Rows and cells -------------------------------------------------------------------
    int ColumnCount() const;
    // New columns get empty headings; cells of removed columns go with them.
    void setColumnCount(int count);
    int ListCount() const;
    // Appends a row whose first cell is text (or whose cells are texts); answers its index.
    int AddRow(const QString& text = QString());
    int AddRow(const QStringList& texts);
    int AddRow(std::vector<QString> texts);
    // A row packed beforehand (fill loops build it with ListBoxCells::Builder).
    int AddRow(ListBoxCells cells);
    int LastIndex() const { return mLastIndex; }
    void InsertRow(int row, const QString& text = QString());
    void RemoveRow(int row);
    void DeleteAllRows();
    // Removes every row whose flag is set, in one step.
    void RemoveRows(const std::vector<bool>& flags);
    // Removes a column's texts, cell tags, column tag and heading, moving those of the columns
    // to its right one place left, then drops the last column. Widths, types and
    // resizability stay with their positions.
    void ShiftColumnsLeft(int column);

    // Out-of-range rows or columns raise OutOfBoundsException.
    QString Cell(int row, int column) const;
    // The same text without a copy, for loops that only look at it; valid until the row changes.
    QStringView CellView(int row, int column) const;
    // The same text, in scratch when the row is kept one byte a character; valid until scratch
    // or the row changes. For loops over many rows: those rows stay as compact as they are.
    QStringView CellView(int row, int column, QString& scratch) const;
    // What a cell can show on its one line: the text up to its first line end (CR or LF), and
    // no more than a screen could hold however narrow the font. A cell of millions of
    // characters is measured and painted by this much of it.
    static QStringView shownLine(QStringView text);
    static constexpr qsizetype kMaxShownChars = 1024;
    // The shown line of a cell, read without copying more of the cell than it can show.
    QStringView ShownLine(int row, int column, QString& scratch) const;
    // Changes by code never raise CellTextChange.
    void setCell(int row, int column, const QString& text);
    QVariant CellTag(int row, int column) const;
    void setCellTag(int row, int column, const QVariant& tag);
    bool CellCheck(int row, int column) const;
    void setCellCheck(int row, int column, bool checked);
    QVariant RowTag(int row) const;
    void setRowTag(int row, const QVariant& tag);
    // Every row without a tag gets its tag from maker(row) (which sets it) when the tag is
    // first read; for a row that has one, maker runs now. A large list so need not build a
    // tag per row that nobody may read. Rows still waiting take a later maker instead.
    void setRowTagsOnFirstRead(std::function<void(int row)> maker);
    // True while the row's tag is still to be made by its first read; asking makes nothing.
    bool RowTagWaiting(int row) const;
    QImage RowPicture(int row) const;
    void setRowPicture(int row, const QImage& picture);
    QVariant ColumnTag(int column) const;
    void setColumnTag(int column, const QVariant& tag);

    // --- Identity -------------------------------------------------------------------------
    // Given when a row or column is made and never again to another one of this list: what must
    // find a row or column again after others were removed, inserted or moved keeps its id.
    quint64 RowId(int row) const;
    // The row or column that has the id now; -1 once it is gone.
    int RowWithId(quint64 id) const;
    quint64 ColumnId(int column) const;
    int ColumnWithId(quint64 id) const;
    // The first column at or after start whose heading is text, case ignored; -1 for none.
    int FindHeading(const QString& text, int start = 0) const;
    // The first row whose cell in column is text, case ignored; -1 for none. A list that is
    // looked up again and again while it only grows answers each from an index.
    int FindRowIgnoringCase(int column, const QString& text) const;

    // --- Headings -------------------------------------------------------------------------
    QString Heading(int column) const;
    QString HeaderAt(int column) const { return Heading(column); }
    void setHeading(int column, const QString& text);
    // Headings of all columns from one text, tab between each two; columns without a part of
    // the text get an empty heading. The column count does not change.
    void setHeadings(const QString& tabJoined);
    bool HasHeading() const;
    void setHasHeading(bool shown);
    // Changes with every change of a heading or of the column count.
    quint64 HeadingsRevision() const;
    // Height of the heading row in pixels; 0 when no heading row is shown.
    int HeaderHeight() const;

    // --- Columns --------------------------------------------------------------------------
    // Widths as text: entries joined by ",", each pixels ("40"), a share of the cell area
    // ("25%") or a weight of what is left ("1*", "*"); a missing or empty entry counts as "*".
    QString ColumnWidths() const { return mColumnWidths; }
    void setColumnWidths(const QString& widths);
    // The width the column is drawn with now.
    int ColumnWidthActual(int column) const;
    bool AllowResizableColumns() const { return mAllowResizableColumns; }
    void setAllowResizableColumns(bool allow);
    bool ColumnResizable(int column) const;
    void setColumnResizable(int column, bool resizable);
    ColumnTypes ColumnType(int column) const;
    void setColumnType(int column, ColumnTypes type);

    // --- Selection ------------------------------------------------------------------------
    bool Selected(int row) const;
    void setSelected(int row, bool selected);
    int SelCount() const;
    // One flag per row, true where the row is selected.
    std::vector<bool> SelectedRows() const;
    // Selects exactly the rows whose flag is set, in one step.
    void setSelectedRows(const std::vector<bool>& flags);
    // The first selected row, -1 for none; setting it selects that row alone (-1: none).
    int ListIndex() const;
    void setListIndex(int row);
    SelectionTypes RowSelectionType() const { return mSelectionType; }
    void setRowSelectionType(SelectionTypes type);

    // --- Appearance -----------------------------------------------------------------------
    // -1: automatic, the font's height + 4 but at least 18 pixels.
    int DefaultRowHeight() const { return mDefaultRowHeight; }
    void setDefaultRowHeight(int height);
    int RowHeight() const;
    // "System" and size 0 are the user-interface font and its size.
    QString FontName() const { return mFontName; }
    void setFontName(const QString& name);
    double FontSize() const { return mFontSize; }
    void setFontSize(double points);
    bool Bold() const { return mBold; }
    void setBold(bool bold);
    QFont ListFont() const;
    bool HasVerticalScrollbar() const { return mHasVerticalScrollbar; }
    void setHasVerticalScrollbar(bool has);
    bool HasHorizontalScrollbar() const { return mHasHorizontalScrollbar; }
    void setHasHorizontalScrollbar(bool has);
    // Horizontal scroll offset in pixels.
    int ScrollPositionX() const;
    void setScrollPositionX(int pixels);
    // First visible row.
    int ScrollPosition() const;
    void setScrollPosition(int row);

    // --- Geometry -------------------------------------------------------------------------
    // Position of the list within its window, and its size.
    int Left() const;
    int Top() const;
    int Width() const { return width(); }
    int Height() const { return height(); }
    // Row / column at a point of the list's space; -1 where none lies.
    int RowFromXY(int x, int y) const;
    int ColumnFromXY(int x, int y) const;

    // --- Editing, painting, drag and drop, sorting ------------------------------------------
    void EditCell(int row, int column);
    // The open cell editor, nullptr when no cell is being edited.
    QLineEdit* ActiveCell() const { return mActiveEditor; }
    void Invalidate();
    // column -1: the whole row.
    void InvalidateCell(int row, int column);
    void AcceptTextDrop();
    bool AllowRowDragging() const { return mAllowRowDragging; }
    void setAllowRowDragging(bool allow);
    // Whether a heading click sorts the rows.
    bool HeadingClickSorts() const { return mHeadingClickSorts; }
    void setHeadingClickSorts(bool sorts);
    // The sort column, -1 for none; Sort() orders the rows by it.
    int HeadingIndex() const { return mHeadingIndex; }
    void setHeadingIndex(int column);
    bool SortAscending() const { return mSortAscending; }
    void setSortAscending(bool ascending) { mSortAscending = ascending; }
    void Sort();
    // The column whose heading shows in the selection's colours (a heading menu's column while
    // the menu is open); -1 for none.
    int MarkedHeading() const;
    void setMarkedHeading(int column);
    // True while the press being handled by MouseDown is a secondary-button press.
    bool IsContextualClick() const { return mContextualClick; }
    // Raises Open unless it was raised already (the owner calls it once it has placed the
    // list; otherwise the first show raises it).
    void RaiseOpen();

    // --- Hooks --------------------------------------------------------------------------------
    virtual void Event_Open();
    virtual bool Event_CellClick(int row, int column, int x, int y);
    virtual void Event_CellLostFocus(int row, int column);
    virtual bool Event_CellBackgroundPaint(Graphics& g, int row, int column);
    virtual bool Event_CellTextPaint(Graphics& g, int row, int column, int x, int y);
    virtual void Event_CellTextChange(int row, int column);
    virtual void Event_DropObject(const DragItem& item, int action);
    virtual bool Event_DragRow(DragItem& item, int row);
    virtual bool Event_MouseDown(int x, int y);
    virtual void Event_DoubleClick();
    virtual bool Event_CompareRows(int row1, int row2, int column, int& result);
    virtual void Event_MouseEnter();
    virtual void Event_MouseMove(int x, int y);
    virtual void Event_MouseExit();
    virtual void Event_Change();

    ListBoxModel* listModel() const { return mModel; }
    // Tells the view about rows added while it was hidden or in a bulk fill.
    void flushRows() const;

    // Used by the cell painter and editor.
    void paintCell(QPainter* painter, const QRect& rect, int row, int column, bool selected);
    void commitEdit(int row, int column, const QString& text);
    void editorOpened(QLineEdit* editor, int row, int column);
    void editorClosed();
    // Tab (backwards: Shift+Tab) pressed in the cell editor.
    void editorTab(bool backwards);

protected:
    // True while the model resets; the view's reset() runs then, which a subclass's own
    // reset() must pass on to.
    bool inModelReset() const { return mModelResetting; }
    // Runs a row drag; a seam so tests can see what a drag carries.
    virtual Qt::DropAction execDrag(QDrag* drag);
    // Tab or Shift+Tab in the editor of (row, column): the edit ends, its text kept, and the
    // list has the focus. Never another cell of the list's choosing, out of the user's sight.
    virtual void tabFromEditor(int row, int column, bool backwards);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutColumns();
    // Lays the columns out now if a bulk fill put it off.
    void layoutPutOffColumns() const;
    void applyRowHeight();
    // From column first on.
    void applyResizeModes(int first = 0);
    void applyFont();
    void headingClicked(int column);
    void columnResizedByUser(int column, int newSize);
    bool pressReachesList(QMouseEvent* event, bool doubleClick);
    QPoint listPoint(const QPoint& viewportPoint) const;
    int compareRows(int row1, int row2, int column);
    void closeActiveEditor();
    bool effectiveResizable(int column) const;

    ListBoxModel* mModel;
    int mLastIndex = -1;
    QString mColumnWidths;
    bool mAllowResizableColumns = true;
    std::vector<bool> mColumnResizable;
    std::vector<ColumnTypes> mColumnTypes;
    SelectionTypes mSelectionType = SelectionTypes::Single;
    int mDefaultRowHeight = -1;
    QString mFontName = QStringLiteral("System");
    double mFontSize = 0;
    bool mBold = false;
    bool mHasVerticalScrollbar = true;
    bool mHasHorizontalScrollbar = true;
    bool mHasHeading = true;
    int mBulkDepth = 0;
    bool mLayoutPutOff = false;
    QPointer<QLineEdit> mActiveEditor;
    int mEditRow = -1;
    int mEditColumn = -1;
    bool mAllowRowDragging = false;
    bool mHeadingClickSorts = true;
    int mHeadingIndex = -1;
    bool mSortAscending = true;
    bool mContextualClick = false;
    bool mOpened = false;
    bool mLayingOut = false;
    bool mSwallowRelease = false;
    bool mModelResetting = false;
    int mPressRow = -1;
    QPoint mPressPos;
    int mLastLayoutWidth = -1;
};
