#include "platform/xl/XlsxReader.h"

#include "platform/xl/Book.h"
#include "platform/xl/DateSerial.h"
#include "platform/xl/Escapes.h"

#include <QFile>
#include <QUrl>

namespace xl
{

namespace
{

const QByteArray kOleSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

QString oleMessage()
{
    return QStringLiteral("The file is encrypted (password protected) or is not an Office Open XML "
                          "workbook: it is an OLE compound file, as an .xls workbook is");
}

bool isTrue(QStringView v)
{
    return v == u"1" || v.compare(u"true", Qt::CaseInsensitive) == 0;
}

QStringView attr(const QXmlStreamAttributes& attributes, QStringView localName)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == localName)
            return a.value();
    return {};
}

// The r:id of a sheet: the "id" attribute in a relationships namespace (transitional or strict).
QStringView relId(const QXmlStreamAttributes& attributes)
{
    for (const QXmlStreamAttribute& a : attributes)
        if (a.name() == u"id" && !a.namespaceUri().isEmpty())
            return a.value();
    return {};
}

QString folderOf(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

// A relationship target: absolute with "/" or relative to the source part's folder.
QString resolveTarget(const QString& sourcePart, const QString& target)
{
    QString t = QUrl::fromPercentEncoding(target.toUtf8());
    t.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString joined = t.startsWith(QLatin1Char('/')) ? t.mid(1) : folderOf(sourcePart) + t;
    QStringList out;
    for (const QString& seg : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (seg == QLatin1String("."))
            continue;
        if (seg == QLatin1String("..")) {
            if (!out.isEmpty())
                out.removeLast();
            continue;
        }
        out << seg;
    }
    return out.join(QLatin1Char('/'));
}

QString relsPartFor(const QString& part)
{
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return folderOf(part) + QStringLiteral("_rels/") + part.mid(slash + 1)
        + QStringLiteral(".rels");
}

bool typeIs(const QString& type, QLatin1String suffix)
{
    return type.endsWith(suffix, Qt::CaseInsensitive);
}

// "AB12" -> row 11, column 27; false for anything else or a cell outside the sheet.
bool parseCellRef(QStringView ref, int* row, int* col)
{
    qsizetype i = 0;
    const qsizetype n = ref.size();
    int c = 0;
    while (i < n && i < 4) {
        const char16_t ch = ref[i].unicode();
        int v;
        if (ch >= u'A' && ch <= u'Z')
            v = ch - u'A' + 1;
        else if (ch >= u'a' && ch <= u'z')
            v = ch - u'a' + 1;
        else
            break;
        c = c * 26 + v;
        ++i;
    }
    if (i == 0 || i == n || c > Sheet::kMaxCols)
        return false;
    qint64 r = 0;
    for (; i < n; ++i) {
        const char16_t ch = ref[i].unicode();
        if (ch < u'0' || ch > u'9' || r > Sheet::kMaxRows)
            return false;
        r = r * 10 + (ch - u'0');
    }
    if (r < 1 || r > Sheet::kMaxRows)
        return false;
    *row = int(r - 1);
    *col = c - 1;
    return true;
}

// Collects the text of a string item (<si> or <is>): plain <t>, or the <t> of rich runs;
// phonetic runs (<rPh>) are not part of the text.
struct StringItemText {
    QString text;
    int phonetic = 0;
    bool inT = false;

    void reset()
    {
        text.clear();
        phonetic = 0;
        inT = false;
    }
    // Returns true when the token belonged to the item.
    void start(QStringView name)
    {
        if (name == u"rPh")
            ++phonetic;
        else if (name == u"t" && phonetic == 0)
            inT = true;
    }
    void end(QStringView name)
    {
        if (name == u"rPh" && phonetic > 0)
            --phonetic;
        else if (name == u"t")
            inT = false;
    }
};

} // namespace

bool XlsxReader::fail(const QString& message)
{
    return mBook.fail(message);
}

bool XlsxReader::loadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot open %1: %2").arg(path, file.errorString()));
    if (file.size() == 0)
        return fail(QStringLiteral("Not an Office Open XML workbook: the file is empty"));
    if (file.read(8) == kOleSignature)
        return fail(oleMessage());
    file.close();
    QString error;
    if (!mZip.openFile(path, &error))
        return fail(QStringLiteral("Not an Office Open XML workbook: %1").arg(error));
    return loadPackage();
}

bool XlsxReader::loadData(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return fail(QStringLiteral("Not an Office Open XML workbook: the file is empty"));
    if (bytes.startsWith(kOleSignature))
        return fail(oleMessage());
    QString error;
    if (!mZip.openData(bytes, &error))
        return fail(QStringLiteral("Not an Office Open XML workbook: %1").arg(error));
    return loadPackage();
}

