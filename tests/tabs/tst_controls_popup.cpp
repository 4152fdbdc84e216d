/*
 * Tests cPopup, a combo box with evChange and evClose callbacks, a flag that suppresses the change
 * callback, row tags, loading from delimited text and FindText. It also tests
 * cPopupWithAddElement, which adds an entry line with ok and cancel buttons to that list.
 * CountingPopup loads three rows and records each evChange together with the mOldLine value the
 * handler sees at that moment, which shows when mOldLine is updated. Most tests drive the controls
 * without showing them; the close, Escape and layout tests put them in a shown window first. The
 * tests rely on OutOfBoundsException for refused rows and starts.
 */
#include "platform/base/Exceptions.h"
#include "tabs/cPopup.h"
#include "tabs/cPopupWithAddElement.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

namespace
{

// A popup with rows a..(a+n-1) and nothing selected, counting its change events.
struct CountingPopup {
    // Loaded with no tags and no row selected.
    cPopup popup;
    int changes = 0;
    // Each entry is mOldLine as read inside the handler, before the popup stores the new line.
    QList<qint64> oldLinesSeen;

    explicit CountingPopup(const QString& rows = QStringLiteral("a;b;c"))
    {
        // QString() for the tags loads no tags; ";" separates the rows.
        popup.InitWithStrings(rows, QString(), QStringLiteral(";"));
        // The handler is set after loading, although loading raises no change anyway (see
        // initWithStrings).
        popup.evChange = [this] {
            ++changes;
            oldLinesSeen.append(popup.mOldLine);
        };
    }
};

QStringList rowTexts(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts << box.itemText(i);
    return texts;
}

} // namespace

class tst_ControlsPopup : public QObject
{
    Q_OBJECT

private slots:
    void userPickRaisesChangeOnce();
    void setLineIsSilent_data();
    void setLineIsSilent();
    void setLineRefusesRowsOutsideTheList();
    void oldLineFollowsEveryChange();
    void suppressionIsAFlagNotACount();
    void initWithStrings();
    void initWithStringsReplacesRows();
    void addingRowsKeepsNoSelection();
    void separatorsAreNotAdded();
    void findText_data();
    void findText();
    void findTextRefusesANegativeStart();
    void closeOfTheHoldingWindowRaisesCloseOnce();
    void throwingHandlerIsAbsorbedAndOldLineStored();

    void entryModeFlag();
    void okRaisesNewValueWithTheTypedText_data();
    void okRaisesNewValueWithTheTypedText();
    void cancelSelectsRowZeroAndNeverAddsAValue_data();
    void cancelSelectsRowZeroAndNeverAddsAValue();
    void secondEntryEmptiesTheField();
    void escapeInTheFieldPressesCancel();
    void rowTagsIgnoreNegativeRows();
    void listOperationsPassThrough();
    void entryLayoutAndAnchors();
    void resizedBeforeShowAnchorsAtShow();
    void buttonCaptionsAndTooltips();
};

void tst_ControlsPopup::userPickRaisesChangeOnce()
{
    CountingPopup c;
    c.popup.SetLine(0);
    // A key press counts as a user pick: moving from row 0 to row 1 raises evChange exactly once.
    QTest::keyClick(&c.popup, Qt::Key_Down);
    QCOMPARE(c.popup.currentIndex(), 1);
    QCOMPARE(c.changes, 1);
    // The handler already sees the line before the change; mOldLine is stored after it.
    QCOMPARE(c.oldLinesSeen, QList<qint64> { 0 });
    QCOMPARE(c.popup.mOldLine, 1);
}

void tst_ControlsPopup::setLineIsSilent_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("suppressFirst");
    // Each row moves from start to row with SetLine, optionally with the handler suppressed first;
    // -1 means no row. Every case must stay silent.
    QTest::addRow("none-to-row") << -1 << 2 << false;
    QTest::addRow("row-to-other-row") << 0 << 1 << false;
    QTest::addRow("row-to-same-row") << 1 << 1 << false;
    QTest::addRow("row-to-none") << 1 << -1 << false;
    QTest::addRow("after-suppress") << 0 << 2 << true;
    QTest::addRow("after-suppress-to-none") << 2 << -1 << true;
}

