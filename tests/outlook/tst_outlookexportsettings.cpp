// The Outlook export settings dialog driven as a user drives it, over a simulated Outlook:
// its frame and controls, the record counts, the duplicate choices, the category rows read
// from Outlook, a category created from the dialog, and how each way of leaving it ends.
#include "OutlookFixture.h"

#include "app/Language.h"
#include "outlook/winOutlookExportSettings.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"
#include "tabs/cPopupWithAddElement.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using ole::OutlookStore;
using ole::StoredCategory;

namespace
{

// Builds a simulated store holding one shared StoredCategory per pair, in the given order, with
// the first of each pair as the name and the second as the id text; an empty list gives a store
// without categories.
OutlookStore storeWithCategories(const QList<std::pair<QString, QString>>& categories)
{
    OutlookStore store;
    for (const auto& [name, id] : categories)
        store.categories.append(std::make_shared<StoredCategory>(StoredCategory { name, id }));
    return store;
}

// Reads every item text of the popup's menu in index order, so the "no category" row and the row
// that offers a new category are compared too.
QStringList rowTexts(const cPopupWithAddElement& popup)
{
    QStringList texts;
    for (int i = 0; i < popup.PopupMenu1()->count(); ++i)
        texts.append(popup.PopupMenu1()->itemText(i));
    return texts;
}

// A list of rows, some selected.
std::unique_ptr<ListBox> gridOf(int rows, const QList<int>& selected)
{
    auto grid = std::make_unique<ListBox>();
    grid->setColumnCount(1);
    // Multiple selection lets several rows stay selected together, which the expected counts rely
    // on, such as 3 of 25 in recordCounts; each row's only text is its own index.
    grid->setRowSelectionType(ListBox::SelectionTypes::Multiple);
    for (int r = 0; r < rows; ++r)
        grid->AddRow(QStringList { QString::number(r) });
    for (int r : selected)
        grid->setSelected(r, true);
    return grid;
}

// Chooses the row that offers a new category and types the name into the entry line.
void typeNewCategory(winOutlookExportSettings& dialog, const QString& name)
{
    cPopupWithAddElement* popup = dialog.PU_OutlookCategories();
    // The last row is the one that offers a new category; it is chosen through the menu's current
    // index, as a user's pick would be, and the check below makes sure the popup switched to its
    // entry line before typing.
    popup->PopupMenu1()->setCurrentIndex(int(popup->ListCount() - 1));
    QVERIFY(popup->IsInEntryMode());
    // Only types the characters; nothing is confirmed here, so confirming is left to the popup's
    // own buttons or the dialog's OK.
    QTest::keyClicks(popup->TF_newValue(), name);
}

// The call-log line expected when a category named Friends is added; categoryCreatedWithOk expects
// it and categoryCreationRefused expects its absence.
const QString kAddFriends = QStringLiteral("Categories.get add(\"Friends\")");

} // namespace

class TestOutlookExportSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The icon is loaded from this folder, and iconIsPainted relies on it being found.
        Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    }
    // Runs before every test function, so each one starts with this environment variable unset.
    void init() { qunsetenv("TOLVANE_OUTLOOK_STORE"); }

    void frame();
    void controlsSitWhereDesigned_data();
    void controlsSitWhereDesigned();
    void beforeOk();
    void tabOrder();
    void tabKeyGoesTopToBottom_data();
    void tabKeyGoesTopToBottom();
    void recordCounts_data();
    void recordCounts();
    void allowDuplicatesTurnsUpdateMatchesOff();
    void categoryRows_data();
    void categoryRows();
    void categoryId_data();
    void categoryId();
    void createRowGivesNoCategory();
    void categoryCreatedWithOk();
    void categoryCreationRefused();
    void noCategoryCallWithoutConfirmedEntry_data();
    void noCategoryCallWithoutConfirmedEntry();
    void leaving_data();
    void leaving();
    void iconIsPainted();
};

