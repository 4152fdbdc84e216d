#include "OtherReaders.h"
#include "platform/base/InterruptedWrites.h"
#include "platform/xl/Book.h"
#include "platform/xl/XlsxWriter.h"
#include "platform/xl/ZipArchive.h"

#include "WriteRecorder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <QXmlStreamReader>
#include <csignal>
#include <xlsxwriter.h>
#include <zip.h>

#ifdef Q_OS_UNIX
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

using namespace xl;

class TestXlsxWriter : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data();
    void roundTrip();
    void layoutAndGaps();
    void writeStringRefuses();
    void addSheetRefuses();
    void sheetNameWithLiteralEscape();
    void saveIntoMissingFolder();
    void failedSaveLeavesExistingFile();
    void saveReplacesExistingFile();
    void leftoversOfAnInterruptedSave_data();
    void leftoversOfAnInterruptedSave();
    void longestTargetNameSaves();
    void watchedSave_data();
    void watchedSave();
    void streamedCells();
    void abandonedWorkbookLeavesNothing();
    void anotherProgramReadsIt();
    void mostSheetsOpenAgain();
    void repetitiveSheetOpensAgain();
    void cutCellsKeepTheirStart_data();
    void cutCellsKeepTheirStart();
    void tooLargeSheetRefusedBeforeWriting_data();
    void tooLargeSheetRefusedBeforeWriting();
    void onTheDiskBeforeItsName();
    void permissionsOfTheWorkbook_data();
    void permissionsOfTheWorkbook();
    void savedWithoutLocks();
    void partsAsLibxlsxwriterWritesThem();
};

namespace
{

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

bool saveOneCell(const QString& path)
{
    auto book = Book::create(true);
    book->addSheet("sheet1")->writeString(0, 0, "x");
    return book->save(path);
}

} // namespace

void TestXlsxWriter::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::addRow("umlaut") << QStringLiteral("Müller");
    QTest::addRow("crlf") << QStringLiteral("a\r\nb");
    QTest::addRow("leading-zeros") << QStringLiteral("00123");
    QTest::addRow("date-like") << QStringLiteral("1/1/24");
    QTest::addRow("literal-escape") << QStringLiteral("_x0041_");
    QTest::addRow("control-character") << QStringLiteral("a\x01z\x1F");
    QTest::addRow("tab-and-spaces") << QStringLiteral("  a\tb  ");
    QTest::addRow("markup") << QStringLiteral("<b>&amp;\"'</b>");
    QTest::addRow("longest-text") << QString(32767, QLatin1Char('x'));
    QTest::addRow("longest-non-ascii") << QString(32767, QChar(0x00FC));
    QTest::addRow("astral") << QString::fromUtf8("\xF0\x9F\x98\x80 smile");
    // The writing library ends a text at U+0000.
    QTest::addRow("nul-character") << QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    QTest::addRow("noncharacters") << QStringLiteral("x\uFFFE\uFFFFy");
    // A literal escape right before a character the file holds as an escape.
    QTest::addRow("literal-escape-before-control") << QStringLiteral("_x0041\x01");
    QTest::addRow("literal-escape-before-nul") << QStringLiteral("_x0041") + QChar(0);
    QTest::addRow("carriage-return-alone") << QStringLiteral("a\rb\r");
    // UTF-8 cannot carry half a surrogate pair: the file holds it as an escape.
    QTest::addRow("lone-surrogates")
        << QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b") + QChar(0xDE00);
    QTest::addRow("literal-escape-before-lone-surrogate")
        << QStringLiteral("_x0041") + QChar(0xDC00) + QStringLiteral("_x0042") + QChar(0xD800);
    QTest::addRow("longest-text-with-controls")
        << QStringLiteral("a\x01").repeated(16383) + QStringLiteral("z");
}

void TestXlsxWriter::roundTrip()
{
    QFETCH(QString, text);
    QTemporaryDir dir;
    const QString path = dir.filePath("out.xlsx");
    auto book = Book::create(true);
    Sheet* sheet = book->addSheet("sheet1");
    QVERIFY(sheet);
    QVERIFY(sheet->writeString(0, 0, "heading"));
    QVERIFY(sheet->writeString(1, 0, text));
    QVERIFY2(book->save(path), qPrintable(book->errorMessage()));

    auto back = Book::create(true);
    QVERIFY2(back->load(path), qPrintable(back->errorMessage()));
    QCOMPARE(back->sheetCount(), 1);
    QCOMPARE(back->sheet(0)->name(), QStringLiteral("sheet1"));
    QCOMPARE(back->sheet(0)->cellType(1, 0), 2);
    QCOMPARE(back->sheet(0)->readString(1, 0), text);
}

