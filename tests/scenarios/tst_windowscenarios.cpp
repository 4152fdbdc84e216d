// What a user meets in the windows around the grid, through the real program: the search
// window (what Replace All changes, where the keys go, the marks it leaves).
#include "ScenarioSupport.h"

#include "app/Language.h"
#include "import/cEditableListbox.h"
#include "search/winSearchAndReplace.h"
#include "tabs/cPopup.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace Scenario;

namespace
{

// Cells that hold "b" at their start, later on, or both (headings no field has).
QString bCsv(const QString& folder)
{
    return writeFile(folder, QStringLiteral("b.csv"),
        "c1,c2,c3\r\nBernd Bauer,bernd@example.org,Tr\xc3\xa8s bien\r\n"
        "Anna Berg,anna@baeckerei.example,bis bald\r\nCarla Blum,carla@example.org,B-Ware\r\n");
}

QString peopleCsv(const QString& folder, const QString& name = QStringLiteral("people.csv"))
{
    return writeFile(
        folder, name, "first name,last name,company\r\nAnna,Berg,Acme\r\nBen,Cole,Foo\r\n");
}

// A first sheet whose headings are all recognised, one with none recognised, and an empty one.
QString sheetsWorkbook(const QString& folder)
{
    return writeWorkbook(folder, QStringLiteral("kontakte.xlsx"),
        { { QStringLiteral("Kunden"),
              { { QStringLiteral("first name"), QStringLiteral("last name"),
                    QStringLiteral("business email") },
                  { QStringLiteral("Anna"), QStringLiteral("Berg"),
                      QStringLiteral("anna@example.org") } } },
            { QStringLiteral("Lieferanten"),
                { { QStringLiteral("x"), QStringLiteral("y") },
                    { QStringLiteral("1"), QStringLiteral("2") } } },
            { QStringLiteral("Leer"), {} } });
}

QList<QStringList> allRows(const Program& program)
{
    QList<QStringList> rows;
    for (int r = 0; r < program.rowCount(); ++r)
        rows << program.row(r);
    return rows;
}

bool anyMark(const cEditableListbox& grid)
{
    for (int r = 0; r < grid.ListCount(); ++r)
        for (int c = 0; c < grid.ColumnCount(); ++c)
            if (grid.CellTag(r, c).isValid())
                return true;
    return false;
}

QString hitsText(qint64 hits)
{
    return Language::LoadString(Language::kNumOfHits(), { QString::number(hits) });
}

// The search window the command opened, active; Failure when it did not come.
winSearchAndReplace& openSearch(Program& program)
{
    program.choose(QStringLiteral("EditSearchAndReplace"));
    winSearchAndReplace* search = searchWindow();
    require(search, QStringLiteral("no search window opened"));
    program.activate(*search);
    return *search;
}

} // namespace

class tst_WindowScenarios : public QObject
{
    Q_OBJECT

private slots:
    void replaceChangesTheCountedCells_data();
    void replaceChangesTheCountedCells();
    void searchWindowTakesTheKeys_data();
    void searchWindowTakesTheKeys();
    void closingTakesTheMarksAway_data();
    void closingTakesTheMarksAway();

private:
    QTemporaryDir mFiles;
};

// --- Replace changes exactly the cells the count showed ----------------------------------

void tst_WindowScenarios::replaceChangesTheCountedCells_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<bool>("contains");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("column"); // -1: all columns
    QTest::addColumn<QList<int>>("selectedRows"); // empty: all records
    const QList<int> all;
    QTest::addRow("starts-with-the-default") << "B" << false << false << -1 << all;
    QTest::addRow("contains") << "b" << true << false << -1 << all;
    QTest::addRow("starts-with-case-sensitive") << "b" << false << true << -1 << all;
    QTest::addRow("contains-case-sensitive") << "B" << true << true << -1 << all;
    QTest::addRow("starts-with-one-column") << "b" << false << false << 2 << all;
    QTest::addRow("starts-with-selected-records") << "b" << false << false << -1 << QList { 0, 2 };
}

