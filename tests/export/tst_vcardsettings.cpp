/*
 * Tests the vCard export settings dialog: the state, geometry, widget names and tab order it
 * declares before it is opened, how vCardExport::showvCardSettings presets it from stored
 * preferences and from the grid's row and selection counts, and what it stores when closed with OK
 * or any of the ways to cancel. Each test starts from cleared export preferences, builds a window
 * with rows, and drives the dialog through a scripted answer that inspects it and then presses a
 * button. After the dialog closes, the tests read the preferences and the window's selected21 to
 * see what was stored.
 */
#include "ExportTestWindow.h"

#include "app/Language.h"
#include "export/vCardExport.h"
#include "export/winvCardSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace
{

// Runs the settings hand-off, lets inspect look at the opened dialog, then presses button.
bool runSettings(ExportTestWindow& w, const std::function<void(winvCardSettings&)>& inspect,
    const QString& button = u"PushButton1"_s)
{
    // The scripted answer stands in for the modal run: it is handed the opened dialog, and what it
    // returns after the click becomes the dialog's result, so the button pressed decides what
    // showvCardSettings returns.
    ScopedScriptedUi ui;
    ui->dialogAnswers.push_back([&](QDialog* dialog) {
        auto* settings = qobject_cast<winvCardSettings*>(dialog);
        // Any other dialog gets -1 without being inspected or clicked.
        if (!settings)
            return -1;
        inspect(*settings);
        // button is an object name: PushButton1 is OK and PB_Cancel is Cancel.
        dialog->findChild<QPushButton*>(button)->click();
        return dialog->result();
    });
    return vCardExport::showvCardSettings(w);
}

// The next widget in the focus chain that Tab would reach.
QWidget* nextTabStop(QWidget* from)
{
    // Skips widgets that Tab cannot reach. If the chain comes back to from, from itself is
    // returned.
    QWidget* w = from->nextInFocusChain();
    while (w != from && !(w->focusPolicy() & Qt::TabFocus))
        w = w->nextInFocusChain();
    return w;
}

// The caller owns the window. Rows are named n0, n1, … and the first selected rows are selected,
// so (5, 2) selects n0 and n1.
ExportTestWindow* windowWithRows(int rows, int selected)
{
    auto* w = new ExportTestWindow({ Language::kFirstName() });
    for (int i = 0; i < rows; ++i)
        w->addRow({ u"n"_s + QString::number(i) });
    for (int i = 0; i < selected; ++i)
        w->grid->setSelected(i, true);
    return w;
}

} // namespace

class tst_vCardSettings : public QObject
{
    Q_OBJECT

private slots:
    // Clearing the preferences before each test matters: the cancel test checks that no key exists
    // afterwards.
    void init() { clearExportPrefs(); }

    void declaredStateBeforeOpening();
    void defaultsWhenNothingStored();
    void presetsFromPreferences_data();
    void presetsFromPreferences();
    void versionEnablesPopup();
    void okStoresChoices_data();
    void okStoresChoices();
    void cancelWaysStoreNothing_data();
    void cancelWaysStoreNothing();
    void selectedCountEnablesChoice();
};

