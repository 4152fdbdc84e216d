#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>

// Builds small .xlsx packages from XML snippets, so each test shows the XML it is about.
namespace XlsxFixture
{

using Entries = QList<QPair<QString, QByteArray>>;

// A zip package holding the entries as they are (deflated).
QByteArray zip(const Entries& entries);
// The same with the entry named stored as it is (not deflated), then its stored bytes changed
// by change (which keeps their length) while the package keeps the CRC of the bytes before:
// they read as they are now and fail the package's check.
QByteArray zipWithChangedPart(const Entries& entries, const QString& name,
    const std::function<void(QByteArray&)>& change);

struct Parts {
    QList<QByteArray> sheetData; // the inside of <sheetData> of each sheet
    QByteArray sharedStrings; // the inside of <sst>, empty for none
    QByteArray styles; // the inside of <styleSheet>, empty for none
    bool date1904 = false;
    bool strict = false; // the strict namespaces instead of the transitional ones
};

// The parts of a complete minimal workbook (sheets named "Sheet1", "Sheet2", ...).
Entries workbookEntries(const Parts& parts);
QByteArray workbook(const Parts& parts);
// One sheet holding sheetData, optionally with shared strings and styles.
QByteArray sheet(const QByteArray& sheetData, const QByteArray& sharedStrings = {},
    const QByteArray& styles = {});

} // namespace XlsxFixture
