#pragma once

#include "contact/GridRowView.h"
#include "platform/ui/ListBox.h"

#include <QMetaType>
#include <memory>
#include <optional>
#include <set>

class Contact;

// The data grid of the import side: one contact per row, search-hit marks on rows and cells,
// letter headings ("A", "B", ... "AA", "BB") for columns that carry no field, and in-place
// editing of a cell of a row that is already selected. The contact record reads rows through
// its GridRowView side.
class cEditableListbox : public ListBox, public GridRowView
{
    Q_OBJECT

public:
    // A row's tag: its contact ("contact") and whether it holds a search hit ("IsHitRow").
    // An entry that was never set is absent.
    struct RowTagData {
        std::shared_ptr<Contact> contact;
        std::optional<bool> IsHitRow;
    };

    // A cell's tag: nothing, this text (the whole cell is a hit), or three texts (before the
    // hit, the hit, after it).
    static const QString kIsHitCell;
    // Preference that turns hit marking on.
    static const QString kMarkHitCellsPref;

    explicit cEditableListbox(QWidget* parent = nullptr);
    ~cEditableListbox() override;

    // True from a click that opens a cell editor until that editor closes.
    bool IsInEditMode = false;

    bool Event_CellClick(int row, int column, int x, int y) override;
    void Event_CellLostFocus(int row, int column) override;
    bool Event_CellBackgroundPaint(Graphics& g, int row, int column) override;

    void setContact(std::shared_ptr<Contact> contact, int row);
    // Nothing for row -1 and for rows never given a contact; other rows outside the grid
    // raise OutOfBoundsException.
    std::shared_ptr<Contact> getContact(int row) const;
    // Whether getContact(row) would give a contact, without making the empty one a row of a
    // workbook or CSV file gets on first read (a million rows would hold a million of them).
    bool hasContact(int row) const;
    // The same, and into made the contact the row holds without making one: the one read from
    // a file or given before, or null for a row whose contact was never made (its cells are all
    // it holds).
    bool hasContact(int row, std::shared_ptr<Contact>& made) const;
    // start counts characters from 1, length in characters.
    void setIsSearchHit(int row, int column, int start, int length);
    void resetSearchHits();
    bool isHitRow(int row) const;

    bool hasHeading(const QString& heading) const;
    int findHeading(const QString& heading, int startColumn) const;
    bool hasColumnBeenAssigned(int column) const;
    static QString getExcelLikeHeaderForColumnIndex(int index);
    int getFirstUnassignedColumn(bool appendWhenNone);
    // The first unassigned column at or right of from; -1 when there is none.
    int nextUnassignedColumn(int from);
    void resetHeaders();
    // Removes all rows, then resetHeaders(). (Also the view's reset slot: a model reset
    // reaches the view's own handling only.)
    void reset() override;

    // The row's tag as stored, or an empty one.
    RowTagData rowTagOf(int row) const;

    // GridRowView
    qint64 rowCount() const override { return ListCount(); }
    qint64 columnCount() const override { return ColumnCount(); }
    QString heading(qint64 column) const override { return Heading(int(column)); }
    QString cellText(qint64 row, qint64 column) const override
    {
        return Cell(int(row), int(column));
    }
    QStringView cellView(qint64 row, qint64 column, QString& scratch) const override
    {
        return CellView(int(row), int(column), scratch);
    }
    std::optional<quint64> headingsRevision() const override { return HeadingsRevision(); }
    std::shared_ptr<Contact> rowContact(qint64 row) const override { return getContact(int(row)); }

protected:
    void tabFromEditor(int row, int column, bool backwards) override;

private:
    void headingsChanged(int first, int last);

    QString mLastHitText;
    // Columns whose heading is their letter heading, once first asked for.
    std::set<int> mUnassigned;
    bool mUnassignedKnown = false;
};

// Two pointers and a flag: kept inside the QVariant rather than on the heap, so marking a hit
// row costs no allocation.
Q_DECLARE_TYPEINFO(cEditableListbox::RowTagData, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(cEditableListbox::RowTagData)
