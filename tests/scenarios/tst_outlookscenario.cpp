// Export > Export to Outlook as a user takes it: the real program over the simulated Outlook
// that TOLVANE_OUTLOOK_STORE names, a CSV opened with File > Open, the settings dialog
// answered, and the store's JSON file read back afterwards.
#include "ScenarioSupport.h"

#include "app/Language.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMain.h"
#include "outlook/ContactOutlookExport.h"
#include "outlook/cMSOutlook.h"
#include "outlook/winOutlookExportSettings.h"
#include "platform/ole/OutlookSimulation.h"
#include "tabs/cPopupWithAddElement.h"

#include <QCheckBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Scenario;

namespace
{

// Points the program's Outlook at a store file of the test's own (or at none) and forgets
// what earlier runs learnt about Outlook, before and after.
class StoreFile
{
public:
    explicit StoreFile(bool installed = true)
    {
        if (installed)
            qputenv("TOLVANE_OUTLOOK_STORE", QFile::encodeName(path()));
        else
            qunsetenv("TOLVANE_OUTLOOK_STORE");
        forget();
    }
    ~StoreFile()
    {
        qunsetenv("TOLVANE_OUTLOOK_STORE");
        forget();
    }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    QString path() const { return mDir.filePath(QStringLiteral("outlook.json")); }
    bool exists() const { return QFile::exists(path()); }

    // The saved items' properties, as the file holds them now.
    QList<QJsonObject> contacts() const
    {
        QFile file(path());
        require(file.open(QIODevice::ReadOnly), QStringLiteral("no store file"));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        QList<QJsonObject> items;
        for (const QJsonValue& item : root.value(QStringLiteral("contacts")).toArray())
            items.append(item.toObject().value(QStringLiteral("properties")).toObject());
        return items;
    }

    void write(const QByteArray& json) const
    {
        QFile file(path());
        require(file.open(QIODevice::WriteOnly) && file.write(json) == json.size(),
            QStringLiteral("cannot write the store file"));
    }

private:
    static void forget()
    {
        ole::OutlookSimulation::install(nullptr);
        ole::OutlookSimulation::resetFileInstance();
        cMSOutlook::resetInstalledCache();
        resetOutlookExportCaches();
    }

    QTemporaryDir mDir;
};

QString peopleCsv(const QString& folder)
{
    return writeFile(folder, QStringLiteral("people.csv"),
        "first name,last name,business phone\r\n"
        "Anna,Berg,555-0101\r\n"
        "Ben,Cole,555-0102\r\n"
        "Cleo,Dahl,555-0103\r\n");
}

QString text(const QJsonObject& item, const char* property)
{
    return item.value(QLatin1String(property)).toString();
}

// Answers the next settings dialog: what answer does to it, and whether it was modal within
// the main window when it came up.
void answerSettings(Program& program, std::function<void(winOutlookExportSettings&)> answer,
    std::shared_ptr<bool> windowModal = {})
{
    program.ui().dialogAnswers.push_back([answer, windowModal](QDialog* dialog) {
        auto* settings = qobject_cast<winOutlookExportSettings*>(dialog);
        require(settings, QStringLiteral("not the Outlook export settings"));
        if (windowModal)
            *windowModal = settings->windowModality() == Qt::WindowModal
                && qobject_cast<winMain*>(settings->parentWidget());
        answer(*settings);
        return settings->result();
    });
}

class tst_OutlookScenario : public QObject
{
    Q_OBJECT

private slots:
    void exportsTheOpenedCsvIntoTheStore();
    void createdCategoryFilesEveryItem();
    void cancelLeavesTheStoreAloneAndTheNextRequestStartsAfresh();
    void selectedRecordsOnly();
    void escapeHeldStopsBeforeTheFirstRow();
    void refusals();
    void brokenStoreFileIsKept();
};

void tst_OutlookScenario::exportsTheOpenedCsvIntoTheStore()
{
    run([] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        require(program.rowCount() == 3, QStringLiteral("the CSV did not open"));
        auto modal = std::make_shared<bool>(false);
        QPointer<winOutlookExportSettings> shown;
        answerSettings(
            program,
            [&shown](winOutlookExportSettings& settings) {
                shown = &settings;
                settings.PB_OK()->click();
            },
            modal);
        program.choose(QStringLiteral("MI_ExportToOutlook"));

        QVERIFY(*modal);
        // Closed and gone once the export ended.
        QVERIFY(shown.isNull());
        const QString done = QStringLiteral("3 rows were exported successfully.");
        QCOMPARE(program.statusText(), done);
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(items.size(), 3);
        QCOMPARE(text(items.at(0), "FirstName"), QStringLiteral("Anna"));
        QCOMPARE(text(items.at(0), "LastName"), QStringLiteral("Berg"));
        QCOMPARE(text(items.at(0), "BusinessTelephoneNumber"), QStringLiteral("555-0101"));
        QCOMPARE(text(items.at(2), "FirstName"), QStringLiteral("Cleo"));
        for (const QJsonObject& item : items)
            QVERIFY(text(item, "Categories").isEmpty());

        // Exported again with the default "update matches": the same three items, no more.
        answerSettings(program, [](winOutlookExportSettings& s) { s.PB_OK()->click(); });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QCOMPARE(store.contacts().size(), 3);
        QCOMPARE(program.statusText(), done);
    });
}

