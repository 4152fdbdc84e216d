// Long work as a user meets it through the real window: opening a large file of each kind and
// saving a workbook keep the window live, an Escape pressed meanwhile stops them and leaves
// nothing half done, an Escape pressed before does not, and nothing else starts meanwhile.
#include "ScenarioSupport.h"

#include "app/Language.h"
#include "app/WorkProgress.h"
#include "import/ImportRoad.h"
#include "import/OpenProgress.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMain.h"
#include "tabs/cPopup.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>

using namespace Scenario;

namespace
{

constexpr int kRows = 2100;

QString peopleCsv(const QString& folder)
{
    return writeFile(
        folder, QStringLiteral("people.csv"), "first name,last name\r\nAnna,Berg\r\nBen,Cole\r\n");
}

QString largeFile(const QString& folder, const QString& kind)
{
    if (kind == QLatin1String("xlsx")) {
        SheetRows rows { { QStringLiteral("first name"), QStringLiteral("last name") } };
        for (int r = 0; r < kRows; ++r)
            rows.append({ QStringLiteral("First%1").arg(r), QStringLiteral("Last%1").arg(r) });
        return writeWorkbook(folder, QStringLiteral("large.xlsx"),
            { { QStringLiteral("One"), rows }, { QStringLiteral("Two"), rows } });
    }
    QByteArray bytes = kind == QLatin1String("csv") ? "first name,last name\r\n" : "";
    for (int r = 0; r < kRows; ++r) {
        const QByteArray n = QByteArray::number(r);
        bytes += kind == QLatin1String("csv")
            ? "First" + n + ",Last" + n + "\r\n"
            : "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Last" + n + ";First" + n + "\r\nEND:VCARD\r\n";
    }
    return writeFile(
        folder, QStringLiteral("large.") + (kind == QLatin1String("csv") ? "csv" : "vcf"), bytes);
}

// The leftovers a save could leave beside its target.
QStringList temporariesIn(const QString& folder)
{
    return QDir(folder).entryList(
        { QStringLiteral("*tolvane-save*") }, QDir::Files | QDir::Hidden | QDir::System);
}

void openStoppedByEscape(const QString& files, const QString& kind)
{
    Program program;
    program.openByMenu({ peopleCsv(files) });
    QCOMPARE(program.rowCount(), 2);
    const QString large = largeFile(files, kind);
    // The second time the open asks: far from its end on every road.
    program.ui().escapeAtAsk = program.ui().escapeAsks + 2;
    program.openByMenu({ large });

    QCOMPARE(program.statusText(), OpenProgress::stoppedText());
    QVERIFY(program.ui().messages().isEmpty());
    QVERIFY(!ImportRoad::isOpening());
    for (const QString& caption : program.recentCaptions())
        QVERIFY2(!caption.contains(QStringLiteral("large")), qPrintable(caption));
    QVERIFY(!program.tabBarVisible());
    for (int r = 0; r < program.rowCount(); ++r)
        QVERIFY(!program.row(r).join(QString()).contains(QStringLiteral("First")));
    // A file still being read, or cards that would have joined the rows on show: what was on
    // show stays, its encoding too.
    QCOMPARE(program.rowCount(), 2);
    QCOMPARE(program.row(0).mid(0, 2), (QStringList { "Anna", "Berg" }));
    QCOMPARE(program.window().windowTitle(), QStringLiteral("people.csv"));
    QCOMPARE(program.headings().mid(0, 2), (QStringList { "first name", "last name" }));
    QVERIFY(program.encodingPopupVisible());
    QCOMPARE(program.encodingPopup().currentText(), QStringLiteral("US-ASCII"));
    // Its assignments can still be undone.
    program.undoByKey();
    QCOMPARE(program.headings().at(1), QStringLiteral("B"));

    // Opened again without Escape, the whole file is there.
    program.openByMenu({ large });
    QVERIFY(program.statusText() != OpenProgress::stoppedText());
    QCOMPARE(program.rowCount(), kind == QLatin1String("vcard") ? 2 + kRows : kRows);
}

void csvOpenStoppedByEscape(const QString& files)
{
    openStoppedByEscape(files, QStringLiteral("csv"));
}
void workbookOpenStoppedByEscape(const QString& files)
{
    openStoppedByEscape(files, QStringLiteral("xlsx"));
}
void vCardOpenStoppedByEscape(const QString& files)
{
    openStoppedByEscape(files, QStringLiteral("vcard"));
}

// A card whose note runs to megabytes: the open asks about Escape while it reads the note and
// while it stores the row, and an Escape at any of those questions leaves what was on show.
void vCardLongNoteOpen(const QString& files)
{
    const QByteArray note(qsizetype(8) << 20, 'n');
    const QString path = writeFile(files, QStringLiteral("long-note.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nNOTE:" + note + "\r\nEND:VCARD\r\n");
    Program program;
    program.openByMenu({ peopleCsv(files) });
    const int before = program.ui().escapeAsks;
    program.openByMenu({ path });
    const int asks = program.ui().escapeAsks - before;
    QCOMPARE(program.rowCount(), 3);
    const QStringList row = program.row(2);
    QVERIFY(std::any_of(row.begin(), row.end(), [&note](const QString& cell) {
        return cell.size() == note.size() && cell == QLatin1String(note);
    }));
    // At least once a megabyte of the note read, and once in every few megabytes stored.
    QVERIFY2(asks >= 7 + 3, qPrintable(QString::number(asks)));

    program.openByMenu({ peopleCsv(files) });
    QCOMPARE(program.rowCount(), 2);
    for (int k = 1; k < asks; ++k) {
        program.ui().escapeAtAsk = program.ui().escapeAsks + k;
        program.openByMenu({ path });
        QVERIFY2(
            program.statusText() == OpenProgress::stoppedText(), qPrintable(QString::number(k)));
        QCOMPARE(program.rowCount(), 2);
        QCOMPARE(program.row(0).mid(0, 2), (QStringList { "Anna", "Berg" }));
    }
}

// One card of many custom (X-) properties: each gets a column and a field-list row of its own.
QString wideCard(const QString& folder, int properties)
{
    QByteArray bytes = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n";
    for (int i = 0; i < properties; ++i) {
        const QByteArray n = QByteArray::number(i);
        bytes += "X-FIELD-" + n + ":Wert " + n + "\r\n";
    }
    return writeFile(folder, QStringLiteral("wide.vcf"), bytes + "END:VCARD\r\n");
}

constexpr int kWideProperties = 1500;

// Opened below a CSV file's rows: every property in its own column, counted in the field list
// and the status text.
void wideCardOpen(const QString& files)
{
    Program program;
    program.openByMenu({ peopleCsv(files) });
    const int fieldRows = program.fieldList().ListCount();
    program.openByMenu({ wideCard(files, kWideProperties) });

    QVERIFY(program.ui().messages().isEmpty());
    QCOMPARE(program.window().windowTitle(), QStringLiteral("wide.vcf"));
    QCOMPARE(program.rowCount(), 3);
    QCOMPARE(program.row(2).mid(0, 2), (QStringList { "Ann", "Lee" }));
    QCOMPARE(program.fieldList().ListCount(), fieldRows + kWideProperties);
    const QStringList headings = program.headings();
    const QStringList row = program.row(2);
    for (const int i : { 0, 1, kWideProperties / 2, kWideProperties - 1 }) {
        // The X- goes: the rest names the field.
        const QString name = QStringLiteral("FIELD-%1").arg(i);
        const int column = int(headings.indexOf(name));
        QVERIFY2(column >= 2, qPrintable(name));
        QCOMPARE(row.at(column), QStringLiteral("Wert %1").arg(i));
        QCOMPARE(program.fieldCount(name), QString::number(column + 1));
    }
    QCOMPARE(program.statusText(),
        Language::LoadString(Language::kNumOfColumnsAssigned(),
            { QString::number(2 + kWideProperties), QString::number(headings.size()) }));
    // One Undo takes the last column's assignment back: the column shows its letters.
    const int last = int(headings.indexOf(QStringLiteral("FIELD-%1").arg(kWideProperties - 1)));
    program.undoByKey();
    QVERIFY(!program.headings().contains(QStringLiteral("FIELD-%1").arg(kWideProperties - 1)));
    QCOMPARE(program.headings().at(last), cEditableListbox::getExcelLikeHeaderForColumnIndex(last));
}

// On a machine slow enough that the open shows its progress, the window ends as on a fast one:
// no progress text, nor a hint in place of the count of assigned columns, stays.
void wideCardOpenOnASlowMachine(const QString& files)
{
    const WorkProgress::ShowAtOnce slow;
    wideCardOpen(files);
}

void statusAfterOpenDoesNotDependOnSpeed(const QString& files)
{
    for (const QString kind : { "csv", "xlsx", "vcard" }) {
        const QString large = largeFile(files, kind);
        QString fast;
        {
            Program program;
            program.openByMenu({ peopleCsv(files) });
            program.openByMenu({ large });
            fast = program.statusText();
        }
        Program program;
        program.openByMenu({ peopleCsv(files) });
        const WorkProgress::ShowAtOnce slow;
        program.openByMenu({ large });
        QCOMPARE(program.statusText(), fast);
        // What each road leaves there: its hint, or the count of the cards' assigned columns.
        if (kind == QLatin1String("csv"))
            QCOMPARE(fast, Language::kCheckEncodingAndAssignColumns());
        else if (kind == QLatin1String("xlsx"))
            QCOMPARE(fast, Language::kAssignColumns());
        else
            QCOMPARE(fast,
                Language::LoadString(Language::kNumOfColumnsAssigned(),
                    { QString::number(program.headings().size()),
                        QString::number(program.headings().size()) }));
    }
}

// Escape stops that open wherever it is pressed: what was on show stays as it was.
void wideCardOpenStopped(const QString& files)
{
    const QString card = wideCard(files, kWideProperties);
    // How often the open asks whether to stop, when it is not stopped.
    int asks = 0;
    {
        Program counting;
        const int before = counting.ui().escapeAsks;
        counting.openByMenu({ card });
        asks = counting.ui().escapeAsks - before;
    }
    // At least once every hundred properties.
    QVERIFY2(asks >= kWideProperties / 100, qPrintable(QString::number(asks)));

    Program program;
    program.openByMenu({ peopleCsv(files) });
    const QList<QStringList> rows { program.row(0), program.row(1) };
    const QStringList headings = program.headings();
    const int fieldRows = program.fieldList().ListCount();
    for (int k = 1; k < asks; k += std::max(1, asks / 7)) {
        program.ui().escapeAtAsk = program.ui().escapeAsks + k;
        program.openByMenu({ card });
        QVERIFY2(
            program.statusText() == OpenProgress::stoppedText(), qPrintable(QString::number(k)));
        QCOMPARE(program.window().windowTitle(), QStringLiteral("people.csv"));
        QCOMPARE(program.rowCount(), 2);
        QCOMPARE((QList<QStringList> { program.row(0), program.row(1) }), rows);
        QCOMPARE(program.headings(), headings);
        QCOMPARE(program.fieldList().ListCount(), fieldRows);
        QVERIFY(program.encodingPopupVisible());
        // The CSV file's assignments are still there to undo.
        QVERIFY(program.isEnabled(QStringLiteral("EditUndo")));
    }
}

void escapeBeforeTheOpenDoesNotStopIt(const QString& files)
{
    Program program;
    for (const QString kind : { "csv", "xlsx", "vcard" }) {
        const QString large = largeFile(files, kind);
        program.key(Qt::Key_Escape); // closing something before the command
        program.openByMenu({ large });
        QVERIFY(program.statusText() != OpenProgress::stoppedText());
        QVERIFY(program.rowCount() >= kRows);
    }
}

// While the open yields: File > Open (its shortcut), the toolbar's Open, a file handed over by
// the desktop and Undo all come to nothing; the menu shows them off.
void nothingElseStartsWhileOpening(const QString& files)
{
    Program program;
    const QString other = peopleCsv(files);
    const QString large = largeFile(files, QStringLiteral("csv"));
    bool tried = false;
    bool itemsOff = false;
    program.ui().whenAsked = [&](int) {
        if (tried)
            return;
        tried = true;
        program.window().updateMenuState();
        itemsOff = !program.window().MI_Open()->isEnabled()
            && !program.window().EditUndo()->isEnabled()
            && !program.window().MI_ExportToExcel()->isEnabled();
        program.ui().openAnswers.push_back({ other });
        program.menuItem(QStringLiteral("MI_Open"))->trigger();
        program.clickTool(QStringLiteral("TI_open"));
        program.handOver(other);
        program.undoByKey();
    };
    program.openByMenu({ large });
    QVERIFY(tried);
    QVERIFY(itemsOff);
    QCOMPARE(program.ui().openAnswers.size(), size_t(1)); // no second dialog
    program.ui().openAnswers.clear();
    QCOMPARE(program.rowCount(), kRows);
    QCOMPARE(program.row(kRows - 1).mid(0, 2),
        (QStringList {
            QStringLiteral("First%1").arg(kRows - 1), QStringLiteral("Last%1").arg(kRows - 1) }));
    QCOMPARE(program.window().windowTitle(), QStringLiteral("large.csv"));
    QVERIFY(program.isEnabled(QStringLiteral("MI_Open")));
}

// The close box while a file opens: the open stops, and the window goes once it has.
void closingTheWindowWhileOpening(const QString& files)
{
    for (const QString kind : { "csv", "xlsx", "vcard" }) {
        Program program;
        const QString large = largeFile(files, kind);
        bool closed = false;
        program.ui().whenAsked = [&](int) {
            if (closed)
                return;
            closed = true;
            program.window().close();
            QVERIFY(program.windowIsOpen());
        };
        program.openByMenu({ large });
        QVERIFY(closed);
        QVERIFY(!ImportRoad::isOpening());
        QTRY_VERIFY(!program.windowIsOpen());
    }
}

// Escape while the workbook is written: no file and no temporary; the status text says so.
void workbookSaveStoppedByEscape(const QString& files)
{
    Program program;
    program.openByMenu({ peopleCsv(files) });
    const QString target = QDir(files).filePath(QStringLiteral("out.xlsx"));
    // The rows go into the file as they come, one ask each: the Escape at the last row's ask
    // comes while the workbook is being written.
    program.ui().escapeAtAsk = program.ui().escapeAsks + program.rowCount();
    program.exportWorkbook(target);
    QVERIFY(!QFile::exists(target));
    QCOMPARE(temporariesIn(files), QStringList());
    QCOMPARE(
        program.statusText(), QStringLiteral("Export stopped after 2 rows. No file was written."));
    QVERIFY(program.ui().messages().isEmpty());

    // A target that was there stays as it was.
    writeFile(files, QStringLiteral("out.xlsx"), "old bytes");
    program.ui().escapeAtAsk = program.ui().escapeAsks + program.rowCount();
    program.exportWorkbook(target);
    QCOMPARE(readFile(target), QByteArray("old bytes"));
    QCOMPARE(temporariesIn(files), QStringList());

    // Without Escape the save goes through.
    program.exportWorkbook(target);
    QCOMPARE(readWorkbook(target).size(), 3);
}

// A file handed over by the desktop while an export yields is not opened: the export reads
// the grid that the open would empty.
void nothingOpensWhileExporting(const QString& files)
{
    Program program;
    program.openByMenu({ peopleCsv(files) });
    const QString other = largeFile(files, QStringLiteral("csv"));
    bool handedOver = false;
    program.ui().whenAsked = [&](int) {
        if (handedOver)
            return;
        handedOver = true;
        program.handOver(other);
    };
    const QString target = QDir(files).filePath(QStringLiteral("out.xlsx"));
    program.exportWorkbook(target);
    QVERIFY(handedOver);
    QCOMPARE(readWorkbook(target).size(), 3);
    QCOMPARE(program.rowCount(), 2);
    QCOMPARE(program.window().windowTitle(), QStringLiteral("people.csv"));
}

// No paint shows the grid half filled while a large file of each kind opens, alone or joining
// the rows on show: a paint between rows shaped the text of every cell on show, again and
// again, for most of the time an open took.
void largeOpenDrawsNoHalfFilledGrid(const QString& files)
{
    struct RowsAtPaint : QObject {
        const cEditableListbox* grid = nullptr;
        QList<int> rows;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint)
                rows << grid->ListCount();
            return false;
        }
    };
    // Enough rows that the open yields many times on the way.
    constexpr int kCards = 20000;
    QByteArray cards;
    for (int r = 0; r < kCards; ++r) {
        const QByteArray n = QByteArray::number(r);
        cards += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Last" + n + ";First" + n
            + "\r\nTEL;TYPE=WORK:" + n + "\r\nEMAIL:m" + n + "@x.example\r\nEND:VCARD\r\n";
    }
    const QString manyCards = writeFile(files, QStringLiteral("many.vcf"), cards);
    Program program;
    for (const QString kind : { "csv", "vcard", "vcard" }) {
        const int before = program.rowCount();
        RowsAtPaint seen;
        seen.grid = &program.grid();
        program.grid().viewport()->installEventFilter(&seen);
        program.openByMenu({ kind == QLatin1String("csv") ? largeFile(files, kind) : manyCards });
        const int after = program.rowCount();
        QCOMPARE(after, kind == QLatin1String("csv") ? kRows : before + kCards);
        // Something was drawn, but only before or after the fill.
        QTRY_VERIFY(!seen.rows.isEmpty());
        for (const int rows : std::as_const(seen.rows))
            QVERIFY2(rows == after || rows == before || (kind == QLatin1String("csv") && rows == 0),
                qPrintable(QStringLiteral("%1: a paint with %2 rows").arg(kind).arg(rows)));
        program.grid().viewport()->removeEventFilter(&seen);
    }
}

