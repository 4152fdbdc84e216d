#include "vcard/cvCardLabel.h"

#include "vcard/vCardDecoding.h"

using namespace vCardDecoding;

namespace
{

QByteArrayView unquoted(QByteArrayView text)
{
    text = trimmed(text);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = trimmed(text.sliced(1, text.size() - 2));
    else if (text.size() == 1 && text.front() == '"')
        return {};
    return text;
}

QByteArrayView afterLastEquals(QByteArrayView part)
{
    const qsizetype eq = part.lastIndexOf('=');
    return eq < 0 ? part : part.sliced(eq + 1);
}

// Calls f(part) for every ";"-separated part after the first; stops when f returns true.
template <typename F> bool anyParameter(QByteArrayView label, F f)
{
    qsizetype start = label.indexOf(';');
    while (start >= 0) {
        const qsizetype next = label.indexOf(';', start + 1);
        const QByteArrayView part
            = next < 0 ? label.sliced(start + 1) : label.sliced(start + 1, next - start - 1);
        if (f(part))
            return true;
        start = next;
    }
    return false;
}

} // namespace

cvCardLabel::cvCardLabel(QByteArrayView label)
    : mCompleteString(label.toByteArray())
{
    parse();
}

cvCardLabel::cvCardLabel(const QByteArray& label)
    : mCompleteString(label)
{
    parse();
}

cvCardLabel::cvCardLabel(const QString& label)
    : mCompleteString(label.toUtf8())
{
    parse();
}

void cvCardLabel::parse()
{
    const QByteArrayView label(mCompleteString);
    const qsizetype semicolon = label.indexOf(';');
    mIdentifierLength = semicolon < 0 ? label.size() : semicolon;

    qsizetype start = 0;
    bool first = true;
    while (start <= label.size()) {
        qsizetype end = label.indexOf(';', start);
        if (end < 0)
            end = label.size();
        const QByteArrayView part = label.sliced(start, end - start);
        if (startsWithIgnoringCase(part, "Charset=")) {
            // A later CHARSET wins, also when it names nothing known.
            mTextEncoding = TextEncoding::fromInternetName(
                QString::fromLatin1(unquoted(afterLastEquals(part))));
        } else if (startsWithIgnoringCase(part, "ENCODING")) {
            const QByteArrayView word = unquoted(afterLastEquals(part));
            if (equalsIgnoringCase(word, "BASE64") || equalsIgnoringCase(word, "b"))
                mISB64Encoded = true;
            else if (equalsIgnoringCase(word, "QUOTED-PRINTABLE"))
                mIsQuotedPrintableEncoded = true;
        } else if (!first) {
            // vCard 2.1 names the encoding with a bare word.
            const QByteArrayView word = unquoted(part);
            if (equalsIgnoringCase(word, "BASE64"))
                mISB64Encoded = true;
            else if (equalsIgnoringCase(word, "QUOTED-PRINTABLE"))
                mIsQuotedPrintableEncoded = true;
        }
        first = false;
        start = end + 1;
    }
}

QString cvCardLabel::Identifier() const
{
    return QString::fromUtf8(identifierBytes());
}

bool cvCardLabel::hasTypeWord(QByteArrayView word) const
{
    return anyParameter(QByteArrayView(mCompleteString), [word](QByteArrayView part) {
        const qsizetype eq = part.indexOf('=');
        if (eq < 0)
            return equalsIgnoringCase(unquoted(part), word);
        if (!equalsIgnoringCase(trimmed(part.first(eq)), "TYPE"))
            return false;
        QByteArrayView list = unquoted(part.sliced(eq + 1));
        while (true) {
            const qsizetype comma = list.indexOf(',');
            const QByteArrayView item = comma < 0 ? list : list.first(comma);
            if (equalsIgnoringCase(unquoted(item), word))
                return true;
            if (comma < 0)
                return false;
            list = list.sliced(comma + 1);
        }
    });
}

bool cvCardLabel::ContainsWork() const
{
    return containsIgnoringCase(mCompleteString, "work;")
        || containsIgnoringCase(mCompleteString, "=WORK") || hasTypeWord("WORK");
}

bool cvCardLabel::ContainsHome() const
{
    return containsIgnoringCase(mCompleteString, "home;")
        || containsIgnoringCase(mCompleteString, "=home") || hasTypeWord("HOME");
}

bool cvCardLabel::ContainsOther() const
{
    // "other" anywhere, inside longer words too (X-OTHERNAME).
    return containsIgnoringCase(mCompleteString, "other");
}
