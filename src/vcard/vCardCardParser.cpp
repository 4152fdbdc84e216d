#include "vcard/vCardCardParser.h"

#include "app/DateReader.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "vcard/cvCardLine.h"
#include "vcard/vCardDecoding.h"
#include "vcard/vCardLineReader.h"

#include <QLocale>

using namespace vCardDecoding;

namespace
{

QString valueText(const cvCardLine& line)
{
    return unescape(line.Value());
}

QString component(const QStringList& parts, qsizetype index)
{
    return index < parts.size() ? parts[index] : QString();
}

// ---- One handler per property -----------------------------------------------------------------

void readName(Contact& c, const cvCardLine& line, QByteArrayView)
{
    const QStringList parts = components(line.Value());
    // Some producers put a language tag first in N; the names then follow it.
    if (parts[0].startsWith(QLatin1String("Language"), Qt::CaseInsensitive)) {
        c.lastName = component(parts, 1);
        c.firstName = component(parts, 2);
    } else {
        c.lastName = parts[0];
        c.firstName = component(parts, 1);
    }
}

QString birthdateText(const QDateTime& when)
{
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // Short formats often carry a two-digit year; a birth date needs all four.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(when.date(), format) + u' '
        + when.time().toString(QStringLiteral("HH:mm"));
}

void readBirthday(Contact& c, const cvCardLine& line, QByteArrayView)
{
    // Card dates are written in ISO forms whatever the user's locale; a value that is no
    // date (partial dates such as --0203, free text) leaves the field as it was.
    const QString value = line.Value().trimmed();
    if (value.isEmpty() || !value.front().isDigit())
        return;
    const std::optional<QDateTime> when
        = DateReader::read(value, DateReader::TimePart::Read, QLocale::c());
    if (when && when->date().isValid())
        c.birthdate = birthdateText(*when);
}

void readOrganisation(Contact& c, const cvCardLine& line, QByteArrayView)
{
    const QStringList parts = components(line.Value());
    c.businessName = parts[0];
    if (parts.size() > 1)
        c.compartment = parts[1];
}

void readJobTitle(Contact& c, const cvCardLine& line, QByteArrayView)
{
    c.jobtitle = valueText(line);
}
void readNote(Contact& c, const cvCardLine& line, QByteArrayView)
{
    c.notes = valueText(line);
}
void readUid(Contact& c, const cvCardLine& line, QByteArrayView)
{
    c.uid = valueText(line);
}

void readUrl(Contact& c, const cvCardLine& line, QByteArrayView)
{
    (line.IsWorkData() ? c.businessURL : c.homePage) = valueText(line);
}

void readAddress(Contact& c, const cvCardLine& line, QByteArrayView)
{
    const bool work = line.IsWorkData();
    if (!work && !line.IsHomeData())
        return;
    const QStringList parts = components(line.Value());
    QString* fields[] = { &c.homeStreet, &c.homeCity, &c.homeProvince, &c.homeZip, &c.homeCountry };
    if (work) {
        fields[0] = &c.businessStreet;
        fields[1] = &c.businessCity;
        fields[2] = &c.businessProvince;
        fields[3] = &c.businessZip;
        fields[4] = &c.businessCountry;
    }
    // Post-office box and extended address (components 1 and 2) have no field.
    for (int i = 0; i < 5; ++i)
        *fields[i] = component(parts, i + 2);
}

bool marked(const cvCardLine& line, QByteArrayView trimmedLine, QByteArrayView word,
    QByteArrayView afterSemicolon, QByteArrayView afterEquals)
{
    return containsIgnoringCase(trimmedLine, afterSemicolon)
        || containsIgnoringCase(trimmedLine, afterEquals) || line.label().hasTypeWord(word);
}

QString phoneLabel(const cvCardLine& line, QByteArrayView trimmedLine)
{
    if (marked(line, trimmedLine, "FAX", ";FAX", "=FAX")) {
        // Faxes test home before work.
        if (line.IsHomeData())
            return Language::kHomeFax();
        if (line.IsWorkData())
            return Language::kBusinessFax();
        return Language::kOtherFax();
    }
    if (line.IsWorkData())
        return Language::kBusinessPhone();
    if (line.IsHomeData())
        return Language::kHomePhone();
    if (marked(line, trimmedLine, "CELL", ";CELL", "=CELL"))
        return Language::kMobile();
    // Our own writer marks "other phone" with OTHER; reading it back as "main" would lose it.
    if (line.label().hasTypeWord("OTHER"))
        return Language::kOtherPhone();
    return QStringLiteral("main");
}

void readPhone(Contact& c, const cvCardLine& line, QByteArrayView trimmedLine)
{
    c.phoneNumbers.append(phoneNumber(phoneLabel(line, trimmedLine), valueText(line)));
}

void readEmail(Contact& c, const cvCardLine& line, QByteArrayView)
{
    QString label;
    if (line.IsWorkData())
        label = Language::kBusinessEmail();
    else if (line.IsHomeData())
        label = Language::kHomeEmail();
    else if (line.IsOtherData())
        label = Language::kOtherEmail();
    else
        label = QStringLiteral("main");
    c.eMailAddresses.append(eMailAddress(label, valueText(line)));
}

void readPhoto(Contact& c, const cvCardLine& line, QByteArrayView)
{
    // The raw text after the colon: folded data lines are already joined, and Base64 is
    // decoded exactly once whatever the label says about its encoding.
    const QByteArrayView whole(line.completeString());
    const qsizetype colon = whole.indexOf(':');
    const QByteArrayView value = trimmed(colon < 0 ? QByteArrayView() : whole.sliced(colon + 1));
    if (startsWithIgnoringCase(value, "data:")) {
        const qsizetype comma = value.indexOf(',');
        if (comma < 0)
            return;
        const QByteArrayView header = value.first(comma);
        const QByteArrayView data = value.sliced(comma + 1);
        c.photoBinaryString = containsIgnoringCase(header, ";base64")
            ? decodeBase64(data)
            : QByteArray::fromPercentEncoding(data.toByteArray());
        return;
    }
    // A link (http:, file:, cid: ...) names the photo rather than holding it.
    if (value.contains(':'))
        return;
    c.photoBinaryString = decodeBase64(value);
}

using HandlerFunction = void (*)(Contact&, const cvCardLine&, QByteArrayView);

struct Row {
    QByteArrayView name;
    bool anyGroup; // also matches "<group>.NAME"
    HandlerFunction handle;
};

// Properties the program reads; every other line is ignored.
const Row kRows[] = {
    { "PHOTO", false, readPhoto },
    { "N", false, readName },
    { "BDAY", false, readBirthday },
    { "ORG", false, readOrganisation },
    { "TITLE", false, readJobTitle },
    { "ROLE", false, readJobTitle },
    { "NOTE", false, readNote },
    { "UID", false, readUid },
    { "URL", false, readUrl },
    { "ADR", true, readAddress },
    { "TEL", true, readPhone },
    { "EMAIL", true, readEmail },
};

HandlerFunction handlerFor(QByteArrayView identifier)
{
    const qsizetype dot = identifier.lastIndexOf('.');
    const QByteArrayView ungrouped = dot < 0 ? identifier : identifier.sliced(dot + 1);
    for (const Row& row : kRows) {
        if (equalsIgnoringCase(identifier, row.name))
            return row.handle;
        if (row.anyGroup && dot >= 0 && equalsIgnoringCase(ungrouped, row.name))
            return row.handle;
    }
    return nullptr;
}

} // namespace

void vCardCardParser::handleLine(QByteArrayView rawLine)
{
    const QByteArrayView line = trimmed(rawLine);
    // Look the property up before building the content line, so ignored lines cost little.
    qsizetype end = 0;
    while (end < line.size() && line[end] != ';' && line[end] != ':')
        ++end;
    const HandlerFunction handle = handlerFor(trimmed(line.first(end)));
    if (!handle)
        return;
    const cvCardLine contentLine(line);
    handle(mContact, contentLine, line);
}

void vCardCardParser::parseCard(Contact& contact, QByteArrayView cardBytes)
{
    vCardCardParser parser(contact);
    vCardLineReader lines(cardBytes);
    QByteArrayView line;
    while (lines.next(line)) {
        if (startsWithIgnoringCase(line, "END:VCARD"))
            break;
        parser.handleLine(line);
    }
}