void tst_ControlsPopup::setLineIsSilent()
{
    QFETCH(int, start);
    QFETCH(int, row);
    QFETCH(bool, suppressFirst);
    CountingPopup c;
    c.popup.SetLine(start);
    if (suppressFirst)
        c.popup.SuppressChangeHandler();
    // SetLine never raises evChange, and it leaves the suppression flag off afterwards, even when
    // the flag was already set before the call.
    c.popup.SetLine(row);
    QCOMPARE(c.popup.currentIndex(), row);
    QCOMPARE(c.changes, 0);
    QVERIFY(!c.popup.IsChangeHandlerSuppressed());
    QVERIFY(!c.popup.mChangeHandlerIsSuppressed);
    // The next change by code is heard again.
    c.popup.setCurrentIndex(row == 0 ? 1 : 0);
    QCOMPARE(c.changes, 1);
}

void tst_ControlsPopup::setLineRefusesRowsOutsideTheList()
{
    CountingPopup c;
    c.popup.SetLine(1);
    // With three rows, 3 is one past the last row and -2 is below the "no row" value -1. Both
    // throw, leave the selection on row 1 and leave the flag off.
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, c.popup.SetLine(3));
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, c.popup.SetLine(-2));
    QCOMPARE(c.popup.currentIndex(), 1);
    QVERIFY(!c.popup.IsChangeHandlerSuppressed());
    QCOMPARE(c.changes, 0);
}

void tst_ControlsPopup::oldLineFollowsEveryChange()
{
    CountingPopup c;
    // mOldLine starts at 0 even though no row is selected after loading.
    QCOMPARE(c.popup.mOldLine, 0);
    c.popup.SetLine(2);
    QCOMPARE(c.popup.mOldLine, 2);
    c.popup.SuppressChangeHandler();
    // A change made while the handler is suppressed still updates mOldLine.
    c.popup.setCurrentIndex(1);
    QCOMPARE(c.popup.mOldLine, 1);
    QCOMPARE(c.changes, 0);
    c.popup.ActivateChangeHandler();
    // Moving to no row (-1) is a change like any other and raises evChange.
    c.popup.setCurrentIndex(-1);
    QCOMPARE(c.popup.mOldLine, -1);
    QCOMPARE(c.changes, 1);
}

void tst_ControlsPopup::suppressionIsAFlagNotACount()
{
    CountingPopup c;
    c.popup.SuppressChangeHandler();
    // Two suppress calls followed by one ActivateChangeHandler turn the handler back on, so
    // suppression does not nest.
    c.popup.SuppressChangeHandler();
    QVERIFY(c.popup.IsChangeHandlerSuppressed());
    c.popup.setCurrentIndex(0);
    QCOMPARE(c.changes, 0);
    c.popup.ActivateChangeHandler();
    QVERIFY(!c.popup.IsChangeHandlerSuppressed());
    c.popup.setCurrentIndex(1);
    QCOMPARE(c.changes, 1);
}

void tst_ControlsPopup::initWithStrings()
{
    cPopup popup;
    int changes = 0;
    popup.evChange = [&] { ++changes; };
    popup.InitWithStrings(QStringLiteral("a;b;c"), QStringLiteral("1,2"), QStringLiteral(";"));
    QCOMPARE(rowTexts(popup), (QStringList { "a", "b", "c" }));
    // Tags are split by commas; with fewer tags than rows, the extra rows hold a QVariant with a
    // null string.
    QCOMPARE(popup.rowtag(0), QVariant(QStringLiteral("1")));
    QCOMPARE(popup.rowtag(1), QVariant(QStringLiteral("2")));
    QCOMPARE(popup.rowtag(2), QVariant(QString()));
    QCOMPARE(popup.rowtag(2).toString(), QString());
    // Loading leaves no row selected and raises no change.
    QCOMPARE(popup.currentIndex(), -1);
    QCOMPARE(changes, 0);

    // Tags beyond the rows are ignored; a delimiter of several characters, any letter case.
    popup.InitWithStrings(
        QStringLiteral("xANDyandz"), QStringLiteral("p,q,r,s"), QStringLiteral("and"));
    QCOMPARE(rowTexts(popup), (QStringList { "x", "y", "z" }));
    QCOMPARE(popup.rowtag(2).toString(), QStringLiteral("r"));
}

