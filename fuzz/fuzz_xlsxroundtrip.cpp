// Random cells written by our .xlsx writer and read back by our reader: every text comes back
// as it was written, in its sheet under its name, and no other cell appears.
#include "FuzzBytes.h"
#include "FuzzCheck.h"
#include "platform/xl/Book.h"
#include "platform/xl/Sheet.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace xlsxroundtrip
{

struct WrittenSheet {
    QString name;
    QMap<QPair<int, int>, QString> cells; // non-empty texts by (row, column)
};

// Mostly near the top left, seldom anywhere a sheet reaches: a sheet spanning far is read
// into room reserved for its whole range (up to millions of cells), which is slow under the
// sanitizers.
QPair<int, int> position(FuzzBytes& in)
{
    if (in.byte() % 64 == 0)
        return { int(in.u32() % xl::Sheet::kMaxRows), int(in.u16() % xl::Sheet::kMaxCols) };
    return { int(in.byte() % 64), int(in.byte() % 32) };
}

QString cellText(FuzzBytes& in)
{
    QString text = in.text(48);
    // Now and then a text at the limit a cell holds, or one past it (refused).
    if (in.byte() % 32 == 0 && !text.isEmpty()) {
        const qsizetype length = 32767 + (in.flag() ? 1 : 0);
        text = text.repeated(length / text.size() + 1).left(length);
        if (text.back().isHighSurrogate())
            text.chop(1); // the cut would leave half a character
    }
    return text;
}

QString workbookPath()
{
    static QTemporaryDir folder;
    return QDir(folder.path()).filePath(QStringLiteral("round-trip.xlsx"));
}

} // namespace xlsxroundtrip

inline int fuzzXlsxRoundTrip(const uint8_t* data, size_t size)
{
    using namespace xlsxroundtrip;
    FuzzBytes in(data, size);
    auto book = xl::Book::create(true);
    std::vector<WrittenSheet> written;
    const int sheets = 1 + in.byte() % 3;
    for (int s = 0; s < sheets; ++s) {
        QString name = in.text(34);
        xl::Sheet* sheet = book->addSheet(name);
        if (!sheet) {
            name = QStringLiteral("sheet%1").arg(s + 1);
            sheet = book->addSheet(name);
        }
        fuzzRequire(sheet, "a plain sheet name is refused", [&] { return QString(name); });
        WrittenSheet record { name, {} };
        const int cells = in.byte() % 24;
        for (int k = 0; k < cells && !in.atEnd(); ++k) {
            const QPair<int, int> at = position(in);
            const QString text = cellText(in);
            if (!sheet->writeString(at.first, at.second, text))
                continue;
            // A cell written twice holds the later text.
            if (text.isEmpty())
                record.cells.remove(at);
            else
                record.cells.insert(at, text);
        }
        written.push_back(record);
    }

    const QString path = workbookPath();
    fuzzRequire(book->save(path), "the workbook is not saved",
        [&] { return QString(book->errorMessage()); });
    auto back = xl::Book::create(true);
    fuzzRequire(back->load(path), "the saved workbook does not load",
        [&] { return QString(back->errorMessage()); });
    fuzzRequire(back->sheetCount() == int(written.size()), "sheets are lost");
    for (int s = 0; s < back->sheetCount(); ++s) {
        const xl::Sheet* sheet = back->sheet(s);
        const WrittenSheet& expected = written.at(size_t(s));
        fuzzRequire(sheet->name() == expected.name, "a sheet name changes", [&] {
            return QString(
                fuzzVisible(expected.name) + QStringLiteral(" -> ") + fuzzVisible(sheet->name()));
        });
        for (auto it = expected.cells.cbegin(); it != expected.cells.cend(); ++it) {
            const QString read = sheet->readString(it.key().first, it.key().second);
            fuzzRequire(read == it.value(), "a cell text changes", [&] {
                return QString(QStringLiteral("%1 %2: ").arg(it.key().first).arg(it.key().second)
                    + fuzzVisible(it.value().left(200)) + QStringLiteral(" -> ")
                    + fuzzVisible(read.left(200)));
            });
        }
        // Nothing appears that was not written: the used range is exactly the cells'.
        if (expected.cells.isEmpty())
            continue;
        int firstCol = xl::Sheet::kMaxCols;
        int lastCol = 0;
        for (const QPair<int, int>& at : expected.cells.keys()) {
            firstCol = qMin(firstCol, at.second);
            lastCol = qMax(lastCol, at.second + 1);
        }
        fuzzRequire(sheet->firstRow() == expected.cells.firstKey().first
                && sheet->lastRow() == expected.cells.lastKey().first + 1
                && sheet->firstCol() == firstCol && sheet->lastCol() == lastCol,
            "the used range is not the written cells'", [&] {
                return QString(QStringLiteral("rows %1-%2 columns %3-%4")
                                   .arg(sheet->firstRow())
                                   .arg(sheet->lastRow())
                                   .arg(sheet->firstCol())
                                   .arg(sheet->lastCol()));
            });
    }
    return 0;
}

#ifndef TOLVANE_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzXlsxRoundTrip(data, size);
}
#endif
