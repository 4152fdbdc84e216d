/*
 * Checks the app-string substitution. ReplaceAppStrings on a string swaps brace tokens such as
 * {AppName} or {AppURL} for fixed texts, and ReplaceAppStrings on a widget applies the same swap
 * to the texts of a window and the controls beneath it. init makes en_US the default QLocale
 * before each test, and cleanup drops every translation table and returns to the C locale, so no
 * test leaves its locale or language table behind for the next one. The build moment is written in
 * the default locale's format, and the app name is read from the Language catalogue, so both
 * results depend on these settings.
 */
#include "app/App.h"
#include "app/AppStrings.h"
#include "app/Language.h"
#include "platform/base/Exceptions.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

class tst_AppStrings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void fixedTexts();
    void textForm_data();
    void textForm();
    void buildMomentInUserLocale();
    void valuesFollowLanguageAndAreNotRescanned();
    void aboutWindow();
    void mainWindowWithCentralWidget();
};

void tst_AppStrings::init()
{
    // QLocale::setDefault is process-wide. The expected texts below are en_US formats, and
    // buildMomentInUserLocale switches to German on its own.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_AppStrings::cleanup()
{
    // Translation tables are global as well; without clearing them, the table set in
    // valuesFollowLanguageAndAreNotRescanned would change the app name in later tests.
    Language::clearTranslations();
    QLocale::setDefault(QLocale::c());
}

void tst_AppStrings::fixedTexts()
{
    // These getters return the same texts that the matching brace tokens expand to in textForm.
    QCOMPARE(AppStrings::AppCopyright(), QStringLiteral("\u00A9 Quorvel"));
    QCOMPARE(AppStrings::AppURL(), QStringLiteral("https://tolvane.app"));
    QCOMPARE(AppStrings::AppEmail(), QStringLiteral("support@tolvane.app"));
    QVERIFY(AppStrings::AppVersionLong().contains(QStringLiteral("4.1.1")));
    QVERIFY(AppStrings::AppVersionLong().contains(QStringLiteral("Quorvel")));
}

void tst_AppStrings::textForm_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // An empty input stays empty. Text without braces passes through unchanged, even when it holds
    // a token's name.
    QTest::addRow("empty") << QString() << QString();
    QTest::addRow("no-brace") << QStringLiteral("About AppName") << QStringLiteral("About AppName");
    QTest::addRow("about-title") << QStringLiteral("About {AppName}")
                                 << QStringLiteral("About Tolvane");
    QTest::addRow("twice") << QStringLiteral("{AppName}/{AppName}")
                           << QStringLiteral("Tolvane/Tolvane");
    // Token matching ignores letter case, so {APPNAME} and {appurl} are both replaced.
    QTest::addRow("other-case") << QStringLiteral("{APPNAME} {appurl}")
                                << QStringLiteral("Tolvane https://tolvane.app");
    QTest::addRow("short-version")
        << QStringLiteral("v{AppVersion_Short}") << QStringLiteral("v4.1.1");
    QTest::addRow("long-version") << QStringLiteral("{AppVersion_Long}")
                                  << AppStrings::AppVersionLong();
    QTest::addRow("copyright") << QStringLiteral("{AppCopyright}")
                               << QStringLiteral("\u00A9 Quorvel");
    QTest::addRow("url") << QStringLiteral("<{AppURL}>") << QStringLiteral("<https://tolvane.app>");
    QTest::addRow("email") << QStringLiteral("mailto:{AppEmail}")
                           << QStringLiteral("mailto:support@tolvane.app");
    // Only whole known tokens are replaced: {AppNames}, an unknown {x} and a lone open brace all
    // stay as written.
    QTest::addRow("braces-no-token")
        << QStringLiteral("{AppNames} {x} {") << QStringLiteral("{AppNames} {x} {");
    // The inner {AppName} is replaced and the outer braces stay, leaving one brace on each side of
    // the name.
    QTest::addRow("token-inside-other-braces")
        << QStringLiteral("{{AppName}}") << QStringLiteral("{Tolvane}");
}

void tst_AppStrings::textForm()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(AppStrings::ReplaceAppStrings(text), expected);
}

void tst_AppStrings::buildMomentInUserLocale()
{
    // The build-moment token expands to the locale's long date followed by the time. Only the
    // start is compared, because the text after the seconds is not fixed by this test.
    const QString english
        = AppStrings::ReplaceAppStrings(QStringLiteral("{AppVersion_CreatedOnAt}"));
    QVERIFY2(
        english.startsWith(QStringLiteral("Friday, April 30, 2021 9:24:52")), qPrintable(english));

    // Changing only the default locale changes the output to German day and month names and a
    // two-digit hour, with no translation table installed.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german
        = AppStrings::ReplaceAppStrings(QStringLiteral("Erstellt {AppVersion_CreatedOnAt}"));
    QVERIFY2(german.startsWith(QStringLiteral("Erstellt Freitag, 30. April 2021 09:24:52")),
        qPrintable(german));
}