void TestOutlookExportSettings::frame()
{
    winOutlookExportSettings dialog;
    // Size, minimum and maximum are all 339 by 625, so the frame cannot be resized; the later
    // resize to 500 by 700 after showing proves it.
    QCOMPARE(dialog.size(), QSize(339, 625));
    QCOMPARE(dialog.minimumSize(), QSize(339, 625));
    QCOMPARE(dialog.maximumSize(), QSize(339, 625));
    QVERIFY(dialog.windowTitle().isEmpty());
    const Qt::WindowFlags flags = dialog.windowFlags();
    // A customized frame with none of the close, minimize or maximize buttons, so leaving goes
    // through the dialog's own buttons, keys or close().
    QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
    for (Qt::WindowType button :
        { Qt::WindowCloseButtonHint, Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint })
        QVERIFY(!flags.testFlag(button));
    // Window modal blocks only its parent window, not the whole application.
    QCOMPARE(dialog.windowModality(), Qt::WindowModal);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Asked to grow after it is shown, the fixed size must still hold.
    dialog.resize(500, 700);
    QCOMPARE(dialog.size(), QSize(339, 625));
}

void TestOutlookExportSettings::controlsSitWhereDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    // Expected geometry in dialog coordinates, so nested controls are given where they appear on
    // screen; for example, cb_AllowDuplicates at 38,277 lies 18,20 inside GB_ExportMode at 20,257.
    const QList<std::pair<const char*, QRect>> table = {
        { "GB_Group", { 20, 164, 298, 81 } },
        { "PU_OutlookCategories", { 40, 200, 258, 25 } },
        { "GB_ExportMode", { 20, 257, 299, 294 } },
        { "cb_AllowDuplicates", { 38, 277, 257, 20 } },
        { "LBL_DuplicateExplanation", { 38, 341, 255, 200 } },
        { "cb_UpdateMatches", { 62, 309, 237, 20 } },
        { "PB_OK", { 239, 590, 80, 20 } },
        { "PB_Cancel", { 137, 590, 90, 20 } },
        { "LBL_Title", { 76, 7, 243, 20 } },
        { "Separator1", { 0, 39, 339, 4 } },
        { "Separator2", { 0, 565, 339, 4 } },
        { "Canvas1", { 19, 5, 32, 32 } },
        { "GB_RecordSelection", { 20, 55, 298, 96 } },
        { "RB_AllRecords", { 42, 87, 257, 20 } },
        { "RB_SelectedRecordsOnly", { 42, 119, 259, 20 } },
    };
    for (const auto& [name, place] : table)
        QTest::addRow("%s", name) << QString::fromLatin1(name) << place;
}

void TestOutlookExportSettings::controlsSitWhereDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    winOutlookExportSettings dialog;
    // findChild searches the whole tree, so controls inside the group boxes are found as well.
    auto* control = dialog.findChild<QWidget*>(name);
    QVERIFY(control);
    // Mapping the control's origin to the dialog turns positions relative to a parent box into the
    // dialog coordinates of the table.
    QCOMPARE(QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size()), place);
    // The check boxes and the explanation belong to the export-mode box, the radio buttons to
    // the record box; the popup lies over the category box without being its child.
    const QString parent = control->parentWidget()->objectName();
    if (name.startsWith(QLatin1String("cb_")) || name == QLatin1String("LBL_DuplicateExplanation"))
        QCOMPARE(parent, QStringLiteral("GB_ExportMode"));
    else if (name.startsWith(QLatin1String("RB_")))
        QCOMPARE(parent, QStringLiteral("GB_RecordSelection"));
    else
        QCOMPARE(control->parentWidget(), &dialog);
}

