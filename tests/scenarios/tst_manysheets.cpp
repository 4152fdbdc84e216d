// Workbooks of many sheets as a user meets them: one tab per sheet, the tabs that do not fit in
// the more-tabs menu, and every sheet's page working as any page does (rows, assignment, undo,
// export, closing its tab) although its grid is made only when the page is first shown.
#include "ScenarioSupport.h"

#include "BiffWriter.h"
#include "app/Language.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMain.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/PagePanel.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>

using namespace Scenario;

namespace
{

constexpr int kSheets = 60;

QString branch(int i)
{
    return QStringLiteral("Branch %1").arg(i + 1);
}

// Each sheet: a heading row and two contacts whose last names tell the sheet.
SheetRows branchRows(int i)
{
    return { { QStringLiteral("first name"), QStringLiteral("last name") },
        { QStringLiteral("Ann"), QStringLiteral("Lee %1").arg(i + 1) },
        { QStringLiteral("Ben"), QStringLiteral("Kim %1").arg(i + 1) } };
}

QString branchesXlsx(const QString& folder)
{
    QList<QPair<QString, SheetRows>> sheets;
    for (int i = 0; i < kSheets; ++i)
        sheets.append({ branch(i), branchRows(i) });
    return writeWorkbook(folder, QStringLiteral("branches.xlsx"), sheets);
}

QString branchesXls(const QString& folder)
{
    BiffWriter book;
    for (int i = 0; i < kSheets; ++i) {
        const int sheet = book.addSheet(branch(i));
        const SheetRows rows = branchRows(i);
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows.at(r).size(); ++c)
                book.label(sheet, r, c, rows.at(r).at(c));
    }
    return writeFile(folder, QStringLiteral("branches.xls"), book.file());
}

// What opening costs the window: paints of the tab bar and changes of the page on show. A
// workbook of thousands of sheets took minutes while both came once per sheet.
struct OpenCost : QObject {
    int barPaints = 0;
    int pageChanges = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        barPaints += event->type() == QEvent::Paint;
        return false;
    }
};

int gridsMade(Program& program)
{
    return int(program.window().findChildren<cEditableListbox*>().size());
}

// Runs act on the popup menu as soon as it shows (the menu runs its own event loop).
void onNextPopup(const std::function<void(QMenu*)>& act, int triesLeft = 400)
{
    QTimer::singleShot(5, [act, triesLeft] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu && menu->isVisible())
            act(menu);
        else if (triesLeft > 0)
            onNextPopup(act, triesLeft - 1);
    });
}

