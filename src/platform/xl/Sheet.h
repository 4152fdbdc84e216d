#pragma once

#include "platform/xl/BigBlock.h"
#include "platform/xl/Format.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <string>
#include <vector>

namespace xl
{

class Book;

// What a cell holds, as cellType() reports it.
enum CellType {
    CellEmpty = 0,
    CellNumber = 1,
    CellString = 2,
    CellBoolean = 3,
    CellBlank = 4,
    CellError = 5
};

// Spreadsheet error codes as the file formats number them.
enum ErrorCode {
    ErrorNull = 0,
    ErrorDiv0 = 7,
    ErrorValue = 15,
    ErrorRef = 23,
    ErrorName = 29,
    ErrorNum = 36,
    ErrorNA = 42,
    ErrorUnknown = 255
};

// One worksheet of a Book. Rows and columns are 0-based; cells are kept in one sorted array
// (no object per cell) so that large sheets stay small in memory.
class Sheet
{
public:
    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxCols = 16384;
    // The characters a cell holds, also as the file holds it.
    static constexpr int kMaxText = 32767;

    QString name() const { return mName; }
    Book* book() const { return mBook; }

    // The used range: first index and one past the last used index; all 0 for an empty sheet.
    int firstRow() const;
    int lastRow() const;
    int firstCol() const;
    int lastCol() const;

    bool isFormula(int row, int col) const;
    int cellType(int row, int col) const;
    // The text of a string cell; for a formula its cached result as text; "" otherwise.
    QString readString(int row, int col) const;
    // The same for a text that may hold millions of characters: made a piece at a time, with
    // between called after each (it may throw; the text made so far is then dropped).
    QString readString(int row, int col, const std::function<void()>& between) const;
    // A string cell's text as readString gives it, without a copy where the book keeps it as
    // UTF-16, else made in scratch (over what it held). A null view for any other cell and for
    // a text longer than longest: readString reads those.
    QStringView stringView(int row, int col, std::u16string& scratch, qsizetype longest) const;
    double readNumber(int row, int col) const;
    bool readBoolean(int row, int col) const;
    int readError(int row, int col) const;
    bool isDate(int row, int col) const;
    // The cell's format; nullptr for a cell that does not exist.
    const Format* cellFormat(int row, int col) const;

    // "$AB$1" for row 0, column 27 with both flags false; a relative part has no "$".
    QString rowColToAddr(int row, int col, bool rowRelative, bool colRelative) const;
    static QString columnLetters(int col);

    // Writing: false for a position outside the sheet or a text longer than 32,767 characters
    // (as Excel reads them back).
    bool writeString(int row, int col, const QString& text);

    static int errorCode(QStringView text);
    static QString errorText(int code);

    // For tests: how many cells the sheet has room for.
    size_t cellRoom() const { return mCells.capacity(); }

private:
    friend class Book;
    friend class XlsxReader;
    friend class XlsReader;
    friend class XlsxWriter;
    friend class SheetHandler;
    friend class SharedStringsHandler;

    enum Flag : quint8 { FlagFormula = 1, FlagDate = 2 };
    struct TextRef {
        quint32 offset; // in UTF-16 units of the book's text store
        quint32 length; // in characters, with kLatin1Text when the text is kept as Latin-1
    };
    // In TextRef::length: the text is kept one byte a character, two to a unit of the store
    // (only ever set on texts that are not empty).
    static constexpr quint32 kLatin1Text = 0x80000000u;
    struct Cell {
        quint64 key; // row << 16 | column
        union {
            double number;
            TextRef text;
        };
        quint32 style;
        quint8 type;
        quint8 flags;
        quint8 error;
    };

    Sheet(Book* book, QString name)
        : mBook(book)
        , mName(std::move(name))
    {
    }
    static quint64 key(int row, int col) { return (quint64(quint32(row)) << 16) | quint16(col); }
    static int rowOf(const Cell& c) { return int(c.key >> 16); }
    static int colOf(const Cell& c) { return int(c.key & 0xFFFF); }
    const Cell* find(int row, int col) const;
    QString textOf(const Cell& c, const std::function<void()>& between = {}) const;
    // Sorts the cells, keeps the last of duplicates and computes the used range.
    void finish() const;

    Book* mBook;
    QString mName;
    mutable BigArray<Cell> mCells;
    mutable bool mDirty = false;
    mutable int mFirstRow = 0, mLastRow = 0, mFirstCol = 0, mLastCol = 0;
    mutable size_t mHint = 0;
};

} // namespace xl