void tst_ControlsPopup::initWithStringsReplacesRows()
{
    cPopup popup;
    popup.InitWithStrings(QStringLiteral("a;b;c"), QStringLiteral("1,2,3"), QStringLiteral(";"));
    popup.SetLine(2);
    // Loading again replaces the rows and tags and clears the selection, even though row 2 was
    // selected.
    popup.InitWithStrings(QStringLiteral("d|e"), QStringLiteral("4,5"), QStringLiteral("|"));
    QCOMPARE(rowTexts(popup), (QStringList { "d", "e" }));
    QCOMPARE(popup.rowtag(1).toString(), QStringLiteral("5"));
    QCOMPARE(popup.currentIndex(), -1);
    // An empty text gives no rows at all.
    popup.InitWithStrings(QString(), QStringLiteral("1"), QStringLiteral(";"));
    QCOMPARE(popup.count(), 0);
}

void tst_ControlsPopup::addingRowsKeepsNoSelection()
{
    cPopup popup;
    int changes = 0;
    popup.evChange = [&] { ++changes; };
    // None of the three ways of adding a row selects one.
    popup.addItem(QStringLiteral("UTF-8"));
    popup.AddRow(QStringLiteral("UTF-16"));
    popup.addItems({ QStringLiteral("windows-1252") });
    QCOMPARE(popup.count(), 3);
    QCOMPARE(popup.currentIndex(), -1);
    QCOMPARE(popup.ListIndex(), -1);
    QCOMPARE(changes, 0);
    // With no row selected, currentText is empty.
    QCOMPARE(popup.currentText(), QString());
}

void tst_ControlsPopup::separatorsAreNotAdded()
{
    CountingPopup c;
    // Neither separator call changes the row count.
    c.popup.AddSeparator();
    c.popup.InsertSeparator(1);
    QCOMPARE(c.popup.count(), 3);
    QCOMPARE(rowTexts(c.popup), (QStringList { "a", "b", "c" }));
}

void tst_ControlsPopup::findText_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("expected");
    // The search ignores letter case, needs the whole text to match and starts at the start row
    // inclusive. For example, "a" in "x;a;b;a" from start 2 skips row 1 and finds row 3. A start
    // at or past the row count gives -1 rather than an exception.
    QTest::addRow("exact") << "UTF-8;UTF-16;windows-1252"
                           << "UTF-16" << 0 << 1;
    QTest::addRow("other-letter-case") << "UTF-8;UTF-16;windows-1252"
                                       << "Windows-1252" << 0 << 2;
    QTest::addRow("first-of-two-equal") << "x;a;b;a"
                                        << "a" << 0 << 1;
    QTest::addRow("equal-row-after-start") << "x;a;b;a"
                                           << "a" << 2 << 3;
    QTest::addRow("start-on-the-row") << "x;a;b;a"
                                      << "A" << 3 << 3;
    QTest::addRow("before-start-only") << "a;b;c"
                                       << "a" << 1 << -1;
    QTest::addRow("start-past-last-row") << "a;b;c"
                                         << "c" << 3 << -1;
    QTest::addRow("far-past-last-row") << "a;b;c"
                                       << "c" << 100 << -1;
    QTest::addRow("not-there") << "a;b;c"
                               << "d" << 0 << -1;
    QTest::addRow("empty-popup") << ""
                                 << "a" << 0 << -1;
    // "UTF-16BE" at row 0 begins with "UTF-16" but is not a match; the exact row 1 is.
    QTest::addRow("prefix-is-no-match") << "UTF-16BE;UTF-16"
                                        << "UTF-16" << 0 << 1;
}

void tst_ControlsPopup::findText()
{
    QFETCH(QString, rows);
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(int, expected);
    cPopup popup;
    popup.InitWithStrings(rows, QString(), QStringLiteral(";"));
    QCOMPARE(popup.FindText(text, start), expected);
}

void tst_ControlsPopup::findTextRefusesANegativeStart()
{
    cPopup popup;
    popup.InitWithStrings(QStringLiteral("a;b"), QString(), QStringLiteral(";"));
    // A negative start throws, even when the text would match nothing.
    QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, popup.FindText(QString(), -1));
}

