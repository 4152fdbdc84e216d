#include "import/ImportRoad.h"
#include "import/ImportWindow.h"

#include "app/StringExtensions.h"
#include "import/ImportFill.h"
#include "import/ListboxExtensions.h"
#include "import/OpenProgress.h"
#include "import/cEditableListbox.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileBytes.h"
#include "platform/base/InputFile.h"
#include "platform/text/ByteOrderMark.h"
#include "platform/text/CsvReader.h"
#include "platform/text/TextDetection.h"
#include "tabs/cPopup.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <vector>

namespace
{

// The row of the popup whose text is name, ignoring case. Not cPopup::FindText: that one
// yields to the event loop, and nothing may run between the guess and the read.
qint64 popupRowOf(const cPopup& popup, const QString& name)
{
    if (name.isEmpty())
        return -1;
    for (int row = 0; row < popup.count(); ++row)
        if (popup.itemText(row).compare(name, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

// The encoding a CSV file is guessed to be in. UTF-16 and UTF-32 without a byte-order mark are
// recognised by their NUL bytes (read as 8-bit text they would put a NUL between every two
// letters), and named the way the popup lists them: the generic name for the machine's own
// byte order.
TextEncoding guessCsvEncoding(const QByteArray& bytes)
{
    if (ByteOrderMarks::detect(bytes) == ByteOrderMark::None) {
        const TextEncoding unmarked = TextDetection::unicodeWithoutMark(bytes);
        if (!unmarked.isNull()) {
            const bool littleEndian
                = unmarked == TextEncoding::utf16LE() || unmarked == TextEncoding::utf32LE();
            if (littleEndian != TextEncoding::nativeIsBigEndian())
                return unmarked.codeUnitSize() == 2 ? TextEncoding::utf16() : TextEncoding::utf32();
            return unmarked;
        }
    }
    return StringExtensions::guessEncoding(bytes, &OpenProgress::working);
}

constexpr qsizetype kLongRowChars = 1024 * 1024;

bool isBlankRecord(const std::vector<QStringView>& fields)
{
    return fields.size() == 1 && fields.front().trimmed().isEmpty();
}

// The file's bytes in one buffer of our own, asked for in huge pages: not mapped, since a file
// cut short by another program while it is read would bring the program down.
class CsvFileBytes
{
public:
    explicit CsvFileBytes(const QString& path)
    {
        QFile file;
        InputFile::open(file, path, InputFile::kMaxTextFileBytes);
        mBytes.setKeepGoing([](qint64, qint64) {
            OpenProgress::working();
            return true;
        });
        if (!mBytes.load(file))
            throw IOException(mBytes.errorString());
    }
    QByteArrayView view() const { return mBytes.bytes(); }
    void release() { mBytes.clear(); }
    // The bytes as an array, without a copy; valid while this lives.
    QByteArray array() const
    {
        return QByteArray::fromRawData(mBytes.bytes().data(), mBytes.bytes().size());
    }

private:
    FileBytes mBytes;
};

} // namespace

namespace ImportRoad
{

CsvRows readCsvRows(const QString& path, const TextEncoding& chosen)
{
    // Each row is packed as soon as it is split, so the file's cells never exist as separate
    // texts all at once; the file and its text go before the grid takes the rows.
    CsvRows read;
    qsizetype widest = 0;
    CsvFileBytes bytes(path);
    read.encoding = chosen.isNull() ? guessCsvEncoding(bytes.array()) : chosen;

    CsvReader reader(bytes.view(), read.encoding);
    read.separator = reader.separator();
    reader.setOnLongRecord(&OpenProgress::working);
    reader.setOnAllDecoded([&bytes] { bytes.release(); });
    // Fields past the grid's last column are only counted.
    reader.setKeptFields(kMaxGridColumns);
    ListBoxCells::Builder row;
    std::vector<QStringView> cells;
    CsvSplitter::Record record;
    while (reader.next(record)) {
        const std::vector<QStringView>& fields = record.fields;
        if (isBlankRecord(fields))
            continue;
        // Empty fields at the end add no column; a field of white space does, its cell stays
        // empty.
        widest = std::max(widest, record.filled);
        const qsizetype used = std::min(record.filled, qsizetype(fields.size()));
        cells.clear();
        qsizetype rowChars = 0;
        for (qsizetype i = 0; i < used; ++i) {
            cells.push_back(fields[size_t(i)].trimmed());
            rowChars += cells.back().size();
        }
        read.columns = std::max(read.columns, int(used));
        if (rowChars >= kLongRowChars) {
            // Millions of characters: packed straight from the text, one copy instead of two,
            // with the window live before and after it.
            OpenProgress::working();
            read.rows.push_back(ListBoxCells::pack(cells, &OpenProgress::working));
            OpenProgress::working();
        } else {
            for (const QStringView cell : cells)
                row.append(cell);
            read.rows.push_back(row.take());
        }
        OpenProgress::rowsRead(qint64(read.rows.size()));
    }
    // A huge record's texts go with the window live, not all at once at the return.
    reader.release(record, &OpenProgress::working);
    read.leftOut = widest > kMaxGridColumns
        ? int(std::min<qsizetype>(widest - kMaxGridColumns, INT_MAX))
        : 0;
    return read;
}

void showCsvRows(cEditableListbox& grid, CsvRows read)
{
    grid.DeleteAllRows();
    const int oldColumns = grid.ColumnCount();
    grid.setColumnCount(read.columns);
    for (int c = oldColumns; c < read.columns; ++c)
        grid.setHeading(c, cEditableListbox::getExcelLikeHeaderForColumnIndex(c));
    {
        ListBox::BulkFill fill(grid, int(read.rows.size()));
        const qint64 count = qint64(read.rows.size());
        for (qint64 k = 0; k < count; ++k) {
            grid.AddRow(std::move(read.rows[size_t(k)]));
            OpenProgress::rows(k + 1, count);
        }
    }
    read.rows = {};
    ListboxExtensions::optimizeColumnWidths(&grid, 50);
}

} // namespace ImportRoad

namespace FolderItemExtensions
{

int readCSVIntoListbox(const QString& path, cEditableListbox& grid, cPopup& popup)
{
    grid.DeleteAllRows();
    const TextEncoding chosen
        = popup.currentIndex() == -1 ? TextEncoding() : ImportRoad::selectedCsvEncoding(popup);
    ImportRoad::CsvRows read = ImportRoad::readCsvRows(path, chosen);
    if (chosen.isNull())
        ImportRoad::selectCsvEncoding(popup, read.encoding);
    const int leftOut = read.leftOut;
    ImportRoad::showCsvRows(grid, std::move(read));
    return leftOut;
}

} // namespace FolderItemExtensions

namespace ImportRoad
{

void selectCsvEncoding(cPopup& popup, const TextEncoding& encoding)
{
    popup.SetLine(popupRowOf(popup, encoding.internetName()));
}

TextEncoding selectedCsvEncoding(const cPopup& popup)
{
    const int row = popup.currentIndex();
    const TextEncoding encoding
        = row < 0 ? TextEncoding() : popup.rowtag(row).value<TextEncoding>();
    if (encoding.isNull())
        throw TypeMismatchException(QStringLiteral("The selected row holds no text encoding."));
    return encoding;
}

void initPUEncoding(ImportWindow& window)
{
    cPopup& popup = requireObject(window.importEncodingPopup(), "PU_Encoding");
    if (popup.count() == 0) {
        const bool wasSuppressed = popup.IsChangeHandlerSuppressed();
        popup.SuppressChangeHandler();
        for (const TextEncoding& encoding : TextEncoding::all()) {
            popup.AddRow(encoding.internetName());
            popup.RowTag(popup.count() - 1, QVariant::fromValue(encoding));
        }
        // The guess runs only while nothing is selected; a combo box may have selected its
        // first row by itself.
        if (popup.currentIndex() != -1)
            popup.SetLine(-1);
        if (!wasSuppressed)
            popup.ActivateChangeHandler();
        // Bound once for the popup's life; window is the window's lasting bridge (ImportWindow).
        popup.evChange = [&window] { PU_Encoding_evChange(window); };
    }
    popup.setVisible(true);
}

} // namespace ImportRoad
