// Workbook reading and writing: a 100,000-row x 20-column .xlsx made by our writer (written at
// 25,000, 50,000 and 100,000 rows) and an .xls of 65,535 such rows on one sheet (made with
// python3-xlwt when it is installed). Every cell of every sheet is read after loading. Each
// measurement runs in a child process so its peak memory is its own. Reference readers:
// python3-openpyxl in read-only mode and, where libfreexl is installed, bare FreeXL on the
// same .xls file.

#include "platform/xl/Book.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>
#ifdef TOLVANE_BENCH_FREEXL
#include <freexl.h>
#endif
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int kCols = 20;

QString cellText(int row, int col)
{
    switch (col % 5) {
    case 0:
        return QStringLiteral("Name%1").arg(row);
    case 1:
        return QStringLiteral("person%1@example.com").arg(row);
    case 2:
        return QStringLiteral("+49 176 %1").arg(1000000 + row);
    case 3:
        return QStringLiteral("Street %1, Düsseldorf").arg(row % 977);
    default:
        return QString::number(row * 7 + col);
    }
}

double writeXlsx(const QString& path, int rows)
{
    QElapsedTimer timer;
    timer.start();
    auto book = xl::Book::create(true);
    xl::Sheet* sheet = book->addSheet(QStringLiteral("sheet1"));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kCols; ++c)
            sheet->writeString(r, c, cellText(r, c));
    if (!book->save(path)) {
        std::fprintf(stderr, "save failed: %s\n", qPrintable(book->errorMessage()));
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

struct Result {
    double seconds = -1;
    long cells = 0;
    long peakKb = 0;
    double cpuSeconds = -1; // processor time: on a busy machine the fairer comparison
};

double cpuNow()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs fn in a child process; the child reports seconds, cells and its peak memory.
template <typename Fn> Result inChild(Fn fn)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        QElapsedTimer timer;
        timer.start();
        const double cpu = cpuNow();
        const long cells = fn();
        Result r { double(timer.nsecsElapsed()) / 1e9, cells, peakKb(), cpuNow() - cpu };
        (void)!write(fds[1], &r, sizeof r);
        _exit(0);
    }
    close(fds[1]);
    Result r;
    if (read(fds[0], &r, sizeof r) != sizeof r)
        r = {};
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    return r;
}

long readAll(const QString& path, bool ooxml)
{
    auto book = xl::Book::create(ooxml);
    if (!book->load(path)) {
        std::fprintf(stderr, "load failed: %s\n", qPrintable(book->errorMessage()));
        return 0;
    }
    long cells = 0;
    qsizetype chars = 0;
    for (xl::Sheet* s : book->sheets())
        for (int r = s->firstRow(); r < s->lastRow(); ++r)
            for (int c = s->firstCol(); c < s->lastCol(); ++c) {
                switch (s->cellType(r, c)) {
                case xl::CellString:
                    chars += s->readString(r, c).size();
                    ++cells;
                    break;
                case xl::CellNumber:
                    chars += s->readNumber(r, c) != 0;
                    ++cells;
                    break;
                default:
                    break;
                }
            }
    return chars > 0 ? cells : 0;
}

#ifdef TOLVANE_BENCH_FREEXL
long freexlReadAll(const QString& path)
{
    const void* h = nullptr;
    if (freexl_open(QFile::encodeName(path).constData(), &h) != FREEXL_OK)
        return 0;
    unsigned int sheets = 0;
    freexl_get_info(h, FREEXL_BIFF_SHEET_COUNT, &sheets);
    long cells = 0;
    for (unsigned short s = 0; s < sheets; ++s) {
        unsigned int rows = 0;
        unsigned short cols = 0;
        freexl_select_active_worksheet(h, s);
        freexl_worksheet_dimensions(h, &rows, &cols);
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(h, r, c, &v) == FREEXL_OK && v.type != FREEXL_CELL_NULL)
                    ++cells;
            }
    }
    freexl_close(h);
    return cells;
}
#endif

