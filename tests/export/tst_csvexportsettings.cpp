/*
 * Tests the CSV export settings dialog. The cases cover its fixed size and window flags, the place
 * of each named control, captions and initial choices, tab order, and the exclusive record choice.
 * They also check how each way of ending the modal display sets mAborted, the encoding popup's
 * rows, the encoding taken over from the main window's popup, and the target icon drawn at
 * Canvas1. Modal runs go through runAndAct, which acts from a timer once exec has started. The
 * main-encoding source is static, so cleanup removes it after every case to keep it out of later
 * ones.
 */
#include "export/winCSVExportSettings.h"

#include "app/Language.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"
#include "tabs/Icons.h"
#include "tabs/cPopup.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>

// Registered so an action function can be a column of a QTest data table.
Q_DECLARE_METATYPE(std::function<void(winCSVExportSettings*)>)

namespace
{

using Action = std::function<void(winCSVExportSettings*)>;

// Runs the dialog modally and acts on it from a zero-delay timer, as a user would once it shows.
// Answers false when the action did not end the display (a fallback ends it then).
bool runAndAct(winCSVExportSettings& dialog, const Action& action)
{
    // fallback tells whether the 5000 ms timer had to end the display; both timers are parented to
    // the dialog.
    bool fallback = false;
    // The action runs inside exec's event loop, after the dialog is shown, as a user's input
    // would.
    QTimer::singleShot(0, &dialog, [&] { action(&dialog); });
    QTimer::singleShot(5000, &dialog, [&] {
        fallback = true;
        dialog.done(QDialog::Rejected);
    });
    dialog.exec();
    return !fallback;
}

QStringList rowTexts(const cPopup* popup)
{
    QStringList texts;
    for (int i = 0; i < popup->count(); ++i)
        texts << popup->itemText(i);
    return texts;
}

// Gives a control's rectangle in dialog coordinates through any nesting; for example PU_Encoding
// inside GB_Encoding at (20,164) is reported at (40,200).
QRect windowRect(const QWidget* control, const QWidget* window)
{
    return QRect(control->mapTo(window, QPoint(0, 0)), control->size());
}

} // namespace

class tst_CSVExportSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowAttributes();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void captionsAndInitialState();
    void tabOrder();
    void recordChoiceIsExclusive();
    void endOfTheModalDisplay_data();
    void endOfTheModalDisplay();
    void closingAfterOkSetsAborted();
    void encodingsListedOnceInCatalogueOrder();
    void mainEncodingChoice_data();
    void mainEncodingChoice();
    void mainEncodingChoiceFromAPopup();
    void targetIcon_data();
    void targetIcon();
};

void tst_CSVExportSettings::initTestCase()
{
    // Points picture loading at the source tree's resources, so the target icons used in
    // targetIcon can be found.
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
}

void tst_CSVExportSettings::cleanup()
{
    // An empty source restores the case with no main choice for the next test.
    winCSVExportSettings::setMainEncodingChoice({});
}

void tst_CSVExportSettings::windowAttributes()
{
    winCSVExportSettings dialog;
    // Size, minimum and maximum are all equal, so the dialog cannot be resized.
    QCOMPARE(dialog.size(), QSize(339, 321));
    QCOMPARE(dialog.minimumSize(), QSize(339, 321));
    QCOMPARE(dialog.maximumSize(), QSize(339, 321));
    QCOMPARE(dialog.windowTitle(), QString());
    const Qt::WindowFlags flags = dialog.windowFlags();
    // The dialog has no title bar and no close, minimize or maximize buttons.
    QVERIFY(!(flags & Qt::WindowCloseButtonHint));
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(!(flags & Qt::WindowTitleHint));
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    // A fresh dialog counts as aborted until OK ends it, and mTarget 0 draws no icon.
    QVERIFY(dialog.mAborted);
    QCOMPARE(dialog.mTarget, 0);
}