void tst_ControlsPopup::closeOfTheHoldingWindowRaisesCloseOnce()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // early is a child of the window from construction; late only joins when the layout reparents
    // it, and both must be told when the window closes.
    auto* early = new cPopup(&window);
    // A popup created on its own and placed into the window later.
    auto* late = new cPopup;
    layout->addWidget(early);
    layout->addWidget(late);
    int earlyCloses = 0, lateCloses = 0;
    early->evClose = [&] { ++earlyCloses; };
    late->evClose = [&] { ++lateCloses; };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Showing the window does not raise evClose.
    QCOMPARE(earlyCloses, 0);
    window.close();
    QCOMPARE(earlyCloses, 1);
    QCOMPARE(lateCloses, 1);
    window.show();
    window.close();
    // A second show and close raises nothing more, so each popup hears evClose only once.
    QCOMPARE(earlyCloses, 1);
    QCOMPARE(lateCloses, 1);
}

void tst_ControlsPopup::throwingHandlerIsAbsorbedAndOldLineStored()
{
    cPopup popup;
    popup.InitWithStrings(QStringLiteral("a;b"), QString(), QStringLiteral(";"));
    // The handler throws on every change.
    popup.evChange = [] { throw IOException(QStringLiteral("handler failed")); };
    popup.setCurrentIndex(1);
    // The exception does not escape setCurrentIndex: the selection changes and mOldLine is still
    // stored.
    QCOMPARE(popup.currentIndex(), 1);
    QCOMPARE(popup.mOldLine, 1);
}

// --- popup with an entry line ---

void tst_ControlsPopup::entryModeFlag()
{
    cPopupWithAddElement control;
    // A new control starts in list mode with no entered text.
    QVERIFY(!control.IsInEntryMode());
    QCOMPARE(control.EnteredText(), QString());
    control.SwitchToEntryMode();
    QVERIFY(control.IsInEntryMode());
    // Entry mode hides the list.
    QVERIFY(control.PopupMenu1()->isHidden());
    control.PB_ok()->click();
    QVERIFY(!control.IsInEntryMode());
    QVERIFY(!control.PopupMenu1()->isHidden());
    // Leaving entry mode by ok shows the list again and hides both buttons.
    QVERIFY(control.PB_ok()->isHidden());
    QVERIFY(control.PB_cancel()->isHidden());
    control.SwitchToEntryMode();
    QVERIFY(control.IsInEntryMode());
    control.PB_cancel()->click();
    QVERIFY(!control.IsInEntryMode());
}

void tst_ControlsPopup::okRaisesNewValueWithTheTypedText_data()
{
    QTest::addColumn<QString>("typed");
    // The typed text reaches the host untrimmed, including an empty field and one with only
    // spaces.
    QTest::addRow("typed-name") << "Friends";
    QTest::addRow("empty-field") << "";
    QTest::addRow("only-spaces") << "   ";
}

void tst_ControlsPopup::okRaisesNewValueWithTheTypedText()
{
    QFETCH(QString, typed);
    cPopupWithAddElement control;
    control.AddRow(QStringLiteral("one"));
    control.AddRow(QStringLiteral("two"));
    control.setListIndex(1);
    QStringList added;
    int changes = 0;
    control.evNewValueAdded = [&](const QString& text) { added << text; };
    control.evChange = [&] { ++changes; };
    control.SwitchToEntryMode();
    QTest::keyClicks(control.TF_newValue(), typed);
    control.PB_ok()->click();
    // evNewValueAdded gets the field text exactly once, EnteredText returns the same text, and
    // mCancelled stays false.
    QCOMPARE(added, QStringList { typed });
    QCOMPARE(control.EnteredText(), typed);
    QVERIFY(!control.mCancelled);
    // Without a host that adds a row, the list and its selection are as before.
    QCOMPARE(control.ListCount(), 2);
    QCOMPARE(control.ListIndex(), 1);
    QCOMPARE(changes, 0);
}

void tst_ControlsPopup::cancelSelectsRowZeroAndNeverAddsAValue_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selectedBefore");
    QTest::addColumn<int>("expectedChanges");
    QTest::addColumn<int>("expectedIndex");
    // Cancel selects row 0 and raises one change when there are rows, whatever was selected
    // before; with no rows it selects nothing and raises nothing.
    QTest::addRow("no-rows") << 0 << -1 << 0 << -1;
    QTest::addRow("rows-none-selected") << 3 << -1 << 1 << 0;
    QTest::addRow("rows-last-selected") << 3 << 2 << 1 << 0;
}

