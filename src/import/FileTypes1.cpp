/*
 * Keeps one process-wide registry of the six file types the dialogs name, filled on the first
 * _Initialize call and read through shared pointers afterwards. declare builds each type and
 * appends it to the registry's list, so pAllFileTypes keeps declaration order. The FileType
 * methods turn the semicolon-separated extensions into dialog filters through filterFor. The
 * accessors answer null until _Initialize has run.
 */
#include "import/FileTypes1.h"

namespace
{

// Each named pointer stays null, and all stays empty, until _Initialize fills them.
struct Registry {
    FileTypePtr excelXLSX, vCard, excelXLS, csv, xml, vndMsExcel;
    QList<FileTypePtr> all;
};

Registry& registry()
{
    // A function-local static, built on the first call and shared by every accessor.
    static Registry r;
    return r;
}

FileTypePtr declare(const QString& name, const QString& extensions, const QString& macType,
    const QString& macCreator, const QString& mime, const QString& conformsTo, const QString& uti)
{
    auto type = std::make_shared<FileType>();
    type->name = name;
    type->extensions = extensions;
    type->macType = macType;
    type->macCreator = macCreator;
    type->mimeType = mime;
    // Every declared type is marked imported; nothing here sets it false.
    type->imported = true;
    type->conformsTo = conformsTo;
    type->uniformTypeIdentifier = uti;
    // Appending here is what gives pAllFileTypes the order of the declare calls.
    registry().all.append(type);
    return type;
}

} // namespace

QStringList FileType::extensionList() const
{
    QStringList list;
    // Empty pieces from a doubled or trailing ';' are dropped, and one leading dot is stripped:
    // ".vcf;.vcard" gives "vcf", "vcard".
    for (const QString& ext : extensions.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list << (ext.startsWith(QLatin1Char('.')) ? ext.mid(1) : ext);
    return list;
}

QString FileType::nameFilter() const
{
    return FileTypes1::filterFor(name, extensionList());
}

bool FileType::hasExtension(const QString& ext) const
{
    // Exact pieces only: "card" or "vc" are fragments of ".vcf;.vcard", not extensions.
    return !ext.isEmpty() && extensionList().contains(ext, Qt::CaseInsensitive);
}

namespace FileTypes1
{

void _Initialize()
{
    Registry& r = registry();
    // A non-empty list means the types exist already; without this check a second call would
    // append six more.
    if (!r.all.isEmpty())
        return;
    r.excelXLSX = declare(QStringLiteral("ExcelXLSX"), QStringLiteral(".xlsx"),
        QStringLiteral("XLS "), QStringLiteral("XCEL"),
        QStringLiteral("org.openxmlformats.spreadsheetml.sheet"), QStringLiteral("public.data"),
        QStringLiteral("org.openxmlformats.spreadsheetml.sheet"));
    r.vCard = declare(QStringLiteral("vCard"), QStringLiteral(".vcf;.vcard"), QString(), QString(),
        QStringLiteral("text/vcard"), QStringLiteral("public.data, public.content"),
        QStringLiteral("public.vcard"));
    r.excelXLS = declare(QStringLiteral("ExcelXLS"), QStringLiteral(".xls"), QStringLiteral("XLS"),
        QString(), QString(), QString(), QStringLiteral("com.microsoft.excel.xls"));
    r.csv = declare(QStringLiteral("csv"), QStringLiteral(".csv"), QString(), QString(),
        QStringLiteral("text/csv"), QString(), QString());
    r.xml = declare(QStringLiteral("XML"), QStringLiteral(".xml"), QString(), QString(),
        QStringLiteral("application/xml"), QString(), QStringLiteral("public.xml"));
    r.vndMsExcel
        = declare(QStringLiteral("application/vnd.ms-excel"), QStringLiteral(".xls;.xlsx;.xlsm"),
            QStringLiteral("XLS "), QStringLiteral("XCEL"), QString(), QString(), QString());
}

FileTypePtr ExcelXLSX()
{
    return registry().excelXLSX;
}
FileTypePtr VCard()
{
    return registry().vCard;
}
FileTypePtr ExcelXLS()
{
    return registry().excelXLS;
}
FileTypePtr csv()
{
    return registry().csv;
}
FileTypePtr xml()
{
    return registry().xml;
}
FileTypePtr ApplicationVndMsExcel()
{
    return registry().vndMsExcel;
}

const QList<FileTypePtr>& pAllFileTypes()
{
    return registry().all;
}

QString filterFor(const QString& name, const QStringList& extensions)
{
    QStringList lower, upper;
    for (const QString& ext : extensions) {
        lower << QStringLiteral("*.") + ext.toLower();
        upper << QStringLiteral("*.") + ext.toUpper();
    }
    // Lower-case patterns come first, then upper: "XML" with {"xml"} gives "XML (*.xml *.XML)".
    return name + QStringLiteral(" (") + (lower + upper).join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace FileTypes1