bool python(const QString& script, QStringList args, QByteArray* out)
{
    QProcess p;
    p.start(
        QStringLiteral("/usr/bin/python3"), QStringList { QStringLiteral("-c"), script } + args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return false;
    *out = p.readAllStandardOutput();
    return true;
}

bool makeXls(const QString& path, int rows)
{
    const QString script = QStringLiteral(R"(
import sys, xlwt
path, rows = sys.argv[1], int(sys.argv[2])
def text(r, c):
    k = c % 5
    if k == 0: return "Name%d" % r
    if k == 1: return "person%d@example.com" % r
    if k == 2: return "+49 176 %d" % (1000000 + r)
    if k == 3: return "Street %d, D\u00fcsseldorf" % (r % 977)
    return str(r * 7 + c)
wb = xlwt.Workbook(encoding="utf-8")
done = 0
while done < rows:
    ws = wb.add_sheet("Sheet%d" % (done // 65536 + 1))
    n = min(65536, rows - done)
    for r in range(n):
        row = ws.row(r)
        for c in range(20):
            row.write(c, text(done + r, c))
        if r % 1000 == 0: ws.flush_row_data()
    done += n
wb.save(path)
)");
    QByteArray out;
    return python(script, { path, QString::number(rows) }, &out);
}

void openpyxlReference(const QString& path)
{
    const QString script = QStringLiteral(R"(
import sys, time, resource, openpyxl
t = time.time()
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
n = 0
for ws in wb.worksheets:
    for row in ws.iter_rows(values_only=True):
        for v in row:
            if v is not None: n += 1
print("%f %d %d" % (time.time() - t, n, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
)");
    QByteArray out;
    if (!python(script, { path }, &out)) {
        std::printf("  reference openpyxl (read-only): not available\n");
        return;
    }
    const QList<QByteArray> f = out.trimmed().split(' ');
    const double secs = f.value(0).toDouble();
    std::printf("  reference openpyxl (read-only): %.2f s, %.0f cells/s, peak %ld MB\n", secs,
        f.value(1).toDouble() / secs, f.value(2).toLong() / 1024);
}

void report(const char* what, int rows, const Result& r)
{
    if (r.seconds <= 0 || r.cells == 0) {
        std::printf("  %-26s %7d rows: FAILED\n", what, rows);
        return;
    }
    std::printf("  %-26s %7d rows: %.2f s, %.0f cells/s, peak %ld MB (processor %.2f s)\n", what,
        rows, r.seconds, double(r.cells) / r.seconds, r.peakKb / 1024, r.cpuSeconds);
}

double rate(const Result& r)
{
    return r.seconds > 0 ? double(r.cells) / r.seconds : 0;
}

} // namespace

int main()
{
    QTemporaryDir dir;
    std::printf("workbook: %d columns of contact-like text\n", kCols);
    for (int rows : { 25000, 50000, 100000 }) {
        const QString path = dir.filePath(QStringLiteral("bench%1.xlsx").arg(rows));
        // Each measurement in its own child process: the parent stays small and every peak
        // is the measurement's own.
        report(".xlsx write", rows,
            inChild([&] { return writeXlsx(path, rows) > 0 ? long(rows) * kCols : 0L; }));
    }
    for (int rows : { 25000, 50000, 100000 }) {
        const QString path = dir.filePath(QStringLiteral("bench%1.xlsx").arg(rows));
        report(".xlsx read (all cells)", rows, inChild([&] { return readAll(path, true); }));
    }
    openpyxlReference(dir.filePath(QStringLiteral("bench100000.xlsx")));

    // The most rows an .xls sheet has room for, but the heading row.
    constexpr int kXlsRows = 65535;
    const QString xls = dir.filePath(QStringLiteral("bench.xls"));
    if (!makeXls(xls, kXlsRows)) {
        std::printf("  .xls: python3-xlwt not available, skipped\n");
        return 0;
    }
    const Result ours = inChild([&] { return readAll(xls, false); });
    report(".xls read (all cells)", kXlsRows, ours);
#ifdef TOLVANE_BENCH_FREEXL
    const Result freexl = inChild([&] { return freexlReadAll(xls); });
    report("reference bare FreeXL", kXlsRows, freexl);
    if (rate(freexl) > 0 && ours.cpuSeconds > 0 && freexl.cpuSeconds > 0)
        std::printf("  .xls read / FreeXL: %.2fx (processor time %.2fx)\n",
            rate(ours) / rate(freexl),
            (double(ours.cells) / ours.cpuSeconds) / (double(freexl.cells) / freexl.cpuSeconds));
#else
    std::printf("  reference FreeXL: libfreexl-dev not installed, skipped\n");
#endif
    return 0;
}
