// A CSV file read the way the Open command reads it: the encoding guessed or taken from the
// encoding popup, byte-order mark, "sep=" line, separator detection, splitting, the column cap
// and the grid fill, into one real grid and popup. Nothing may crash or hang, no grid is wider
// than the cap, and where the text is plain UTF-8 with a separator known without the
// program's own detection, every field of the file is in its cell.
//
// Input: [encoding][form] then the file's bytes.
//   encoding: below 0x80 the encoding is guessed; otherwise the popup row (encoding & 0x7F).
//   form % 4: 0 no "sep=" line; 1, 2, 3 one for comma, semicolon, tab goes first.
//   form / 4 % 4: 0 the bytes as they are; 1 a UTF-8 byte-order mark first; 2, 3 the bytes
//   read as UTF-8 and written as UTF-16LE, UTF-16BE with their byte-order mark.
#include "FuzzCheck.h"
#include "import/ImportRoad.h"
#include "import/cEditableListbox.h"
#include "platform/text/TextEncoding.h"
#include "tabs/cPopup.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace csvroad
{

// One grid and popup for the whole process, as the window keeps them from file to file; made
// on first use and never destroyed, so no widget outlives the application object at exit.
struct Road {
    cEditableListbox grid;
    cPopup popup;

    Road()
    {
        grid.resize(700, 480);
        for (const TextEncoding& encoding : TextEncoding::all()) {
            popup.AddRow(encoding.internetName());
            popup.RowTag(popup.count() - 1, QVariant::fromValue(encoding));
        }
    }
};

QString filePath()
{
    static QTemporaryDir folder;
    return QDir(folder.path()).filePath(QStringLiteral("contacts.csv"));
}

Road& road()
{
    if (!QCoreApplication::instance()) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_csvroad";
        static char* argv[] = { name, nullptr };
        new QApplication(argc, argv);
    }
    static Road* made = [] {
        auto* road = new Road;
        // The first grid fill loads the fonts, which keeps memory the leak check would take
        // for the first input's.
        QFile file(filePath());
        if (file.open(QIODevice::WriteOnly) && file.write("a,b\r\n") == 5) {
            file.close();
            FolderItemExtensions::readCSVIntoListbox(filePath(), road->grid, road->popup);
        }
        return road;
    }();
    return *made;
}

// The file's text when its bytes are well-formed UTF-8, one byte-order mark at the start
// not counted; else null.
QString strictUtf8(QByteArrayView bytes)
{
    // Stateless: a sequence cut off at the end is an error, not state held for more input
    // and then dropped (the program reads it as a replacement character, as it should).
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return {};
    if (text.startsWith(QChar(QChar::ByteOrderMark)))
        text.remove(0, 1);
    return text.isNull() ? QString(QLatin1String("")) : text;
}

// A field-by-field reading of RFC 4180 text of our own: records end at CR LF, LF or CR; a
// field that begins with a quote runs to its closing quote and reads "" as one quote; a quote
// elsewhere is a plain character. Text after a closing quote, or a quote never closed, is
// outside the rules: the answer is then false and nothing is compared.
bool readRecords(QStringView text, QChar separator, QList<QStringList>& records)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    QStringList fields;
    while (i < n) {
        QString field;
        if (text[i] == u'"') {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == u'"') {
                    if (i + 1 < n && text[i + 1] == u'"') {
                        field += u'"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += text[i++];
            }
            if (!closed || (i < n && text[i] != separator && text[i] != u'\r' && text[i] != u'\n'))
                return false;
        } else {
            while (i < n && text[i] != separator && text[i] != u'\r' && text[i] != u'\n')
                field += text[i++];
        }
        fields << field;
        if (i == n)
            break;
        const QChar ended = text[i++];
        if (ended == separator) {
            if (i == n)
                fields << QString(); // a separator at the very end opens one more field
            continue;
        }
        if (ended == u'\r' && i < n && text[i] == u'\n')
            ++i;
        records << fields;
        fields.clear();
    }
    if (!fields.isEmpty())
        records << fields;
    return true;
}

// Excel's "sep=X" line (the whole first line, perhaps in quotes): X, and where data begins.
bool separatorLine(QStringView text, QChar& separator, qsizetype& dataStart)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
        ++end;
    QString line = text.first(end).toString();
    if (line.size() == 7 && line.startsWith(u'"') && line.endsWith(u'"'))
        line = line.mid(1, 5);
    if (line.size() != 5 || line.left(4).compare(QLatin1String("sep="), Qt::CaseInsensitive) != 0)
        return false;
    separator = line.at(4);
    if (end < text.size() && text[end] == u'\r')
        ++end;
    if (end < text.size() && text[end] == u'\n')
        ++end;
    dataStart = end;
    return true;
}