void TestXlsxWriter::layoutAndGaps()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("gaps.xlsx");
    auto book = Book::create(true);
    Sheet* sheet = book->addSheet("sheet1");
    // Written out of order and once twice: the sheet keeps positions and the later text.
    QVERIFY(sheet->writeString(3, 2, "c4"));
    QVERIFY(sheet->writeString(0, 0, "first"));
    QVERIFY(sheet->writeString(0, 0, "a1"));
    QVERIFY(sheet->writeString(1, 1, ""));
    QVERIFY(book->save(path));
    auto back = Book::create(true);
    QVERIFY(back->load(path));
    const Sheet* s = back->sheet(0);
    QCOMPARE(s->readString(0, 0), QStringLiteral("a1"));
    QCOMPARE(s->readString(3, 2), QStringLiteral("c4"));
    QCOMPARE(s->cellType(2, 0), 0);
    QCOMPARE(s->readString(1, 1), QString());
    QCOMPARE((QList<int> { s->firstRow(), s->lastRow(), s->firstCol(), s->lastCol() }),
        (QList<int> { 0, 4, 0, 3 }));
}

void TestXlsxWriter::writeStringRefuses()
{
    auto book = Book::create(true);
    Sheet* sheet = book->addSheet("sheet1");
    QVERIFY(!sheet->writeString(0, 0, QString(32768, QLatin1Char('x'))));
    // Counted as Excel reads the cell back: a character the file holds as an escape of seven
    // is one character there, and so is the "_" of a literal escape.
    QVERIFY(sheet->writeString(5, 5, QString(32767, QChar(0))));
    QVERIFY(!sheet->writeString(0, 0, QString(32768, QChar(0xFFFF))));
    QString literals;
    while (literals.size() + 7 <= 32767)
        literals += QStringLiteral("_x0041_");
    QVERIFY(sheet->writeString(5, 6, literals));
    QVERIFY(!sheet->writeString(0, 0, literals + QStringLiteral("_x0041_")));
    QVERIFY(!sheet->writeString(-1, 0, "x"));
    QVERIFY(!sheet->writeString(0, 16384, "x"));
    QVERIFY(!sheet->writeString(1048576, 0, "x"));
    QVERIFY(sheet->writeString(1048575, 16383, "x"));
    QCOMPARE(sheet->cellType(0, 0), 0);
}

void TestXlsxWriter::addSheetRefuses()
{
    auto book = Book::create(true);
    QVERIFY(book->addSheet("sheet1"));
    QVERIFY(!book->addSheet("SHEET1"));
    QVERIFY(book->errorMessage().contains("already"));
    QVERIFY(!book->addSheet("a/b"));
    QVERIFY(!book->addSheet(QString(32, QLatin1Char('x'))));
    QVERIFY(!book->addSheet(""));
    QVERIFY(!book->addSheet(QStringLiteral("tab\there")));
    QVERIFY(!book->addSheet(QStringLiteral("nul") + QChar(0)));
    QVERIFY(!book->addSheet(QStringLiteral("x\uFFFF")));
    // 31 characters, but longer in the file once its literal escapes are escaped.
    QVERIFY(!book->addSheet(QStringLiteral("_x0041_").repeated(4)));
    QCOMPARE(book->sheetCount(), 1);
}

void TestXlsxWriter::sheetNameWithLiteralEscape()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("names.xlsx");
    auto book = Book::create(true);
    QVERIFY(book->addSheet("_x0041_ list")->writeString(0, 0, "x"));
    QVERIFY2(book->save(path), qPrintable(book->errorMessage()));
    auto back = Book::create(true);
    QVERIFY(back->load(path));
    QCOMPARE(back->sheet(0)->name(), QStringLiteral("_x0041_ list"));
}

void TestXlsxWriter::saveIntoMissingFolder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("missing/out.xlsx");
    auto book = Book::create(true);
    book->addSheet("sheet1")->writeString(0, 0, "x");
    QVERIFY(!book->save(path));
    QVERIFY(book->errorMessage().contains("does not exist"));
    QVERIFY(!QFileInfo::exists(dir.filePath("missing")));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList());
}