void tst_vCardSettings::declaredStateBeforeOpening()
{
    // Built directly rather than through showvCardSettings, so it shows the declared state. This
    // differs from the opened one: here the custom-field box is unchecked and "selected records
    // only" is enabled.
    winvCardSettings dialog;
    QCOMPARE(dialog.windowTitle(), u"export settings"_s);
    QCOMPARE(dialog.size(), QSize(312, 599));
    QVERIFY(dialog.RB_singleVcard()->isChecked() && !dialog.RB_multipleVcards()->isChecked());
    QVERIFY(dialog.RB_Format30()->isChecked());
    QVERIFY(dialog.RB_AllRecords()->isChecked() && dialog.RB_SelectedRecordsOnly()->isEnabled());
    QVERIFY(!dialog.PU_21Encoding()->isEnabled());
    QCOMPARE(dialog.PU_21Encoding()->count(), 0);
    QVERIFY(!dialog.cb_exportCustomFieldToNotesField()->isChecked());
    QVERIFY(!dialog.mAborted);

    // Places are the declared window coordinates, also inside the boxes.
    const auto windowRect
        = [&](QWidget* w) { return QRect(w->mapTo(&dialog, QPoint(0, 0)), w->size()); };
    QCOMPARE(windowRect(dialog.RB_Format21()), QRect(30, 278, 53, 20));
    QCOMPARE(windowRect(dialog.PU_21Encoding()), QRect(85, 277, 194, 20));
    QCOMPARE(windowRect(dialog.RB_SelectedRecordsOnly()), QRect(42, 84, 213, 20));
    QCOMPARE(windowRect(dialog.cb_exportCustomFieldToNotesField()), QRect(213, 417, 32, 32));
    QCOMPARE(windowRect(dialog.PB_Cancel()), QRect(110, 559, 90, 20));
    QCOMPARE(dialog.RB_Format21()->parentWidget(), dialog.GB_FormatVersion());

    QCOMPARE(dialog.RB_Format21()->toolTip(), Language::kFormat21Hint());
    QCOMPARE(dialog.PU_21Encoding()->toolTip(), Language::kFormat21Hint());
    QVERIFY(dialog.RB_Format40()->toolTip().isEmpty());
    QVERIFY(dialog.Label2()->text().endsWith(u'\t'));
    QVERIFY(dialog.PushButton1()->isDefault());
    const QStringList names { u"GB_ExportSingleOrMultiple"_s, u"RB_singleVcard"_s,
        u"RB_multipleVcards"_s, u"GB_FormatVersion"_s, u"RB_Format40"_s, u"RB_Format30"_s,
        u"RB_Format21"_s, u"PU_21Encoding"_s, u"PushButton1"_s, u"GB_customFieldPrefs"_s,
        u"Label1"_s, u"Label2"_s, u"cb_exportCustomFieldToNotesField"_s, u"PB_Cancel"_s,
        u"GB_RecordSelection"_s, u"RB_AllRecords"_s, u"RB_SelectedRecordsOnly"_s };
    for (const QString& name : names)
        QVERIFY2(dialog.findChild<QWidget*>(name), qPrintable(name));

    // Tab order: export box, format box (4.0 up to 2.1, then the popup), OK, custom fields,
    // Cancel, records.
    const QList<QWidget*> order { dialog.RB_singleVcard(), dialog.RB_multipleVcards(),
        dialog.RB_Format40(), dialog.RB_Format30(), dialog.RB_Format21(), dialog.PU_21Encoding(),
        dialog.PushButton1(), dialog.cb_exportCustomFieldToNotesField(), dialog.PB_Cancel(),
        dialog.RB_AllRecords(), dialog.RB_SelectedRecordsOnly() };
    // Checks each neighbouring pair, so the whole chain from RB_singleVcard to
    // RB_SelectedRecordsOnly must follow this order.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        QCOMPARE(nextTabStop(order.at(i)), order.at(i + 1));

    // Cancel keeps its distance to the bottom when the window grows.
    dialog.show();
    dialog.resize(312, 699);
    QCOMPARE(dialog.PB_Cancel()->y(), 659);
    QCOMPARE(dialog.PushButton1()->y(), 559);
}

void tst_vCardSettings::defaultsWhenNothingStored()
{
    // With 120 rows and none selected, the labels read (120) and (0), and the selected-only choice
    // is disabled.
    std::unique_ptr<ExportTestWindow> w(windowWithRows(120, 0));
    bool seen = false;
    runSettings(*w, [&](winvCardSettings& d) {
        seen = true;
        QCOMPARE(d.windowTitle(), u"export settings"_s);
        QCOMPARE(d.size(), QSize(312, 599));
        QCOMPARE(d.RB_AllRecords()->text(), u"all records (120)"_s);
        QVERIFY(d.RB_AllRecords()->isChecked());
        QCOMPARE(d.RB_SelectedRecordsOnly()->text(), u"selected records only (0)"_s);
        QVERIFY(!d.RB_SelectedRecordsOnly()->isEnabled());
        QVERIFY(d.RB_singleVcard()->isChecked() && d.RB_Format30()->isChecked());
        // With nothing stored, this box is checked when the dialog is opened, unlike in its
        // declared state.
        QVERIFY(d.cb_exportCustomFieldToNotesField()->isChecked());
        QVERIFY(!d.PU_21Encoding()->isEnabled());
        QCOMPARE(d.PU_21Encoding()->currentText(), u"UTF-8"_s);
        // The popup lists every TextEncoding in order and starts on UTF-8, disabled because 3.0 is
        // the default format.
        QCOMPARE(d.PU_21Encoding()->count(), TextEncoding::all().size());
        QCOMPARE(d.PU_21Encoding()->itemText(1), TextEncoding::all().at(1).internetName());
        QCOMPARE(d.PB_Cancel()->text(), u"Cancel"_s);
    });
    QVERIFY(seen);
}