bool XlsxReader::parsePart(const QString& part, const TokenHandler& handler)
{
    QXmlStreamReader xml;
    xml.setNamespaceProcessing(true);
    QString handlerError;
    bool refused = false, done = false;
    auto drain = [&]() -> bool {
        for (;;) {
            const QXmlStreamReader::TokenType t = xml.readNext();
            if (t == QXmlStreamReader::Invalid)
                return xml.error() == QXmlStreamReader::PrematureEndOfDocumentError;
            if (t == QXmlStreamReader::DTD) {
                // Entity declarations are the way to expansion bombs; no part needs one.
                refused = true;
                return false;
            }
            if (t == QXmlStreamReader::EndDocument) {
                done = true;
                return false;
            }
            if (!handler(xml, &handlerError))
                return false;
        }
    };
    QString zipError;
    const bool streamed = mZip.read(
        part,
        [&](const char* data, qsizetype size) {
            xml.addData(QByteArray(data, size));
            return drain();
        },
        &zipError);
    const QString where = QStringLiteral(", line %1").arg(xml.lineNumber());
    if (refused)
        return fail(QStringLiteral("%1: a document type declaration (DOCTYPE) is not allowed%2")
                        .arg(part, where));
    if (!handlerError.isEmpty())
        return fail(QStringLiteral("%1: %2%3").arg(part, handlerError, where));
    if (!streamed && !zipError.isEmpty())
        return fail(zipError);
    if (done)
        return true;
    if (!xml.hasError())
        drain();
    if (done)
        return true;
    QString text
        = xml.hasError() ? xml.errorString() : QStringLiteral("Premature end of document.");
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (!text.isEmpty())
        text[0] = text[0].toLower();
    return fail(QStringLiteral("%1: %2%3")
                    .arg(part, text, QStringLiteral(", line %1").arg(xml.lineNumber())));
}

bool XlsxReader::readRelationships(const QString& part, QHash<QString, Relationship>* rels)
{
    // The part a relationships file speaks for: "xl/_rels/workbook.xml.rels" -> "xl/workbook.xml".
    QString source = part;
    source.replace(QLatin1String("_rels/"), QString());
    source.chop(5);
    return parsePart(part, [&](QXmlStreamReader& xml, QString*) {
        if (xml.isStartElement() && xml.name() == u"Relationship") {
            const QXmlStreamAttributes a = xml.attributes();
            if (attr(a, u"TargetMode").compare(u"External", Qt::CaseInsensitive) == 0)
                return true;
            rels->insert(attr(a, u"Id").toString(),
                { attr(a, u"Type").toString(),
                    resolveTarget(source, attr(a, u"Target").toString()) });
        }
        return true;
    });
}

bool XlsxReader::readWorkbook(const QString& part, std::vector<SheetEntry>* entries)
{
    return parsePart(part, [&](QXmlStreamReader& xml, QString*) {
        if (!xml.isStartElement())
            return true;
        if (xml.name() == u"workbookPr") {
            mBook.mDate1904 = isTrue(attr(xml.attributes(), u"date1904"));
        } else if (xml.name() == u"sheet") {
            const QXmlStreamAttributes a = xml.attributes();
            entries->push_back({ decodeEscapes(attr(a, u"name")), relId(a).toString() });
        }
        return true;
    });
}

bool XlsxReader::readSharedStrings(const QString& part)
{
    StringItemText item;
    bool inItem = false;
    return parsePart(part, [&](QXmlStreamReader& xml, QString*) {
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement:
            if (xml.name() == u"si") {
                item.reset();
                inItem = true;
            } else if (inItem) {
                item.start(xml.name());
            }
            break;
        case QXmlStreamReader::EndElement:
            if (xml.name() == u"si") {
                const QString text = decodeEscapes(item.text);
                mSharedStrings.push_back({ mBook.storeText(text), quint32(text.size()) });
                inItem = false;
            } else if (inItem) {
                item.end(xml.name());
            }
            break;
        case QXmlStreamReader::Characters:
            if (inItem && item.inT)
                item.text.append(xml.text());
            break;
        default:
            break;
        }
        return true;
    });
}

