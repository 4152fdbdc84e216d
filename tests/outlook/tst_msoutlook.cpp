// The Outlook connection: the installation test and its cache, the session every operation
// opens, categories and accounts, searches and their filters, the contacts of the folder,
// new categories and starting Outlook.

#include <QtTest>

#include "OutlookFixture.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/ScriptedUiServices.h"

using ole::Object;
using ole::OutlookSimulation;
using ole::OutlookStore;
using ole::Value;
using Op = ole::CallLogEntry::Operation;

namespace
{

// Every operation begins with these three lines: the application is created, the MAPI namespace is
// fetched and Logon is called. Tests compare call logs against this prefix, and
// everyOperationOpensItsOwnSession checks that all four Logon arguments are text.
const QStringList kSession = { QStringLiteral("create Outlook.Application"),
    QStringLiteral("Application.get GetNamespace(\"MAPI\")"),
    QStringLiteral("NameSpace.call Logon(\"\", \"\", \"False\", \"False\")") };

// Each category gets its 1-based position as its identifier, so { "Business", "Friends" } yields
// the ids "1" and "2". These are the numbers after §$§ in what getAllContactCategories returns.
OutlookStore storeWithCategories(const QStringList& names)
{
    OutlookStore store;
    for (qsizetype i = 0; i < names.size(); ++i)
        store.categories << std::make_shared<ole::StoredCategory>(
            ole::StoredCategory { names.at(i), QString::number(i + 1) });
    return store;
}

// Makes the protected lookup reachable.
class OpenOutlook : public cMSOutlook
{
public:
    using cMSOutlook::findContact;
};

} // namespace

class TestMSOutlook : public QObject
{
    Q_OBJECT

private slots:
    // Before each test: no store file named, no file-backed instance and no cached installation
    // answer. Tests that create no OutlookScope therefore see no Outlook at all.
    void init()
    {
        qunsetenv("TOLVANE_OUTLOOK_STORE");
        OutlookSimulation::resetFileInstance();
        cMSOutlook::resetInstalledCache();
    }

    void withoutOutlookNothingIsInstalledForTheRun();
    void aStoreFileOrAnInstanceCountsAsInstalled();
    void registryFailureOfAnotherKindIsRaisedAndNotCached();

    void everyOperationOpensItsOwnSession();
    void folderIsFetchedDespiteARefusedLogon();
    void nilNamespaceIsTheNilObjectError();

    void categories_data();
    void categories();
    void categoriesWithoutOutlook();
    void accountsHaveNoCategoryId();

    void filters_data();
    void filters();
    void refusedSearchIsLoggedAndFindsNothing();
    void noContactsFolderMeansNoSearch();
    void findContactByIdAndFindContact();

    void getContacts();
    void createCategory();
    void launchSaysOutlookCouldNotStart();
};

void TestMSOutlook::withoutOutlookNothingIsInstalledForTheRun()
{
    // With no simulation present, creating an item throws and the installation check answers
    // false; that answer is kept for the rest of the run.
    QVERIFY_THROWS_EXCEPTION(OLEException, cMSOutlook().createContactItem());
    QVERIFY(!cMSOutlook::isOutlookInstalled());
    // Outlook appearing later in the run is not noticed.
    ole::ScopedOutlookSimulation simulation;
    // The simulation now exists, yet both checks repeat the cached false until resetInstalledCache
    // clears it.
    QVERIFY(!cMSOutlook::isInstalled_WIN());
    QVERIFY(!cMSOutlook::isOutlookInstalled());
    cMSOutlook::resetInstalledCache();
    QVERIFY(cMSOutlook::isOutlookInstalled());
}

void TestMSOutlook::aStoreFileOrAnInstanceCountsAsInstalled()
{
    QTemporaryDir dir;
    // A store path in the environment counts as installed although no file exists there yet. The
    // true answer is cached, so unsetting the variable changes nothing.
    qputenv("TOLVANE_OUTLOOK_STORE", QFile::encodeName(dir.filePath(QStringLiteral("o.json"))));
    QVERIFY(cMSOutlook::isOutlookInstalled());
    qunsetenv("TOLVANE_OUTLOOK_STORE");
    QVERIFY(cMSOutlook::isOutlookInstalled());
    cMSOutlook::resetInstalledCache();
    OutlookScope outlook;
    QVERIFY(cMSOutlook::isInstalled_WIN());
    // Unregistering does not change the cached true. Only after the reset does the check see the
    // unregistered simulation and answer false.
    outlook->setRegistered(false);
    QVERIFY(cMSOutlook::isInstalled_WIN());
    cMSOutlook::resetInstalledCache();
    QVERIFY(!cMSOutlook::isInstalled_WIN());
}