// The more-tabs button, and the entry of that caption in its menu. Answers the captions the
// menu listed.
QStringList chooseFromMoreTabs(Program& program, const QString& caption)
{
    CustomTabPanelTabs& bar = program.tabBar();
    const LittleMiscButtonPtr& button = bar.moreTabsButton();
    require(button && button->visible, QStringLiteral("no more-tabs button"));
    QStringList listed;
    onNextPopup([&](QMenu* menu) {
        QAction* chosen = nullptr;
        for (QAction* entry : menu->actions()) {
            listed << entry->text();
            if (entry->text() == caption)
                chosen = entry;
        }
        if (chosen)
            menu->setActiveAction(chosen);
        QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    const QPoint at(int(button->x + button->width() / 2), int(button->y + button->height() / 2));
    QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, at);
    return listed;
}

// A double click on the field's row of the field list on show assigns the first free column.
void assignByDoubleClick(Program& program, const QString& field)
{
    ListBox& list = program.fieldList();
    int row = -1;
    for (int r = 0; r < list.ListCount() && row < 0; ++r)
        if (list.Cell(r, 0) == field)
            row = r;
    require(row >= 0, QStringLiteral("no field %1").arg(field));
    list.scrollTo(list.model()->index(row, 0));
    const QPoint at = list.visualRect(list.model()->index(row, 0)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class tst_ManySheets : public QObject
{
    Q_OBJECT

private slots:
    void everySheetWorks_data();
    void everySheetWorks();
    void dataOnALaterSheetEnablesExports();
};

void tst_ManySheets::everySheetWorks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addRow("xlsx") << QStringLiteral("xlsx");
    QTest::addRow("xls") << QStringLiteral("xls");
}

void tst_ManySheets::everySheetWorks()
{
    QFETCH(QString, kind);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        const QString book
            = kind == QLatin1String("xls") ? branchesXls(files.path()) : branchesXlsx(files.path());
        Program program;
        OpenCost cost;
        program.tabBar().installEventFilter(&cost);
        QObject::connect(program.window().PagePanel1(), &QStackedWidget::currentChanged, &cost,
            [&cost] { ++cost.pageChanges; });

        program.openByMenu({ book });
        QStringList captions;
        for (int i = 0; i < kSheets; ++i)
            captions << branch(i);
        QCOMPARE(program.tabCaptions(), captions);
        QCOMPARE(program.window().PagePanel1()->PageCount(), kSheets);
        QCOMPARE(program.pageOnShow(), 0);
        QCOMPARE(program.tabBar().value(), 0);
        // The first sheet as ever: its headings recognised, its heading row gone.
        QCOMPARE(
            program.headings(), (QStringList { Language::kFirstName(), Language::kLastName() }));
        QCOMPARE(program.row(1), (QStringList { "Ben", "Kim 1" }));
        // Neither a paint of the bar nor a change of page per sheet, and no grid for a page
        // nobody has looked at.
        QVERIFY2(cost.barPaints < kSheets / 4, qPrintable(QString::number(cost.barPaints)));
        QVERIFY2(cost.pageChanges <= 2, qPrintable(QString::number(cost.pageChanges)));
        QCOMPARE(gridsMade(program), 1);

        // The tabs that do not fit are in the more-tabs menu; choosing one shows its sheet.
        const QStringList listed = chooseFromMoreTabs(program, branch(44));
        QVERIFY(listed.size() > kSheets / 2);
        QCOMPARE(listed.last(), branch(kSheets - 1));
        QVERIFY(listed.contains(branch(44)));
        QCOMPARE(program.tabBar().value(), 44);
        QCOMPARE(program.pageOnShow(), 44);
        QCOMPARE(program.headings(), (QStringList { "A", "B" }));
        QCOMPARE(program.rowCount(), 3);
        QCOMPARE(program.row(2), (QStringList { "Ben", "Kim 45" }));
        QCOMPARE(gridsMade(program), 2);

        // Assigned, undone and assigned again on that page, then exported from it.
        assignByDoubleClick(program, Language::kFirstName());
        QCOMPARE(program.headings(), (QStringList { Language::kFirstName(), "B" }));
        QCOMPARE(program.fieldCount(Language::kFirstName()), QStringLiteral("1"));
        program.undoByKey();
        QCOMPARE(program.headings(), (QStringList { "A", "B" }));
        assignByDoubleClick(program, Language::kFirstName());
        assignByDoubleClick(program, Language::kLastName());
        const QString cards = QDir(files.path()).filePath(QStringLiteral("branch45.vcf"));
        program.exportvCards(QStringLiteral("3.0"), true, cards);
        const QStringList written = cardsOf(QString::fromUtf8(readFile(cards)));
        QCOMPARE(written.size(), 3);
        QVERIFY(written.last().contains(QStringLiteral("N:Kim 45;Ben;;;")));

        // A tab closed before its page was ever shown takes that page along.
        program.clickTab(0);
        program.closeTab(1);
        QCOMPARE(program.tabCaptions().size(), kSheets - 1);
        QCOMPARE(program.window().PagePanel1()->PageCount(), kSheets - 1);
        QCOMPARE(program.tabCaptions().at(1), branch(2));
        program.clickTab(1);
        QCOMPARE(program.pageOnShow(), 1);
        QCOMPARE(program.row(1), (QStringList { "Ann", "Lee 3" }));

        // The next workbook replaces them all.
        program.openByMenu({ writeWorkbook(files.path(), QStringLiteral("two.xlsx"),
            { { QStringLiteral("One"), branchRows(0) },
                { QStringLiteral("Two"), branchRows(1) } }) });
        QCOMPARE(program.tabCaptions(), (QStringList { "One", "Two" }));
        QCOMPARE(program.window().PagePanel1()->PageCount(), 2);
        QCOMPARE(gridsMade(program), 1);
        program.clickTab(1);
        QCOMPARE(program.row(2), (QStringList { "Ben", "Kim 2" }));
    });
}

// Rows waiting on a page not yet shown are data all the same: the exports are offered.
void tst_ManySheets::dataOnALaterSheetEnablesExports()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        const QString book = writeWorkbook(files.path(), QStringLiteral("later.xlsx"),
            { { QStringLiteral("Empty"), {} }, { QStringLiteral("People"), branchRows(0) } });
        Program program;
        program.openByMenu({ book });
        QCOMPARE(program.rowCount(), 0);
        QCOMPARE(gridsMade(program), 1);
        QVERIFY(program.isEnabled(QStringLiteral("MI_ExportToExcel")));
        program.clickTab(1);
        QCOMPARE(program.rowCount(), 3);
    });
}

QTEST_MAIN(tst_ManySheets)
#include "tst_manysheets.moc"