bool XlsxReader::readStyles(const QString& part)
{
    std::vector<int> xfFormats;
    bool inCellXfs = false;
    const bool ok = parsePart(part, [&](QXmlStreamReader& xml, QString*) {
        if (xml.isStartElement()) {
            if (xml.name() == u"numFmt") {
                const QXmlStreamAttributes a = xml.attributes();
                bool valid = false;
                const int id = attr(a, u"numFmtId").toInt(&valid);
                if (valid)
                    mBook.mCustomFormats.insert(id, attr(a, u"formatCode").toString());
            } else if (xml.name() == u"cellXfs") {
                inCellXfs = true;
            } else if (inCellXfs && xml.name() == u"xf") {
                xfFormats.push_back(attr(xml.attributes(), u"numFmtId").toInt());
            }
        } else if (xml.isEndElement() && xml.name() == u"cellXfs") {
            inCellXfs = false;
        }
        return true;
    });
    if (!ok)
        return false;
    for (int id : xfFormats) {
        const auto custom = mBook.mCustomFormats.constFind(id);
        const bool date = custom != mBook.mCustomFormats.constEnd() ? isDateFormatCode(*custom)
                                                                    : isBuiltinDateFormat(id);
        mBook.addFormat(id, date);
    }
    return true;
}

bool XlsxReader::readWorksheet(const QString& part, Sheet& sheet)
{
    const quint32 formatCount = quint32(mBook.mFormats.size());
    bool inSheetData = false, inCell = false, inValue = false, inInline = false;
    int row = -1, col = -1;
    Sheet::Cell cell {};
    QStringView type;
    QString typeText, value;
    bool hasValue = false, sawInline = false;
    StringItemText inlineText;

    auto finishCell = [&](QString* error) -> bool {
        auto storeString = [&](const QString& raw) {
            const QString text = decodeEscapes(raw);
            cell.type = CellString;
            cell.text = { mBook.storeText(text), quint32(text.size()) };
        };
        if (typeText == QLatin1String("inlineStr") && (sawInline || hasValue)) {
            storeString(sawInline ? inlineText.text : value);
        } else if (!hasValue) {
            cell.type = CellBlank;
        } else if (typeText == QLatin1String("s")) {
            bool ok = false;
            const uint index = QStringView(value).trimmed().toUInt(&ok);
            if (!ok || index >= mSharedStrings.size()) {
                *error = QStringLiteral("shared string index %1 does not exist").arg(value);
                return false;
            }
            cell.type = CellString;
            cell.text = mSharedStrings[index];
        } else if (typeText == QLatin1String("b")) {
            cell.type = CellBoolean;
            cell.number = isTrue(QStringView(value).trimmed()) ? 1 : 0;
        } else if (typeText == QLatin1String("e")) {
            const QString text = value.trimmed();
            cell.type = CellError;
            cell.error = quint8(Sheet::errorCode(text));
            cell.text = { mBook.storeText(text), quint32(text.size()) };
        } else if (typeText == QLatin1String("d")) {
            const QString text = value.trimmed();
            QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (!dt.isValid())
                dt = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0));
            if (dt.isValid()) {
                cell.type = CellNumber;
                cell.number = packDate(dt.date(), dt.time(), mBook.mDate1904);
                cell.flags |= Sheet::FlagDate;
            } else {
                storeString(value);
            }
        } else if (typeText == QLatin1String("str")) {
            storeString(value);
        } else {
            bool ok = false;
            const double number = QStringView(value).trimmed().toDouble(&ok);
            if (ok) {
                cell.type = CellNumber;
                cell.number = number;
            } else {
                storeString(value); // an unreadable number is kept as its text
            }
        }
        if (++mCellCount > kMaxCells) {
            *error = QStringLiteral("more than %1 cells").arg(kMaxCells);
            return false;
        }
        sheet.mCells.push_back(cell);
        return true;
    };

    const bool ok = parsePart(part, [&](QXmlStreamReader& xml, QString* error) {
        switch (xml.tokenType()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = xml.name();
            if (inCell) {
                if (name == u"v") {
                    inValue = true;
                    hasValue = true;
                } else if (name == u"f") {
                    cell.flags |= Sheet::FlagFormula;
                } else if (name == u"is") {
                    inInline = true;
                    sawInline = true;
                } else if (inInline) {
                    inlineText.start(name);
                }
            } else if (name == u"c" && inSheetData) {
                const QXmlStreamAttributes a = xml.attributes();
                const QStringView ref = attr(a, u"r");
                if (row < 0)
                    row = 0; // a cell outside any row element: the first row
                if (ref.isEmpty()) {
                    ++col;
                } else {
                    int r = 0;
                    if (!parseCellRef(ref, &r, &col)) {
                        *error = QStringLiteral("bad cell reference \"%1\"").arg(ref.left(20));
                        return false;
                    }
                    row = r;
                }
                if (col >= Sheet::kMaxCols) {
                    *error = QStringLiteral("more than %1 columns").arg(Sheet::kMaxCols);
                    return false;
                }
                cell = Sheet::Cell {};
                cell.key = Sheet::key(row, col);
                const quint32 style = attr(a, u"s").toUInt();
                cell.style = style < formatCount ? style : 0;
                typeText = attr(a, u"t").toString();
                value.clear();
                inlineText.reset();
                hasValue = false;
                sawInline = false;
                inCell = true;
            } else if (name == u"row" && inSheetData) {
                const QStringView r = attr(xml.attributes(), u"r");
                if (r.isEmpty()) {
                    ++row;
                } else {
                    bool valid = false;
                    const qint64 number = r.toLongLong(&valid);
                    if (!valid || number < 1 || number > Sheet::kMaxRows) {
                        *error = QStringLiteral("bad row number \"%1\"").arg(r.left(20));
                        return false;
                    }
                    row = int(number - 1);
                }
                if (row >= Sheet::kMaxRows) {
                    *error = QStringLiteral("more than %1 rows").arg(Sheet::kMaxRows);
                    return false;
                }
                col = -1;
            } else if (name == u"sheetData") {
                inSheetData = true;
            }
            break;
        }
        case QXmlStreamReader::EndElement: {
            const QStringView name = xml.name();
            if (!inCell) {
                if (name == u"sheetData")
                    inSheetData = false;
                break;
            }
            if (name == u"c") {
                inCell = false;
                inInline = false;
                return finishCell(error);
            }
            if (name == u"v")
                inValue = false;
            else if (name == u"is")
                inInline = false;
            else if (inInline)
                inlineText.end(name);
            break;
        }
        case QXmlStreamReader::Characters:
            if (inValue)
                value.append(xml.text());
            else if (inInline && inlineText.inT)
                inlineText.text.append(xml.text());
            break;
        default:
            break;
        }
        return true;
    });
    sheet.mDirty = true;
    return ok;
}