void TestXlsxWriter::failedSaveLeavesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("keep.xlsx");
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("precious bytes");
    existing.close();

    // Texts that do not compress, more than the file size limit set below lets through: the
    // save fails as on a full disk.
    QRandomGenerator random { 7 };
    auto book = Book::create(true);
    Sheet* sheet = book->addSheet("sheet1");
    for (int row = 0; row < 40; ++row) {
        QString text;
        for (int i = 0; i < 2000; ++i)
            text += QChar(u'a' + char16_t(random.bounded(26)));
        QVERIFY(sheet->writeString(row, 0, text));
    }
#ifdef Q_OS_UNIX
    rlimit previous {};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 16 * 1024;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = book->save(path);
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    // The writing library leaves parts of its temporary files out and reports success.
    QVERIFY(!saved);
    QVERIFY2(book->errorMessage().contains(QStringLiteral("cut short")),
        qPrintable(book->errorMessage()));
#else
    QSKIP("needs a file size limit");
#endif

    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("precious bytes"));
    // No temporary file is left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "keep.xlsx" });
}

void TestXlsxWriter::saveReplacesExistingFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("replace.xlsx");
    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("old");
    existing.close();
    auto book = Book::create(true);
    book->addSheet("sheet1")->writeString(0, 0, "new");
    QVERIFY(book->save(path));
    auto back = Book::create(true);
    QVERIFY(back->load(path));
    QCOMPARE(back->sheet(0)->readString(0, 0), QStringLiteral("new"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "replace.xlsx" });

    // A binary book cannot be written.
    auto xls = Book::create(false);
    xls->addSheet("sheet1");
    QVERIFY(!xls->save(dir.filePath("x.xls")));
    QVERIFY(!xls->errorMessage().isEmpty());
}

void TestXlsxWriter::leftoversOfAnInterruptedSave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    // What `kill -9` during a save of report.xlsx leaves: the temporary, empty or half written.
    QTest::addRow("empty leftover") << ".report.xlsx.tolvane-save-0123456789abcdef"
                                    << "empty" << true;
    QTest::addRow("half-written leftover") << ".report.xlsx.tolvane-save-00000000deadbeef"
                                           << "zip start" << true;
    // The next save into the folder removes the leftovers of every target, not only its own.
    QTest::addRow("leftover of another target") << ".other.xlsx.tolvane-save-0123456789abcdef"
                                                << "empty" << true;
    // Anything else stays.
    QTest::addRow("fifteen random digits") << ".report.xlsx.tolvane-save-0123456789abcde"
                                           << "empty" << false;
    QTest::addRow("not a random digit") << ".report.xlsx.tolvane-save-0123456789abcde!"
                                        << "empty" << false;
    QTest::addRow("a word of the user's") << ".budget.xlsx.tolvane-save-backup"
                                          << "empty" << false;
    QTest::addRow("without the leading dot") << "report.xlsx.tolvane-save-0123456789abcdef"
                                             << "empty" << false;
    QTest::addRow("another program's temporary") << ".report.xlsx.Ab12Cd"
                                                 << "empty" << false;
    QTest::addRow("folder of that name") << ".report.xlsx.tolvane-save-0123456789abcdef"
                                         << "folder" << false;
    QTest::addRow("link of that name") << ".report.xlsx.tolvane-save-0123456789abcdef"
                                       << "link" << false;
#ifdef Q_OS_UNIX
    QTest::addRow("a save still writing") << ".report.xlsx.tolvane-save-0123456789abcdef"
                                          << "locked" << false;
#endif
}

void TestXlsxWriter::leftoversOfAnInterruptedSave()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString leftover = dir.filePath(name);
    const QString linkTarget = dir.filePath("linked.txt");
    QFile held(leftover);
    if (kind == "folder") {
        QVERIFY(QDir().mkdir(leftover));
    } else if (kind == "link") {
        writeFile(linkTarget, "keep me");
        QVERIFY(QFile::link(linkTarget, leftover));
    } else {
        writeFile(
            leftover, kind == "zip start" ? QByteArray("PK\x03\x04\x14\0\0\0") : QByteArray());
    }
#ifdef Q_OS_UNIX
    if (kind == "locked") {
        QVERIFY(held.open(QIODevice::ReadOnly));
        QCOMPARE(::flock(int(held.handle()), LOCK_EX | LOCK_NB), 0);
    }
#endif
    const QStringList before = entries(dir.path());

    QVERIFY(saveOneCell(dir.filePath("report.xlsx")));
    QStringList expected = before;
    if (removed)
        expected.removeOne(name);
    expected << "report.xlsx";
    expected.sort();
    QCOMPARE(entries(dir.path()), expected);
    if (kind == "link")
        QCOMPARE(QFileInfo(leftover).symLinkTarget(), linkTarget);
    // The saved workbook is whole.
    auto back = Book::create(true);
    QVERIFY(back->load(dir.filePath("report.xlsx")));
    QCOMPARE(back->sheet(0)->readString(0, 0), QStringLiteral("x"));
}

