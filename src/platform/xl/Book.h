#pragma once

#include "platform/xl/Format.h"
#include "platform/xl/NumberFormat.h"
#include "platform/xl/Sheet.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringDecoder>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace xl
{

// A workbook: loaded from .xlsx/.xlsm (Office Open XML) or .xls (BIFF), or built in memory
// and saved as .xlsx. A failed load leaves an empty book and a readable errorMessage().
class Book
{
public:
    // Beyond this a book is refused rather than filling the memory.
    static constexpr qint64 kMaxCells = 25'000'000;

    // ooxml: true for .xlsx/.xlsm, false for .xls.
    static std::shared_ptr<Book> create(bool ooxml);
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    bool isOoxml() const { return mOoxml; }
    bool load(const QString& path);
    // A workbook held in memory.
    bool loadData(const QByteArray& bytes);
    QString errorMessage() const { return mError; }
    // The file the last load read; empty for one held in memory.
    QString path() const { return mPath; }
    // After a failed load: whether the file itself could not be reached (not there, no
    // access, not opened), as against one that was read and found unusable.
    bool fileUnreachable() const { return mUnreachable; }

    // A workbook is read as far as it is readable: a sheet whose cells cannot be found, a
    // cell that cannot be read, or the rows of a sheet from where its part is damaged on, is
    // left out and the rest still loads. Each entry names a sheet and how many of its cells
    // were left out, or the first of its rows left out (from 1; every later row went too);
    // neither: the sheet itself. Empty after a load that read everything.
    struct LeftOut {
        QString sheet;
        qint64 cells = 0;
        int fromRow = 0;
    };
    const std::vector<LeftOut>& leftOut() const { return mLeftOut; }

    // Parts whose bytes failed the package's check (their zip CRC) were read all the same:
    // what they gave is kept, and any of it may be wrong. Each entry says what may be wrong:
    // of a sheet, its own cells, the texts it shows from the shared string table, how its
    // numbers show (the number formats of the styles part) or its dates (the date system of
    // the workbook part); of the whole book, the sheets' names and which cells each shows
    // (the workbook part), or which part each sheet's cells, texts and formats come from
    // (a relationships part). Each entry is there once.
    struct FailedCheck {
        enum What { SheetCells, SharedStrings, NumberFormats, DateSystem, SheetList, PartLinks };
        QString sheet; // empty for an entry of the whole book
        What what = SheetCells;
        bool operator==(const FailedCheck&) const = default;
    };
    const std::vector<FailedCheck>& failedChecks() const { return mFailedChecks; }

    // Asked now and then while a load runs, with the sheet being read (from 1) of all sheets
    // (0 while they are not known yet); a false answer ends the load as a failure and
    // wasStopped() tells it from others. Runs on the loading thread.
    using Progress = std::function<bool(int sheet, int sheets)>;
    void setProgress(Progress progress) { mProgress = std::move(progress); }
    bool wasStopped() const { return mStopped; }

    // Every sheet, hidden ones included, in workbook order.
    int sheetCount() const { return int(mSheets.size()); }
    QList<Sheet*> sheets() const;
    Sheet* sheet(int index) const;

    bool isDate1904() const { return mDate1904; }
    // The format code of a workbook-defined number format (ids from 164 up); "" otherwise.
    QString customNumFormat(int id) const;
    // The format code a number format id stands for: the workbook's own code for the id if it
    // defines one, else the built-in code; "" for an id that is neither.
    QString numFormatCode(int id) const;
    // The number format of an id (its code as numFormatCode gives it), read once per book.
    const NumberFormat& numberFormat(int id) const;
    std::optional<QDateTime> unpackDate(double serial) const;

    // Writing.
    Sheet* addSheet(const QString& name);
    // Writes through a temporary file in the target folder, renamed into place on success.
    // keepGoing, when given, is asked every few thousand cells; a false answer abandons the
    // save (nothing written, the target untouched).
    bool save(const QString& path, const std::function<bool()>& keepGoing = {});

private:
    friend class Sheet;
    friend class XlsxReader;
    friend class XlsReader;
    friend class XlsxWriter;
    friend class SheetHandler;
    friend class SharedStringsHandler;

    explicit Book(bool ooxml)
        : mOoxml(ooxml)
    {
    }
    void clear();
    bool fail(const QString& message);
    // A failure to reach the file at all.
    bool failUnreachable(const QString& message);
    // The readers' records of what they left out; why goes to the debug log.
    void leaveOutSheet(const QString& sheet, const QString& why);
    void leaveOutCells(const QString& sheet, qint64 cells, const QString& why);
    void noteFailedCheck(const QString& sheet, FailedCheck::What what, const QString& why);
    // Leaves the sheet out and takes it out of the book: sheet is gone after.
    void dropSheet(const Sheet* sheet, const QString& why);
    // After damage in a sheet's part, with the cells of its rows from fromRow (from 1) on taken
    // away: those rows are left out, or, where no cell is left, the sheet is dropped. False
    // when it was.
    bool keepRowsBefore(Sheet* sheet, int fromRow, const QString& why);
    // The progress hook's answer for the sheet being read; false once the load was stopped.
    bool keepGoing();
    void setReading(int sheet, int sheets)
    {
        mReadingSheet = sheet;
        mSheetsToRead = sheets;
    }
    // Appends text to the book's string store; returns its offset.
    quint32 storeText(QStringView text);
    // Decodes UTF-8 straight into the store; sets the length as Sheet::TextRef holds it.
    quint32 storeUtf8(QByteArrayView utf8, quint32* length);
    const Format* formatAt(quint32 index) const;
    // A cell format of a number format id, a date format when the id's code shows a date.
    quint32 addFormat(int numFormat);

    bool mOoxml;
    bool mDate1904 = false;
    QString mError;
    QString mPath;
    bool mUnreachable = false;
    std::vector<LeftOut> mLeftOut;
    std::vector<FailedCheck> mFailedChecks;
    Progress mProgress;
    bool mStopped = false;
    int mReadingSheet = 0;
    int mSheetsToRead = 0;
    std::vector<std::unique_ptr<Sheet>> mSheets;
    std::vector<std::unique_ptr<Format>> mFormats;
    QHash<int, QString> mCustomFormats;
    mutable QHash<int, std::shared_ptr<const NumberFormat>> mNumberFormats;
    // The text of every string cell, one after another; cells keep offset and length.
    struct TextStore {
        // A growBlock block: growing it remaps pages instead of copying them.
        char16_t* data = nullptr;
        qsizetype size = 0;
        qsizetype capacity = 0;
        TextStore() = default;
        TextStore(const TextStore&) = delete;
        TextStore& operator=(const TextStore&) = delete;
        ~TextStore() { clear(); }
        char16_t* reserveMore(qsizetype extra); // room for `extra` more units at data + size
        void clear();
    } mText;
    QStringDecoder mUtf8 { QStringDecoder::Utf8, QStringDecoder::Flag::Stateless };
};

} // namespace xl