using Steps = void (*)(const QString&);

} // namespace

Q_DECLARE_METATYPE(Steps)

class tst_LongWork : public QObject
{
    Q_OBJECT

private slots:
    void scenario_data();
    void scenario();
};

void tst_LongWork::scenario_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addRow("csv-open-stopped") << &csvOpenStoppedByEscape;
    QTest::addRow("workbook-open-stopped") << &workbookOpenStoppedByEscape;
    QTest::addRow("vcard-open-stopped") << &vCardOpenStoppedByEscape;
    QTest::addRow("vcard-long-note-open") << &vCardLongNoteOpen;
    QTest::addRow("vcard-wide-card-open") << &wideCardOpen;
    QTest::addRow("vcard-wide-card-open-slow-machine") << &wideCardOpenOnASlowMachine;
    QTest::addRow("status-after-open-slow-machine") << &statusAfterOpenDoesNotDependOnSpeed;
    QTest::addRow("vcard-wide-card-open-stopped") << &wideCardOpenStopped;
    QTest::addRow("large-open-draws-no-half-filled-grid") << &largeOpenDrawsNoHalfFilledGrid;
    QTest::addRow("escape-before-open") << &escapeBeforeTheOpenDoesNotStopIt;
    QTest::addRow("nothing-else-while-opening") << &nothingElseStartsWhileOpening;
    QTest::addRow("close-while-opening") << &closingTheWindowWhileOpening;
    QTest::addRow("workbook-save-stopped") << &workbookSaveStoppedByEscape;
    QTest::addRow("nothing-opens-while-exporting") << &nothingOpensWhileExporting;
}

void tst_LongWork::scenario()
{
    QFETCH(Steps, steps);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] { steps(files.path()); });
}

QTEST_MAIN(tst_LongWork)
#include "tst_longwork.moc"