void tst_ControlsPopup::cancelSelectsRowZeroAndNeverAddsAValue()
{
    QFETCH(int, rows);
    QFETCH(int, selectedBefore);
    QFETCH(int, expectedChanges);
    QFETCH(int, expectedIndex);
    cPopupWithAddElement control;
    for (int i = 0; i < rows; ++i)
        control.AddRow(QStringLiteral("row %1").arg(i));
    // -1 leaves no row selected, which is also the only valid value when there are no rows.
    control.setListIndex(selectedBefore);
    int added = 0, changes = 0;
    control.evNewValueAdded = [&](const QString&) { ++added; };
    control.evChange = [&] { ++changes; };
    control.SwitchToEntryMode();
    QTest::keyClicks(control.TF_newValue(), QStringLiteral("typed"));
    control.PB_cancel()->click();
    QCOMPARE(added, 0);
    QCOMPARE(changes, expectedChanges);
    QCOMPARE(control.ListIndex(), expectedIndex);
    QVERIFY(control.mCancelled);
    // After cancel, EnteredText is empty even though the field still holds "typed".
    QCOMPARE(control.EnteredText(), QString());
    // The field keeps what was typed; only the answer says nothing was entered.
    QCOMPARE(control.TF_newValue()->text(), QStringLiteral("typed"));
}

void tst_ControlsPopup::secondEntryEmptiesTheField()
{
    cPopupWithAddElement control;
    control.SwitchToEntryMode();
    control.PB_cancel()->click();
    QVERIFY(control.mCancelled);
    control.SwitchToEntryMode();
    // Entering entry mode again clears mCancelled.
    QVERIFY(!control.mCancelled);
    QTest::keyClicks(control.TF_newValue(), QStringLiteral("first"));
    // Switching while already in entry mode empties the field and stays in entry mode.
    control.SwitchToEntryMode();
    QCOMPARE(control.TF_newValue()->text(), QString());
    QVERIFY(control.IsInEntryMode());
    QTest::keyClicks(control.TF_newValue(), QStringLiteral("second"));
    control.PB_ok()->click();
    QCOMPARE(control.EnteredText(), QStringLiteral("second"));
}

void tst_ControlsPopup::escapeInTheFieldPressesCancel()
{
    QWidget window;
    auto* control = new cPopupWithAddElement(&window);
    control->AddRow(QStringLiteral("a"));
    int added = 0;
    control->evNewValueAdded = [&](const QString&) { ++added; };
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    control->SwitchToEntryMode();
    QTest::keyClicks(control->TF_newValue(), QStringLiteral("x"));
    // Escape in the field acts like cancel: entry mode ends, nothing is added, and with one row,
    // row 0 is selected.
    QTest::keyClick(control->TF_newValue(), Qt::Key_Escape);
    QVERIFY(!control->IsInEntryMode());
    QVERIFY(control->mCancelled);
    QCOMPARE(added, 0);
    QCOMPARE(control->ListIndex(), 0);
}

void tst_ControlsPopup::rowTagsIgnoreNegativeRows()
{
    cPopupWithAddElement control;
    control.AddRow(QStringLiteral("a"));
    control.RowTag(0, QStringLiteral("tag"));
    // A negative row is ignored without an exception, so rowtag(-1) stays an invalid QVariant.
    control.RowTag(-1, QStringLiteral("other"));
    QCOMPARE(control.rowtag(0), QVariant(QStringLiteral("tag")));
    QVERIFY(!control.rowtag(-1).isValid());
}

void tst_ControlsPopup::listOperationsPassThrough()
{
    cPopupWithAddElement control;
    int changes = 0;
    control.evChange = [&] { ++changes; };
    control.AddRow(QStringLiteral("first"));
    control.AddRow(QStringLiteral("second"));
    QCOMPARE(control.ListIndex(), -1);
    QCOMPARE(changes, 0);
    // A tag can be any QVariant, here an int on the last row.
    control.RowTag(control.ListCount() - 1, 42);
    control.setListIndex(1);
    // Unlike cPopup::SetLine, setListIndex raises evChange.
    QCOMPARE(changes, 1);
    QCOMPARE(control.Text(), QStringLiteral("second"));
    QCOMPARE(control.rowtag(control.ListIndex()).toInt(), 42);
    // The cue text becomes the field's placeholder text.
    control.initCueTextOfNewEntry(QStringLiteral("new category"));
    QCOMPARE(control.TF_newValue()->placeholderText(), QStringLiteral("new category"));
}