void tst_CSVExportSettings::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    QTest::addRow("GB_Encoding") << "GB_Encoding" << QRect(20, 164, 298, 81);
    QTest::addRow("PU_Encoding") << "PU_Encoding" << QRect(40, 200, 258, 20);
    QTest::addRow("PB_OK") << "PB_OK" << QRect(239, 286, 80, 20);
    QTest::addRow("PB_Cancel") << "PB_Cancel" << QRect(137, 286, 90, 20);
    QTest::addRow("LBL_Title") << "LBL_Title" << QRect(76, 7, 243, 20);
    // The separators span the dialog's whole 339-pixel width.
    QTest::addRow("Separator1") << "Separator1" << QRect(0, 39, 339, 4);
    QTest::addRow("Separator2") << "Separator2" << QRect(0, 261, 339, 4);
    QTest::addRow("Canvas1") << "Canvas1" << QRect(19, 5, 32, 32);
    QTest::addRow("GB_RecordSelection") << "GB_RecordSelection" << QRect(20, 55, 298, 96);
    QTest::addRow("RB_AllRecords") << "RB_AllRecords" << QRect(42, 87, 257, 20);
    QTest::addRow("RB_SelectedRecordsOnly") << "RB_SelectedRecordsOnly" << QRect(42, 119, 259, 20);
}

void tst_CSVExportSettings::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    winCSVExportSettings dialog;
    dialog.show();
    // Waits until the dialog is exposed so geometry and visibility are those of the laid-out
    // window.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QWidget* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(windowRect(control, &dialog), rect);
    QVERIFY(control->isVisible());
    QVERIFY(control->isEnabled());
}

void tst_CSVExportSettings::captionsAndInitialState()
{
    winCSVExportSettings dialog;
    QCOMPARE(dialog.LBL_Title()->text(), QStringLiteral("csv export settings"));
    QVERIFY(dialog.LBL_Title()->font().bold());
    QCOMPARE(dialog.GB_RecordSelection()->title(), QStringLiteral("record selection"));
    QCOMPARE(dialog.GB_Encoding()->title(), QStringLiteral("encoding"));
    QCOMPARE(dialog.RB_AllRecords()->text(), QStringLiteral("all records"));
    QCOMPARE(dialog.RB_SelectedRecordsOnly()->text(), QStringLiteral("selected records only"));
    QVERIFY(dialog.RB_AllRecords()->isChecked());
    QVERIFY(!dialog.RB_SelectedRecordsOnly()->isChecked());
    QCOMPARE(dialog.PB_OK()->text(), QStringLiteral("OK"));
    QVERIFY(dialog.PB_OK()->isDefault());
    QCOMPARE(dialog.PB_Cancel()->text(), QStringLiteral("Cancel"));
    QVERIFY(!dialog.PB_Cancel()->isDefault());
    QVERIFY(!dialog.PB_OK()->font().bold());
    // The controls' parents: the popup and the radio buttons sit in their group boxes.
    QCOMPARE(dialog.PU_Encoding()->parentWidget(), dialog.GB_Encoding());
    QCOMPARE(dialog.RB_AllRecords()->parentWidget(), dialog.GB_RecordSelection());
}

void tst_CSVExportSettings::tabOrder()
{
    winCSVExportSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Tab moves focus only inside the active window; QTRY_COMPARE waits until the focus has
    // reached OK.
    QApplication::setActiveWindow(&dialog);
    dialog.PB_OK()->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), dialog.PB_OK());
    // Tab runs from OK to Cancel, the popup, All records and back to OK; the second radio button
    // is no extra stop, because exclusive radio buttons in one group share one tab stop.
    const QList<QWidget*> expected { dialog.PB_Cancel(), dialog.PU_Encoding(),
        dialog.RB_AllRecords(), dialog.PB_OK() };
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void tst_CSVExportSettings::recordChoiceIsExclusive()
{
    winCSVExportSettings dialog;
    dialog.RB_SelectedRecordsOnly()->click();
    QVERIFY(dialog.RB_SelectedRecordsOnly()->isChecked());
    QVERIFY(!dialog.RB_AllRecords()->isChecked());
    dialog.RB_AllRecords()->click();
    QVERIFY(!dialog.RB_SelectedRecordsOnly()->isChecked());
}

void tst_CSVExportSettings::endOfTheModalDisplay_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<bool>("aborted");
    // Each row pairs a way of ending the display with the expected mAborted: OK and Return, with
    // OK the default button, give false; Cancel, Escape and a close give true.
    QTest::addRow("ok-button") << Action([](winCSVExportSettings* d) {
        d->findChild<QPushButton*>(QStringLiteral("PB_OK"))->click();
    }) << false;
    QTest::addRow("return-key") << Action([](winCSVExportSettings* d) {
        QTest::keyClick(d, Qt::Key_Return);
    }) << false;
    QTest::addRow("cancel-button") << Action([](winCSVExportSettings* d) {
        d->findChild<QPushButton*>(QStringLiteral("PB_Cancel"))->click();
    }) << true;
    QTest::addRow("escape-key") << Action([](winCSVExportSettings* d) {
        QTest::keyClick(d, Qt::Key_Escape);
    }) << true;
    QTest::addRow("window-closed") << Action([](winCSVExportSettings* d) { d->close(); }) << true;
}