// What the grid must show for text (the file decoded, its mark gone): one row per record
// that is not blank, fields trimmed, empty fields at the end dropped, at most the capped
// number of columns. False when the separator is not known without detecting it, or the text
// is outside the rules above.
bool expectedRows(QStringView text, QList<QStringList>& rows, qsizetype& widest)
{
    QChar separator = u',';
    qsizetype dataStart = 0;
    if (!separatorLine(text, separator, dataStart)) {
        // With neither of the other candidates in the file, the comma is the only choice.
        if (text.contains(u';') || text.contains(u'\t'))
            return false;
    }
    // A mark where the data begins is taken for one more byte-order mark, not for text.
    if (separator == u'"' || text.sliced(dataStart).startsWith(QChar(QChar::ByteOrderMark)))
        return false;
    QList<QStringList> records;
    if (!readRecords(text.sliced(dataStart), separator, records))
        return false;
    widest = 0;
    for (const QStringList& fields : records) {
        if (fields.size() == 1 && fields.front().trimmed().isEmpty())
            continue;
        qsizetype used = fields.size();
        while (used > 0 && fields.at(used - 1).isEmpty())
            --used;
        widest = std::max(widest, used);
        QStringList row;
        for (qsizetype c = 0; c < std::min(used, qsizetype(ImportRoad::kMaxGridColumns)); ++c)
            row << fields.at(c).trimmed();
        rows << row;
    }
    return true;
}

QByteArray withMark(QStringConverter::Encoding encoding, const QString& text)
{
    QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
    return encoder(text);
}

} // namespace csvroad

inline int fuzzCsvRoad(const uint8_t* data, size_t size)
{
    using namespace csvroad;
    if (size < 2)
        return 0;
    Road& r = road();
    const uint8_t encodingByte = data[0];
    const uint8_t form = data[1];
    QByteArray bytes(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    static const char* const kSeparatorLines[] = { "", "sep=,\r\n", "sep=;\r\n", "sep=\t\r\n" };
    bytes.prepend(kSeparatorLines[form % 4]);

    // The text the file holds where it is known without the program's decoding, and the
    // encodings that read it as that text.
    QString known;
    QStringList readers { QStringLiteral("UTF-8") };
    const int wrapping = form / 4 % 4;
    if (wrapping >= 2) {
        known = strictUtf8(bytes);
        if (!known.isNull()) {
            const bool little = wrapping == 2;
            bytes = withMark(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, known);
            readers = QStringList { QStringLiteral("UTF-16"),
                little ? QStringLiteral("UTF-16LE") : QStringLiteral("UTF-16BE") };
        }
    } else {
        if (wrapping == 1)
            bytes.prepend("\xEF\xBB\xBF");
        known = strictUtf8(bytes);
        if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return uchar(c) < 0x80; }))
            readers << QStringLiteral("US-ASCII");
    }

    const QString path = filePath();
    {
        QFile file(path);
        // Flushed here, since a write the disk had no room for fails only then, and an input
        // read back short would be taken for lost rows.
        fuzzRequire(file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                && file.write(bytes) == bytes.size() && file.flush(),
            "the input file cannot be written");
    }
    if (encodingByte & 0x80)
        r.popup.SetLine((encodingByte & 0x7F) % r.popup.count());
    else
        r.popup.SetLine(-1);
    const int leftOut = FolderItemExtensions::readCSVIntoListbox(path, r.grid, r.popup);

    const int columns = r.grid.ColumnCount();
    fuzzRequire(columns >= 0 && columns <= ImportRoad::kMaxGridColumns,
        "the grid is wider than the cap", [&] { return QString::number(columns); });
    fuzzRequire(leftOut >= 0, "a negative count of columns left out");

    if (known.isNull() || !readers.contains(r.popup.currentText()))
        return 0;
    QList<QStringList> rows;
    qsizetype widest = 0;
    if (!expectedRows(known, rows, widest))
        return 0;
    const qsizetype cap = ImportRoad::kMaxGridColumns;
    fuzzRequire(leftOut == std::max(qsizetype(0), widest - cap),
        "the columns left out are miscounted",
        [&] { return QStringLiteral("%1 of %2").arg(leftOut).arg(widest); });
    fuzzRequire(r.grid.ListCount() == rows.size(), "rows are lost or added", [&] {
        return QStringLiteral("%1 rows, expected %2").arg(r.grid.ListCount()).arg(rows.size());
    });
    qsizetype used = 0;
    for (const QStringList& row : rows)
        used = std::max(used, row.size());
    fuzzRequire(columns == used, "the grid has the wrong number of columns",
        [&] { return QStringLiteral("%1, expected %2").arg(columns).arg(used); });
    for (int row = 0; row < rows.size(); ++row)
        for (int c = 0; c < columns; ++c) {
            const QString expected = rows.at(row).value(c);
            const QString shown = r.grid.Cell(row, c);
            fuzzRequire(shown == expected, "a cell is lost or changed", [&] {
                return QStringLiteral("row %1 column %2: ").arg(row).arg(c) + fuzzVisible(expected)
                    + QStringLiteral(" -> ") + fuzzVisible(shown);
            });
        }
    return 0;
}

#ifndef TOLVANE_FUZZ_REPLAY
// The application lives until the process ends (destroyed at exit it would outlive Qt's own
// globals), and the font library it loaded keeps caches no one frees then.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    csvroad::road();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzCsvRoad(data, size);
}
#endif
