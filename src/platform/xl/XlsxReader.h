#pragma once

#include "platform/xl/Sheet.h"
#include "platform/xl/XmlScanner.h"
#include "platform/xl/ZipArchive.h"

#include <QHash>
#include <QString>
#include <vector>

namespace xl
{

class Book;

// Reads an Office Open XML workbook (.xlsx/.xlsm, transitional or strict) into a Book: the
// workbook part, its relationships, shared strings, number formats and every worksheet. Each
// part is streamed through an XmlScanner as it is inflated.
class XlsxReader
{
public:
    explicit XlsxReader(Book& book)
        : mBook(book)
    {
    }
    bool loadFile(const QString& path);
    bool loadData(const QByteArray& bytes);

private:
    struct Relationship {
        QString type;
        QString target; // resolved part name
    };
    struct SheetEntry {
        QString name;
        QString relId;
    };

    bool loadPackage();
    bool fail(const QString& message);
    // Streams a part through the handler; false with why set when it cannot be read to its end.
    // With failedCheck, a part whose bytes all came but failed the package's check is read
    // like any other and *failedCheck set (why says so too, also when the part answers false).
    bool parsePart(
        const QString& part, XmlHandler& handler, QString* why, bool* failedCheck = nullptr);
    bool readRelationships(const QString& part, QHash<QString, Relationship>* rels, QString* why,
        bool* failedCheck = nullptr);
    // The part the package names as its workbook; empty after the book has failed.
    QString workbookPart();
    bool readWorkbook(const QString& part, std::vector<SheetEntry>* entries);
    bool readSharedStrings(const QString& part);
    bool readStyles(const QString& part);
    // Reads the book's last sheet. A damaged part costs its rows from the damage on, or the
    // whole sheet (then taken out of the book, and problem says why); false when the book
    // failed.
    bool readWorksheet(const QString& part, QString* problem);
    // Notes what the parts of the whole book that failed the check may have changed in the
    // sheet just read: how its numbers show, the dates it shows.
    void noteBookChecks(const Sheet& sheet);

    Book& mBook;
    ZipArchive mZip;
    std::vector<Sheet::TextRef> mSharedStrings;
    // Why the shared strings end early; empty when they were read whole.
    QString mStringsDamaged;
    // Whether the shared strings' bytes failed the package's check (they were read all the same).
    bool mStringsFailedCheck = false;
    // Whether the number formats (the styles part), or the date system (the workbook part),
    // came from bytes that failed the check.
    bool mStylesFailedCheck = false;
    bool mDateSystemFailedCheck = false;
    qint64 mCellCount = 0;
};

} // namespace xl
