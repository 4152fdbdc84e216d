#pragma once

#include "platform/xl/ByteView.h"
#include "platform/xl/Sheet.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringDecoder>
#include <vector>

namespace xl
{

class Book;
class BiffRecords;
class BiffSegments;

// Reads a binary .xls workbook: the "Workbook" stream (BIFF8, Excel 97-2003) or the "Book"
// stream (BIFF5/7, Excel 5.0/95) of its compound file. The workbook globals give the sheets,
// the shared strings, the number formats and cell formats, the date system and, for BIFF5,
// the code page of the text; each worksheet's substream gives its cells: texts, numbers,
// booleans, errors, formula results and formatted blanks. Every record is read through a
// bounds-checked view; a record too short for its kind is passed over, a sheet whose records
// break off keeps the rows before the break, while a damaged container or workbook globals end
// the load with a message naming what is wrong.
class XlsReader
{
public:
    explicit XlsReader(Book& book);
    ~XlsReader();
    bool loadFile(const QString& path);
    bool loadData(const QByteArray& bytes);

private:
    // One record's body and the bodies of the CONTINUE records after it.
    struct Parts;
    struct SheetEntry {
        quint32 position; // of the sheet's BOF record in the stream
        Sheet* sheet; // none for a module sheet
        bool read = false;
    };

    bool fail(const QString& why);
    bool readStream(ByteView stream, bool biff8Stream);
    bool readGlobals(BiffRecords& in);
    // False when the book failed; a damaged sheet costs its rows from the damage on.
    bool readSubstream(BiffRecords& in, Sheet* sheet, bool worksheet);
    // After damage in the sheet being read, last the type of the record read or begun last,
    // tableRead whether a record that comes only after the whole cell table was read since
    // the last cell: the rows read whole stay, or the sheet is left out. False when the book
    // failed.
    bool keepWholeRows(const BiffRecords& in, quint16 last, bool tableRead, const QString& why);
    // Whether a record of the type comes only after all the cells of the rows before it.
    static bool endsCellTable(quint16 type);
    // Whether a record of the type holds a cell or a formula's text.
    static bool isCellRecord(quint16 type);
    // The entry of the sheet whose records begin at position; mSheets.size() for none.
    size_t sheetAt(quint32 position);
    void makeFormats();

    // Workbook globals.
    bool onCodePage(const Parts& r);
    bool onDateMode(const Parts& r);
    bool onFilePass(const Parts& r);
    bool onBoundSheet(const Parts& r);
    bool onSharedStrings(const Parts& r);
    bool onFormat(const Parts& r);
    bool onCellFormat(const Parts& r);
    // Worksheet cells.
    bool onLabelSst(const Parts& r);
    bool onLabel(const Parts& r);
    bool onNumber(const Parts& r);
    bool onRk(const Parts& r);
    bool onMulRk(const Parts& r);
    bool onFormula(const Parts& r);
    bool onString(const Parts& r);
    bool onBoolErr(const Parts& r);
    bool onBlank(const Parts& r);
    bool onMulBlank(const Parts& r);
    bool onDimensions(const Parts& r);

    using Handler = bool (XlsReader::*)(const Parts&);
    struct Rule {
        quint16 type;
        quint16 minSize;
        bool holdsValue; // a record too short for its kind costs a cell
        Handler handle;
    };
    static const Rule kGlobalRules[];
    static const Rule kCellRules[];
    // Hands a record to its rule's handler; one too short for its kind is passed over.
    bool dispatch(const Rule* rules, const Parts& record);
    // A cell of the sheet being read could not be read.
    void leaveOutCell(const QString& why);

    // Text: BIFF8 strings carry their own width; BIFF5 strings are in the workbook's code page.
    Sheet::TextRef storeUnicode(BiffSegments& in, quint32 chars, bool* ok);
    Sheet::TextRef storeChars(BiffSegments& in, quint32 chars, bool wide, bool* ok);
    Sheet::TextRef storeCodePage(ByteView bytes);
    QString unicodeText(BiffSegments& in, quint32 chars, bool* ok);
    QString codePageText(ByteView bytes);
    // The text of a cell record (LABEL, RSTRING) or of a formula's STRING record.
    bool readCellText(const Parts& r, qsizetype at, Sheet::TextRef* text);

    Sheet::Cell cellAt(int row, int col, quint16 style) const;
    Sheet::Cell cellAt(ByteView body) const;
    // The cells of a MULRK or MULBLANK record, each filled by fill(cell, index).
    template <typename Fill>
    bool pushRun(ByteView body, qsizetype count, qsizetype step, Fill fill);
    bool pushCell(const Sheet::Cell& cell);
    bool flushPending();

    Book& mBook;
    bool mBiff8 = true;
    QStringDecoder mCodePage;
    std::vector<Sheet::TextRef> mShared;
    // Why the shared string table ends early; empty when it was read whole.
    QString mSharedDamaged;
    std::vector<int> mCellFormats; // number format id of each XF record, in order
    std::vector<SheetEntry> mSheets;
    QHash<quint32, size_t> mSheetAt;
    size_t mNextSheet = 0;
    Sheet* mSheet = nullptr;
    quint32 mFormatCount = 0;
    // A formula whose text result follows in a STRING record.
    bool mPending = false;
    Sheet::Cell mPendingCell {};
    qint64 mCellCount = 0;
    qint64 mStreamSize = 0;
    qint64 mPassedOver = 0; // damaged records, for the debug log
    QString mError;
    // Why the first sheet left out whole was; the message of a workbook with none left.
    QString mFirstProblem;
    bool mEncrypted = false;
};

} // namespace xl