void tst_vCardSettings::presetsFromPreferences_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("single");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QString>("radio");
    QTest::addColumn<int>("row");
    // The expected popup row is the encoding's index in TextEncoding::all().
    const int cp1252 = int(TextEncoding::all().indexOf(TextEncoding::windows1252()));
    QTest::addRow("2.1-windows-1252")
        << u"2.1"_s << u"False"_s << u"WINDOWS-1252"_s << u"RB_Format21"_s << cp1252;
    // An unknown encoding name falls back to row 0.
    QTest::addRow("unknown-encoding")
        << u"2.1"_s << u"True"_s << u"no-such"_s << u"RB_Format21"_s << 0;
    QTest::addRow("4.0") << u"4.0"_s << u"false"_s << u"UTF-8"_s << u"RB_Format40"_s
                         << int(TextEncoding::all().indexOf(TextEncoding::utf8()));
    // An unknown format such as 9.9 falls back to the 3.0 radio.
    QTest::addRow("garbage-format") << u"9.9"_s << u"TRUE"_s << u"UTF-8"_s << u"RB_Format30"_s
                                    << int(TextEncoding::all().indexOf(TextEncoding::utf8()));
}

void tst_vCardSettings::presetsFromPreferences()
{
    QFETCH(QString, format);
    QFETCH(QString, single);
    QFETCH(QString, encoding);
    QFETCH(QString, radio);
    QFETCH(int, row);
    cPrefs& prefs = App::instance().Prefs();
    prefs.setStringValue(u"exportFormat"_s, format);
    prefs.setStringValue(u"exportToSingleFile"_s, single);
    prefs.setStringValue(u"21Encoding"_s, encoding);
    std::unique_ptr<ExportTestWindow> w(windowWithRows(3, 0));
    runSettings(
        *w,
        [&](winvCardSettings& d) {
            QVERIFY(d.findChild<QRadioButton*>(radio)->isChecked());
            // The stored flag is read case-insensitively: "True" and "TRUE" mean a single file,
            // "False" and "false" mean one file per contact.
            const bool singleOn = single.compare(u"true"_s, Qt::CaseInsensitive) == 0;
            QCOMPARE(d.RB_singleVcard()->isChecked(), singleOn);
            QCOMPARE(d.RB_multipleVcards()->isChecked(), !singleOn);
            QCOMPARE(d.PU_21Encoding()->currentIndex(), row);
            // The encoding popup is enabled only while the 2.1 radio is checked.
            QCOMPARE(d.PU_21Encoding()->isEnabled(), radio == u"RB_Format21"_s);
        },
        u"PB_Cancel"_s);
}

void tst_vCardSettings::versionEnablesPopup()
{
    std::unique_ptr<ExportTestWindow> w(windowWithRows(1, 0));
    runSettings(
        *w,
        [](winvCardSettings& d) {
            d.RB_Format21()->click();
            QVERIFY(d.PU_21Encoding()->isEnabled());
            // Row 3 survives the popup being disabled. getSelected21Encoding is null while 2.1 is
            // not chosen and gives row 3 again once 2.1 is chosen again.
            d.PU_21Encoding()->setCurrentIndex(3);
            d.RB_Format40()->click();
            QVERIFY(!d.PU_21Encoding()->isEnabled());
            QCOMPARE(d.PU_21Encoding()->currentIndex(), 3);
            QVERIFY(d.getSelected21Encoding().isNull());
            d.RB_Format21()->click();
            QCOMPARE(d.getSelected21Encoding(), TextEncoding::all().at(3));
        },
        u"PB_Cancel"_s);
}

void tst_vCardSettings::okStoresChoices_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("stores21");
    QTest::addRow("2.1") << u"21"_s << true;
    QTest::addRow("3.0") << u"30"_s << false;
    QTest::addRow("4.0") << u"40"_s << false;
}