void TestXlsxWriter::longestTargetNameSaves()
{
    QTemporaryDir dir;
    // 255 bytes in UTF-8: the temporary beside it cannot carry the whole name.
    const QString name = QString(125, QChar(0x00FC)) + QStringLiteral(".xlsx");
    QCOMPARE(name.toUtf8().size(), 255);
    const QString path = dir.filePath(name);
    QVERIFY(saveOneCell(path));
    // The next save finds and removes what an interrupted one would have left.
    QVERIFY(saveOneCell(path));
    QString leftover;
    for (qsizetype chars = name.size(); chars > 0; --chars) {
        leftover = u'.' + name.left(chars) + QStringLiteral(".tolvane-save-0000000000000abc");
        if (leftover.toUtf8().size() <= 255)
            break;
    }
    writeFile(dir.filePath(leftover), {});
    QCOMPARE(entries(dir.path()).size(), 2);
    QVERIFY(saveOneCell(path));
    QCOMPARE(entries(dir.path()), QStringList { name });
}

// A save watched from this thread while another writes: a false answer abandons it, an
// exception from the watcher still waits for the writer; neither leaves a file behind, and
// an existing target stays as it was.
void TestXlsxWriter::watchedSave_data()
{
    QTest::addColumn<QString>("answer"); // "go", "stop" or "throw"
    QTest::addColumn<bool>("targetExists");
    for (const char* answer : { "go", "stop", "throw" })
        for (const bool exists : { false, true })
            QTest::addRow("%s%s", answer, exists ? "-over-existing" : "")
                << QString::fromLatin1(answer) << exists;
}

void TestXlsxWriter::watchedSave()
{
    QFETCH(QString, answer);
    QFETCH(bool, targetExists);
    QTemporaryDir dir;
    const QString path = dir.filePath("watched.xlsx");
    if (targetExists)
        writeFile(path, "old bytes");
    auto book = Book::create(true);
    Sheet* sheet = book->addSheet("sheet1");
    for (int r = 0; r < 20000; ++r)
        sheet->writeString(r, 0, QStringLiteral("row %1").arg(r));
    int asks = 0;
    const auto keepGoing = [&] {
        ++asks;
        if (answer == QLatin1String("throw"))
            throw std::runtime_error("watcher failed");
        return answer == QLatin1String("go");
    };
    bool saved = false;
    bool thrown = false;
    try {
        saved = book->save(path, keepGoing);
    } catch (const std::runtime_error&) {
        thrown = true;
    }
    QVERIFY(asks >= 1);
    QCOMPARE(thrown, answer == QLatin1String("throw"));
    QCOMPARE(saved, answer == QLatin1String("go"));
    if (answer == QLatin1String("stop"))
        QCOMPARE(book->errorMessage(), QStringLiteral("The saving was stopped."));
    QCOMPARE(entries(dir.path()),
        saved || targetExists ? QStringList { "watched.xlsx" } : QStringList());
    if (saved) {
        auto back = Book::create(true);
        QVERIFY2(back->load(path), qPrintable(back->errorMessage()));
        QCOMPARE(back->sheet(0)->lastRow(), 20000);
    } else if (targetExists) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old bytes"));
    }
}

