/*
 * Tests UIStuff's confirm dialog two ways. gConfirm runs through ScopedScriptedUi, which answers
 * the message box with a scripted button, given by object name or caption, and records each call.
 * newConfirmBox returns the QMessageBox itself for direct inspection. cleanup clears translations
 * so the German one set by one test does not reach the others.
 */
#include "app/Language.h"
#include "platform/ui/ScriptedUiServices.h"
#include "tabs/UIStuff.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

namespace
{

// Finds a button by object name among the box's children; findChild returns null when no such
// button exists.
QAbstractButton* named(QMessageBox* box, const char* name)
{
    return box->findChild<QAbstractButton*>(QLatin1String(name));
}

} // namespace

class tst_UIStuff : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Language::clearTranslations(); }
    void answers_data();
    void answers();
    void cancelRaisesTheUserCancelledException();
    void builtBox_data();
    void builtBox();
    void cancelCaptionFollowsTheLanguage();
};

void tst_UIStuff::answers_data()
{
    QTest::addColumn<bool>("showCancel");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<bool>("expected");
    // pressed names a button by object name or, as in the by-caption row, by its caption.
    QTest::addRow("action") << false << "actionButton" << true;
    QTest::addRow("alternate") << false << "alternateButton" << false;
    QTest::addRow("action-with-cancel-offered") << true << "actionButton" << true;
    QTest::addRow("alternate-with-cancel-offered") << true << "alternateButton" << false;
    // Pressing no button answers false, even with Cancel on offer, and raises nothing.
    QTest::addRow("no-button") << true << "" << false;
    QTest::addRow("by-caption") << false << "continue" << true;
    // Without Cancel on offer there is no Cancel button to press.
    QTest::addRow("cancel-not-offered") << false << "cancelButton" << false;
}

void tst_UIStuff::answers()
{
    QFETCH(bool, showCancel);
    QFETCH(QString, pressed);
    QFETCH(bool, expected);
    ScopedScriptedUi ui;
    ui->buttonAnswers.push_back(pressed);
    const bool answer = UIStuff::gConfirm(QStringLiteral("coudn't create file /tmp/x.vcf"),
        QStringLiteral("Please report"), showCancel, QStringLiteral("continue"),
        QStringLiteral("abort"));
    QCOMPARE(answer, expected);
    // Exactly one message box is shown, and text and detail reach it unchanged.
    QCOMPARE(ui->count(QStringLiteral("messageBox")), 1);
    QCOMPARE(ui->calls.first().text, QStringLiteral("coudn't create file /tmp/x.vcf"));
    QCOMPARE(ui->calls.first().detail, QStringLiteral("Please report"));
}

void tst_UIStuff::cancelRaisesTheUserCancelledException()
{
    ScopedScriptedUi ui;
    ui->buttonAnswers.push_back(QStringLiteral("cancelButton"));
    bool caught = false;
    try {
        // Pressing Cancel makes gConfirm throw in place of returning a bool; here the parent is
        // null.
        UIStuff::gConfirm(QStringLiteral("q"), QString(), true, QStringLiteral("yes"),
            QStringLiteral("no"), nullptr);
    } catch (const UIStuff::cUserCancelledException& e) {
        caught = true;
        // The exception carries an empty message and error number 0.
        QCOMPARE(e.message(), QString());
        QCOMPARE(e.errorNumber(), 0);
        QCOMPARE(QByteArray(e.typeName()), QByteArray("cUserCancelledException"));
        // Callers that catch the whole hierarchy see it as a RuntimeException too.
        QVERIFY(dynamic_cast<const RuntimeException*>(&e));
    }
    QVERIFY(caught);
}

void tst_UIStuff::builtBox_data()
{
    QTest::addColumn<bool>("showCancel");
    QTest::addColumn<QString>("alternate");
    // The empty-alternate row checks the alternate button is still shown, captioned "&" alone.
    QTest::addRow("without-cancel") << false << "abort";
    QTest::addRow("with-cancel") << true << "abort";
    QTest::addRow("empty-alternate") << false << "";
}

void tst_UIStuff::builtBox()
{
    QFETCH(bool, showCancel);
    QFETCH(QString, alternate);
    const auto box = UIStuff::newConfirmBox(QStringLiteral("message"),
        QStringLiteral("explanation"), showCancel, QStringLiteral("continue"), alternate);
    // The box is a question with an empty title and no parent.
    QCOMPARE(box->icon(), QMessageBox::Question);
    QCOMPARE(box->windowTitle(), QString());
    QCOMPARE(box->parentWidget(), nullptr);
    QCOMPARE(box->text(), QStringLiteral("message"));
    QCOMPARE(box->informativeText(), QStringLiteral("explanation"));

    QAbstractButton* action = named(box.get(), "actionButton");
    QAbstractButton* alt = named(box.get(), "alternateButton");
    QVERIFY(action && alt);
    QCOMPARE(action->text(), QStringLiteral("continue"));
    // The alternate caption gets an "&" prefix; the action caption is kept as given.
    QCOMPARE(alt->text(), QStringLiteral("&") + alternate);
    QVERIFY(!alt->isHidden());
    QAbstractButton* cancel = named(box.get(), "cancelButton");
    QCOMPARE(cancel != nullptr, showCancel);
    // Two buttons without Cancel, three with it.
    QCOMPARE(box->buttons().size(), showCancel ? 3 : 2);
    if (cancel)
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // Escape presses Cancel when it is offered, and never a Cancel that is not.
    box->show();
    // Escape clicks Cancel when it is offered; without it no button is clicked.
    QTest::keyClick(box.get(), Qt::Key_Escape);
    QCOMPARE(box->clickedButton(), showCancel ? cancel : nullptr);
    box->hide();
}

void tst_UIStuff::cancelCaptionFollowsTheLanguage()
{
    Language::setTranslation(QStringLiteral("de"),
        { { QStringLiteral("Language.kCancel"), QStringLiteral("Abbrechen") } });
    // The locale must be German while the box is built, because that is when the Cancel caption is
    // chosen.
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto box = UIStuff::newConfirmBox(
        QStringLiteral("m"), QString(), true, QStringLiteral("a"), QStringLiteral("b"));
    // Restoring the locale before the check shows the caption stays as built.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    QCOMPARE(named(box.get(), "cancelButton")->text(), QStringLiteral("Abbrechen"));
}

QTEST_MAIN(tst_UIStuff)
#include "tst_uistuff.moc"
