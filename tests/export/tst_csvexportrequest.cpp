/*
 * Tests the CSV export request against a double of the main window and scripted UI services. The
 * double answers the request's two questions, whether rows are loaded and whether no column is
 * assigned, and counts how often each was asked. The scripted services record every message and
 * dialog, and answer each dialog from a queue of functions. The refusal cases check which message
 * appears and which questions were asked. The other cases end the settings dialog with OK, Cancel,
 * Escape or a close, and check the dialog's parent, its release after the request, and that each
 * request builds a new dialog.
 */
#include "export/CSVExportRequest.h"
#include "export/winCSVExportSettings.h"

#include "app/Language.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

namespace
{

// A main window as far as the request sees it: whether rows are loaded, whether a column is
// assigned, and how often each was asked.
struct MainWindowDouble {
    // The parent the request is given; the OK test checks that the dialog was created as a child
    // of this widget.
    QWidget window;
    bool dataLoaded = true;
    bool noColumnAssigned = false;
    // Both counters let the refusal cases prove that loaded data is asked about once and column
    // assignment is asked about only when rows are loaded.
    int dataAsked = 0;
    int assignmentAsked = 0;

    void request()
    {
        // Each question is a lambda that counts its call before answering, so the order in which
        // the request asks them shows in the counters.
        CSVExportRequest::handleExportToCSVRequest(
            &window,
            [this] {
                ++dataAsked;
                return dataLoaded;
            },
            [this] {
                ++assignmentAsked;
                return noColumnAssigned;
            });
    }
};

// Makes a dialog answer that clicks the push button with the given object name and returns the
// dialog's result as the click left it.
std::function<int(QDialog*)> pressing(const char* button)
{
    return [button](QDialog* dialog) {
        dialog->findChild<QPushButton*>(QLatin1String(button))->click();
        return dialog->result();
    };
}

} // namespace

class tst_CSVExportRequest : public QObject
{
    Q_OBJECT

private slots:
    void refusals_data();
    void refusals();
    void okSaysItIsNotImplemented();
    void cancelOrCloseSaysNothing_data();
    void cancelOrCloseSaysNothing();
    void everyRequestHasAFreshDialog();
    void realModalDisplayOverTheMainWindow();
};

void tst_CSVExportRequest::refusals_data()
{
    QTest::addColumn<bool>("dataLoaded");
    QTest::addColumn<bool>("noColumnAssigned");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("assignmentAsked");
    // Without loaded rows the request stops at the first question, so assignmentAsked stays 0
    // whatever noColumnAssigned holds.
    QTest::addRow("no-rows-anywhere") << false << true << Language::kOpenAFile() << 0;
    QTest::addRow("no-rows-but-columns-assigned") << false << false << Language::kOpenAFile() << 0;
    // With rows but no assigned column, the second question is asked once and its message shown;
    // no refusal case runs a dialog.
    QTest::addRow("rows-no-assigned-column")
        << true << true << Language::kYouNeedToAssignAtLeastOneColumn() << 1;
}

void tst_CSVExportRequest::refusals()
{
    QFETCH(bool, dataLoaded);
    QFETCH(bool, noColumnAssigned);
    QFETCH(QString, message);
    QFETCH(int, assignmentAsked);
    ScopedScriptedUi ui;
    MainWindowDouble main;
    main.dataLoaded = dataLoaded;
    main.noColumnAssigned = noColumnAssigned;
    main.request();
    QCOMPARE(ui->messages(), QStringList { message });
    QCOMPARE(ui->count(QStringLiteral("dialog")), 0);
    QCOMPARE(main.dataAsked, 1);
    QCOMPARE(main.assignmentAsked, assignmentAsked);
}

void tst_CSVExportRequest::okSaysItIsNotImplemented()
{
    ScopedScriptedUi ui;
    MainWindowDouble main;
    QPointer<QDialog> shown;
    QWidget* parent = nullptr;
    // Keeps the dialog and its parent before pressing OK, so both can be checked after the request
    // returns.
    ui->dialogAnswers.push_back([&](QDialog* dialog) {
        shown = dialog;
        parent = dialog->parentWidget();
        return pressing("PB_OK")(dialog);
    });
    main.request();
    QCOMPARE(parent, &main.window);
    QCOMPARE(ui->count(QStringLiteral("dialog")), 1);
    QCOMPARE(ui->messages(), QStringList { QStringLiteral("please implment") });
    QCOMPARE(ui->count(QStringLiteral("save")), 0);
    QCOMPARE(ui->count(QStringLiteral("folder")), 0);
    // The dialog is closed and released at the end of the request.
    QVERIFY(shown.isNull());
}

void tst_CSVExportRequest::cancelOrCloseSaysNothing_data()
{
    QTest::addColumn<int>("how");
    QTest::addRow("cancel-button") << 0;
    QTest::addRow("escape") << 1;
    QTest::addRow("closed") << 2;
}

void tst_CSVExportRequest::cancelOrCloseSaysNothing()
{
    QFETCH(int, how);
    ScopedScriptedUi ui;
    MainWindowDouble main;
    // how picks the way out: 0 presses Cancel, 1 shows the dialog and sends Escape, 2 shows it and
    // closes it; none of them may produce a message.
    ui->dialogAnswers.push_back([how](QDialog* dialog) {
        if (how == 0)
            return pressing("PB_Cancel")(dialog);
        dialog->show();
        if (how == 1)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        return dialog->result();
    });
    main.request();
    QCOMPARE(ui->count(QStringLiteral("dialog")), 1);
    QCOMPARE(ui->messages(), QStringList());
}

void tst_CSVExportRequest::everyRequestHasAFreshDialog()
{
    ScopedScriptedUi ui;
    MainWindowDouble main;
    // The first dialog is left with selected-records-only checked and then cancelled.
    ui->dialogAnswers.push_back([](QDialog* dialog) {
        dialog->findChild<QRadioButton*>(QStringLiteral("RB_SelectedRecordsOnly"))->click();
        return pressing("PB_Cancel")(dialog);
    });
    bool allRecordsInSecond = false;
    ui->dialogAnswers.push_back([&](QDialog* dialog) {
        // All records is checked again in the second dialog only if the request built a new one
        // instead of reusing the first.
        allRecordsInSecond
            = dialog->findChild<QRadioButton*>(QStringLiteral("RB_AllRecords"))->isChecked();
        return pressing("PB_OK")(dialog);
    });
    main.request();
    main.request();
    QCOMPARE(ui->count(QStringLiteral("dialog")), 2);
    QVERIFY(allRecordsInSecond);
    // Only the second request, ended with OK, shows the message.
    QCOMPARE(ui->messages(), QStringList { QStringLiteral("please implment") });
}

void tst_CSVExportRequest::realModalDisplayOverTheMainWindow()
{
    // The program's own services: the dialog runs modally and OK ends the display.
    ScopedScriptedUi ui;
    ui->dialogAnswers.push_back([](QDialog* dialog) {
        // The zero-delay timer presses Return once exec's event loop runs; the 5000 ms timer ends
        // the display with 99 if Return did not, so the test cannot wait forever.
        QTimer::singleShot(0, dialog, [dialog] { QTest::keyClick(dialog, Qt::Key_Return); });
        QTimer::singleShot(5000, dialog, [dialog] { dialog->done(99); });
        return dialog->exec();
    });
    MainWindowDouble main;
    // The main window is on screen so the modal dialog runs over a visible parent.
    main.window.show();
    main.request();
    QCOMPARE(ui->messages(), QStringList { QStringLiteral("please implment") });
}

QTEST_MAIN(tst_CSVExportRequest)
#include "tst_csvexportrequest.moc"