// Cells handed over one by one, as the export hands over the grid's rows: rows with gaps, texts
// longer than a cell holds cut to what it holds, and a cell out of order refused with the place
// it names.
void TestXlsxWriter::streamedCells()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("streamed.xlsx");
    XlsxWriter writer;
    QVERIFY(writer.begin(path));
    QVERIFY(writer.beginSheet("first", 3, 2));
    QVERIFY(writer.addCell(0, 0, u"a1"));
    QVERIFY(writer.addCell(0, 1, u""));
    QVERIFY(writer.addCell(2, 1, u" b3 "));
    QVERIFY(writer.beginSheet("second"));
    QVERIFY(writer.addCell(4, 3, QString(32767, u'x')));
    QVERIFY(writer.addCell(4, 4, QString(32768, u'y')));
    QVERIFY(writer.addCell(5, 0, QString(5000, QChar(0))));
    QVERIFY(writer.addCell(5, 1, u"kept"));
    QCOMPARE(writer.cutCells(), 1);
    QVERIFY(writer.finish());
    auto back = Book::create(true);
    QVERIFY2(back->load(path), qPrintable(back->errorMessage()));
    QCOMPARE(back->sheetCount(), 2);
    const Sheet* first = back->sheet(0);
    QCOMPARE(first->readString(0, 0), QStringLiteral("a1"));
    QCOMPARE(first->cellType(0, 1), int(CellEmpty));
    QCOMPARE(first->readString(2, 1), QStringLiteral(" b3 "));
    const Sheet* second = back->sheet(1);
    QCOMPARE(second->name(), QStringLiteral("second"));
    QCOMPARE(second->readString(4, 3).size(), 32767);
    // Longer than a cell holds: what fits is kept. Escapes in the file are no part of the count.
    QCOMPARE(second->readString(4, 4), QString(32767, u'y'));
    QCOMPARE(second->readString(5, 0), QString(5000, QChar(0)));
    QCOMPARE(second->readString(5, 1), QStringLiteral("kept"));

    XlsxWriter outOfOrder;
    QVERIFY(outOfOrder.begin(dir.filePath("order.xlsx")));
    QVERIFY(outOfOrder.beginSheet("s"));
    QVERIFY(outOfOrder.addCell(3, 2, u"x"));
    QVERIFY(!outOfOrder.addCell(3, 1, u"y"));
    QVERIFY2(outOfOrder.errorMessage().contains("row 4, column 2"),
        qPrintable(outOfOrder.errorMessage()));
    QVERIFY(!outOfOrder.finish());
    QVERIFY(!QFileInfo::exists(dir.filePath("order.xlsx")));
}

void TestXlsxWriter::abandonedWorkbookLeavesNothing()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("abandoned.xlsx");
    writeFile(path, "old bytes");
    {
        XlsxWriter writer;
        QVERIFY(writer.begin(path));
        QVERIFY(writer.beginSheet("s"));
        for (int r = 0; r < 50000; ++r)
            QVERIFY(writer.addCell(r, 0, QStringLiteral("row %1").arg(r)));
    }
    QCOMPARE(entries(dir.path()), QStringList { "abandoned.xlsx" });
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("old bytes"));
}

// What the writer makes is a workbook for other programs too: openpyxl (python3-openpyxl)
// reads every cell back.
void TestXlsxWriter::anotherProgramReadsIt()
{
    TOLVANE_REQUIRE_PYTHON(python, "openpyxl", "python3-openpyxl");
    QTemporaryDir dir;
    const QString path = dir.filePath("other.xlsx");
    const QStringList texts { QStringLiteral("Müller, Jörg"), QStringLiteral("<b>&amp;\"'</b>"),
        QStringLiteral("  spaced  "), QStringLiteral("line1\nline2"),
        QString::fromUtf8("\xF0\x9F\x98\x80 東京") };
    auto book = Book::create(true);
    Sheet* sheet = book->addSheet(QStringLiteral("Kontakte & Co"));
    for (int r = 0; r < 2000; ++r)
        for (int c = 0; c < texts.size(); ++c)
            QVERIFY(sheet->writeString(r, c, texts.at(c) + QString::number(r)));
    QVERIFY2(book->save(path), qPrintable(book->errorMessage()));
    QProcess read;
    read.start(python,
        { "-c",
            "import json, sys, openpyxl\n"
            "book = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
            "sheet = book[book.sheetnames[0]]\n"
            "rows = [[c if c is not None else '' for c in row] for row in sheet.iter_rows("
            "values_only=True)]\n"
            "json.dump({'names': book.sheetnames, 'rows': rows}, sys.stdout)\n",
            path });
    QVERIFY(read.waitForFinished(120000));
    QVERIFY2(read.exitCode() == 0, read.readAllStandardError().constData());
    const QJsonObject result = QJsonDocument::fromJson(read.readAllStandardOutput()).object();
    QCOMPARE(result.value("names").toArray().toVariantList(), QVariantList { "Kontakte & Co" });
    const QJsonArray rows = result.value("rows").toArray();
    QCOMPARE(rows.size(), 2000);
    for (int r : { 0, 1, 1999 })
        for (int c = 0; c < texts.size(); ++c)
            QCOMPARE(rows.at(r).toArray().at(c).toString(), texts.at(c) + QString::number(r));
}