void tst_vCardSettings::okStoresChoices()
{
    QFETCH(QString, version);
    QFETCH(bool, stores21);
    // Two of four rows are selected, so the selected-only choice is enabled and its click takes
    // effect.
    std::unique_ptr<ExportTestWindow> w(windowWithRows(4, 2));
    const int cp1252 = int(TextEncoding::all().indexOf(TextEncoding::windows1252()));
    const bool ok = runSettings(*w, [&](winvCardSettings& d) {
        // version is the radio name's suffix: "21" gives RB_Format21, and the check on the stored
        // format turns it back into "2.1".
        d.findChild<QRadioButton*>(u"RB_Format"_s + version)->click();
        d.PU_21Encoding()->setCurrentIndex(cp1252);
        d.RB_multipleVcards()->click();
        d.cb_exportCustomFieldToNotesField()->setChecked(false);
        d.RB_SelectedRecordsOnly()->click();
    });
    QVERIFY(ok);
    cPrefs& prefs = App::instance().Prefs();
    // Choices are stored as the strings "True" and "False", not as booleans.
    QCOMPARE(prefs.getStringValue(u"exportToSingleFile"_s, {}), u"False"_s);
    QCOMPARE(prefs.getStringValue(u"exportFormat"_s, {}), version.left(1) + u'.' + version.mid(1));
    QCOMPARE(prefs.getStringValue(u"UserWantsCustomFieldsExportedToNotesField"_s, {}), u"False"_s);
    QCOMPARE(prefs.getStringValue(u"UserWantsToExportSelectedRecordsOnly"_s, {}), u"True"_s);
    // The 2.1 encoding is written to the preferences and handed to the window only when 2.1 was
    // chosen. Otherwise the key stays absent.
    QCOMPARE(prefs.hasKey(u"21Encoding"_s), stores21);
    QCOMPARE(w->selected21.has_value(), stores21);
    if (stores21) {
        QCOMPARE(
            prefs.getStringValue(u"21Encoding"_s, {}), TextEncoding::windows1252().internetName());
        QCOMPARE(*w->selected21, TextEncoding::windows1252());
    }
}

void tst_vCardSettings::cancelWaysStoreNothing_data()
{
    QTest::addColumn<int>("way");
    QTest::addRow("cancel-button") << 0;
    QTest::addRow("escape") << 1;
    QTest::addRow("close-box") << 2;
}

void tst_vCardSettings::cancelWaysStoreNothing()
{
    QFETCH(int, way);
    std::unique_ptr<ExportTestWindow> w(windowWithRows(2, 1));
    ScopedScriptedUi ui;
    // The answer changes the format, the file split and the custom-field box before cancelling, so
    // that anything stored would show up in the checks.
    ui->dialogAnswers.push_back([way](QDialog* dialog) {
        auto* d = qobject_cast<winvCardSettings*>(dialog);
        d->RB_Format21()->click();
        d->RB_multipleVcards()->click();
        d->cb_exportCustomFieldToNotesField()->setChecked(false);
        // Way 0 presses Cancel, way 1 presses Escape and way 2 closes the window. Each must leave
        // the dialog rejected, so showvCardSettings returns false.
        if (way == 0)
            d->PB_Cancel()->click();
        else if (way == 1)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->close();
        return dialog->result();
    });
    QVERIFY(!vCardExport::showvCardSettings(*w));
    cPrefs& prefs = App::instance().Prefs();
    // All five keys were cleared in init, so any key present now would have been written by the
    // cancelled dialog.
    for (const char* key : { "exportToSingleFile", "exportFormat", "21Encoding",
             "UserWantsCustomFieldsExportedToNotesField", "UserWantsToExportSelectedRecordsOnly" })
        QVERIFY2(!prefs.hasKey(QLatin1String(key)), key);
    QVERIFY(!w->selected21.has_value());
}

void tst_vCardSettings::selectedCountEnablesChoice()
{
    // With two of five rows selected, both counts appear in the labels and the choice is enabled,
    // but "all records" stays checked.
    std::unique_ptr<ExportTestWindow> w(windowWithRows(5, 2));
    runSettings(
        *w,
        [](winvCardSettings& d) {
            QCOMPARE(d.RB_AllRecords()->text(), u"all records (5)"_s);
            QCOMPARE(d.RB_SelectedRecordsOnly()->text(), u"selected records only (2)"_s);
            QVERIFY(d.RB_SelectedRecordsOnly()->isEnabled());
            QVERIFY(d.RB_AllRecords()->isChecked());
        },
        u"PB_Cancel"_s);
}

QTEST_MAIN(tst_vCardSettings)
#include "tst_vcardsettings.moc"
