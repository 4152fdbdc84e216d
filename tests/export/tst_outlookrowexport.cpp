// The Outlook export of grid rows over a simulated Outlook: the refusals before the dialog,
// the dialog's answer, the column rule, the record choice, updating and skipping what Outlook
// already holds, the report after a finished or stopped run, and a failure on the way.
#include "ExportTestWindow.h"

#include "app/Language.h"
#include "export/ExportRunGuard.h"
#include "export/OutlookExport.h"
#include "export/OutlookRowExport.h"
#include "outlook/ContactOutlookExport.h"
#include "outlook/cMSOutlook.h"
#include "outlook/winOutlookExportSettings.h"
#include "platform/base/Exceptions.h"
#include "platform/ole/ScopedOutlookSimulation.h"

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using ole::OutlookSimulation;
using ole::StoredContactItem;
using ole::Value;

namespace
{

// A simulated Outlook for one test, with what the program remembers of Outlook forgotten
// before and after.
class Outlook
{
public:
    Outlook()
    {
        qunsetenv("TOLVANE_OUTLOOK_STORE");
        forget();
    }
    ~Outlook() { forget(); }
    OutlookSimulation* operator->() const { return mSimulation.get().get(); }
    ole::OutlookStore& store() const { return mSimulation->store(); }

    QString property(int item, const QString& name) const
    {
        return store().contacts.at(item)->get(name).toText();
    }
    // Whether any property or user property of any item holds the text.
    bool holds(const QString& text) const { return store().toJson().contains(text.toUtf8()); }

private:
    static void forget()
    {
        cMSOutlook::resetInstalledCache();
        resetOutlookExportCaches();
    }

    ole::ScopedOutlookSimulation mSimulation;
};

const QStringList kHeadings = { u"first name"_s, u"last name"_s, u"business phone"_s, u"Hobby"_s };

void addPeople(ExportTestWindow& w, int count)
{
    for (int i = 1; i <= count; ++i)
        w.addRow({ u"First%1"_s.arg(i), u"Last%1"_s.arg(i), u"555-%1"_s.arg(i, 4, 10, QChar(u'0')),
            u"hobby%1"_s.arg(i) });
}

// The report of a run: what Outlook kept, the rows left alone, the assigned columns that did
// not go (the custom field of kHeadings unless told otherwise), after how the run ended (an
// ending that counts the rows written says their count already).
QString reported(int created, int updated = 0, int leftAlone = 0,
    const QStringList& notExported = { u"Hobby"_s }, const QString& ending = {})
{
    QStringList parts;
    if (!ending.isEmpty())
        parts << ending;
    if (created + updated == 0) {
        parts << u"No contact was written into Outlook."_s;
    } else {
        if (ending.isEmpty())
            parts << u"%1 rows were exported successfully."_s.arg(created + updated);
        parts << u"New contacts: %1, updated: %2."_s.arg(created).arg(updated);
    }
    if (leftAlone > 0)
        parts << u"Left alone because Outlook has them already: %1 rows."_s.arg(leftAlone);
    if (!notExported.isEmpty())
        parts << u"These columns were not exported into Outlook: \"%1\"."_s.arg(
            notExported.join(u"\", \""_s));
    return parts.join(u' ');
}

void exportAll(ExportTestWindow& w, bool allowDuplicates = false, bool updateMatches = true,
    bool selectedOnly = false)
{
    OutlookExport::exportToOutlook(w, allowDuplicates, updateMatches, selectedOnly, QString());
}

} // namespace

class tst_OutlookRowExport : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void dialogAnswer_data();
    void dialogAnswer();
    void emptyGridOnShowExportsNothing();
    void columnRule_data();
    void columnRule();
    void selectedRecordsOnly_data();
    void selectedRecordsOnly();
    void editedRowUpdatesItsItem();
    void namesOutlookHoldsAreSkippedWithoutUpdate();
    void report_data();
    void report();
    void failureOnSaveKeepsWrittenItems();
    void secondExportRefusedWhileOneRuns();
    void macLoopWritesNothing();
};