void TestMSOutlook::registryFailureOfAnotherKindIsRaisedAndNotCached()
{
    OutlookScope outlook;
    // A registry failure of another kind reaches the callers of both checks. Clearing it yields
    // true at once, so the failure was never cached as an answer.
    outlook->setRegistrationFault(std::make_exception_ptr(IOException(QStringLiteral("hive"))));
    QVERIFY_THROWS_EXCEPTION(IOException, cMSOutlook::isInstalled_WIN());
    QVERIFY_THROWS_EXCEPTION(IOException, cMSOutlook::isOutlookInstalled());
    outlook->setRegistrationFault(nullptr);
    QVERIFY(cMSOutlook::isInstalled_WIN());
}

void TestMSOutlook::everyOperationOpensItsOwnSession()
{
    OutlookScope outlook;
    cMSOutlook connection;
    const Object item = connection.createContactItem();
    QCOMPARE(item.kind(), QStringLiteral("ContactItem"));
    QCOMPARE(outlook->callLogText(),
        kSession + QStringList { QStringLiteral("Application.get CreateItem(Int64(2))") });
    // The third entry is Logon: a call whose arguments are all text values, including the two
    // False ones.
    const auto& logon = outlook->callLog().at(2);
    QCOMPARE(logon.operation, Op::Call);
    for (const Value& argument : logon.arguments)
        QCOMPARE(argument.type(), Value::Type::Text);

    // On one connection object, two operations each repeat the whole session prefix, so the log
    // holds the session twice.
    outlook->clearCallLog();
    QCOMPARE(connection.getContactsFolder().kind(), QStringLiteral("Folder"));
    connection.createContactItem();
    QCOMPARE(outlook->callLogText(),
        kSession + QStringList { QStringLiteral("NameSpace.get GetDefaultFolder(Int64(10))") }
            + kSession + QStringList { QStringLiteral("Application.get CreateItem(Int64(2))") });
}

void TestMSOutlook::folderIsFetchedDespiteARefusedLogon()
{
    OutlookScope outlook;
    outlook->failLogon();
    // Fetching the contacts folder survives a refused Logon.
    QCOMPARE(cMSOutlook().getContactsFolder().kind(), QStringLiteral("Folder"));
    // Other operations let the refusal through.
    QVERIFY_THROWS_EXCEPTION(OLEException, cMSOutlook().createContactItem());
    QVERIFY_THROWS_EXCEPTION(OLEException, cMSOutlook().createCategory(QStringLiteral("x")));
}

void TestMSOutlook::nilNamespaceIsTheNilObjectError()
{
    OutlookScope outlook;
    // The namespace answers nil. Folder fetching and item creation throw NilObjectException, while
    // the category list comes back empty instead.
    outlook->addFault({ QStringLiteral("Application"), Op::Get, QStringLiteral("GetNamespace"), 0,
        OutlookSimulation::Fault::Effect::AnswerNil });
    QVERIFY_THROWS_EXCEPTION(NilObjectException, cMSOutlook().getContactsFolder());
    QVERIFY_THROWS_EXCEPTION(NilObjectException, cMSOutlook().createContactItem());
    QVERIFY(cMSOutlook().getAllContactCategories().isEmpty());
}

void TestMSOutlook::categories_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("failingEntry"); // 0: none
    QTest::addColumn<QStringList>("expected");
    QTest::addRow("two") << QStringList { "Business", "Friends" } << 0
                         << QStringList { "Business§$§1", "Friends§$§2" };
    // A fault on the third CategoryID read ends the walk there. Of five categories, only A and B,
    // read before it, are returned, and no exception escapes.
    QTest::addRow("third-of-five-fails")
        << QStringList { "A", "B", "C", "D", "E" } << 3 << QStringList { "A§$§1", "B§$§2" };
    QTest::addRow("none") << QStringList() << 0 << QStringList();
    // The separator inside a name is not escaped; the id is simply appended after another §$§.
    QTest::addRow("separator-in-name")
        << QStringList { "x§$§y" } << 0 << QStringList { "x§$§y§$§1" };
}

void TestMSOutlook::categories()
{
    QFETCH(QStringList, names);
    QFETCH(int, failingEntry);
    QFETCH(QStringList, expected);
    OutlookScope outlook(storeWithCategories(names));
    if (failingEntry)
        outlook->addFault(
            { QStringLiteral("Category"), Op::Get, QStringLiteral("CategoryID"), failingEntry });
    QCOMPARE(cMSOutlook().getAllContactCategories(), expected);
    // "Count" first, then "count" before every entry; each entry's identifier before its name.
    if (names.isEmpty()) {
        QCOMPARE(outlook.logLines(QStringLiteral("Categories.get")),
            QStringList { QStringLiteral("Categories.get Count()") });
        QVERIFY(outlook.logLines(QStringLiteral("Category.get")).isEmpty());
    } else if (!failingEntry) {
        // For two names this expects three count() lines, one more than the number of entries.
        QCOMPARE(
            outlook.logLines(QStringLiteral("Categories.get count()")).size(), names.size() + 1);
        QCOMPARE(outlook.logLines(QStringLiteral("Category.get")).first(),
            QStringLiteral("Category.get CategoryID()"));
        // Items are addressed from 1, so the last one asked for is item(n).
        QCOMPARE(outlook.logLines(QStringLiteral("Categories.get item")).last(),
            QStringLiteral("Categories.get item(Int64(%1))").arg(names.size()));
    }
}