void TestOutlookExportSettings::beforeOk()
{
    // Default store, and the grid below has two rows with none selected.
    OutlookScope outlook;
    winOutlookExportSettings dialog;
    // Before InitForOutlook, the popup is hidden and the category box still has its placeholder
    // title; the checks after the call show what it sets.
    QVERIFY(!dialog.PU_OutlookCategories()->isVisibleTo(&dialog));
    QCOMPARE(dialog.GB_Group()->title(), QStringLiteral("Untitled"));
    QVERIFY(dialog.GB_ExportMode()->title().isEmpty());
    const auto grid = gridOf(2, {});
    dialog.InitForOutlook(grid.get());

    QVERIFY(dialog.PU_OutlookCategories()->isVisibleTo(&dialog));
    QVERIFY(dialog.RB_AllRecords()->isChecked());
    QVERIFY(!dialog.RB_SelectedRecordsOnly()->isChecked());
    QVERIFY(!dialog.cb_AllowDuplicates()->isChecked());
    QVERIFY(dialog.cb_UpdateMatches()->isChecked());
    QVERIFY(dialog.cb_UpdateMatches()->isEnabled());
    QCOMPARE(dialog.PB_OK()->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.PB_Cancel()->text(), QStringLiteral("Cancel"));
    QVERIFY(dialog.PB_OK()->isDefault());
    QCOMPARE(dialog.LBL_Title()->text(), QStringLiteral("MS Outlook export settings"));
    QVERIFY(dialog.LBL_Title()->font().bold());
    QCOMPARE(dialog.GB_Group()->title(), QStringLiteral("Outlook categories"));
    QCOMPARE(dialog.GB_RecordSelection()->title(), QStringLiteral("record selection"));
    QCOMPARE(dialog.cb_AllowDuplicates()->text(), QStringLiteral("allow duplicates"));
    QCOMPARE(dialog.cb_UpdateMatches()->text(), QStringLiteral("update matches"));
    const QString explanation = dialog.LBL_DuplicateExplanation()->text();
    // Length, opening and ending are checked instead of the whole wording; the ending keeps its
    // trailing space.
    QCOMPARE(explanation.size(), 211);
    QVERIFY(explanation.startsWith(QLatin1String("If Outlook finds a contact")));
    QVERIFY(explanation.endsWith(QLatin1String("to avoid duplicates. ")));
    QVERIFY(dialog.LBL_DuplicateExplanation()->wordWrap());
    // Nothing has been left yet, so it is not aborted, and with all records checked the record
    // selector reads 0.
    QVERIFY(!dialog.mAborted);
    QCOMPARE(dialog.getRecordSelector(), 0);
}

// Top to bottom as the controls stand, the entry line of a new category before its buttons,
// then OK and Cancel; labels, lines, boxes and the icon take no focus.
void TestOutlookExportSettings::tabOrder()
{
    winOutlookExportSettings dialog;
    QStringList chain;
    QWidget* start = dialog.RB_AllRecords();
    QWidget* w = start;
    // Walks the focus chain from the first radio button, keeping each widget that accepts Tab
    // focus, until it is back at the start or has 20 names, so a chain that never closes cannot
    // loop forever.
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            chain.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w != start && chain.size() < 20);
    // The chain also holds the popup's hidden entry line and its own PB_ok and PB_cancel, whose
    // lower-case names differ from the dialog's PB_OK and PB_Cancel.
    QCOMPARE(chain,
        (QStringList { "RB_AllRecords", "RB_SelectedRecordsOnly", "PopupMenu1", "TF_newValue",
            "PB_ok", "PB_cancel", "cb_AllowDuplicates", "cb_UpdateMatches", "PB_OK",
            "PB_Cancel" }));
}

// The Tab key as a user presses it in the shown dialog: the chosen record choice, the category
// popup (its entry line when a new category is typed), the two check boxes, OK, Cancel, and
// round again.
void TestOutlookExportSettings::tabKeyGoesTopToBottom_data()
{
    QTest::addColumn<bool>("entryMode");
    QTest::addColumn<QStringList>("focus");
    // In list mode, Tab stops once on the checked record choice, then on the menu.
    QTest::addRow("category list")
        << false
        << QStringList { "RB_AllRecords", "PopupMenu1", "cb_AllowDuplicates", "cb_UpdateMatches",
               "PB_OK", "PB_Cancel", "RB_AllRecords" };
    // In entry mode, the expected order leaves out PopupMenu1 and visits the entry line and the
    // popup's two buttons in its place.
    QTest::addRow("new category typed")
        << true
        << QStringList { "RB_AllRecords", "TF_newValue", "PB_ok", "PB_cancel", "cb_AllowDuplicates",
               "cb_UpdateMatches", "PB_OK", "PB_Cancel", "RB_AllRecords" };
}