void tst_ControlsPopup::entryLayoutAndAnchors()
{
    QWidget window;
    window.resize(400, 100);
    auto* control = new cPopupWithAddElement(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Once shown, the control has a size of 300x20, and the list fills it.
    QCOMPARE(control->size(), QSize(300, 20));
    QCOMPARE(control->PopupMenu1()->geometry(), QRect(0, 0, 300, 20));
    control->SwitchToEntryMode();
    // The buttons are anchored to the right edge and the field stretches. Cancel ends at 300, the
    // control's width, with a 7-pixel gap before it after ok, and a 12-pixel gap separates the
    // field from ok.
    QCOMPARE(control->TF_newValue()->geometry(), QRect(0, 0, 229, 22));
    QCOMPARE(control->PB_ok()->geometry(), QRect(241, 0, 26, 20));
    QCOMPARE(control->PB_cancel()->geometry(), QRect(274, 0, 26, 20));

    // Shrinking by 42 pixels moves both buttons left by 42 and narrows the field from 229 to 187;
    // the list stays 20 high although the control is 25 high.
    control->resize(258, 25);
    QCOMPARE(control->PopupMenu1()->geometry(), QRect(0, 0, 258, 20));
    QCOMPARE(control->TF_newValue()->geometry(), QRect(0, 0, 187, 22));
    QCOMPARE(control->PB_ok()->geometry(), QRect(199, 0, 26, 20));
    QCOMPARE(control->PB_cancel()->geometry(), QRect(232, 0, 26, 20));

    // Back to the design width: the distances hold both ways.
    control->resize(300, 20);
    QCOMPARE(control->PB_cancel()->geometry(), QRect(274, 0, 26, 20));
    QCOMPARE(control->TF_newValue()->geometry(), QRect(0, 0, 229, 22));
}

void tst_ControlsPopup::resizedBeforeShowAnchorsAtShow()
{
    // The host sizes the control while its dialog is still hidden.
    QWidget window;
    window.resize(400, 100);
    auto* control = new cPopupWithAddElement(&window);
    // The size set before showing must give the same anchored layout as a resize after showing.
    control->resize(258, 25);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(control->PopupMenu1()->geometry(), QRect(0, 0, 258, 20));
    control->SwitchToEntryMode();
    QCOMPARE(control->TF_newValue()->geometry(), QRect(0, 0, 187, 22));
    QCOMPARE(control->PB_ok()->geometry(), QRect(199, 0, 26, 20));
    QCOMPARE(control->PB_cancel()->geometry(), QRect(232, 0, 26, 20));
}

void tst_ControlsPopup::buttonCaptionsAndTooltips()
{
    cPopupWithAddElement control;
    // The button captions must be exactly these two character sequences.
    QCOMPARE(control.PB_ok()->text(), QString::fromUtf16(u"\u2714\uFE0E"));
    QCOMPARE(control.PB_cancel()->text(), QString::fromUtf16(u"\u2716\uFE0E"));
    QCOMPARE(control.PB_ok()->toolTip(), QStringLiteral("Ok"));
    // The cancel tooltip comes from kCancel(), so a change to that text changes the tooltip.
    QCOMPARE(control.PB_cancel()->toolTip(), cPopupWithAddElement::kCancel());
    QCOMPARE(cPopupWithAddElement::kCancel(), QString());
    QCOMPARE(cPopupWithAddElement::kNewEntry(), QString());
    QVERIFY(!control.PB_ok()->isDefault());
    // Neither button is default or auto-default, so Enter in a dialog that holds the control does
    // not press either one.
    QVERIFY(!control.PB_ok()->autoDefault());
    QVERIFY(!control.PB_cancel()->isDefault());
    QCOMPARE(control.TF_newValue()->text(), QString());
}

QTEST_MAIN(tst_ControlsPopup)
#include "tst_controls_popup.moc"