void tst_OutlookRowExport::refusals_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<bool>("assigned");
    QTest::addColumn<QString>("message");
    QTest::addRow("not installed, nothing open")
        << false << false << false << "MS Outlook is not installed";
    QTest::addRow("not installed, rows assigned")
        << false << true << true << "MS Outlook is not installed";
    QTest::addRow("nothing loaded") << true << false << false << Language::kOpenAFile();
    QTest::addRow("nothing assigned")
        << true << true << false << Language::kYouNeedToAssignAtLeastOneColumn();
}

void tst_OutlookRowExport::refusals()
{
    QFETCH(bool, registered);
    QFETCH(bool, loaded);
    QFETCH(bool, assigned);
    QFETCH(QString, message);
    Outlook outlook;
    outlook->setRegistered(registered);
    ScopedScriptedUi ui;
    ExportTestWindow w(kHeadings);
    addPeople(w, 2);
    w.dataLoaded = loaded;
    w.noColumnAssigned = !assigned;
    OutlookExport::handleExportToOutlookRequest(w);
    QCOMPARE((*ui).messages(), QStringList { message });
    QCOMPARE((*ui).count(u"dialog"_s), 0);
    QVERIFY(outlook.store().contacts.isEmpty());
    QVERIFY(w.statusTexts.isEmpty());
}

void tst_OutlookRowExport::dialogAnswer_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addRow("OK") << true;
    QTest::addRow("Cancel") << false;
}

// The dialog shown over the window, answered, and gone once the request ends.
void tst_OutlookRowExport::dialogAnswer()
{
    QFETCH(bool, ok);
    Outlook outlook;
    ScopedScriptedUi ui;
    ExportTestWindow w(kHeadings);
    addPeople(w, 2);
    QPointer<winOutlookExportSettings> shown;
    bool hiddenDuringExport = false;
    (*ui).dialogAnswers.push_back([&](QDialog* dialog) {
        shown = qobject_cast<winOutlookExportSettings*>(dialog);
        if (!shown)
            return 0;
        if (shown->parentWidget() != &w.window || shown->windowModality() != Qt::WindowModal)
            return 0;
        shown->cb_AllowDuplicates()->click();
        (ok ? shown->PB_OK() : shown->PB_Cancel())->click();
        hiddenDuringExport = shown->isHidden();
        return shown->result();
    });
    OutlookExport::handleExportToOutlookRequest(w);
    QCOMPARE((*ui).count(u"dialog"_s), 1);
    QVERIFY(shown.isNull());
    QVERIFY(hiddenDuringExport);
    QCOMPARE(outlook.store().contacts.size(), ok ? 2 : 0);
    QCOMPARE(w.statusTexts, ok ? QStringList { reported(2) } : QStringList());
    QCOMPARE(w.notifications, w.statusTexts);
    QVERIFY((*ui).messages().isEmpty());
}

// Rows on another page let the dialog come; the empty grid on show then gives no export, no
// message and no count.
void tst_OutlookRowExport::emptyGridOnShowExportsNothing()
{
    Outlook outlook;
    ScopedScriptedUi ui;
    ExportTestWindow w(kHeadings);
    w.dataLoaded = true;
    QString offered;
    (*ui).dialogAnswers.push_back([&offered](QDialog* dialog) {
        auto* settings = qobject_cast<winOutlookExportSettings*>(dialog);
        if (!settings)
            return 0;
        offered
            = settings->RB_AllRecords()->text() + u'|' + settings->RB_SelectedRecordsOnly()->text();
        settings->PB_OK()->click();
        return settings->result();
    });
    OutlookExport::handleExportToOutlookRequest(w);
    QCOMPARE(offered, u"all records (0)|selected records only (0)"_s);
    QVERIFY(outlook.store().contacts.isEmpty());
    QVERIFY(w.statusTexts.isEmpty() && w.notifications.isEmpty());
    QVERIFY((*ui).messages().isEmpty());
}