void TestOutlookExportSettings::tabKeyGoesTopToBottom()
{
    QFETCH(bool, entryMode);
    QFETCH(QStringList, focus);
    // One category gives the rows "no category", Business and the row that offers a new one.
    OutlookScope outlook(storeWithCategories({ { "Business", "1" } }));
    winOutlookExportSettings dialog;
    // Row 1 is selected, so RB_SelectedRecordsOnly is enabled; its absence from the expected order
    // comes from Tab passing over the unchecked button of the pair, not from it being disabled.
    const auto grid = gridOf(3, { 1 });
    dialog.InitForOutlook(grid.get());
    if (entryMode) {
        cPopupWithAddElement* popup = dialog.PU_OutlookCategories();
        // Choosing the last row by index switches the popup into entry mode.
        popup->setListIndex(popup->ListCount() - 1);
        QVERIFY(popup->IsInEntryMode());
    }
    dialog.show();
    dialog.activateWindow();
    // Key events reach the focused widget only once the dialog is the active window.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.RB_AllRecords()->setFocus(Qt::TabFocusReason);
    QStringList seen { QApplication::focusWidget()->objectName() };
    // Presses Tab once for each expected entry after the first; the closing RB_AllRecords shows
    // the order wrapping round.
    for (int i = 1; i < focus.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen.append(
            QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
    }
    QCOMPARE(seen, focus);
}

void TestOutlookExportSettings::recordCounts_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<QString>("all");
    QTest::addColumn<QString>("selectedOnly");
    // Selected rows include the first and the last row, so the count must be 3 whichever rows are
    // chosen.
    QTest::addRow("25 rows, 3 selected") << 25 << QList<int> { 0, 7, 24 } << "all records (25)"
                                         << "selected records only (3)";
    QTest::addRow("rows, none selected") << 4 << QList<int> {} << "all records (4)"
                                         << "selected records only (0)";
    // Even an empty grid shows its counts as (0).
    QTest::addRow("empty grid") << 0 << QList<int> {} << "all records (0)"
                                << "selected records only (0)";
}

void TestOutlookExportSettings::recordCounts()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, selected);
    QFETCH(QString, all);
    QFETCH(QString, selectedOnly);
    OutlookScope outlook;
    winOutlookExportSettings dialog;
    const auto grid = gridOf(rows, selected);
    dialog.InitForOutlook(grid.get());
    QCOMPARE(dialog.RB_AllRecords()->text(), all);
    QCOMPARE(dialog.RB_SelectedRecordsOnly()->text(), selectedOnly);
    QVERIFY(dialog.RB_AllRecords()->isEnabled());
    QVERIFY(dialog.RB_AllRecords()->isChecked());
    // As in the vCard settings: nothing selected, nothing to choose that way.
    QCOMPARE(dialog.RB_SelectedRecordsOnly()->isEnabled(), !selected.isEmpty());
    // The expected outcome is that the click moves the check away from all records only when the
    // button is enabled, that is, when some row is selected.
    dialog.RB_SelectedRecordsOnly()->click();
    QCOMPARE(dialog.RB_AllRecords()->isChecked(), selected.isEmpty());
}

void TestOutlookExportSettings::allowDuplicatesTurnsUpdateMatchesOff()
{
    // Runs on a bare dialog without InitForOutlook, so the link between the two boxes does not
    // depend on it.
    winOutlookExportSettings dialog;
    // Allowing duplicates clears update matches and disables it.
    dialog.cb_AllowDuplicates()->click();
    QVERIFY(!dialog.cb_UpdateMatches()->isChecked());
    QVERIFY(!dialog.cb_UpdateMatches()->isEnabled());
    // Unticking enables update matches again but does not restore its tick.
    dialog.cb_AllowDuplicates()->click();
    QVERIFY(dialog.cb_UpdateMatches()->isEnabled());
    QVERIFY(!dialog.cb_UpdateMatches()->isChecked());
    // Its own tick changes nothing else.
    dialog.cb_UpdateMatches()->click();
    QVERIFY(dialog.cb_UpdateMatches()->isChecked());
    QVERIFY(!dialog.cb_AllowDuplicates()->isChecked());
}