void tst_WindowScenarios::replaceChangesTheCountedCells()
{
    QFETCH(QString, search);
    QFETCH(bool, contains);
    QFETCH(bool, caseSensitive);
    QFETCH(int, column);
    QFETCH(QList<int>, selectedRows);
    run([&] {
        Program program;
        program.openByMenu({ bCsv(mFiles.path()) });
        const QList<QStringList> before = allRows(program);
        if (!selectedRows.isEmpty()) {
            std::vector<bool> flags(size_t(program.rowCount()), false);
            for (int r : selectedRows)
                flags[size_t(r)] = true;
            program.grid().setSelectedRows(flags);
        }

        // What the user is shown, worked out here: the cells in scope that begin with (or
        // hold) the text, and each of them with its first such occurrence replaced.
        const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
        auto hitAt = [&](const QString& cell) -> qsizetype {
            if (contains)
                return cell.indexOf(search, 0, cs);
            return cell.startsWith(search, cs) ? 0 : -1;
        };
        QList<QStringList> expected = before;
        int counted = 0;
        int left = 0;
        for (int r = 0; r < before.size(); ++r) {
            if (!selectedRows.isEmpty() && !selectedRows.contains(r))
                continue;
            for (int c = 0; c < before.at(r).size(); ++c) {
                if (column >= 0 && c != column)
                    continue;
                const qsizetype at = hitAt(before.at(r).at(c));
                if (at < 0)
                    continue;
                ++counted;
                expected[r][c].replace(at, search.size(), QStringLiteral("X"));
                left += hitAt(expected.at(r).at(c)) >= 0;
            }
        }
        QVERIFY(counted > 0);

        winSearchAndReplace& window = openSearch(program);
        if (contains)
            window.rb_contains()->click();
        if (caseSensitive)
            window.cb_caseSensitive()->click();
        if (column >= 0)
            window.PU_WhichColumn()->setCurrentIndex(column + 1);
        if (!selectedRows.isEmpty())
            window.PU_WhichRows()->setCurrentIndex(1);
        QTest::keyClicks(window.TF_Search(), search);
        QTest::keyClicks(window.TF_ReplaceWith(), QStringLiteral("X"));
        QCOMPARE(window.LBL_NumOfHits()->text(), hitsText(counted));

        QTest::mouseClick(window.PB_ReplaceAll(), Qt::LeftButton);
        QCOMPARE(allRows(program), expected);
        QCOMPARE(program.statusText(),
            Language::LoadString(
                Language::kNumOfReplacementsHaveBeenExecuted(), { QString::number(counted) }));
        // The count after the run shows what is left.
        QCOMPARE(window.LBL_NumOfHits()->text(), hitsText(left));

        // One Undo takes the whole run back.
        program.undoByKey();
        QCOMPARE(allRows(program), before);
    });
}

// --- The search window takes the keys --------------------------------------------------------

void tst_WindowScenarios::searchWindowTakesTheKeys_data()
{
    QTest::addColumn<QString>("road");
    QTest::addRow("edit-menu") << "menu";
    QTest::addRow("tool-item") << "tool";
    QTest::addRow("ctrl-f") << "key";
}

void tst_WindowScenarios::searchWindowTakesTheKeys()
{
    QFETCH(QString, road);
    run([&] {
        Program program;
        program.openByMenu({ peopleCsv(mFiles.path()) });
        const QList<QStringList> rows = allRows(program);
        if (road == QLatin1String("menu"))
            program.choose(QStringLiteral("EditSearchAndReplace"));
        else if (road == QLatin1String("tool"))
            program.clickTool(QStringLiteral("TI_SearchAndReplace"));
        else
            program.key(Qt::Key_F, Qt::ControlModifier);
        QPointer<winSearchAndReplace> search = searchWindow();
        QVERIFY(search);
        QTRY_COMPARE(QApplication::activeWindow(), search.data());
        QCOMPARE(QApplication::focusWidget(), search->TF_Search());

        // Typed as the keyboard delivers it: into the search text, not the column popup
        // (where "c" would choose the column "company") nor the main window's grid.
        program.key(Qt::Key_C);
        program.key(Qt::Key_O);
        QCOMPARE(search->TF_Search()->text(), QStringLiteral("co"));
        QCOMPARE(search->PU_WhichColumn()->currentIndex(), 0);
        QCOMPARE(search->LBL_NumOfHits()->text(), hitsText(1));
        QCOMPARE(allRows(program), rows);
    });
}

// --- Closing the search window takes its marks away --------------------------------------

void tst_WindowScenarios::closingTakesTheMarksAway_data()
{
    QTest::addColumn<QString>("how");
    QTest::addRow("close-button") << "button";
    QTest::addRow("escape") << "escape";
    QTest::addRow("title-bar-close-box") << "close-box";
    QTest::addRow("after-another-sheet-was-chosen") << "other-sheet";
}

void tst_WindowScenarios::closingTakesTheMarksAway()
{
    QFETCH(QString, how);
    run([&] {
        Program program;
        program.openByMenu({ sheetsWorkbook(mFiles.path()) });
        cEditableListbox& first = program.grid();
        winSearchAndReplace& window = openSearch(program);
        QPointer<winSearchAndReplace> search(&window);
        QTest::mouseClick(window.rb_contains(), Qt::LeftButton);
        QTest::mouseClick(window.cb_markHitCells(), Qt::LeftButton);
        QTest::keyClicks(window.TF_Search(), QStringLiteral("a"));
        QVERIFY(anyMark(first));

        if (how == QLatin1String("button")) {
            QTest::mouseClick(window.PB_close(), Qt::LeftButton);
        } else if (how == QLatin1String("escape")) {
            program.key(Qt::Key_Escape);
        } else if (how == QLatin1String("close-box")) {
            window.close();
        } else {
            program.clickTab(1);
            QCOMPARE(program.pageOnShow(), 1);
            program.activate(window);
            QTest::mouseClick(window.PB_close(), Qt::LeftButton);
        }
        QTRY_VERIFY(search.isNull());
        QVERIFY(!anyMark(first));
        for (int r = 0; r < first.ListCount(); ++r)
            QVERIFY(!first.isHitRow(r));
    });
}

QTEST_MAIN(tst_WindowScenarios)
#include "tst_windowscenarios.moc"