void tst_OutlookRowExport::columnRule_data()
{
    QTest::addColumn<QStringList>("headings");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("customField");
    QTest::addColumn<int>("customColumn");
    QTest::addColumn<QStringList>("notExported");
    QTest::addRow("field name") << kHeadings << "BusinessTelephoneNumber"
                                << "Hobby" << 3 << QStringList { "Hobby" };
    QTest::addRow("own letter") << QStringList { "first name", "last name", "C", "Hobby" } << ""
                                << "Hobby" << 3 << QStringList { "Hobby" };
    QTest::addRow("own letter, lower case")
        << QStringList { "first name", "last name", "c", "Hobby" } << ""
        << "Hobby" << 3 << QStringList { "Hobby" };
    // Another column's letter is a heading like any other.
    QTest::addRow("another column's letter")
        << QStringList { "first name", "last name", "B", "Hobby" } << ""
        << "B" << 2 << QStringList { "B", "Hobby" };
    // Fields Outlook has no property for are named with the custom ones.
    QTest::addRow("title and categories")
        << QStringList { "first name", "last name", "title", "categories" } << ""
        << "" << 3 << QStringList { "title", "categories" };
}

// Fields go to Outlook, the column's own letter heading goes nowhere, other headings become
// custom fields of the contact filled from the row but nothing in Outlook.
void tst_OutlookRowExport::columnRule()
{
    QFETCH(QStringList, headings);
    QFETCH(QString, property);
    QFETCH(QString, customField);
    QFETCH(int, customColumn);
    QFETCH(QStringList, notExported);
    Outlook outlook;
    ScopedScriptedUi ui;
    ExportTestWindow w(headings);
    addPeople(w, 3);
    exportAll(w);

    QCOMPARE(outlook.store().contacts.size(), 3);
    for (int row = 0; row < 3; ++row) {
        const QString n = QString::number(row + 1);
        QCOMPARE(outlook.property(row, u"FirstName"_s), u"First"_s + n);
        QCOMPARE(outlook.property(row, u"LastName"_s), u"Last"_s + n);
        const QString phone = w.grid->Cell(row, 2);
        if (!property.isEmpty())
            QCOMPARE(outlook.property(row, property), phone);
        else
            QVERIFY(!outlook.holds(phone));
        QVERIFY(!outlook.holds(u"hobby"_s + n));
        // The contact the rule fills from the row, as the export fills one for each row.
        Contact contact;
        QVERIFY(OutlookRowExport::fillContactFromRow(contact, w.grid, row));
        if (!customField.isEmpty())
            QCOMPARE(
                contact.customFieldValues().value(customField), w.grid->Cell(row, customColumn));
        QCOMPARE(contact.customFieldValues().value(u"C"_s), QString());
        QCOMPARE(contact.phoneNumbers.size(), property.isEmpty() ? 0 : 1);
        // The row's own contact is left as it was for later exports.
        const Contact& held = *w.grid->getContact(row);
        QVERIFY(held.firstName.isEmpty());
        QVERIFY(held.customFieldValues().isEmpty());
        QVERIFY(held.phoneNumbers.isEmpty());
    }
    QCOMPARE(w.statusTexts, QStringList { reported(3, 0, 0, notExported) });
    QCOMPARE(w.notifications, w.statusTexts);
}

void tst_OutlookRowExport::selectedRecordsOnly_data()
{
    QTest::addColumn<QList<int>>("selected");
    QTest::addRow("rows 2 and 5") << QList<int> { 1, 4 };
    QTest::addRow("none") << QList<int> {};
}

void tst_OutlookRowExport::selectedRecordsOnly()
{
    QFETCH(QList<int>, selected);
    Outlook outlook;
    ScopedScriptedUi ui;
    ExportTestWindow w(kHeadings);
    addPeople(w, 6);
    for (int row : selected)
        w.grid->setSelected(row, true);
    exportAll(w, false, true, true);
    QCOMPARE(outlook.store().contacts.size(), selected.size());
    for (int i = 0; i < selected.size(); ++i)
        QCOMPARE(outlook.property(i, u"FirstName"_s), w.grid->Cell(selected.at(i), 0));
    QCOMPARE(w.statusTexts, QStringList { reported(int(selected.size())) });
}