bool XlsxReader::loadPackage()
{
    // The workbook part, as the package's relationships name it.
    QString workbookPart;
    if (mZip.contains(QStringLiteral("_rels/.rels"))) {
        QHash<QString, Relationship> rootRels;
        if (!readRelationships(QStringLiteral("_rels/.rels"), &rootRels))
            return false;
        for (const Relationship& rel : std::as_const(rootRels))
            if (typeIs(rel.type, QLatin1String("/officeDocument")) && mZip.contains(rel.target))
                workbookPart = rel.target;
    }
    if (workbookPart.isEmpty() && mZip.contains(QStringLiteral("xl/workbook.xml")))
        workbookPart = QStringLiteral("xl/workbook.xml");
    if (workbookPart.isEmpty())
        return fail(
            QStringLiteral("Not an Office Open XML workbook: the package has no workbook part"));

    std::vector<SheetEntry> entries;
    if (!readWorkbook(workbookPart, &entries))
        return false;
    QHash<QString, Relationship> rels;
    const QString relsPart = relsPartFor(workbookPart);
    if (mZip.contains(relsPart) && !readRelationships(relsPart, &rels))
        return false;

    QString stylesPart, stringsPart;
    for (const Relationship& rel : std::as_const(rels)) {
        if (typeIs(rel.type, QLatin1String("/styles")))
            stylesPart = rel.target;
        else if (typeIs(rel.type, QLatin1String("/sharedStrings")))
            stringsPart = rel.target;
    }
    if (!stringsPart.isEmpty() && mZip.contains(stringsPart) && !readSharedStrings(stringsPart))
        return false;
    if (!stylesPart.isEmpty() && mZip.contains(stylesPart) && !readStyles(stylesPart))
        return false;
    if (mBook.mFormats.empty())
        mBook.addFormat(0, false); // every cell that exists has a format

    for (const SheetEntry& entry : entries) {
        mBook.mSheets.push_back(std::unique_ptr<Sheet>(new Sheet(&mBook, entry.name)));
        Sheet& sheet = *mBook.mSheets.back();
        const auto rel = rels.constFind(entry.relId);
        if (rel == rels.constEnd())
            return fail(QStringLiteral("%1: sheet \"%2\" has no part (relationship \"%3\" missing)")
                            .arg(workbookPart, entry.name, entry.relId));
        // Chart and dialog sheets hold no cells; they keep their place in the sheet order.
        if (!typeIs(rel->type, QLatin1String("/worksheet")))
            continue;
        if (!mZip.contains(rel->target))
            return fail(
                QStringLiteral("%1: part missing (sheet \"%2\")").arg(rel->target, entry.name));
        if (!readWorksheet(rel->target, sheet))
            return false;
    }
    return true;
}

} // namespace xl
