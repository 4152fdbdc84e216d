// libxlsxwriter on its own, writing the cells the workbook benchmark writes (benchdata::rowCell),
// in its default mode or its constant-memory mode: the figure our .xlsx writing is held against.
//
//   compare_xlsxwriter default|constant_memory rows columns out.xlsx
//
// Prints "seconds cells peak-KB"; the time runs from creating the workbook to the closed file.
#include "BenchData.h"

#include <QElapsedTimer>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>
#include <xlsxwriter.h>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s default|constant_memory rows columns out.xlsx\n", argv[0]);
        return 2;
    }
    const bool constantMemory = std::strcmp(argv[1], "constant_memory") == 0;
    const int rows = std::atoi(argv[2]);
    const int columns = std::atoi(argv[3]);

    QElapsedTimer timer;
    timer.start();
    lxw_workbook_options options {};
    options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook* workbook = workbook_new_opt(argv[4], &options);
    lxw_worksheet* sheet = workbook ? workbook_add_worksheet(workbook, "Sheet1") : nullptr;
    if (!sheet) {
        std::fprintf(stderr, "cannot create %s\n", argv[4]);
        return 1;
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QByteArray text = benchdata::rowCell(r, c).toUtf8();
            if (worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), text.constData(), nullptr)
                != LXW_NO_ERROR) {
                std::fprintf(stderr, "cannot write row %d column %d\n", r, c);
                return 1;
            }
        }
    const lxw_error closed = workbook_close(workbook);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (closed != LXW_NO_ERROR) {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[4], lxw_strerror(closed));
        return 1;
    }
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf(
        "%.6f %lld %ld\n", seconds, static_cast<long long>(rows) * columns, usage.ru_maxrss);
    return 0;
}
