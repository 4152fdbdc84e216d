#include "vcard/cvCardLine.h"

#include "app/Language.h"
#include "vcard/vCardDecoding.h"
#include "vcard/vCardFileCharset.h"
#include "vcard/vCardLineText.h"

#include <QStringDecoder>

using namespace vCardDecoding;

namespace
{

// A value's last ";" is an empty trailing component, unless an odd run of backslashes makes
// it an escaped character of the value itself.
QByteArrayView withoutTrailingSeparator(QByteArrayView value)
{
    if (value.isEmpty() || value.back() != ';')
        return value;
    qsizetype backslashes = 0;
    for (qsizetype i = value.size() - 2; i >= 0 && value[i] == '\\'; --i)
        ++backslashes;
    return backslashes % 2 ? value : value.chopped(1);
}

} // namespace

// The label as a slice of the line's own bytes: the slice's data lives in the line's array,
// which every copy of the line shares, so no bytes are copied per line.
QByteArray cvCardLine::labelOf(const QByteArray& line, qsizetype colon)
{
    const QByteArrayView whole(line);
    const QByteArrayView label = trimmed(colon < 0 ? whole : whole.first(colon));
    return QByteArray::fromRawData(label.data(), label.size());
}

cvCardLine::cvCardLine(QByteArrayView line)
    : cvCardLine(line.toByteArray())
{
}

cvCardLine::cvCardLine(const QByteArray& line)
    : mCompleteString(line)
    , mColon(labelColon(line))
    , mvCardLabel(labelOf(mCompleteString, mColon))
{
    parse();
}

cvCardLine::cvCardLine(const QString& line)
    : cvCardLine(line.toUtf8())
{
}

void cvCardLine::parse()
{
    if (mColon < 0)
        return;
    const QByteArrayView value
        = withoutTrailingSeparator(QByteArrayView(mCompleteString).sliced(mColon + 1));
    mCurValue = QByteArray::fromRawData(value.data(), value.size());
    // Transfer encodings are undone on first use, so a line whose value is never read (or is
    // read raw, like a photo) is not decoded for nothing.
    mValueDecoded = !mvCardLabel.isBase64Encoded() && !mvCardLabel.isQuotedPrintableEncoded();
}

QByteArrayView cvCardLine::valueBytes() const
{
    if (!mValueDecoded) {
        mCurValue = mvCardLabel.isBase64Encoded() ? decodeBase64(mCurValue)
                                                  : decodeQuotedPrintable(mCurValue);
        mValueDecoded = true;
    }
    return mCurValue;
}

QString cvCardLine::Value(vCardFileCharset* undeclared) const
{
    const TextEncoding encoding = mvCardLabel.GetCurEncoding();
    if (!encoding.isNull())
        return encoding.decode(valueBytes());
    const QByteArrayView bytes = valueBytes();
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(bytes);
    // Many 2.1 files are written in the sender's 8-bit code page without saying so on every
    // line; reading those bytes as UTF-8 would turn every accented letter into U+FFFD for good.
    if (utf8.hasError())
        return (undeclared ? undeclared->encoding() : TextEncoding::windows1252()).decode(bytes);
    return text;
}

cvCardLine::cvCardLine(const QString& identifier, const QStringList& values,
    const QStringList& types, const QString& charsetName,
    SystemInformation::evCardFormatVersion version)
    : mvCardLabel(identifier)
    , mTypes(types)
    , mVCardVersion(version)
    , mAttributes(values)
{
    if (version == SystemInformation::evCardFormatVersion::version21)
        mTextEncodingName = charsetName;
}

QString cvCardLine::tovCardString() const
{
    QString text;
    vCardLineText::appendLine(text, mvCardLabel.Identifier(), mTypes, mAttributes, mVCardVersion);
    return text;
}

void cvCardLine::addParameter(const QString& name, const QString& value)
{
    mParameterNames.append(name);
    mParameterValues.append(value);
}

bool cvCardLine::isLabelMultiAssignable(const QString& label)
{
    const QString candidates[] = {
        Language::kBusinessEmail(),
        Language::kOtherEmail(),
        Language::kHomeEmail(),
        Language::kMobile(),
        Language::kHomePhone(),
        Language::kBusinessPhone(),
        Language::kOtherPhone(),
    };
    for (const QString& candidate : candidates)
        if (label.compare(candidate, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