void TestOutlookExportSettings::categoryRows_data()
{
    using Categories = QList<std::pair<QString, QString>>;
    QTest::addColumn<Categories>("categories");
    QTest::addColumn<QStringList>("rows");
    // Per row before the offering one: its id, then its name.
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<QStringList>("names");
    const QString none = QStringLiteral("no category");
    const QString create = QStringLiteral("create new category...");
    // Rows run "no category", then the Outlook categories in store order, then the create row; ids
    // come from the leading number of the id text, so "{ABC}" gives 0 and "42xyz" gives 42.
    QTest::addRow("work and home")
        << Categories { { "Work", "{ABC}" }, { "Home", "42xyz" } }
        << QStringList { none, "Work", "Home", create } << QList<qint64> { 0, 0, 42 }
        << QStringList { "", "Work", "Home" };
    // With no categories in Outlook, only the two fixed rows remain.
    QTest::addRow("none in Outlook") << Categories {} << QStringList { none, create }
                                     << QList<qint64> { 0 } << QStringList { "" };
    // A category that Outlook itself calls "No Category" still gets its row and its id 7, but its
    // selected name reads empty.
    QTest::addRow("No Category in Outlook")
        << Categories { { "No Category", "7" } } << QStringList { none, "No Category", create }
        << QList<qint64> { 0, 7 } << QStringList { "", "" };
}

void TestOutlookExportSettings::categoryRows()
{
    using Categories = QList<std::pair<QString, QString>>;
    QFETCH(Categories, categories);
    QFETCH(QStringList, rows);
    QFETCH(QList<qint64>, ids);
    QFETCH(QStringList, names);
    OutlookScope outlook(storeWithCategories(categories));
    winOutlookExportSettings dialog;
    const auto grid = gridOf(1, {});
    dialog.InitForOutlook(grid.get());
    cPopupWithAddElement& popup = *dialog.PU_OutlookCategories();
    QCOMPARE(rowTexts(popup), rows);
    // After filling, the popup is at its first row and not in entry mode.
    QCOMPARE(popup.ListIndex(), 0);
    QVERIFY(!popup.IsInEntryMode());
    // Only rows before the create row are visited, since ids and names hold one entry fewer than
    // rows.
    for (int row = 0; row < ids.size(); ++row) {
        popup.setListIndex(row);
        QCOMPARE(dialog.getCategoryId(), ids.at(row));
        QCOMPARE(dialog.getSelectedOutlookCategoryName(), names.at(row));
    }
}

void TestOutlookExportSettings::categoryId_data()
{
    QTest::addColumn<QString>("idText");
    QTest::addColumn<qint64>("id");
    // Id text is read for a leading number: blanks are skipped, a fraction is cut toward zero, as
    // -3.7abc to -3 shows, an exponent counts but a bare e is ignored, empty text gives 0, and
    // 1e300 clamps to the largest qint64.
    QTest::addRow("braces") << "{ABC}" << qint64(0);
    QTest::addRow("digits then letters") << "42xyz" << qint64(42);
    QTest::addRow("blanks before") << "  17" << qint64(17);
    QTest::addRow("fraction cut") << "7.9" << qint64(7);
    QTest::addRow("negative cut toward zero") << "-3.7abc" << qint64(-3);
    QTest::addRow("exponent") << "1e3" << qint64(1000);
    QTest::addRow("exponent without digits") << "42e" << qint64(42);
    QTest::addRow("empty") << "" << qint64(0);
    QTest::addRow("too large") << "1e300" << std::numeric_limits<qint64>::max();
}

void TestOutlookExportSettings::categoryId()
{
    QFETCH(QString, idText);
    QFETCH(qint64, id);
    // One category, so it sits at row 1, after "no category".
    OutlookScope outlook(storeWithCategories({ { QStringLiteral("Some"), idText } }));
    winOutlookExportSettings dialog;
    // Fills only the category popup, without a grid or record counts.
    dialog.InitPUForOutlookCategories();
    dialog.PU_OutlookCategories()->setListIndex(1);
    QCOMPARE(dialog.getCategoryId(), id);
}