void tst_OutlookRowExport::editedRowUpdatesItsItem()
{
    Outlook outlook;
    ScopedScriptedUi ui;
    ExportTestWindow w({ u"first name"_s, u"last name"_s, u"business phone"_s, u"home phone"_s });
    w.addRow({ u"Anna"_s, u"Berg"_s, u"555-0001"_s, u"555-0002"_s });
    exportAll(w);
    w.grid->setCell(0, 2, u"555-9999"_s);
    exportAll(w);
    QCOMPARE(outlook.store().contacts.size(), 1);
    QCOMPARE(outlook.property(0, u"BusinessTelephoneNumber"_s), u"555-9999"_s);
    QCOMPARE(outlook.property(0, u"HomeTelephoneNumber"_s), u"555-0002"_s);
    // Filled afresh each time from the cells: the row's own contact takes nothing of them.
    QVERIFY(w.grid->getContact(0)->phoneNumbers.isEmpty());
    QCOMPARE(w.statusTexts, (QStringList { reported(1, 0, 0, {}), reported(0, 1, 0, {}) }));
}

void tst_OutlookRowExport::namesOutlookHoldsAreSkippedWithoutUpdate()
{
    Outlook outlook;
    for (int i : { 2, 5, 9 }) {
        auto item = std::make_shared<StoredContactItem>();
        item->set(u"FirstName"_s, Value(u"First%1"_s.arg(i)));
        item->set(u"LastName"_s, Value(u"Last%1"_s.arg(i)));
        item->set(u"BusinessTelephoneNumber"_s, Value(u"old"_s));
        outlook.store().save(item);
    }
    ScopedScriptedUi ui;
    ExportTestWindow w(kHeadings);
    addPeople(w, 10);
    exportAll(w, false, false);
    QCOMPARE(outlook.store().contacts.size(), 10);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(outlook.property(i, u"BusinessTelephoneNumber"_s), u"old"_s);
    QStringList added;
    for (int i = 3; i < 10; ++i)
        added.append(outlook.property(i, u"FirstName"_s));
    QCOMPARE(added,
        (QStringList { u"First1"_s, u"First3"_s, u"First4"_s, u"First6"_s, u"First7"_s, u"First8"_s,
            u"First10"_s }));
    QCOMPARE(w.statusTexts, QStringList { reported(7, 0, 3) });
}

void tst_OutlookRowExport::report_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<int>("items");
    QTest::addColumn<bool>("stopped");
    // A row without a contact is no item and counts nowhere.
    QTest::addRow("finished, a row without contact") << "none" << 4 << false;
    QTest::addRow("Escape before row 3") << "escape" << 2 << true;
    QTest::addRow("grid closed before row 3") << "close" << 2 << true;
    QTest::addRow("grid closed while row 3 is read") << "close-while-reading" << 2 << true;
}