void TestMSOutlook::categoriesWithoutOutlook()
{
    // Without Outlook, both lists come back empty rather than throwing.
    QCOMPARE(cMSOutlook().getAllContactCategories(), QStringList());
    QCOMPARE(cMSOutlook().getAccounts(), QStringList());
}

void TestMSOutlook::accountsHaveNoCategoryId()
{
    OutlookStore store;
    store.accounts << std::make_shared<ole::StoredAccount>(
        ole::StoredAccount { QStringLiteral("pat@example.com") });
    OutlookScope outlook(store);
    // The walk asks each account for a category identifier, which accounts do not have.
    QCOMPARE(cMSOutlook().getAccounts(), QStringList());
    QCOMPARE(outlook.logLines(QStringLiteral("Account.get")),
        QStringList { QStringLiteral("Account.get CategoryID()") });
}

void TestMSOutlook::filters_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("filter");
    QTest::addRow("plain") << "Pat"
                           << "Murphy"
                           << "[FirstName]='Pat' AND [LastName]='Murphy'";
    QTest::addRow("quote") << "Pat"
                           << "O'Brien"
                           << "[FirstName]='Pat' AND [LastName]='O''Brien'";
    // Each single quote is doubled inside the quoted value: 'a' becomes '''a''', where the outer
    // pair are the quotes the filter adds.
    QTest::addRow("quotes-both") << "'a'"
                                 << "b''c"
                                 << "[FirstName]='''a''' AND [LastName]='b''''c'";
    QTest::addRow("empty") << ""
                           << ""
                           << "[FirstName]='' AND [LastName]=''";
}

void TestMSOutlook::filters()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(QString, filter);
    QCOMPARE(cMSOutlook::nameFilter(first, last), filter);
    // The simulated Outlook reads the filter back to the very names.
    OutlookStore store;
    // A decoy is saved first, so the search must pick the matching item rather than the first one.
    addContact(store, { { "FirstName", "other" } });
    const auto item = addContact(store, { { "FirstName", first }, { "LastName", last } });
    OutlookScope outlook(store);
    const Object found = cMSOutlook().findContactByName(first, last);
    QCOMPARE(found.get(QStringLiteral("EntryID")).toText(), item->entryId);
    // The filter reaches Items.Find unchanged, wrapped in double quotes.
    QCOMPARE(outlook.logLines(QStringLiteral("Items.get Find")),
        QStringList { QStringLiteral("Items.get Find(\"%1\")").arg(filter) });
}

void TestMSOutlook::refusedSearchIsLoggedAndFindsNothing()
{
    OutlookStore store;
    addContact(store, { { "FirstName", "Pat" }, { "LastName", "O'Brien" } });
    OutlookScope outlook(store);
    // A refused Find writes this debug line with its filter, which ignoreMessage expects. The
    // lookup then answers nil instead of throwing.
    outlook->addFault({ QStringLiteral("Items"), Op::Get, QStringLiteral("Find") });
    QTest::ignoreMessage(QtDebugMsg,
        "OLEException incontacts.Find(Filter) with Filter [FirstName]='Pat' AND "
        "[LastName]='O''Brien'");
    QVERIFY(
        cMSOutlook().findContactByName(QStringLiteral("Pat"), QStringLiteral("O'Brien")).isNil());
    outlook->clearFaults();
    // A filter the store cannot read is refused the same way.
    QTest::ignoreMessage(
        QtDebugMsg, "OLEException incontacts.Find(Filter) with Filter [Nickname]='x'");
    QVERIFY(cMSOutlook().findContactAsOLEObject(QStringLiteral("[Nickname]='x'")).isNil());
    // A nil item collection is no refusal: it reaches the caller.
    outlook->addFault({ QStringLiteral("Folder"), Op::Get, QStringLiteral("items"), 0,
        OutlookSimulation::Fault::Effect::AnswerNil });
    QVERIFY_THROWS_EXCEPTION(NilObjectException,
        cMSOutlook().findContactAsOLEObject(QStringLiteral("[FirstName]='Pat'")));
}