void tst_OutlookScenario::createdCategoryFilesEveryItem()
{
    run([] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        answerSettings(program, [](winOutlookExportSettings& settings) {
            cPopupWithAddElement* popup = settings.PU_OutlookCategories();
            popup->setListIndex(popup->ListCount() - 1);
            require(popup->IsInEntryMode(), QStringLiteral("no entry mode"));
            popup->TF_newValue()->setText(QStringLiteral("Friends"));
            settings.PB_OK()->click();
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(items.size(), 3);
        for (const QJsonObject& item : items)
            QCOMPARE(text(item, "Categories"), QStringLiteral("Friends"));
        QFile file(store.path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonArray categories = QJsonDocument::fromJson(file.readAll())
                                          .object()
                                          .value(QStringLiteral("categories"))
                                          .toArray();
        QVERIFY2(QJsonDocument(categories).toJson().contains("\"Friends\""),
            QJsonDocument(categories).toJson().constData());
    });
}

void tst_OutlookScenario::cancelLeavesTheStoreAloneAndTheNextRequestStartsAfresh()
{
    run([] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        const QString before = program.statusText();
        answerSettings(program, [](winOutlookExportSettings& settings) {
            settings.RB_SelectedRecordsOnly()->click();
            settings.cb_AllowDuplicates()->click();
            settings.PB_Cancel()->click();
            require(settings.mAborted, QStringLiteral("Cancel did not abort"));
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QVERIFY(!store.exists() || store.contacts().isEmpty());
        QCOMPARE(program.statusText(), before);

        bool fresh = false;
        answerSettings(program, [&fresh](winOutlookExportSettings& settings) {
            fresh = settings.RB_AllRecords()->isChecked()
                && !settings.cb_AllowDuplicates()->isChecked()
                && settings.cb_UpdateMatches()->isChecked()
                && settings.cb_UpdateMatches()->isEnabled() && !settings.mAborted;
            settings.reject(); // Escape
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QVERIFY(fresh);
        QVERIFY(!store.exists() || store.contacts().isEmpty());
    });
}

void tst_OutlookScenario::selectedRecordsOnly()
{
    run([] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        program.grid().setSelected(1, true);
        QString offered;
        answerSettings(program, [&offered](winOutlookExportSettings& settings) {
            offered = settings.RB_SelectedRecordsOnly()->text();
            settings.RB_SelectedRecordsOnly()->click();
            settings.PB_OK()->click();
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QCOMPARE(offered, QStringLiteral("selected records only (1)"));
        const QList<QJsonObject> items = store.contacts();
        QCOMPARE(items.size(), 1);
        QCOMPARE(text(items.at(0), "FirstName"), QStringLiteral("Ben"));
        QCOMPARE(program.statusText(), QStringLiteral("1 rows were exported successfully."));
    });
}

// Escape held down when the export starts: nothing reaches Outlook, and the report says so
// instead of counting rows never handed over.
void tst_OutlookScenario::escapeHeldStopsBeforeTheFirstRow()
{
    run([] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        answerSettings(program, [&program](winOutlookExportSettings& settings) {
            settings.PB_OK()->click();
            program.ui().escape = true;
        });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        program.ui().escape = false;
        QVERIFY(!store.exists() || store.contacts().isEmpty());
        QCOMPARE(program.statusText(), QStringLiteral("0 rows were exported successfully."));
        QVERIFY(program.windowIsOpen());
    });
}

// No store named: Outlook is not installed, even before anything is open, and no dialog comes.
// With Outlook there: nothing loaded, then nothing assigned, each with its own message.
void tst_OutlookScenario::refusals()
{
    run([] {
        QTemporaryDir files;
        {
            const StoreFile none(false);
            Program program;
            program.window().handleExportToOutlookRequest();
            program.openByMenu({ peopleCsv(files.path()) });
            program.choose(QStringLiteral("MI_ExportToOutlook"));
            QCOMPARE(program.ui().messages(),
                QStringList(2, QStringLiteral("MS Outlook is not installed")));
            QCOMPARE(program.ui().count(QStringLiteral("dialog")), 0);
        }
        {
            const StoreFile store;
            Program program;
            program.window().handleExportToOutlookRequest();
            program.openByMenu(
                { writeFile(files.path(), QStringLiteral("plain.csv"), "x1,x2\r\n1,2\r\n") });
            QVERIFY(!program.isEnabled(QStringLiteral("MI_ExportToOutlook")));
            program.window().handleExportToOutlookRequest();
            QCOMPARE(program.ui().messages(),
                QStringList(
                    { Language::kOpenAFile(), Language::kYouNeedToAssignAtLeastOneColumn() }));
            QCOMPARE(program.ui().count(QStringLiteral("dialog")), 0);
            QVERIFY(!store.exists());
        }
    });
}

// A store file that does not parse: the export fails without a success text and the file is
// left exactly as it was.
void tst_OutlookScenario::brokenStoreFileIsKept()
{
    run([] {
        const StoreFile store;
        const QByteArray broken("{\"contacts\": [ {\"entryID\": ");
        store.write(broken);
        QTemporaryDir files;
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        const QString before = program.statusText();
        answerSettings(program, [](winOutlookExportSettings& s) { s.PB_OK()->click(); });
        program.choose(QStringLiteral("MI_ExportToOutlook"));
        QVERIFY(program.windowIsOpen());
        QVERIFY(program.statusText() != QStringLiteral("3 rows were exported successfully."));
        QCOMPARE(program.statusText(), before);
        QCOMPARE(readFile(store.path()), broken);
    });
}

} // namespace

QTEST_MAIN(tst_OutlookScenario)
#include "tst_outlookscenario.moc"
