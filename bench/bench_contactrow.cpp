// Building contacts from grid rows (the first step of every export of a workbook or CSV file)
// and reading birth dates with the shared date reader (once per card the vCard writer makes).
// Prints rows/s and dates/s for 10,000 and 100,000 rows of 30 columns.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <cstdio>

#include "app/DateReader.h"
#include "contact/Contact.h"

namespace
{

class TableGrid : public GridRowView
{
public:
    QStringList headings;
    QList<QStringList> rows;

    qint64 rowCount() const override { return rows.size(); }
    qint64 columnCount() const override { return headings.size(); }
    QString heading(qint64 column) const override { return headings.at(column); }
    QString cellText(qint64 row, qint64 column) const override { return rows.at(row).at(column); }
    std::shared_ptr<Contact> rowContact(qint64) const override { return nullptr; }
};

class CustomFields : public FieldListLookup
{
public:
    bool containsFieldName(const QString& name) const override
    {
        return name.startsWith(QLatin1String("Custom"), Qt::CaseInsensitive);
    }
};

TableGrid makeGrid(int rowCount)
{
    TableGrid grid;
    grid.headings = { "first name", "last name", "company", "job title", "business phone", "mobile",
        "home phone", "business email", "home email", "business address street", "business city",
        "business zip", "business country", "home address street", "home address city",
        "home address zip", "home address country", "birth date", "notes/descr.", "homepage",
        "business url", "gender", "title", "categories", "compartment", "Custom 1", "Custom 2", "A",
        "B", "geo data" };
    grid.rows.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        QStringList cells;
        cells.reserve(grid.headings.size());
        const QString n = QString::number(r);
        cells << "Anna" + n << "Meier" + n << "Acme " + n << "Engineer"
              << "+49 30 " + n << "+49 170 " + n << "+49 40 " + n << "anna" + n + "@acme.example"
              << "anna" + n + "@home.example"
              << "Hauptstr. " + n << "Berlin"
              << "10115"
              << "Germany"
              << "Nebenweg " + n << "Hamburg"
              << "20095"
              << "Germany"
              << "17.05.1980"
              << "Note for " + n << "http://anna" + n + ".example"
              << "http://acme.example"
              << "Frau"
              << "Dr."
              << "Friends,Work"
              << "Sales"
              << "c1-" + n << ""
              << "x"
              << ""
              << "48.2,16.3";
        grid.rows.append(cells);
    }
    return grid;
}

void runRows(int rowCount)
{
    const TableGrid grid = makeGrid(rowCount);
    const CustomFields custom;
    std::vector<std::shared_ptr<Contact>> contacts;
    contacts.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r)
        contacts.push_back(std::make_shared<Contact>());
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rowCount; ++r)
        contacts[r]->initWithListboxData(grid, r, &custom);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("contact from row, %d rows x %lld columns: %.3f s, %.0f rows/s, %.0f cells/s\n",
        rowCount, grid.columnCount(), seconds, rowCount / seconds,
        rowCount * double(grid.columnCount()) / seconds);
}

void runDates(int count)
{
    const QLocale locale(QLocale::German, QLocale::Germany);
    const QStringList forms
        = { "17.05.1980", "1980-05-17", "17.05.1980 00:00", "5/17/1980", "soon" };
    QElapsedTimer timer;
    timer.start();
    int read = 0;
    for (int i = 0; i < count; ++i) {
        if (DateReader::readDate(forms.at(i % forms.size()), locale))
            ++read;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("date reader, %d texts (%d dates): %.3f s, %.0f texts/s\n", count, read, seconds,
        count / seconds);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (const int rows : { 10000, 100000 })
        runRows(rows);
    for (const int count : { 10000, 100000 })
        runDates(count);
    return 0;
}
