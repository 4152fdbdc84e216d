/*
 * Builds .xlsx packages in memory. workbookEntries writes the XML parts of a minimal workbook, and
 * zipped packs entries with libzip through a file in a temporary folder and reads the result back.
 * workbook and sheet chain these, and zipWithChangedPart patches one stored entry in the finished
 * bytes.
 */
#include "XlsxFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <zip.h>

namespace XlsxFixture
{

namespace
{

// Returns an empty array when the archive or its file cannot be opened. The temporary folder lives
// until the function returns, which is after the file is read.
QByteArray zipped(const Entries& entries, const QString& stored)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fixture.zip"));
    int code = 0;
    ::zip* archive
        = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive)
        return {};
    QList<QByteArray> keep = {}; // libzip reads the buffers at close time
    for (const auto& entry : entries) {
        keep.append(entry.second);
        zip_source_t* src = zip_source_buffer(
            archive, keep.last().constData(), zip_uint64_t(keep.last().size()), 0);
        // ZIP_FL_OVERWRITE lets a later entry with the same name replace an earlier one.
        const zip_int64_t index
            = zip_file_add(archive, entry.first.toUtf8().constData(), src, ZIP_FL_OVERWRITE);
        // A stored entry keeps its bytes unchanged inside the package, which is what
        // zipWithChangedPart searches for.
        if (index >= 0 && entry.first == stored)
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    // The archive reaches the file only at close, so the file must be read after this.
    zip_close(archive);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace

QByteArray zip(const Entries& entries)
{
    return zipped(entries, {});
}

QByteArray zipWithChangedPart(
    const Entries& entries, const QString& name, const std::function<void(QByteArray&)>& change)
{
    // The change lands at the first place the original bytes occur, and the zip's CRC still
    // describes the old bytes. A changed length, or original bytes not found, gives an empty
    // result; a name that is not among the entries leaves the package as zipped.
    QByteArray package = zipped(entries, name);
    for (const auto& [entry, bytes] : entries)
        if (entry == name) {
            QByteArray changed = bytes;
            change(changed);
            const qsizetype at = package.indexOf(bytes);
            if (at < 0 || changed.size() != bytes.size())
                return {};
            package.replace(at, bytes.size(), changed);
        }
    return package;
}

Entries workbookEntries(const Parts& parts)
{
    // Only the main and relationship namespaces follow strict; the package relationship and
    // content type namespaces are the same in both.
    const QByteArray mainNs = parts.strict
        ? "http://purl.oclc.org/ooxml/spreadsheetml/main"
        : "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray relNs = parts.strict
        ? "http://purl.oclc.org/ooxml/officeDocument/relationships"
        : "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const QByteArray pkgRel = "http://schemas.openxmlformats.org/package/2006/relationships";

    Entries entries;
    entries.append({ QStringLiteral("[Content_Types].xml"),
        "<?xml version=\"1.0\"?><Types "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>" });
    entries.append({ QStringLiteral("_rels/.rels"),
        "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkgRel
            + "\"><Relationship Id=\"rId1\" Type=\"" + relNs
            + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>" });
    QByteArray sheets, rels;
    // Sheet i is numbered n = i + 1 everywhere. For i = 0 this gives "Sheet1", sheetId 1, rId1 and
    // worksheets/sheet1.xml, tying the workbook's sheet to its relationship.
    for (int i = 0; i < parts.sheetData.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        sheets += "<sheet name=\"Sheet" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + relNs
            + "/worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
        entries.append({ QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1),
            "<?xml version=\"1.0\"?>\n<worksheet xmlns=\"" + mainNs + "\" xmlns:r=\"" + relNs
                + "\">\n<sheetData>" + parts.sheetData[i] + "</sheetData>\n</worksheet>" });
    }
    if (!parts.sharedStrings.isEmpty()) {
        // Shared strings and styles take the ids rIdS and rIdT, which no numbered sheet id can
        // equal.
        rels += "<Relationship Id=\"rIdS\" Type=\"" + relNs
            + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        entries.append({ QStringLiteral("xl/sharedStrings.xml"),
            "<?xml version=\"1.0\"?><sst xmlns=\"" + mainNs + "\">" + parts.sharedStrings
                + "</sst>" });
    }
    if (!parts.styles.isEmpty()) {
        rels += "<Relationship Id=\"rIdT\" Type=\"" + relNs
            + "/styles\" Target=\"/xl/styles.xml\"/>";
        entries.append({ QStringLiteral("xl/styles.xml"),
            "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + mainNs + "\">" + parts.styles
                + "</styleSheet>" });
    }
    // date1904="1" is written only when it is set; otherwise workbookPr is empty.
    entries.append({ QStringLiteral("xl/workbook.xml"),
        "<?xml version=\"1.0\"?><workbook xmlns=\"" + mainNs + "\" xmlns:r=\"" + relNs
            + "\"><workbookPr" + (parts.date1904 ? " date1904=\"1\"" : "") + "/><sheets>" + sheets
            + "</sheets></workbook>" });
    entries.append({ QStringLiteral("xl/_rels/workbook.xml.rels"),
        "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkgRel + "\">" + rels
            + "</Relationships>" });
    return entries;
}

QByteArray workbook(const Parts& parts)
{
    return zip(workbookEntries(parts));
}

QByteArray sheet(
    const QByteArray& sheetData, const QByteArray& sharedStrings, const QByteArray& styles)
{
    Parts parts;
    parts.sheetData = { sheetData };
    parts.sharedStrings = sharedStrings;
    parts.styles = styles;
    return workbook(parts);
}

} // namespace XlsxFixture