void tst_AppStrings::valuesFollowLanguageAndAreNotRescanned()
{
    // The user's language here is en_US; a table for "en" gives the name another text.
    Language::setTranslation(QStringLiteral("en"),
        { { QStringLiteral("Language.kAppName"), QStringLiteral("{AppName} at {AppURL}") } });
    // The inserted name is not searched again for "{AppName}", but later tokens in it are
    // replaced by the later steps.
    QCOMPARE(AppStrings::ReplaceAppStrings(QStringLiteral("About {AppName}")),
        QStringLiteral("About {AppName} at https://tolvane.app"));
}

void tst_AppStrings::aboutWindow()
{
    // The dialog owns every widget through its layouts, so all of them are deleted with it when
    // the test returns.
    QDialog about;
    about.setWindowTitle(QStringLiteral("About {AppName}"));
    auto* layout = new QVBoxLayout(&about);
    auto* name = new QLabel(QStringLiteral("{AppName}"));
    auto* version = new QLabel(QStringLiteral("{AppVersion_Long}"));
    auto* group = new QGroupBox(QStringLiteral("{AppName} group"));
    auto* groupLayout = new QVBoxLayout(group);
    auto* link = new QLabel(QStringLiteral("<a href=\"{AppURL}\">{AppURL}</a>"));
    auto* edit = new QLineEdit(QStringLiteral("{AppEmail}"));
    auto* area = new QTextEdit;
    area->setPlainText(QStringLiteral("{AppCopyright}\n{AppVersion_Short}"));
    auto* plain = new QPlainTextEdit(QStringLiteral("{AppName}"));
    groupLayout->addWidget(link);
    groupLayout->addWidget(edit);
    groupLayout->addWidget(area);
    groupLayout->addWidget(plain);
    auto* button = new QPushButton(QStringLiteral("{AppName}"));
    auto* combo = new QComboBox;
    combo->setEditable(true);
    combo->setEditText(QStringLiteral("{AppName}"));
    layout->addWidget(name);
    layout->addWidget(version);
    layout->addWidget(group);
    layout->addWidget(button);
    layout->addWidget(combo);

    // One call walks the dialog and its nested children, which includes the widgets inside the
    // group box.
    AppStrings::ReplaceAppStrings(&about);

    QCOMPARE(about.windowTitle(), QStringLiteral("About Tolvane"));
    QCOMPARE(name->text(), QStringLiteral("Tolvane"));
    QCOMPARE(version->text(), AppStrings::AppVersionLong());
    QCOMPARE(
        link->text(), QStringLiteral("<a href=\"https://tolvane.app\">https://tolvane.app</a>"));
    QCOMPARE(edit->text(), QStringLiteral("support@tolvane.app"));
    // The QTextEdit is compared as plain text, and the line feed between the two tokens survives
    // the replacement.
    QCOMPARE(area->toPlainText(), QStringLiteral("\u00A9 Quorvel\n4.1.1"));
    QCOMPARE(plain->toPlainText(), QStringLiteral("Tolvane"));
    // Only labels, edit fields and text areas: other controls and captions stay.
    QCOMPARE(group->title(), QStringLiteral("{AppName} group"));
    QCOMPARE(button->text(), QStringLiteral("{AppName}"));
    QCOMPARE(combo->currentText(), QStringLiteral("{AppName}"));
}

void tst_AppStrings::mainWindowWithCentralWidget()
{
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("{AppName}"));
    auto* central = new QWidget;
    auto* label = new QLabel(QStringLiteral("{AppName} {AppVersion_Short}"), central);
    // The label's parent is the central widget, not the window, so the walk must descend through
    // the central widget to reach it.
    window.setCentralWidget(central);
    AppStrings::ReplaceAppStrings(&window);
    QCOMPARE(window.windowTitle(), QStringLiteral("Tolvane"));
    QCOMPARE(label->text(), QStringLiteral("Tolvane 4.1.1"));

    // A null object is rejected with NilObjectException instead of being ignored. The cast selects
    // the QObject* overload over the QString one.
    QVERIFY_THROWS_EXCEPTION(
        NilObjectException, AppStrings::ReplaceAppStrings(static_cast<QObject*>(nullptr)));
}

QTEST_MAIN(tst_AppStrings)
#include "tst_appstrings.moc"