void tst_OutlookRowExport::report()
{
    QFETCH(QString, event);
    QFETCH(int, items);
    QFETCH(bool, stopped);
    Outlook outlook;
    auto* stepped = new SteppedUi;
    ScopedUiServices scope { std::unique_ptr<UiServices>(stepped) };
    ExportTestWindow w(kHeadings);
    addPeople(w, 4);
    if (event == u"none")
        w.addRow({ u"No"_s, u"Contact"_s, QString(), QString() }, false);
    else
        w.addRow({ u"Fifth"_s, u"Row"_s, QString(), QString() });
    int asked = 0;
    stepped->escape = [&] {
        if (++asked != 3)
            return false;
        if (event == u"escape")
            return true;
        if (event == u"close")
            delete w.grid.data();
        if (event == u"close-while-reading") {
            // Closed by the event loop at the first yield among the row's columns.
            QThread::msleep(40);
            QTimer::singleShot(0, w.grid.data(), [&w] { delete w.grid.data(); });
        }
        return false;
    };
    const OutlookRowExport::Outcome outcome
        = OutlookExport::exportToOutlook_WIN(w, false, true, QString(), false);
    QCOMPARE(outcome.stopped, stopped);
    QCOMPARE(outcome.created, qint64(items));
    QCOMPARE(outcome.handed, qint64(items));
    QCOMPARE(outlook.store().contacts.size(), items);
    QCOMPARE(w.grid.isNull(), event.startsWith(u"close"));

    // The same through the command: the report counts what Outlook got, and says that the
    // user stopped it.
    if (event == u"none" || event == u"escape") {
        Outlook again;
        asked = 0;
        ExportTestWindow fresh(kHeadings);
        addPeople(fresh, 4);
        fresh.addRow({ u"Fifth"_s, u"Row"_s, QString(), QString() }, event != u"none");
        exportAll(fresh);
        QCOMPARE(fresh.statusTexts,
            QStringList { reported(items, 0, 0, { u"Hobby"_s },
                stopped ? u"You stopped the export after %1 rows."_s.arg(items) : QString()) });
        QCOMPARE(again.store().contacts.size(), items);
    }
}

// Outlook failing on the way ends the run with its reason; the items saved before stay and are
// what the report counts.
void tst_OutlookRowExport::failureOnSaveKeepsWrittenItems()
{
    Outlook outlook;
    outlook->addFault({ u"ContactItem"_s, ole::CallLogEntry::Operation::Call, u"Save"_s, 2 });
    ScopedScriptedUi ui;
    ExportTestWindow w(kHeadings);
    addPeople(w, 3);
    exportAll(w);
    QCOMPARE(outlook.store().contacts.size(), 1);
    QCOMPARE(outlook.property(0, u"FirstName"_s), u"First1"_s);
    QCOMPARE(w.statusTexts,
        QStringList { reported(
            1, 0, 0, { u"Hobby"_s }, u"The export ended after 1 rows because of an error."_s) });
    QVERIFY(w.notifications.isEmpty());
    QCOMPARE((*ui).messages(),
        QStringList {
            u"The export into Outlook failed.\r\nInjected failure: ContactItem.call Save()"_s });
    QVERIFY(!ExportRunGuard::isRunning());
}

void tst_OutlookRowExport::secondExportRefusedWhileOneRuns()
{
    Outlook outlook;
    auto* stepped = new SteppedUi;
    ScopedUiServices scope { std::unique_ptr<UiServices>(stepped) };
    ExportTestWindow w(kHeadings);
    addPeople(w, 2);
    bool nested = false;
    stepped->escape = [&] {
        if (!nested) {
            nested = true;
            OutlookExport::handleExportToOutlookRequest(w);
            exportAll(w, true, false);
        }
        return false;
    };
    exportAll(w);
    QVERIFY(nested);
    QCOMPARE(stepped->script.count(u"dialog"_s), 0);
    QCOMPARE(outlook.store().contacts.size(), 2);
    QCOMPARE(w.statusTexts, QStringList { reported(2) });
}

void tst_OutlookRowExport::macLoopWritesNothing()
{
    Outlook outlook;
    ScopedScriptedUi ui;
    ExportTestWindow w(kHeadings);
    addPeople(w, 2);
    const OutlookRowExport::Outcome outcome
        = OutlookExport::exportToOutlook_Mac(w, false, true, 7, false);
    QCOMPARE(outcome.handed, 2);
    QVERIFY(!outcome.stopped);
    QVERIFY(outlook.store().contacts.isEmpty());
    QVERIFY(outlook->callLogText().isEmpty());
    // The rows were read for the call, into contacts of the run's own: the rows' contacts stay.
    QVERIFY(w.grid->getContact(1)->firstName.isEmpty());
}

QTEST_MAIN(tst_OutlookRowExport)
#include "tst_outlookrowexport.moc"
