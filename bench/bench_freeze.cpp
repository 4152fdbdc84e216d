// Whether the window stays live under hostile and large input: each case drives the real
// window (offscreen) through the Open command or an export while a 5 ms timer in the main
// thread records the longest gap between two of its firings, which is the longest time the
// window could not answer. Beside it the peak memory the work added, as a multiple of the
// file's size. Targets: no gap of 100 ms or more, peak growth at most 4x the file.
//
// Some inputs are smaller than the reports that led to them, so that a case runs in seconds
// on a shared machine: the single huge cell of a workbook holds 20 M characters (reported:
// 100 M) and the single long CSV line and quoted field are 20 MB (reported: 200 MB); give a
// size on the command line to run them at full scale (`bench_freeze huge-cell 100`,
// `bench_freeze long-quoted-csv 200`). The many-sheet workbooks are at the reported scale
// for .xlsx (3,000 sheets) and at 1,000 sheets for .xls (reported: up to 5,000).
//
// After the cases, one line per case: gap, peak, file size, targets and whether they were met.
#include "../tests/platform/net/LoopbackServer.h"
#include "BenchBooks.h"
#include "../tests/support/BiffWriter.h"
#include "BenchData.h"
#include "BenchHarness.h"
#include "BenchWindow.h"
#include "app/App.h"
#include "app/Language.h"
#include "app/cPrefs.h"
#include "export/ExcelExport.h"
#include "export/vCardExport.h"
#include "platform/xl/Book.h"
#include "platform/xl/Sheet.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace
{

constexpr double kGapTargetMs = 100;
constexpr double kPeakTargetPerFile = 4;

// The longest stretch during which the main thread's event loop did not run: a precise 5 ms
// timer notes each firing, and the end of the work counts as one, so work that never lets
// the loop run shows its whole length.
class GapMeter
{
public:
    GapMeter()
    {
        mTimer.setTimerType(Qt::PreciseTimer);
        mTimer.setInterval(5);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        mLongestNs = 0;
        mLongestStartNs = 0;
        mFirings = 0;
        mClock.start();
        mLastNs = 0;
        mTimer.start();
    }
    void stop()
    {
        tick();
        mTimer.stop();
    }
    double longestMs() const { return double(mLongestNs) / 1e6; }
    // Where the longest gap began, and how long the work took: a gap at the very start or end
    // points at a step outside any loop.
    double longestStartMs() const { return double(mLongestStartNs) / 1e6; }
    double totalMs() const { return double(mLastNs) / 1e6; }
    qint64 firings() const { return mFirings; }

private:
    void tick()
    {
        const qint64 now = mClock.nsecsElapsed();
        if (now - mLastNs > mLongestNs) {
            mLongestNs = now - mLastNs;
            mLongestStartNs = mLastNs;
        }
        mLastNs = now;
        ++mFirings;
    }

    QTimer mTimer;
    QElapsedTimer mClock;
    qint64 mLastNs = 0;
    qint64 mLongestNs = 0;
    qint64 mLongestStartNs = 0;
    qint64 mFirings = 0;
};

// --- inputs -----------------------------------------------------------------------------------

QString path(const QString& dir, const QString& name)
{
    return benchdata::inputPath(dir, name);
}

QString hugeCellBookName(int millions)
{
    return QStringLiteral("huge-cell-%1M.xlsx").arg(millions);
}

// Written by Python's zipfile: our own writer keeps to Excel's 32,767 characters a cell, as
// it should, and the case is a workbook that does not.
QString makeHugeCellBook(int millions, const QString& dir)
{
    const QString target = path(dir, hugeCellBookName(millions));
    if (QFileInfo(target).size() > 0)
        return {};
    static const char* const script = R"PY(
import sys, zipfile
target, count = sys.argv[1], int(sys.argv[2])
main = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'
rel = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
pkg = 'http://schemas.openxmlformats.org/package/2006/relationships'
head = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
def cell(ref, text):
    return '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, text)
with zipfile.ZipFile(target, 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('[Content_Types].xml', head + '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>')
    z.writestr('_rels/.rels', head + '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>' % (pkg, rel))
    z.writestr('xl/workbook.xml', head + '<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>' % (main, rel))
    z.writestr('xl/_rels/workbook.xml.rels', head + '<Relationships xmlns="%s"><Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/></Relationships>' % (pkg, rel))
    z.writestr('xl/worksheets/sheet1.xml', head + '<worksheet xmlns="%s"><sheetData><row r="1">%s%s</row><row r="2">%s%s</row></sheetData></worksheet>' % (main, cell('A1', 'first name'), cell('B1', 'notes'), cell('A2', 'Ann'), cell('B2', 'x' * count)))
)PY";
    const int code = benchdata::runProgram({ benchdata::systemPython(), QStringLiteral("-c"),
        QString::fromLatin1(script), target, QString::number(qint64(millions) * 1000000) });
    return code == 0 ? QString() : QStringLiteral("Python could not write the workbook");
}

QString longLineCsvName(int megabytes)
{
    return QStringLiteral("long-line-%1MB.csv").arg(megabytes);
}

QString makeLongLineCsv(int megabytes, const QString& dir)
{
    return benchdata::makeOnce(path(dir, longLineCsvName(megabytes)), [megabytes] {
        return "first name,notes\r\nAnn," + QByteArray(qsizetype(megabytes) << 20, 'x') + "\r\n";
    });
}

QString longQuotedCsvName(int megabytes)
{
    return QStringLiteral("long-quoted-%1MB.csv").arg(megabytes);
}

// One quoted field of N MB whose lines and doubled quotes make the splitter join it piece by
// piece, between two ordinary rows.
QString makeLongQuotedCsv(int megabytes, const QString& dir)
{
    return benchdata::makeOnce(path(dir, longQuotedCsvName(megabytes)), [megabytes] {
        const QByteArray line = "a line of a long note with a \"\"quote\"\" in it\r\n";
        QByteArray field;
        field.reserve((qsizetype(megabytes) << 20) + line.size());
        while (field.size() < (qsizetype(megabytes) << 20))
            field += line;
        return "first name,notes,last name\r\nAnn,\"" + field + "\",Lee\r\nBen,short,Kim\r\n";
    });
}

QString manySheetsName(int sheets, const char* extension)
{
    return QStringLiteral("many-sheets-%1.%2").arg(sheets).arg(QLatin1String(extension));
}

QString sheetName(int i)
{
    return QStringLiteral("Sheet %1").arg(i + 1);
}

// Sheets of a heading row and two contacts each, as a workbook with one sheet per branch has.
QString makeManySheetsXls(int sheets, const QString& dir)
{
    return benchdata::makeOnce(path(dir, manySheetsName(sheets, "xls")), [sheets] {
        BiffWriter book;
        for (int i = 0; i < sheets; ++i) {
            const int s = book.addSheet(sheetName(i));
            book.label(s, 0, 0, QStringLiteral("first name"));
            book.label(s, 0, 1, QStringLiteral("last name"));
            book.label(s, 1, 0, QStringLiteral("Ann"));
            book.label(s, 1, 1, QStringLiteral("Lee %1").arg(i));
            book.label(s, 2, 0, QStringLiteral("Ben"));
            book.label(s, 2, 1, QStringLiteral("Kim %1").arg(i));
        }
        return book.file();
    });
}

QString makeManySheetsXlsx(int sheets, const QString& dir)
{
    const QString target = path(dir, manySheetsName(sheets, "xlsx"));
    if (QFileInfo(target).size() > 0)
        return {};
    auto book = xl::Book::create(true);
    for (int i = 0; i < sheets; ++i) {
        xl::Sheet* sheet = book->addSheet(sheetName(i));
        sheet->writeString(0, 0, QStringLiteral("first name"));
        sheet->writeString(0, 1, QStringLiteral("last name"));
        sheet->writeString(1, 0, QStringLiteral("Ann"));
        sheet->writeString(1, 1, QStringLiteral("Lee %1").arg(i));
        sheet->writeString(2, 0, QStringLiteral("Ben"));
        sheet->writeString(2, 1, QStringLiteral("Kim %1").arg(i));
    }
    return book->save(target) ? QString() : book->errorMessage();
}

QString longNotevCardName(int megabytes)
{
    return QStringLiteral("long-note-%1MB.vcf").arg(megabytes);
}

QString makeLongNotevCard(int megabytes, const QString& dir)
{
    return benchdata::makeOnce(path(dir, longNotevCardName(megabytes)), [megabytes] {
        QByteArray note;
        note.reserve(qsizetype(megabytes) << 20);
        while (note.size() < (qsizetype(megabytes) << 20))
            note += "a long note that goes on and on ";
        return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nNOTE:" + note
            + "\r\nEND:VCARD\r\n";
    });
}

QString foldedNotevCardName(int megabytes)
{
    return QStringLiteral("folded-note-%1MB.vcf").arg(megabytes);
}

// One note of N MB in plain UTF-8 (no CHARSET, not quoted-printable), folded as writers fold
// long lines: 75 bytes a line, the next beginning with a blank; accented letters and escapes
// throughout.
QString makeFoldedNotevCard(int megabytes, const QString& dir)
{
    return benchdata::makeOnce(path(dir, foldedNotevCardName(megabytes)), [megabytes] {
        QByteArray note = "NOTE:";
        note.reserve((qsizetype(megabytes) << 20) + (qsizetype(megabytes) << 15));
        while (note.size() < (qsizetype(megabytes) << 20))
            note += "Gr\xC3\xBC\xC3\x9F"
                    "e aus K\xC3\xB6ln\\, eine lange Notiz\\; sie geht weiter\\n";
        QByteArray out = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\n";
        benchdata::appendFolded(out, note);
        return out + "END:VCARD\r\n";
    });
}

QString wideCsvName(int columns)
{
    return QStringLiteral("wide-%1-columns.csv").arg(columns);
}

// About 2 MB: a heading row and short rows of as many cells.
QString makeWideCsv(int columns, const QString& dir)
{
    return benchdata::makeOnce(path(dir, wideCsvName(columns)), [columns] {
        QByteArray out;
        for (int r = 0; r < 3 || out.size() < 2'000'000; ++r) {
            for (int c = 0; c < columns; ++c) {
                if (c)
                    out += ',';
                out += r == 0 ? "c" + QByteArray::number(c) : QByteArray::number((r + c) % 100);
            }
            out += "\r\n";
        }
        return out;
    });
}

using benchdata::makePeopleBook;
using benchdata::makePeopleCsv;
using benchdata::peopleName;

QString makePeoplevCard(int cards, const QString& dir)
{
    return benchdata::makeVCardFile(cards, dir);
}

// --- the work ---------------------------------------------------------------------------------

// What one round measured, turned into the case's line.
struct Outcome {
    GapMeter meter;
    long startKb = 0;
    qint64 fileBytes = 0;
    QString what; // what the work did: messages, files written
};

QString summaryLine(const char* key, const Outcome& o)
{
    const long peakKb = bench::detail::statusKb("VmHWM:");
    const double peakMB = double(peakKb) / 1024.0;
    const double growthMB = double(std::max(0L, peakKb - o.startKb)) / 1024.0;
    const double fileMB = double(o.fileBytes) / 1048576.0;
    const double times = o.fileBytes > 0 ? growthMB / fileMB : 0;
    const double gap = o.meter.longestMs();
    const QString memory = o.fileBytes > 0
        ? QStringLiteral("peak %1 MB, +%2 MB = %3x the %4 MB file (<= %5x: %6)")
              .arg(peakMB, 0, 'f', 0)
              .arg(growthMB, 0, 'f', 0)
              .arg(times, 0, 'f', 1)
              .arg(fileMB, 0, 'f', 2)
              .arg(kPeakTargetPerFile, 0, 'f', 0)
              .arg(QLatin1String(bench::detail::verdict(times <= kPeakTargetPerFile)))
        : QStringLiteral("peak %1 MB, +%2 MB (no file size to compare)")
              .arg(peakMB, 0, 'f', 0)
              .arg(growthMB, 0, 'f', 0);
    return QStringLiteral("%1 gap %2 ms (< %3 ms: %4; from %5 ms of %6 ms)  %7  %8")
        .arg(QString::fromLatin1(key).leftJustified(17))
        .arg(gap, 8, 'f', 1)
        .arg(kGapTargetMs, 0, 'f', 0)
        .arg(QLatin1String(bench::detail::verdict(gap < kGapTargetMs)))
        .arg(o.meter.longestStartMs(), 0, 'f', 0)
        .arg(o.meter.totalMs(), 0, 'f', 0)
        .arg(memory, o.what);
}

// The line goes to the parent's closing table as well as into the case's own output.
QString report(const char* key, const Outcome& o)
{
    const QString line = summaryLine(key, o);
    const QByteArray table = qgetenv("TOLVANE_FREEZE_TABLE");
    if (!table.isEmpty()) {
        QFile file(QString::fromLocal8Bit(table));
        if (file.open(QIODevice::Append))
            file.write(line.toUtf8() + '\n');
    }
    return line;
}

// One round: the meter runs while work does; then the line.
bench::Prepared measured(
    const char* key, qint64 fileBytes, std::function<QString()> work, double items = 1)
{
    auto outcome = std::make_shared<Outcome>();
    outcome->fileBytes = fileBytes;
    bench::Prepared p;
    p.items = items;
    p.inputBytes = fileBytes;
    p.round = [outcome, work = std::move(work)] {
        outcome->startKb = bench::detail::statusKb("VmRSS:");
        outcome->meter.start();
        outcome->what = work();
        outcome->meter.stop();
    };
    p.after = [key, outcome] { return report(key, *outcome); };
    return p;
}

QString shortened(const QStringList& messages)
{
    const QString all = messages.join(QStringLiteral(" | ")).simplified();
    return all.size() > 160 ? all.left(157) + QStringLiteral("...") : all;
}

// Opens the file through the window's Open command; the answer tells what the window shows.
QString openAndTell(const QString& file)
{
    const QStringList messages = benchwindow::open(file);
    QString text = QStringLiteral("%1 rows shown").arg(benchwindow::shownRows());
    if (const int tabs = benchwindow::sheetTabs(); tabs > 1)
        text += QStringLiteral(", %1 sheet tabs").arg(tabs);
    if (!messages.isEmpty())
        text += QStringLiteral("; messages: ") + shortened(messages);
    return text;
}

bench::Prepared openCase(const char* key, const QString& file, double items = 1)
{
    benchwindow::prepareApplication();
    benchwindow::renewWindow();
    return measured(
        key, QFileInfo(file).size(), [file] { return openAndTell(file); }, items);
}

// The workbook of many sheets opened beforehand (not measured), then a small workbook in its
// place: the pages of every sheet go.
bench::Prepared reopenCase(const char* key, int sheets, const QString& dir)
{
    const QString book = path(dir, manySheetsName(sheets, "xls"));
    const QString next = path(dir, peopleName(100, "xlsx"));
    if (const QString why = makePeopleBook(100, dir); !why.isEmpty())
        return { .skipped = why };
    benchwindow::prepareApplication();
    benchwindow::renewWindow();
    const QStringList opened = benchwindow::open(book);
    if (!opened.isEmpty())
        return { .skipped = QStringLiteral("the workbook did not open: ") + shortened(opened) };
    return measured(
        key, QFileInfo(next).size(), [next] { return openAndTell(next); }, sheets);
}

QString written(const QString& folder)
{
    qint64 files = 0;
    qint64 bytes = 0;
    for (QDirIterator it(folder, QDir::Files); it.hasNext();) {
        ++files;
        bytes += QFileInfo(it.next()).size();
    }
    return QStringLiteral("%1 files, %2 MB written").arg(files).arg(double(bytes) / 1e6, 0, 'f', 1);
}

// The people workbook opened beforehand (not measured), then exported.
bench::Prepared exportCase(const char* key, int rows, const QString& dir, bool excel)
{
    const QString book = path(dir, peopleName(rows, "xlsx"));
    benchwindow::prepareApplication();
    benchwindow::renewWindow();
    const QStringList opened = benchwindow::open(book);
    if (!opened.isEmpty())
        return { .skipped = QStringLiteral("the workbook did not open: ") + shortened(opened) };
    benchwindow::choosevCardExport(true, "3.0");
    auto out = std::make_shared<QTemporaryDir>();
    return measured(
        key, QFileInfo(book).size(),
        [out, excel] {
            const QStringList messages = excel
                ? benchwindow::exportWorkbook(
                    QDir(out->path()).filePath(QStringLiteral("out.xlsx")))
                : benchwindow::exportvCards(
                    QDir(out->path()).filePath(QStringLiteral("all.vcf")), true);
            QString text = written(out->path());
            if (!messages.isEmpty())
                text += QStringLiteral("; messages: ") + shortened(messages);
            return text + QStringLiteral("; status: ") + benchwindow::statusText();
        },
        rows);
}

// Rows whose picture address points at a local server that accepts and never answers.
bench::Prepared pictureCase(const char* key, int rows, const QString&)
{
    auto server = std::make_shared<LoopbackServer>(
        [](const QByteArray&) { return LoopbackServer::silence(); });
    if (!server->isListening())
        return { .skipped = QStringLiteral("no loopback server") };
    auto files = std::make_shared<QTemporaryDir>();
    QByteArray csv = "first name,last name,picture url\r\n";
    for (int i = 0; i < rows; ++i)
        csv += "Ann,Lee" + QByteArray::number(i) + ","
            + server->url(QStringLiteral("/picture-%1.png").arg(i)).toUtf8() + "\r\n";
    const QString list = QDir(files->path()).filePath(QStringLiteral("pictures.csv"));
    benchdata::writeFile(list, csv);
    benchwindow::prepareApplication();
    benchwindow::renewWindow();
    const QStringList opened = benchwindow::open(list);
    if (!opened.isEmpty())
        return { .skipped = QStringLiteral("the list did not open: ") + shortened(opened) };
    benchwindow::choosevCardExport(true, "3.0");
    // The list is a few lines; memory is shown, not held against its size.
    return measured(
        key, 0,
        [server, files] {
            QElapsedTimer clock;
            clock.start();
            const QStringList messages = benchwindow::exportvCards(
                QDir(files->path()).filePath(QStringLiteral("all.vcf")), true);
            QString text = QStringLiteral("%1 connections to the silent server, %2 s; status: %3")
                               .arg(server->requestedPaths().size())
                               .arg(double(clock.elapsed()) / 1000.0, 0, 'f', 1)
                               .arg(benchwindow::statusText());
            if (!messages.isEmpty())
                text += QStringLiteral("; messages: ") + shortened(messages);
            return text;
        },
        rows);
}

// A FIFO named .csv. Should the Open command read it all the same, a writer that opens the
// FIFO and closes it at once after 10 s ends the read, so the case cannot hang.
bench::Prepared fifoCase(const char* key, int, const QString&)
{
    auto folder = std::make_shared<QTemporaryDir>();
    const QString fifo = QDir(folder->path()).filePath(QStringLiteral("contacts.csv"));
    if (mkfifo(QFile::encodeName(fifo).constData(), 0600) != 0)
        return { .skipped = QStringLiteral("mkfifo failed") };
    benchwindow::prepareApplication();
    benchwindow::renewWindow();
    return measured(key, 0, [folder, fifo] {
        std::atomic<bool> done { false };
        std::thread releaser([&done, name = QFile::encodeName(fifo)] {
            QElapsedTimer clock;
            clock.start();
            while (!done && clock.elapsed() < 10000)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (done)
                return;
            // Only opens when a reader waits; then the reader sees the end at once.
            const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        const QString text = openAndTell(fifo);
        done = true;
        releaser.join();
        return text;
    });
}

// /dev/zero behind a link named .vcf. Should it be read, the address space is capped so the
// case ends in a failed allocation instead of taking the machine's memory.
bench::Prepared zeroCase(const char* key, int, const QString&)
{
    auto folder = std::make_shared<QTemporaryDir>();
    const QString link = QDir(folder->path()).filePath(QStringLiteral("contacts.vcf"));
    if (!QFile::link(QStringLiteral("/dev/zero"), link))
        return { .skipped = QStringLiteral("the link could not be made") };
    const rlimit cap { rlim_t(8) << 30, rlim_t(8) << 30 };
    setrlimit(RLIMIT_AS, &cap);
    benchwindow::prepareApplication();
    benchwindow::renewWindow();
    return measured(key, 0, [folder, link] { return openAndTell(link); });
}

bench::Case freezeCase(const char* key, const char* title, const char* sizeUnit, int size,
    std::function<bench::Prepared(int, const QString&)> prepare,
    std::function<QString(int, const QString&)> makeInput = {})
{
    return {
        .key = key,
        .title = title,
        .unit = "items",
        .sizeUnit = sizeUnit,
        .sizes = { size },
        .prepare = std::move(prepare),
        .makeInput = std::move(makeInput),
        .rounds = 1,
        .peakTargetPerFile = kPeakTargetPerFile,
    };
}

} // namespace

int main(int argc, char** argv)
{
    const bool child = argc > 1 && std::strcmp(argv[1], "--child") == 0;
    std::unique_ptr<QTemporaryDir> tableDir;
    QString table;
    if (!child) {
        tableDir = std::make_unique<QTemporaryDir>();
        table = tableDir->filePath(QStringLiteral("freeze.txt"));
        qputenv("TOLVANE_FREEZE_TABLE", QFile::encodeName(table));
    }
    const int status = bench::main(argc, argv,
        bench::Program { .widgets = true,
            .cases = {
                freezeCase(
                    "huge-cell-xlsx", "opening an .xlsx whose one cell holds N million characters",
                    "M chars", 20,
                    [](int m, const QString& dir) {
                        return openCase("huge-cell-xlsx", path(dir, hugeCellBookName(m)));
                    },
                    makeHugeCellBook),
                freezeCase(
                    "long-line-csv", "opening a CSV file with one line of N MB", "MB", 20,
                    [](int mb, const QString& dir) {
                        return openCase("long-line-csv", path(dir, longLineCsvName(mb)));
                    },
                    makeLongLineCsv),
                freezeCase(
                    "long-quoted-csv", "opening a CSV file with one quoted field of N MB", "MB", 20,
                    [](int mb, const QString& dir) {
                        return openCase("long-quoted-csv", path(dir, longQuotedCsvName(mb)));
                    },
                    makeLongQuotedCsv),
                freezeCase(
                    "many-sheets-xls", "opening an .xls workbook of N sheets", "sheets", 1000,
                    [](int sheets, const QString& dir) {
                        return openCase(
                            "many-sheets-xls", path(dir, manySheetsName(sheets, "xls")), sheets);
                    },
                    makeManySheetsXls),
                freezeCase(
                    "many-sheets-xlsx", "opening an .xlsx workbook of N sheets", "sheets", 3000,
                    [](int sheets, const QString& dir) {
                        return openCase(
                            "many-sheets-xlsx", path(dir, manySheetsName(sheets, "xlsx")), sheets);
                    },
                    makeManySheetsXlsx),
                freezeCase(
                    "reopen-after-many-sheets",
                    "opening a small workbook in place of an .xls workbook of N sheets", "sheets",
                    1000,
                    [](int sheets, const QString& dir) {
                        return reopenCase("reopen-after-many-sheets", sheets, dir);
                    },
                    makeManySheetsXls),
                freezeCase(
                    "long-note-vcard", "opening a vCard file with one note of N MB", "MB", 45,
                    [](int mb, const QString& dir) {
                        return openCase("long-note-vcard", path(dir, longNotevCardName(mb)));
                    },
                    makeLongNotevCard),
                freezeCase(
                    "folded-note-vcard",
                    "opening a vCard file with one folded plain UTF-8 note of N MB", "MB", 45,
                    [](int mb, const QString& dir) {
                        return openCase("folded-note-vcard", path(dir, foldedNotevCardName(mb)));
                    },
                    makeFoldedNotevCard),
                freezeCase(
                    "wide-csv", "opening a 2 MB CSV file with N columns", "columns", 100000,
                    [](int columns, const QString& dir) {
                        return openCase("wide-csv", path(dir, wideCsvName(columns)));
                    },
                    makeWideCsv),
                freezeCase(
                    "open-xlsx", "opening N rows as .xlsx", "rows", 100000,
                    [](int rows, const QString& dir) {
                        return openCase("open-xlsx", path(dir, peopleName(rows, "xlsx")));
                    },
                    makePeopleBook),
                freezeCase(
                    "open-csv", "opening N rows as CSV", "rows", 100000,
                    [](int rows, const QString& dir) {
                        return openCase("open-csv", path(dir, peopleName(rows, "csv")));
                    },
                    makePeopleCsv),
                freezeCase(
                    "open-vcard", "opening N cards as vCard", "cards", 100000,
                    [](int cards, const QString& dir) {
                        return openCase("open-vcard", path(dir, benchdata::vCardFileName(cards)));
                    },
                    makePeoplevCard),
                freezeCase(
                    "export-vcard", "exporting N rows as one vCard 3.0 file", "rows", 100000,
                    [](int rows, const QString& dir) {
                        return exportCase("export-vcard", rows, dir, false);
                    },
                    makePeopleBook),
                freezeCase(
                    "export-xlsx", "exporting N rows as .xlsx", "rows", 100000,
                    [](int rows, const QString& dir) {
                        return exportCase("export-xlsx", rows, dir, true);
                    },
                    makePeopleBook),
                freezeCase("picture-download",
                    "exporting N rows as vCard whose picture address never answers", "rows", 20,
                    [](int rows, const QString& dir) {
                        return pictureCase("picture-download", rows, dir);
                    }),
                freezeCase("fifo-csv", "opening a FIFO named .csv", "file", 1,
                    [](int size, const QString& dir) { return fifoCase("fifo-csv", size, dir); }),
                freezeCase("dev-zero-vcard", "opening /dev/zero behind a link named .vcf", "file",
                    1,
                    [](int size,
                        const QString& dir) { return zeroCase("dev-zero-vcard", size, dir); }),
            } });
    if (!child) {
        QFile lines(table);
        if (lines.open(QIODevice::ReadOnly)) {
            std::printf("\n== longest event-loop gap and peak memory per case (targets: gap < "
                        "%.0f ms, peak growth <= %.0fx the file)\n%s",
                kGapTargetMs, kPeakTargetPerFile, lines.readAll().constData());
        }
    }
    return status;
}