// A package of more parts than the reader takes would be written but never open again: the
// writer stops at the last sheet that fits, and the book it wrote opens with every sheet.
void TestXlsxWriter::mostSheetsOpenAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sheets.xlsx");
    XlsxWriter writer;
    QVERIFY(writer.begin(path));
    int sheets = 0;
    while (sheets < 20000 && writer.beginSheet(QStringLiteral("s%1").arg(sheets + 1))) {
        QVERIFY(writer.addCell(0, 0, QString::number(sheets + 1)));
        ++sheets;
    }
    QVERIFY2(writer.errorMessage().contains(
                 QStringLiteral("a workbook can hold at most %1 sheets").arg(sheets)),
        qPrintable(writer.errorMessage()));
    QVERIFY(sheets > 1000);
    QVERIFY(!writer.finish());
    QVERIFY(!QFileInfo::exists(path));

    XlsxWriter most;
    QVERIFY(most.begin(path));
    for (int i = 0; i < sheets; ++i) {
        QVERIFY(most.beginSheet(QStringLiteral("s%1").arg(i + 1)));
        QVERIFY(most.addCell(0, 0, QString::number(i + 1)));
    }
    QVERIFY2(most.finish(), qPrintable(most.errorMessage()));
    auto back = Book::create(true);
    QVERIFY2(back->load(path), qPrintable(back->errorMessage()));
    QCOMPARE(back->sheetCount(), sheets);
    QCOMPARE(back->sheet(sheets - 1)->readString(0, 0), QString::number(sheets));
}

// A sheet of one text over and over (60,000 rows of a note of 1,000 ampersands, each "&amp;" in
// the file) packs a thousandfold, as zip bombs do, and is larger than the reader takes of a
// part whatever it packs to: the writer keeps the part within the reader's rule for such parts,
// and the workbook opens again whole.
void TestXlsxWriter::repetitiveSheetOpensAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("notes.xlsx");
    const QString note(1000, u'&');
    constexpr int kRows = 60000;
    XlsxWriter writer;
    QVERIFY(writer.begin(path));
    QVERIFY(writer.beginSheet("sheet1", kRows, 1));
    for (int r = 0; r < kRows; ++r)
        QVERIFY(writer.addCell(r, 0, note));
    QVERIFY2(writer.finish(), qPrintable(writer.errorMessage()));

    ZipArchive zip;
    QString error;
    QVERIFY2(zip.openFile(path, &error), qPrintable(error));
    // The size the part declares, which the reader takes only within its rule.
    const qint64 bytes = zip.inflatedSizeBound("xl/worksheets/sheet1.xml");
    QVERIFY2(bytes > ZipArchive::kMaxPartBytes, qPrintable(QString::number(bytes)));
    // Still far smaller than its text: only what packs denser than the reader takes is stored.
    const qint64 size = QFileInfo(path).size();
    QVERIFY2(size * ZipArchive::kMaxRatio > bytes && size * 20 < bytes,
        qPrintable(QString::number(size)));

    auto back = Book::create(true);
    QVERIFY2(back->load(path), qPrintable(back->errorMessage()));
    const Sheet* sheet = back->sheet(0);
    QCOMPARE(sheet->lastRow(), kRows);
    for (int r : { 0, 1, kRows / 2, kRows - 1 })
        QCOMPARE(sheet->readString(r, 0), note);
}

void TestXlsxWriter::cutCellsKeepTheirStart_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("kept");
    const QString note = QStringLiteral("Note ").repeated(8000); // 40,000 characters
    QTest::addRow("40,000 characters") << note << note.left(32767);
    QTest::addRow("one too many") << QString(32768, u'z') << QString(32767, u'z');
    // The last character that fits is written as two code units: it goes whole or not at all.
    const QString smiley = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::addRow("pair across the limit") << QString(32766, u'a') + smiley << QString(32766, u'a');
    // Held in the file as escapes of seven characters each, one character each in Excel.
    QTest::addRow("5,000 escaped characters") << QString(5000, QChar(0xFFFF)) << QString();
    QTest::addRow("40,000 escaped characters")
        << QString(40000, QChar(0xFFFF)) << QString(32767, QChar(0xFFFF));
    // The "_" of a literal escape goes into the file as an escape of its own.
    const QString literals = QStringLiteral("_x0041_").repeated(40000 / 7);
    QTest::addRow("5,000 characters of literal escapes") << literals.left(5000) << QString();
    QTest::addRow("40,000 characters of literal escapes") << literals << literals.left(32767);
    QTest::addRow("fits") << QString(32767, u'f') << QString();
}

