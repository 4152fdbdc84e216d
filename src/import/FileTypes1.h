#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// One declared file type: the name a file dialog labels its choice with and the extensions
// (each with its dot, ";" between, no blanks) it lists. The other attributes are declared
// metadata that nothing on this platform reads.
struct FileType {
    QString name;
    QString extensions;
    QString macType;
    QString macCreator;
    QString mimeType;
    bool imported = false;
    QString conformsTo;
    // Empty when the declaration leaves it unset.
    QString uniformTypeIdentifier;

    // The extensions without their dots ("vcf", "vcard").
    QStringList extensionList() const;
    // "vCard (*.vcf *.vcard *.VCF *.VCARD)": every pattern in both cases, because native
    // dialogs on Linux match names case-sensitively.
    QString nameFilter() const;
    // Whether ext (without its dot, any case) is exactly one of the type's extensions.
    bool hasExtension(const QString& ext) const;
};

using FileTypePtr = std::shared_ptr<const FileType>;

// The file types the program names in its dialogs, created once at start-up.
namespace FileTypes1
{

// Creates the six types in declaration order; later calls change nothing.
void _Initialize();

// Each answers its shared type; nullptr before _Initialize.
FileTypePtr ExcelXLSX();
FileTypePtr VCard();
FileTypePtr ExcelXLS();
FileTypePtr csv();
FileTypePtr xml();
FileTypePtr ApplicationVndMsExcel();

// All six in declaration order (empty before _Initialize).
const QList<FileTypePtr>& pAllFileTypes();

// A file type's name filter in both cases of its patterns, for a filter built by hand:
// filterFor("Excel", {"xlsx", "xlsm", "xls"}).
QString filterFor(const QString& name, const QStringList& extensions);

} // namespace FileTypes1