void TestMSOutlook::noContactsFolderMeansNoSearch()
{
    OutlookStore store;
    addContact(store, { { "FirstName", "Pat" } });
    OutlookScope outlook(store);
    // With no contacts folder, the search answers nil before touching any folder: neither Find nor
    // any Folder member shows up in the log.
    outlook->answerNilForDefaultFolder();
    QVERIFY(cMSOutlook().findContactAsOLEObject(QStringLiteral("[FirstName]='Pat'")).isNil());
    QVERIFY(outlook.logLines(QStringLiteral("Find")).isEmpty());
    QVERIFY(outlook.logLines(QStringLiteral("Folder.")).isEmpty());
}

void TestMSOutlook::findContactByIdAndFindContact()
{
    OutlookStore store;
    addContact(store, { { "FirstName", "Ann" } });
    addContact(store, { { "FirstName", "Pat" }, { "LastName", "Murphy" }, { "User4", "id-'7" } });
    OutlookScope outlook(store);
    // The ID lookup ignores case: ID-'7 finds the item whose User4 holds id-'7, and idFilter
    // doubles the quote as nameFilter does.
    const Object found = cMSOutlook().findContactByID(QStringLiteral("ID-'7"));
    QCOMPARE(found.get(QStringLiteral("FirstName")).toText(), QStringLiteral("Pat"));
    QCOMPARE(cMSOutlook::idFilter(QStringLiteral("id-'7")), QStringLiteral("[User4]='id-''7'"));
    OpenOutlook connection;
    // findContact converts the match into a Contact. A lower-case last name still finds the
    // capitalised one, and the uid belongs to the second saved item.
    const ContactPtr contact = connection.findContact(QStringLiteral("[LastName]='murphy'"));
    QVERIFY(contact);
    QCOMPARE(contact->firstName, QStringLiteral("Pat"));
    QCOMPARE(contact->uid, QStringLiteral("0000000000000002"));
    QVERIFY(!connection.findContact(QStringLiteral("[LastName]='Nobody'")));
}

void TestMSOutlook::getContacts()
{
    OutlookStore store;
    addContact(store, { { "FirstName", "Pat" }, { "CompanyName", "Acme" } });
    addContact(store, { { "FirstName", "Ann" } });
    {
        OutlookScope outlook(store);
        // Contacts come back in the order they were saved.
        const QList<ContactPtr> contacts = cMSOutlook().getContacts();
        QCOMPARE(contacts.size(), 2);
        QCOMPARE(contacts.at(0)->firstName, QStringLiteral("Pat"));
        QCOMPARE(contacts.at(0)->businessName, QStringLiteral("Acme"));
        QCOMPARE(contacts.at(1)->firstName, QStringLiteral("Ann"));
        // The count is read once.
        QCOMPARE(outlook.logLines(QStringLiteral("Items.get count")).size(), 1);
        // A fault on the second lastName read fails the whole call; no partial list is returned.
        outlook->addFault(
            { QStringLiteral("ContactItem"), Op::Get, QStringLiteral("lastName"), 2 });
        QVERIFY_THROWS_EXCEPTION(OLEException, cMSOutlook().getContacts());
        outlook->clearFaults();
        outlook->answerNilForDefaultFolder();
        QVERIFY_THROWS_EXCEPTION(NilObjectException, cMSOutlook().getContacts());
    }
    // The first scope is gone, so this empty store is the whole of Outlook.
    OutlookScope empty;
    QVERIFY(cMSOutlook().getContacts().isEmpty());
}

void TestMSOutlook::createCategory()
{
    OutlookScope outlook(storeWithCategories({ QStringLiteral("Business") }));
    const Object created = cMSOutlook().createCategory(QStringLiteral("Friends"));
    QCOMPARE(created.get(QStringLiteral("Name")).toText(), QStringLiteral("Friends"));
    QCOMPARE(outlook.logLines(QStringLiteral("Categories.get add")),
        QStringList { QStringLiteral("Categories.get add(\"Friends\")") });
    // The new category takes the next identifier, 2.
    QCOMPARE(cMSOutlook().getAllContactCategories(),
        QStringList({ QStringLiteral("Business§$§1"), QStringLiteral("Friends§$§2") }));
    // A name that differs only in case from an existing category is refused.
    QVERIFY_THROWS_EXCEPTION(OLEException, cMSOutlook().createCategory(QStringLiteral("business")));
}

void TestMSOutlook::launchSaysOutlookCouldNotStart()
{
    ScopedScriptedUi ui;
    OutlookScope outlook;
    // launch() reports through the message service, and the test expects exactly this one message.
    cMSOutlook().launch();
    QCOMPARE(ui->messages(), QStringList { QStringLiteral("Konnte Outlook nicht starten") });
    // Starting Outlook goes through the shell, not through automation.
    QVERIFY(outlook->callLog().isEmpty());
}

QTEST_MAIN(TestMSOutlook)
#include "tst_msoutlook.moc"