void tst_CSVExportSettings::endOfTheModalDisplay()
{
    QFETCH(Action, action);
    QFETCH(bool, aborted);
    QWidget opener;
    opener.show();
    // The opener is shown so the window-modal dialog has a visible parent to block.
    winCSVExportSettings dialog(&opener);
    // A true result proves the action itself ended exec, not the 5000 ms fallback.
    QVERIFY(runAndAct(dialog, action));
    QVERIFY(dialog.isHidden());
    QCOMPARE(dialog.mAborted, aborted);
}

void tst_CSVExportSettings::closingAfterOkSetsAborted()
{
    winCSVExportSettings dialog;
    dialog.show();
    dialog.PB_OK()->click();
    QVERIFY(dialog.isHidden());
    QVERIFY(!dialog.mAborted);
    // Shown again and closed: the close counts as Cancel, whatever was chosen before.
    dialog.show();
    // close answers true when the close was accepted.
    QVERIFY(dialog.close());
    QVERIFY(dialog.mAborted);
}

void tst_CSVExportSettings::encodingsListedOnceInCatalogueOrder()
{
    winCSVExportSettings dialog;
    QStringList names;
    // The order of TextEncoding::all is the expected row order; requiring more than 20 names
    // catches a nearly empty catalogue.
    for (const TextEncoding& encoding : TextEncoding::all())
        names << encoding.internetName();
    QVERIFY(names.size() > 20);
    QCOMPARE(rowTexts(dialog.PU_Encoding()), names);
    // A second call must not add the rows again.
    dialog.initPUEncoding();
    QCOMPARE(rowTexts(dialog.PU_Encoding()), names);
    // Each row carries its TextEncoding as item data, in the same order as the texts.
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(
            dialog.PU_Encoding()->itemData(i).value<TextEncoding>(), TextEncoding::all().at(i));
    QVERIFY(!dialog.PU_Encoding()->isHidden());
    // No main choice installed: nothing selected.
    QCOMPARE(dialog.PU_Encoding()->currentIndex(), -1);
}

void tst_CSVExportSettings::mainEncodingChoice_data()
{
    QTest::addColumn<bool>("installed");
    // mainRow -2 makes the source answer nullopt, as a hidden main popup does; -1 is a visible
    // popup with no row chosen.
    QTest::addColumn<int>("mainRow"); // -2: hidden
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("expected");
    // Traced: a source answering 3 moves the popup from -1 to 3, -1 clears an earlier 4, nullopt
    // leaves 4 alone, and with no source installed the earlier 2 stays.
    QTest::addRow("visible-row-3") << true << 3 << -1 << 3;
    QTest::addRow("visible-row-0-over-5") << true << 0 << 5 << 0;
    QTest::addRow("visible-none") << true << -1 << 4 << -1;
    QTest::addRow("hidden-left-alone") << true << -2 << 4 << 4;
    QTest::addRow("hidden-none-left-alone") << true << -2 << -1 << -1;
    QTest::addRow("no-source-left-alone") << false << 3 << 2 << 2;
}

void tst_CSVExportSettings::mainEncodingChoice()
{
    QFETCH(bool, installed);
    QFETCH(int, mainRow);
    QFETCH(int, before);
    QFETCH(int, expected);
    winCSVExportSettings dialog;
    // The row set before initPUEncoding shows whether the main choice overrides it or leaves it.
    dialog.PU_Encoding()->SetLine(before);
    if (installed)
        winCSVExportSettings::setMainEncodingChoice([mainRow]() -> std::optional<int> {
            if (mainRow == -2)
                return std::nullopt;
            return mainRow;
        });
    dialog.initPUEncoding();
    QCOMPARE(dialog.PU_Encoding()->currentIndex(), expected);
    // The row count stays the catalogue size whatever choice applies.
    QCOMPARE(dialog.PU_Encoding()->count(), TextEncoding::all().size());
}

