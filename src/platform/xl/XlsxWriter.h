#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

class PendingFile;

namespace xl
{

class Book;
class ZipWriter;

// Writes an .xlsx workbook of text cells in the default format, streamed: each row goes into
// the sheet's deflated part as it comes, so a sheet of a million rows needs no more memory
// than one. The file goes the way of every file the user keeps (PendingFile): a failed or
// abandoned save leaves an existing file untouched, and a finished one is on the disk.
class XlsxWriter
{
public:
    XlsxWriter();
    // An unfinished workbook is abandoned: its temporary file goes, the target stays as it was.
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Starts a workbook that finish() puts at path. Each call answers false once anything
    // failed; errorMessage() says what.
    bool begin(const QString& path);
    // A sheet, named as Book::addSheet accepts; rows and columns, when known, give the range
    // its cells lie in. More rows or columns than a sheet has are refused (sizeRefusal).
    bool beginSheet(const QString& name, int rows = 0, int columns = 0);
    // One text cell of the sheet begun last; cells come row by row, each row left to right.
    // An empty text is no cell; one longer than a cell holds keeps what fits (cutToFit) and is
    // counted among the cut cells.
    bool addCell(int row, int column, QStringView text);
    bool finish();
    QString errorMessage() const { return mError; }
    // After finish(): why the folder could not be synced once the workbook took its name (the
    // workbook is in place all the same); 0 when it was.
    int folderSyncError() const;

    struct CellPlace {
        int row = 0;
        int column = 0;
    };
    // The cells whose text was cut, and the first few of them.
    qint64 cutCells() const { return mCutCells; }
    const std::vector<CellPlace>& firstCutCells() const { return mFirstCutCells; }

    // Whether a cell can hold the text: at most 32,767 characters, also counted as the file
    // holds it with its escapes.
    static bool fitsACell(QStringView text);
    // The longest start of text a cell holds; a character written as two code units is not
    // split.
    static QStringView cutToFit(QStringView text);
    // Whether a sheet holds that many rows and columns.
    static bool fitsASheet(qint64 rows, qint64 columns);
    // Why a sheet of rows and columns cannot be written (more than a sheet has); empty when
    // it can.
    static QString sizeRefusal(qint64 rows, qint64 columns);

    // A book's sheets, each text cell as it stands. keepGoing, when given, is asked every few
    // thousand cells; a false answer abandons the save ("The saving was stopped."), leaving
    // the target as it was. The book must not change meanwhile.
    static bool save(const Book& book, const QString& path, QString* error,
        const std::function<bool()>& keepGoing = {});

private:
    bool fail(const QString& why);
    // The zip writer's failure as the save's.
    bool failZip();
    bool endSheet();
    bool flushXml();
    bool writePart(const QByteArray& name, const QByteArray& xml);
    void append(const char* text, qsizetype size);
    template <size_t N> void append(const char (&literal)[N]) { append(literal, N - 1); }
    void appendText(QStringView text);
    void appendNumber(quint64 n);
    void appendColumn(int column);

    QString mPath;
    std::unique_ptr<PendingFile> mFile;
    std::unique_ptr<ZipWriter> mZip;
    QStringList mSheets;
    bool mInSheet = false;
    int mRow = -1;
    int mColumn = -1;
    // The sheet's XML on its way to the compressor.
    std::unique_ptr<char[]> mXml;
    qsizetype mXmlSize = 0;
    QString mError;
    bool mFinished = false;
    qint64 mCutCells = 0;
    std::vector<CellPlace> mFirstCutCells;
};

} // namespace xl