void TestXlsxWriter::cutCellsKeepTheirStart()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    // No text to keep: the whole text fits.
    if (kept.isNull())
        kept = text;
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.xlsx");
    XlsxWriter writer;
    QVERIFY(writer.begin(path));
    QVERIFY(writer.beginSheet("sheet1"));
    QVERIFY(writer.addCell(0, 0, u"heading"));
    QVERIFY(writer.addCell(1, 2, text));
    QVERIFY(writer.addCell(3, 0, text));
    QVERIFY(writer.addCell(3, 1, u"after"));
    const bool cut = kept.size() < text.size();
    QCOMPARE(writer.cutCells(), cut ? 2 : 0);
    if (cut) {
        QCOMPARE(writer.firstCutCells().size(), size_t(2));
        QCOMPARE(writer.firstCutCells()[0].row, 1);
        QCOMPARE(writer.firstCutCells()[0].column, 2);
        QCOMPARE(writer.firstCutCells()[1].row, 3);
    }
    QVERIFY2(writer.finish(), qPrintable(writer.errorMessage()));
    auto back = Book::create(true);
    QVERIFY2(back->load(path), qPrintable(back->errorMessage()));
    QCOMPARE(back->sheet(0)->readString(1, 2), kept);
    QCOMPARE(back->sheet(0)->readString(3, 0), kept);
    QCOMPARE(back->sheet(0)->readString(3, 1), QStringLiteral("after"));
}

void TestXlsxWriter::tooLargeSheetRefusedBeforeWriting_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("size");
    QTest::addRow("one row too many") << 1048577 << 3 << "1,048,577 rows and 3 columns";
    QTest::addRow("one column too many") << 10 << 16385 << "10 rows and 16,385 columns";
}

// A sheet of more rows or columns than Excel has is refused with the limit and the sheet's size,
// not with the first cell beyond it after the rest was written.
void TestXlsxWriter::tooLargeSheetRefusedBeforeWriting()
{
    QFETCH(int, rows);
    QFETCH(int, columns);
    QFETCH(QString, size);
    QTemporaryDir dir;
    const QString path = dir.filePath("large.xlsx");
    writeFile(path, "old bytes");
    XlsxWriter writer;
    QVERIFY(writer.begin(path));
    QVERIFY(!writer.beginSheet("sheet1", rows, columns));
    QCOMPARE(writer.errorMessage(),
        QStringLiteral("Cannot save %1: a sheet holds at most 1,048,576 rows and 16,384 columns, "
                       "and this one would have %2")
            .arg(path, size));
    QVERIFY(!writer.addCell(0, 0, u"x"));
    QVERIFY(!writer.finish());
    QCOMPARE(entries(dir.path()), QStringList { "large.xlsx" });
    QVERIFY(XlsxWriter::sizeRefusal(1048576, 16384).isEmpty());
}

// A power cut after the save leaves the old workbook or the new one, never an empty file: the
// workbook's bytes are on the disk before it takes the target's name, and the name after.
void TestXlsxWriter::onTheDiskBeforeItsName()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Book.xlsx");
    writeFile(path, "old bytes");
    WriteRecorder recorder;
    auto book = Book::create(true);
    Sheet* sheet = book->addSheet("sheet1");
    for (int r = 0; r < 2000; ++r)
        sheet->writeString(r, 0, QStringLiteral("row %1").arg(r));
    QVERIFY2(book->save(path), qPrintable(book->errorMessage()));
    const qint64 size = QFileInfo(path).size();
    const QStringList steps = recorder.steps();
    QCOMPARE(steps.size(), 4);
    const QString temporary = steps.at(0).section(' ', 1);
    QVERIFY2(InterruptedWrites::isTemporaryName(temporary), qPrintable(temporary));
    QCOMPARE(steps,
        (QStringList { "lock " + temporary, QStringLiteral("sync %1 %2").arg(temporary).arg(size),
            "replace " + temporary + " Book.xlsx",
            "syncFolder " + QFileInfo(dir.path()).fileName() }));
}

void TestXlsxWriter::permissionsOfTheWorkbook_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existing"); // -1: a new workbook
    QTest::addColumn<int>("expected");
    QTest::addRow("new, umask 077") << 077 << -1 << 0600;
    QTest::addRow("new, umask 022") << 022 << -1 << 0644;
    QTest::addRow("new, umask 007") << 007 << -1 << 0660;
    QTest::addRow("replaced 0640") << 022 << 0640 << 0640;
    QTest::addRow("replaced 0600, umask 000") << 000 << 0600 << 0600;
}