// The row that offers a new category is never itself a category: its text must not end up in
// every exported contact.
void TestOutlookExportSettings::createRowGivesNoCategory()
{
    OutlookScope outlook(storeWithCategories({ { QStringLiteral("Work"), QStringLiteral("5") } }));
    winOutlookExportSettings dialog;
    dialog.InitPUForOutlookCategories();
    cPopupWithAddElement& popup = *dialog.PU_OutlookCategories();
    popup.setListIndex(popup.ListCount() - 1);
    QCOMPARE(popup.Text(), QStringLiteral("create new category..."));
    QVERIFY(popup.IsInEntryMode());
    QCOMPARE(dialog.getCategoryId(), 0);
    QCOMPARE(dialog.getSelectedOutlookCategoryName(), QString());
    // The create row's tag is the id 0 itself, not an empty value.
    QCOMPARE(popup.rowtag(popup.ListCount() - 1), QVariant::fromValue(qint64(0)));
}

void TestOutlookExportSettings::categoryCreatedWithOk()
{
    OutlookScope outlook;
    // Captures the interface services, so any message the dialog would show can be checked at the
    // end.
    ScopedScriptedUi ui;
    winOutlookExportSettings dialog;
    const auto grid = gridOf(1, {});
    dialog.InitForOutlook(grid.get());
    dialog.show();
    // The log is cleared after filling, so only calls from typing and OK are counted, and the
    // first check shows typing alone makes none.
    outlook->clearCallLog();
    typeNewCategory(dialog, QStringLiteral("Friends"));
    QVERIFY(outlook->callLogText().isEmpty());
    QStringList logWhenHidden;
    // By the time finished is emitted, the dialog must be hidden and every Outlook call already in
    // the log.
    connect(&dialog, &QDialog::finished, &dialog, [&] {
        QVERIFY(dialog.isHidden());
        logWhenHidden = outlook->callLogText();
    });
    dialog.PB_OK()->click();

    // Confirming with OK opens its own connection, gets the MAPI namespace, logs on, fetches the
    // categories and adds the typed name, five calls in that order.
    QCOMPARE(logWhenHidden,
        (QStringList { QStringLiteral("create Outlook.Application"),
            QStringLiteral("Application.get GetNamespace(\"MAPI\")"),
            QStringLiteral("NameSpace.call Logon(\"\", \"\", \"False\", \"False\")"),
            QStringLiteral("NameSpace.get Categories()"), kAddFriends }));
    QVERIFY(!dialog.mAborted);
    cPopupWithAddElement& popup = *dialog.PU_OutlookCategories();
    QCOMPARE(rowTexts(popup).last(), QStringLiteral("Friends"));
    // The new category becomes the last row and the selected one, out of entry mode; its id still
    // reads 0.
    QCOMPARE(popup.ListIndex(), popup.ListCount() - 1);
    QVERIFY(!popup.IsInEntryMode());
    QCOMPARE(dialog.getSelectedOutlookCategoryName(), QStringLiteral("Friends"));
    QCOMPARE(dialog.getCategoryId(), 0);
    QCOMPARE(outlook.store().categories.size(), 1);
    QCOMPARE(outlook.store().categories.first()->name, QStringLiteral("Friends"));
    QVERIFY((*ui).messages().isEmpty());
}

void TestOutlookExportSettings::categoryCreationRefused()
{
    OutlookScope outlook;
    ScopedScriptedUi ui;
    winOutlookExportSettings dialog;
    dialog.InitPUForOutlookCategories();
    const QStringList before = rowTexts(*dialog.PU_OutlookCategories());
    // Makes the simulated logon fail, so confirming the typed name cannot reach the categories.
    outlook->failLogon();
    typeNewCategory(dialog, QStringLiteral("Friends"));
    // Confirms with the popup's own button; afterwards the rows are as before, the first row is
    // chosen again, nothing is added and no message or message box appears.
    dialog.PU_OutlookCategories()->PB_ok()->click();
    QCOMPARE(rowTexts(*dialog.PU_OutlookCategories()), before);
    QCOMPARE(dialog.PU_OutlookCategories()->ListIndex(), 0);
    QCOMPARE(dialog.getSelectedOutlookCategoryName(), QString());
    QVERIFY(outlook.store().categories.isEmpty());
    QVERIFY(outlook.logLines(kAddFriends).isEmpty());
    QVERIFY((*ui).messages().isEmpty());
    QVERIFY(!(*ui).count(QStringLiteral("messageBox")));
}

