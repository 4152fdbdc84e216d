// Opening stays live and stoppable: an Escape pressed during the open ends it on every road and
// leaves the window as it was before (or empty where the road had already cleared it), one
// pressed before does not count, and nothing opens while an open runs.

#include "BiffWriter.h"
#include "ImportTestWindow.h"
#include "TestSupport.h"

#include "app/Language.h"
#include "import/FileTypes1.h"
#include "import/ImportRoad.h"
#include "import/OpenProgress.h"
#include "import/cEditableListbox.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestOpenStop : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;
    // Enough rows for a few steps on every road: an .xls sheet is asked about every 4096
    // records.
    static constexpr int kRows = 2100;

    QString writeBytes(const QString& name, const QByteArray& bytes)
    {
        const QString path = mDir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
        return path;
    }

    // Each file: a heading row the field list knows, then kRows people.
    QString csvFile()
    {
        QByteArray bytes = "first name,last name\r\n";
        for (int r = 0; r < kRows; ++r)
            bytes += "First" + QByteArray::number(r) + ",Last" + QByteArray::number(r) + "\r\n";
        return writeBytes(QStringLiteral("people.csv"), bytes);
    }
    QString workbookFile()
    {
        auto book = xl::Book::create(true);
        for (const char* name : { "One", "Two" }) {
            xl::Sheet* sheet = book->addSheet(QLatin1String(name));
            sheet->writeString(0, 0, QStringLiteral("first name"));
            sheet->writeString(0, 1, QStringLiteral("last name"));
            for (int r = 1; r <= kRows; ++r) {
                sheet->writeString(r, 0, QStringLiteral("First%1").arg(r));
                sheet->writeString(r, 1, QStringLiteral("Last%1").arg(r));
            }
        }
        const QString path = mDir.filePath(QStringLiteral("people.xlsx"));
        if (!book->save(path))
            qFatal("cannot save workbook");
        return path;
    }
    QString xlsFile()
    {
        BiffWriter xls;
        for (const char* name : { "One", "Two" }) {
            const int sheet = xls.addSheet(QLatin1String(name));
            xls.label(sheet, 0, 0, QStringLiteral("first name"));
            xls.label(sheet, 0, 1, QStringLiteral("last name"));
            for (int r = 1; r <= kRows; ++r) {
                xls.label(sheet, r, 0, QStringLiteral("First%1").arg(r));
                xls.label(sheet, r, 1, QStringLiteral("Last%1").arg(r));
            }
        }
        return writeBytes(QStringLiteral("people.xls"), xls.file());
    }
    QString vCardFile()
    {
        QByteArray bytes;
        for (int r = 0; r < kRows; ++r)
            bytes += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Last" + QByteArray::number(r) + ";First"
                + QByteArray::number(r) + "\r\nNOTE:n" + QByteArray::number(r)
                + "\r\nEND:VCARD\r\n";
        return writeBytes(QStringLiteral("people.vcf"), bytes);
    }
    QString fileOf(const QString& road)
    {
        if (road == u"xls")
            return xlsFile();
        return road == u"csv" ? csvFile() : road == u"xlsx" ? workbookFile() : vCardFile();
    }

    // A small CSV file on show before the one that is stopped.
    QString before() { return writeBytes(QStringLiteral("before.csv"), "Ann,Lee\r\nBo,Berg\r\n"); }

    void open(ImportTestWindow& window, ScriptedUiServices& ui, const QStringList& files)
    {
        ui.openAnswers.push_back(files);
        ImportRoad::openFileCheckAndshow(window);
    }

    // How often a whole open of path asks whether Escape was pressed.
    int asksOfWholeOpen(const QString& path)
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        open(window, *ui, { path });
        return ui->escapeAsks;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(mDir.isValid());
        FileTypes1::_Initialize();
    }

    void progressTexts()
    {
        QCOMPARE(OpenProgress::rowsText(250, 1000), u"Opening: 250 of 1000 rows"_s);
        QCOMPARE(OpenProgress::rowsReadText(512), u"Opening: 512 rows read"_s);
        QCOMPARE(OpenProgress::sheetText(2, 3), u"Opening: sheet 2 of 3"_s);
        QCOMPARE(
            OpenProgress::propertiesText(4096, 200000), u"Opening: 4096 of 200000 properties"_s);
        QCOMPARE(OpenProgress::propertiesReadText(2048), u"Opening: 2048 properties read"_s);
        QCOMPARE(OpenProgress::stoppedText(), u"Opening stopped. The file was not opened."_s);
    }

    void stoppedOpenLeavesNothingHalfRead_data()
    {
        QTest::addColumn<QString>("road");
        // ask: which ask of the open answers Escape; 1 is the first, -1 the last of a whole
        // open (the grid of the last sheet filling).
        QTest::addColumn<int>("ask");
        for (const char* road : { "csv", "xlsx", "xls", "vcard" }) {
            QTest::addRow("%s-first-step", road) << QString::fromLatin1(road) << 1;
            QTest::addRow("%s-last-step", road) << QString::fromLatin1(road) << -1;
        }
    }
    void stoppedOpenLeavesNothingHalfRead()
    {
        QFETCH(QString, road);
        QFETCH(int, ask);
        const QString path = fileOf(road);
        const int asks = asksOfWholeOpen(path);
        QVERIFY2(asks >= 2, qPrintable(QString::number(asks)));

        ScopedScriptedUi ui;
        ImportTestWindow window;
        const QString csvBefore = before();
        open(window, *ui, { csvBefore });
        QCOMPARE(window.importGrid(0)->ListCount(), 2);
        window.undo.clear();
        const QString titleBefore = window.title;
        const QString encodingBefore = window.popup->currentText();

        ui->escapeAtAsk = ui->escapeAsks + (ask > 0 ? ask : asks);
        open(window, *ui, { path });
        QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(u" / "_s)));
        QCOMPARE(window.status, OpenProgress::stoppedText());
        QVERIFY(!ImportRoad::isOpening());
        QVERIFY(window.recent.isEmpty());
        // Nothing of the file is on show, on no page and in no tab.
        QCOMPARE(window.panel->PageCount(), 1);
        for (int r = 0; r < window.importGrid(0)->ListCount(); ++r)
            QVERIFY(!window.row(0, r).join(QString()).contains(u"First"_s));
        // Stopped while the file was read, before anything on show changed, or cards that
        // would have joined the rows on show: what was on show stays as it was.
        QCOMPARE(window.importGrid(0)->ListCount(), 2);
        QCOMPARE(window.row(0, 0).mid(0, 2), (QStringList { u"Ann"_s, u"Lee"_s }));
        QCOMPARE(window.title, titleBefore);
        QVERIFY(window.tabs->tabCount() == 0 || window.tabs->isHidden());
        QVERIFY(!window.popup->isHidden());
        QCOMPARE(window.popup->currentText(), encodingBefore);
        QCOMPARE(window.csvFile, csvBefore);
        // The columns the cards had taken are given back by undoing their entries, which this
        // window's entries do not do.
        if (road != u"vcard")
            QCOMPARE(window.headings(0).mid(0, 2), (QStringList { u"A"_s, u"B"_s }));
        QVERIFY(window.undo.empty());
        QVERIFY(window.importGrid(0)->isVisibleTo(&window.root));

        // The next open is not stopped by what stopped this one.
        ui->escapeAtAsk = 0;
        open(window, *ui, { path });
        QCOMPARE(window.status == OpenProgress::stoppedText(), false);
        QCOMPARE(window.importGrid(0)->ListCount(), road == u"vcard" ? 2 + kRows : kRows);
    }

    void escapeBeforeTheOpenDoesNotCount()
    {
        ScopedScriptedUi ui;
        ImportTestWindow window;
        const QString path = csvFile();
        // A press that closed a menu or a dialog before the command.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(window.importGrid(0), &press);
        open(window, *ui, { path });
        QCOMPARE(window.importGrid(0)->ListCount(), kRows);
        QVERIFY(window.status != OpenProgress::stoppedText());
    }

    void nothingOpensWhileAnOpenRuns_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addRow("open-command") << u"open"_s;
        QTest::addRow("check-file") << u"check"_s;
        QTest::addRow("handed-over") << u"handed-over"_s;
        QTest::addRow("encoding-chosen") << u"encoding"_s;
    }
    void nothingOpensWhileAnOpenRuns()
    {
        QFETCH(QString, second);
        ScopedScriptedUi ui;
        ImportTestWindow window;
        // A file on show before, so that the encoding popup lists its encodings.
        open(window, *ui, { before() });
        const QString first = csvFile();
        const QString other = writeBytes(u"other.csv"_s, "Zed,Zoo\r\n");
        bool refused = false;
        ui->whenAsked = [&](int ask) {
            if (ask != 1)
                return;
            QVERIFY(ImportRoad::isOpening());
            if (second == u"open") {
                ui->openAnswers.push_back({ other });
                ImportRoad::openFileCheckAndshow(window);
                refused = ui->openAnswers.size() == 1;
                ui->openAnswers.clear();
            } else if (second == u"check") {
                refused = !ImportRoad::checkFile(window, other);
            } else if (second == u"handed-over") {
                refused = !ImportRoad::openAcceptedFile(window, other, true)
                    && !ImportRoad::showHandedOverWorkbook(window);
            } else {
                window.popup->SetLine(window.popup->currentIndex() == 0 ? 1 : 0);
                refused = true;
            }
        };
        open(window, *ui, { first });
        QVERIFY(refused);
        QCOMPARE(window.importGrid(0)->ListCount(), kRows);
        QCOMPARE(window.row(0, kRows - 1).mid(0, 2),
            (QStringList { u"First%1"_s.arg(kRows - 1), u"Last%1"_s.arg(kRows - 1) }));
        QCOMPARE(window.csvFile, first);
        QCOMPARE(window.title, u"people.csv"_s);
    }
};

QTEST_MAIN(TestOpenStop)
#include "tst_openstop.moc"