// A new workbook is like any other file the user makes; a replaced one keeps what the user gave
// it, and its owner when the administrator writes it.
void TestXlsxWriter::permissionsOfTheWorkbook()
{
    QFETCH(int, umask);
    QFETCH(int, existing);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath("Book.xlsx");
    const QByteArray name = QFile::encodeName(path);
    const bool administrator = ::geteuid() == 0;
    if (existing >= 0) {
        writeFile(path, "old bytes");
        QCOMPARE(::chmod(name.constData(), mode_t(existing)), 0);
        if (administrator)
            QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
    }
    const mode_t previous = ::umask(mode_t(umask));
    const bool saved = saveOneCell(path);
    ::umask(previous);
    QVERIFY(saved);
    struct stat info {
    };
    QCOMPARE(::stat(name.constData(), &info), 0);
    QCOMPARE(int(info.st_mode & 07777), expected);
    if (existing >= 0 && administrator) {
        QCOMPARE(info.st_uid, uid_t(65534));
        QCOMPARE(info.st_gid, gid_t(65534));
    }
}

// Where the file system refuses locks (network and FUSE file systems), the workbook is saved
// without one and nothing is left beside it.
void TestXlsxWriter::savedWithoutLocks()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Book.xlsx");
    WriteRecorder recorder;
    recorder.lockAnswer = ENOLCK;
    QVERIFY(saveOneCell(path));
    QVERIFY(saveOneCell(path));
    QCOMPARE(entries(dir.path()), QStringList { "Book.xlsx" });
    auto back = Book::create(true);
    QVERIFY(back->load(path));
    QCOMPARE(back->sheet(0)->readString(0, 0), QStringLiteral("x"));
}

namespace
{

QStringList partNames(const QString& path)
{
    QStringList names;
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i)
        names << QString::fromUtf8(zip_get_name(archive, zip_uint64_t(i), 0));
    zip_close(archive);
    return names;
}

QByteArray partOf(const QString& path, const QString& name)
{
    ZipArchive zip;
    QByteArray bytes;
    QString error;
    if (!zip.openFile(path, &error) || !zip.readAll(name, &bytes, &error))
        return {};
    return bytes;
}

// The parts of a package and the content type each is declared with.
QMap<QString, QString> partsAndTypes(const QString& path)
{
    QXmlStreamReader xml(partOf(path, QStringLiteral("[Content_Types].xml")));
    QMap<QString, QString> overrides;
    QMap<QString, QString> defaults;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == u"Override")
            overrides.insert(
                a.value("PartName").toString().mid(1), a.value("ContentType").toString());
        else if (xml.name() == u"Default")
            defaults.insert(a.value("Extension").toString(), a.value("ContentType").toString());
    }
    QMap<QString, QString> result;
    for (const QString& part : partNames(path))
        result.insert(part, overrides.value(part, defaults.value(part.section('.', -1))));
    return result;
}

} // namespace

// Strict readers expect the parts a spreadsheet program writes: the same cells written by
// libxlsxwriter (in its constant-memory mode, which writes cell texts as ours does) give the same
// parts with the same content types, and every relationship leads to a part that is there.
void TestXlsxWriter::partsAsLibxlsxwriterWritesThem()
{
    QTemporaryDir dir;
    const QString ours = dir.filePath("ours.xlsx");
    const QString theirs = dir.filePath("theirs.xlsx");
    XlsxWriter writer;
    QVERIFY(writer.begin(ours));
    QVERIFY(writer.beginSheet("sheet1", 2, 2));
    QVERIFY(writer.addCell(0, 0, u"first name"));
    QVERIFY(writer.addCell(1, 1, u"Anna"));
    QVERIFY(writer.finish());

    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(theirs).constData(), &options);
    QVERIFY(workbook);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "sheet1");
    worksheet_write_string(sheet, 0, 0, "first name", nullptr);
    worksheet_write_string(sheet, 1, 1, "Anna", nullptr);
    QCOMPARE(int(workbook_close(workbook)), int(LXW_NO_ERROR));

    const QMap<QString, QString> ourParts = partsAndTypes(ours);
    QVERIFY(ourParts.contains("xl/theme/theme1.xml"));
    QCOMPARE(ourParts, partsAndTypes(theirs));

    // Every relationship's target is a part of the package.
    for (const QString& rels :
        { QStringLiteral("_rels/.rels"), QStringLiteral("xl/_rels/workbook.xml.rels") }) {
        QXmlStreamReader xml(partOf(ours, rels));
        const QString base = rels.startsWith("xl/") ? QStringLiteral("xl/") : QString();
        int relationships = 0;
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
                const QString target = base + xml.attributes().value("Target").toString();
                QVERIFY2(ourParts.contains(target), qPrintable(target));
                ++relationships;
            }
        }
        QVERIFY(relationships >= 3);
    }
}

QTEST_GUILESS_MAIN(TestXlsxWriter)
#include "tst_xlsxwriter.moc"