void TestOutlookExportSettings::noCategoryCallWithoutConfirmedEntry_data()
{
    // Two ways out of entry mode without confirming the typed name.
    QTest::addColumn<bool>("dialogCancel");
    QTest::addRow("popup's cancel") << false;
    QTest::addRow("dialog's Cancel in entry mode") << true;
}

void TestOutlookExportSettings::noCategoryCallWithoutConfirmedEntry()
{
    QFETCH(bool, dialogCancel);
    OutlookScope outlook;
    winOutlookExportSettings dialog;
    dialog.InitPUForOutlookCategories();
    outlook->clearCallLog();
    typeNewCategory(dialog, QStringLiteral("Friends"));
    if (dialogCancel) {
        // The dialog's Cancel while typing aborts the whole dialog.
        dialog.PB_Cancel()->click();
        QVERIFY(dialog.mAborted);
    } else {
        // The popup's cancel leaves the dialog open, marks only the popup as cancelled and leaves
        // no category name.
        dialog.PU_OutlookCategories()->PB_cancel()->click();
        QVERIFY(dialog.PU_OutlookCategories()->mCancelled);
        QCOMPARE(dialog.getSelectedOutlookCategoryName(), QString());
    }
    // Neither way makes any Outlook call or adds a category.
    QVERIFY(outlook->callLogText().isEmpty());
    QVERIFY(outlook.store().categories.isEmpty());
}

void TestOutlookExportSettings::leaving_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("aborted");
    // OK and Return accept; Cancel, Escape and closing the window reject and set mAborted.
    QTest::addRow("OK") << "ok" << false;
    QTest::addRow("Return") << "return" << false;
    QTest::addRow("Cancel") << "cancel" << true;
    QTest::addRow("Escape") << "escape" << true;
    QTest::addRow("closing the window") << "close" << true;
}

void TestOutlookExportSettings::leaving()
{
    QFETCH(QString, how);
    QFETCH(bool, aborted);
    winOutlookExportSettings dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    // Focus sits on a check box, so Return reaches the default PB_OK and Escape the dialog's
    // reject handling, not a focused button.
    dialog.cb_AllowDuplicates()->setFocus();
    if (how == QLatin1String("ok"))
        dialog.PB_OK()->click();
    else if (how == QLatin1String("return"))
        QTest::keyClick(dialog.cb_AllowDuplicates(), Qt::Key_Return);
    else if (how == QLatin1String("cancel"))
        dialog.PB_Cancel()->click();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(dialog.cb_AllowDuplicates(), Qt::Key_Escape);
    else
        dialog.close();
    QCOMPARE(dialog.mAborted, aborted);
    QVERIFY(dialog.isHidden());
    // Accepted or rejected is checked apart from mAborted, so both must agree.
    QCOMPARE(dialog.result(), aborted ? int(QDialog::Rejected) : int(QDialog::Accepted));
}

void TestOutlookExportSettings::iconIsPainted()
{
    winOutlookExportSettings dialog;
    // A transparent 32 by 32 image, the icon's own size, so only pixels the icon paints gain
    // alpha.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    dialog.Canvas1()->render(&image);
    int painted = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            painted += qAlpha(image.pixel(x, y)) > 0;
    // More than 100 of the 1024 pixels must be painted; on failure the message shows the count.
    QVERIFY2(painted > 100, qPrintable(QString::number(painted)));
}

// Builds the application and runs every private slot; the moc include is needed because the
// Q_OBJECT class is declared in this file.
QTEST_MAIN(TestOutlookExportSettings)
#include "tst_outlookexportsettings.moc"