void tst_CSVExportSettings::mainEncodingChoiceFromAPopup()
{
    // The main window's popup: filled like the dialog's, hidden until a CSV file is shown.
    QWidget mainWindow;
    // Filled with the same items in the same order, so row numbers mean the same encoding in both
    // popups.
    auto* mainPopup = new cPopup(&mainWindow);
    for (const TextEncoding& encoding : TextEncoding::all())
        mainPopup->addItem(encoding.internetName(), QVariant::fromValue(encoding));
    mainPopup->setVisible(false);
    winCSVExportSettings::setMainEncodingChoice(
        [mainPopup] { return winCSVExportSettings::encodingChoiceOf(mainPopup); });
    mainPopup->SetLine(2);

    winCSVExportSettings hiddenMain;
    // While the main popup is hidden its row is not taken, so the new dialog has no row chosen
    // although row 2 is set.
    QCOMPARE(hiddenMain.PU_Encoding()->currentIndex(), -1);

    // Shown in its layout (the window itself not yet on screen), with row 2 chosen.
    mainPopup->setVisible(true);
    // A new dialog is built because the choice is applied while a dialog is created; this one
    // takes row 2 without a call to initPUEncoding.
    winCSVExportSettings shownMain;
    QCOMPARE(shownMain.PU_Encoding()->currentIndex(), 2);
    QCOMPARE(shownMain.PU_Encoding()->currentData().value<TextEncoding>(),
        mainPopup->currentData().value<TextEncoding>());

    // A null popup gives no choice.
    QCOMPARE(winCSVExportSettings::encodingChoiceOf(nullptr), std::nullopt);
}

void tst_CSVExportSettings::targetIcon_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("icon");
    // Target 0 and the out-of-range 4 both draw nothing, so the area must match the plain
    // background.
    QTest::addRow("none") << 0 << "";
    QTest::addRow("outlook") << 1 << "outlook";
    QTest::addRow("excel") << 2 << "excel";
    QTest::addRow("vcard") << 3 << "vcard";
    QTest::addRow("out-of-range") << 4 << "";
}

void tst_CSVExportSettings::targetIcon()
{
    QFETCH(int, target);
    QFETCH(QString, icon);
    winCSVExportSettings dialog;
    dialog.mTarget = target;
    // grab renders the dialog without showing it; the 32 x 32 area at (19,5) is where Canvas1
    // sits.
    const QImage look
        = dialog.grab().toImage().copy(19, 5, 32, 32).convertToFormat(QImage::Format_RGB32);

    // The expected area: the window background, with the icon scaled into 32 x 32 on top.
    Picture expected(32, 32);
    // The expected picture starts as the window background; an icon, if any, is scaled from its
    // full size onto the 32 x 32 area.
    expected.image().fill(dialog.palette().color(QPalette::Window));
    PicturePtr picture;
    if (icon == QLatin1String("outlook"))
        picture = pic_outlook32();
    else if (icon == QLatin1String("excel"))
        picture = pic_excel32();
    else if (icon == QLatin1String("vcard"))
        picture = pic_vCard32();
    if (!icon.isEmpty()) {
        QVERIFY(picture);
        expected.graphics().drawPicture(
            picture, 0, 0, 32, 32, 0, 0, picture->width(), picture->height());
    }
    // worst is the largest difference in any single color channel over all 1024 pixels; the limit
    // of 3 lets small rounding differences between the two drawings pass.
    int worst = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb a = look.pixel(x, y), b = expected.image().pixel(x, y);
            worst = qMax(worst,
                qMax(qAbs(qRed(a) - qRed(b)),
                    qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)))));
        }
    QVERIFY2(worst <= 3, qPrintable(QStringLiteral("largest channel difference %1").arg(worst)));
    // When both sides were blank the comparison would pass anyway, so a target with an icon must
    // also leave some pixel different from the background.
    if (!icon.isEmpty()) {
        // The icon really shows: the area is not plain background.
        const QColor background = dialog.palette().color(QPalette::Window);
        bool differs = false;
        for (int y = 0; y < 32 && !differs; ++y)
            for (int x = 0; x < 32 && !differs; ++x)
                differs = look.pixel(x, y) != background.rgb();
        QVERIFY(differs);
    }
}

QTEST_MAIN(tst_CSVExportSettings)
#include "tst_csvexportsettings.moc"
