#include "import/ImportRoad.h"
#include "import/ImportWindow.h"

#include "contact/Contact.h"
#include "contact/ContactPool.h"
#include "contact/eNums.h"
#include "import/ColumnAssignment.h"
#include "import/ImportFill.h"
#include "import/ListboxExtensions.h"
#include "import/OpenProgress.h"
#include "import/cEditableListbox.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/ListBoxCells.h"
#include "vcard/cvCardLine.h"

#include <QPointer>
#include <algorithm>
#include <climits>
#include <optional>
#include <unordered_map>
#include <vector>

namespace
{

// The column for a value at or right of start: one already headed by the field, else the
// first unassigned column, assigned to the field now. Which columns carry a heading is kept
// while the grid's headings stay as they are: reading every heading of the grid for every value
// of every contact took a fifth of opening a large file. An assignment made here changes the
// lists it touches only: a card of 200,000 phones or fields would otherwise read every column
// of a heading again for each of them.
class HeadingColumns
{
public:
    HeadingColumns(ImportWindow& window, cEditableListbox& grid, size_t fields)
        : mWindow(window)
        , mGrid(grid)
        , mRowsBefore(grid.ListCount())
        , mFields(fields)
    {
    }

    // The column for a standard field, by its place in the field list.
    int columnFor(size_t field, const QString& heading, int start)
    {
        refresh();
        Field& f = mFields[field];
        if (!f.columns) {
            f.columns = scan(heading);
            f.folded = heading.toCaseFolded();
        }
        return place(*f.columns, heading, start);
    }

    // The column for a custom field, by its name.
    int columnFor(const QString& heading, int start)
    {
        refresh();
        QString folded = heading.toCaseFolded();
        auto it = mCustomColumns.find(folded);
        if (it == mCustomColumns.end())
            it = mCustomColumns.emplace(std::move(folded), scan(heading)).first;
        return place(it->second, heading, start);
    }

private:
    struct Field {
        QString folded; // the heading, letter case folded
        std::optional<std::vector<int>> columns;
    };

    // Any other change of a heading or of the columns (one made while the window was live)
    // makes every list stale.
    void refresh()
    {
        if (mGrid.HeadingsRevision() == mRevision)
            return;
        forgetAll();
    }

    void forgetAll()
    {
        mRevision = mGrid.HeadingsRevision();
        for (Field& field : mFields)
            field.columns.reset();
        mCustomColumns.clear();
    }

    // The lists of a heading (folded) other than kept: read again when next asked for.
    void forgetOthers(const QString& folded, const std::vector<int>* kept)
    {
        const auto custom = mCustomColumns.find(folded);
        if (custom != mCustomColumns.end() && &custom->second != kept)
            mCustomColumns.erase(custom);
        for (Field& field : mFields)
            if (field.columns && &*field.columns != kept && field.folded == folded)
                field.columns.reset();
    }

    std::vector<int> scan(const QString& heading) const
    {
        std::vector<int> columns;
        for (int c = mGrid.findHeading(heading, 0); c >= 0; c = mGrid.findHeading(heading, c + 1))
            columns.push_back(c);
        return columns;
    }

    // columns: those headed so now, kept up to date.
    int place(std::vector<int>& columns, const QString& heading, int start)
    {
        const auto at = std::lower_bound(columns.begin(), columns.end(), start);
        if (at != columns.end())
            return *at;
        int column = freeColumn();
        QString before;
        if (column >= 0) {
            before = mGrid.Heading(column).toCaseFolded();
        } else {
            // A new column takes the field's heading at once, never its letters: those of column
            // 200,000 are 7,693 characters, made, folded and kept for undo once per column.
            // The assignment's undo gives a column that had no heading its letters.
            column = mGrid.ColumnCount();
            mGrid.setColumnCount(column + 1);
        }
        // A single-use heading that stands on another column already leaves it, which changes
        // that column's heading as well.
        const bool leavesAnother = !columns.empty() && !cvCardLine::isLabelMultiAssignable(heading);
        const QString folded = heading.toCaseFolded();
        mWindow.importAssignColumn(column, heading);
        if (leavesAnother || before == folded) {
            forgetAll();
            return column;
        }
        // Only this column changed: it joins this list of its heading (the others of the heading
        // are read again), and leaves the list of what it showed before.
        columns.insert(std::lower_bound(columns.begin(), columns.end(), column), column);
        mRevision = mGrid.HeadingsRevision();
        forgetOthers(folded, &columns);
        if (!before.isEmpty())
            forgetOthers(before, nullptr);
        return column;
    }

    // The first unassigned column that holds no text in the rows on show before these contacts
    // came: a column of another file the user has not assigned yet (a CSV's "Display Name") keeps
    // its text under its letters, instead of being headed as a field of the cards and exported
    // as one.
    int freeColumn()
    {
        for (int c = mGrid.nextUnassignedColumn(0); c >= 0; c = mGrid.nextUnassignedColumn(c + 1)) {
            if (size_t(c) >= mHoldsText.size())
                mHoldsText.resize(size_t(c) + 1, Unknown);
            if (mHoldsText[size_t(c)] == Unknown) {
                mHoldsText[size_t(c)] = Empty;
                QString scratch;
                for (int row = 0; row < mRowsBefore; ++row) {
                    if (!mGrid.CellView(row, c, scratch).isEmpty()) {
                        mHoldsText[size_t(c)] = Holds;
                        break;
                    }
                }
            }
            if (mHoldsText[size_t(c)] == Empty)
                return c;
        }
        return -1;
    }

    enum Look : char { Unknown, Empty, Holds };

