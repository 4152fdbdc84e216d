#pragma once

#include "platform/xl/Format.h"
#include "platform/xl/Sheet.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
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
    // ooxml: true for .xlsx/.xlsm, false for .xls.
    static std::shared_ptr<Book> create(bool ooxml);
    ~Book();
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    bool isOoxml() const { return mOoxml; }
    bool load(const QString& path);
    // An .xlsx/.xlsm workbook held in memory.
    bool loadData(const QByteArray& bytes);
    QString errorMessage() const { return mError; }

    // Every sheet, hidden ones included, in workbook order.
    int sheetCount() const { return int(mSheets.size()); }
    QList<Sheet*> sheets() const;
    Sheet* sheet(int index) const;

    bool isDate1904() const { return mDate1904; }
    // The format code of a workbook-defined number format (ids from 164 up); "" otherwise.
    QString customNumFormat(int id) const;
    std::optional<QDateTime> unpackDate(double serial) const;

    // Writing.
    Sheet* addSheet(const QString& name);
    // Writes through a temporary file in the target folder, renamed into place on success.
    bool save(const QString& path);

private:
    friend class Sheet;
    friend class XlsxReader;
    friend class XlsReader;
    friend class XlsxWriter;

    explicit Book(bool ooxml)
        : mOoxml(ooxml)
    {
    }
    void clear();
    bool fail(const QString& message);
    // Appends text to the book's string store; returns its offset.
    quint32 storeText(QStringView text);
    const Format* formatAt(quint32 index) const;
    quint32 addFormat(int numFormat, bool isDate);

    bool mOoxml;
    bool mDate1904 = false;
    QString mError;
    std::vector<std::unique_ptr<Sheet>> mSheets;
    std::vector<std::unique_ptr<Format>> mFormats;
    QHash<int, QString> mCustomFormats;
    QString mText;
};

} // namespace xl
