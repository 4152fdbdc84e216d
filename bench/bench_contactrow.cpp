// Building contacts from grid rows (the first step of every export of a workbook or CSV file)
// on 10,000 and 100,000 rows of 30 columns, and reading birth dates with the shared date reader
// (once per card the vCard writer makes) on 10,000 and 100,000 texts in the locale's and other
// forms.
#include "BenchHarness.h"
#include "app/DateReader.h"
#include "contact/Contact.h"
#include "contact/ContactPool.h"

namespace
{

// Answers every GridRowView question from two plain lists; columnCount comes from headings, so
// each row needs at least as many cells as there are headings for cellText and cellView to stay in
// range.
class TableGrid : public GridRowView
{
public:
    QStringList headings;
    QList<QStringList> rows;

    qint64 rowCount() const override { return rows.size(); }
    qint64 columnCount() const override { return headings.size(); }
    QString heading(qint64 column) const override { return headings.at(column); }
    QString cellText(qint64 row, qint64 column) const override { return rows.at(row).at(column); }
    // Lends its texts as the real grid does.
    QStringView cellView(qint64 row, qint64 column, QString&) const override
    {
        // Returns a view into the stored cell, so the scratch string parameter goes unused; the
        // view stays valid only while rows is not changed.
        return rows.at(row).at(column);
    }
    // A constant revision, since the headings are set once in makeGrid and never changed during a
    // round.
    std::optional<quint64> headingsRevision() const override { return 0; }
    // No row has a contact of its own, so every call answers nullptr.
    std::shared_ptr<Contact> rowContact(qint64) const override { return nullptr; }
};

class CustomFields : public FieldListLookup
{
public:
    bool containsFieldName(const QString& name) const override
    {
        // Any field name beginning with "Custom", in any case, counts as known: of makeGrid's 30
        // headings, "Custom 1" and "Custom 2" match and "compartment" does not.
        return name.startsWith(QLatin1String("Custom"), Qt::CaseInsensitive);
    }
};

std::shared_ptr<TableGrid> makeGrid(int rowCount)
{
    auto grid = std::make_shared<TableGrid>();
    // Thirty headings, in the same order as the 30 cells of each row below: "Custom 1" gets "c1-"
    // plus the row number, "A" gets "x", and "Custom 2" and "B" stay empty.
    grid->headings = { "first name", "last name", "company", "job title", "business phone",
        "mobile", "home phone", "business email", "home email", "business address street",
        "business city", "business zip", "business country", "home address street",
        "home address city", "home address zip", "home address country", "birth date",
        "notes/descr.", "homepage", "business url", "gender", "title", "categories", "compartment",
        "Custom 1", "Custom 2", "A", "B", "geo data" };
    // Reserving up front spares the list from growing again and again while 100,000 rows are
    // appended.
    grid->rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        const QString n = QString::number(r);
        grid->rows.append({ "Anna" + n, "Meier" + n, "Acme " + n, "Engineer", "+49 30 " + n,
            "+49 170 " + n, "+49 40 " + n, "anna" + n + "@acme.example",
            "anna" + n + "@home.example", "Hauptstr. " + n, "Berlin", "10115", "Germany",
            "Nebenweg " + n, "Hamburg", "20095", "Germany", "5/17/1980", "Note for " + n,
            "http://anna" + n + ".example", "http://acme.example", "Frau", "Dr.", "Friends,Work",
            "Sales", "c1-" + n, "", "x", "", "48.2,16.3" });
    }
    return grid;
}

bench::Prepared contactsFromRows(int rowCount, const QString&)
{
    // The grid is built once, outside the timed round, and shared by pointer, so rounds do not
    // copy its rows; the folder parameter is unused.
    const std::shared_ptr<const TableGrid> grid = makeGrid(rowCount);
    // Shared by round and after. After empties it, so the next round's push_backs start from zero
    // instead of piling onto the last round's contacts.
    auto contacts = std::make_shared<std::vector<ContactPtr>>();
    bench::Prepared p;
    p.items = rowCount;
    p.round = [grid, contacts, rowCount] {
        // As an export does: the columns mapped once, each row's contact made as the grid
        // makes it on first read.
        const CustomFields custom;
        // Custom is declared first, so it outlives columns, which holds its address.
        GridColumnFields columns(&custom);
        contacts->reserve(size_t(rowCount));
        for (int r = 0; r < rowCount; ++r) {
            contacts->push_back(ContactPool::make());
            contacts->back()->initWithListboxData(*grid, r, columns);
        }
    };
    p.after = [contacts] {
        // The two-argument arg fills %2 and %3, giving for example "100000 contacts, the first
        // "Anna0 Meier0"".
        const QString what = QStringLiteral("%1 contacts, the first \"%2 %3\"")
                                 .arg(contacts->size())
                                 .arg(contacts->front()->firstName, contacts->front()->lastName);
        contacts->clear();
        return what;
    };
    return p;
}

bench::Prepared readDates(int count, const QString&)
{
    auto read = std::make_shared<int>(0);
    bench::Prepared p;
    p.items = count;
    p.round = [count, read] {
        // The five forms are cycled by i % 5, so 10,000 texts use each form 2,000 times.
        const QStringList forms
            = { "5/17/1980", "1980-05-17", "5/17/1980 00:00", "17.05.1980", "soon" };
        // A default QLocale follows the process's locale, so which forms read successfully depends
        // on where the bench runs.
        const QLocale locale;
        int dates = 0;
        for (int i = 0; i < count; ++i)
            dates += DateReader::readDate(forms.at(i % forms.size()), locale).has_value();
        *read = dates;
    };
    p.after = [read] { return QStringLiteral("%1 dates").arg(*read); };
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    // Items are set to rows or texts, so both cases report rates per row or per text, at sizes of
    // 10,000 and 100,000.
    return bench::main(argc, argv,
        bench::Program { .cases = {
                             {
                                 .key = "contact-from-row",
                                 .title = "contacts made from grid rows of 30 columns",
                                 .unit = "rows",
                                 .sizes = { 10000, 100000 },
                                 .prepare = contactsFromRows,
                             },
                             {
                                 .key = "date-reader",
                                 .title = "birth-date texts read by the shared date reader",
                                 .unit = "texts",
                                 .sizes = { 10000, 100000 },
                                 .prepare = readDates,
                             },
                         } });
}