    ImportWindow& mWindow;
    cEditableListbox& mGrid;
    const int mRowsBefore;
    std::vector<Look> mHoldsText; // by column, of the rows before
    quint64 mRevision = 0;
    std::vector<Field> mFields;
    // By heading, letter case folded.
    std::unordered_map<QString, std::vector<int>> mCustomColumns;
};

// One row's cells by column, gathered before the row is stored: the row is packed once, and a
// cell of many megabytes is copied once, a piece at a time with the window live between.
class RowCells
{
public:
    void set(int column, const QString& text)
    {
        if (size_t(column) >= mTexts.size())
            mTexts.resize(size_t(column) + 1);
        mTexts[size_t(column)] = text;
    }
    ListBoxCells pack()
    {
        const std::vector<QStringView> views(mTexts.begin(), mTexts.end());
        ListBoxCells cells = ListBoxCells::pack(views, &OpenProgress::working);
        mTexts.clear();
        return cells;
    }

private:
    std::vector<QString> mTexts;
};

// A contact's custom fields (values of a vCard that no standard field holds) in columns of
// their own, headed by the field's name. A card can hold hundreds of thousands: the progress
// counts them, and the user may stop meanwhile.
void showCustomFields(HeadingColumns& columns, const Contact& contact, RowCells& cells)
{
    constexpr qint64 kFieldsPerStep = 64;
    constexpr qint64 kCountedFrom = 4096;
    const CustomFieldDictionary& fields = contact.customFieldValues();
    const qint64 total = fields.count();
    qint64 done = 0;
    for (const CustomFieldDictionary::Entry& entry : fields) {
        ++done;
        if (!entry.value.isEmpty())
            cells.set(columns.columnFor(entry.key, 0), entry.value);
        if (total >= kCountedFrom)
            OpenProgress::properties(done, total);
        else if (done % kFieldsPerStep == 0)
            OpenProgress::working();
    }
}

// Cards give birth dates with a time. A birth date is a day and shows as one, as workbook dates
// do: the time goes from a date read from a card (kept beside its text, which ends in " HH:mm"),
// and a midnight from any other text.
QString dateAsShown(const Contact& contact, const QString& text)
{
    if (contact.keptBirthdayDay(QLocale())) {
        const qsizetype blank = text.size() - 6;
        if (blank > 0 && text.at(blank) == u' ' && text.at(blank + 3) == u':')
            return text.left(blank);
    }
    static const QLatin1String midnight(" 00:00");
    return text.endsWith(midnight) ? text.chopped(midnight.size()) : text;
}

} // namespace

namespace ImportRoad
{

void loadContacts(ImportWindow& window,
    const std::optional<QList<std::shared_ptr<Contact>>>& contacts, bool clearFirst)
{
    cEditableListbox& grid = requireObject(window.importShownGrid(), "LB_Data");
    if (clearFirst)
        grid.DeleteAllRows();
    if (contacts) {
        // Hidden while it fills, as a CSV file's grid is: a paint between rows shaped the text
        // of every cell on show, again and again, for most of the time an open took.
        ImportFill hidden(&grid);
        ListBox::BulkFill fill(grid, int(std::min<qsizetype>(contacts->size(), INT_MAX)));
        // Custom fields add rows to the field list; it and the count are brought up to date
        // once, at the end.
        std::optional<ListBox::BulkFill> fieldRows;
        if (ListBox* fields = window.importShownFieldList())
            fieldRows.emplace(*fields);
        const ColumnAssignment::RecountLater recount;
        const QList<eNums::eFieldName>& fields = Contact::getExportableFieldNames();
        HeadingColumns columns(window, grid, size_t(fields.size()));
        std::vector<QString> headings;
        headings.reserve(size_t(fields.size()));
        for (eNums::eFieldName field : fields)
            headings.push_back(eNums::getUserFriendlyFieldName(field));

        qint64 done = 0;
        RowCells cells;
        for (const std::shared_ptr<Contact>& contact : *contacts) {
            OpenProgress::rows(++done, contacts->size());
            if (!contact)
                continue;
            for (qsizetype f = 0; f < fields.size(); ++f) {
                const QString& heading = headings[size_t(f)];
                const FieldValue value = contact->getFieldValue(fields.at(f));
                if (const auto* list = std::get_if<QStringList>(&value)) {
                    int start = 0;
                    for (const QString& text : *list) {
                        if (text.isEmpty())
                            continue;
                        const int column = columns.columnFor(size_t(f), heading, start);
                        cells.set(column, text);
                        start = column + 1;
                    }
                } else {
                    QString text = fieldValueToText(value);
                    if (fields.at(f) == eNums::eFieldName::birthdate)
                        text = dateAsShown(*contact, text);
                    if (!text.isEmpty())
                        cells.set(columns.columnFor(size_t(f), heading, 0), text);
                }
            }
            showCustomFields(columns, std::as_const(*contact), cells);
            const int row = grid.AddRow(cells.pack());
            grid.setContact(contact, row);
        }
    }
    ListboxExtensions::optimizeColumnWidths(&grid, 50, &OpenProgress::working);
}

void assignContactsToListbox(cEditableListbox& grid)
{
    // Every row gets its own empty contact, made when the row's tag is first read (an export,
    // a search or a paint asks for it): a large file would otherwise hold a contact per row
    // long before anyone looks at one. The maker is kept by the grid's own rows.
    grid.setRowTagsOnFirstRead([target = QPointer<cEditableListbox>(&grid)](int row) {
        if (target)
            target->setContact(ContactPool::make(), row);
    });
}

} // namespace ImportRoad
