#include "vcard/vCardLineText.h"

namespace vCardLineText
{

namespace
{

// Appends value with the characters isSpecial picks escaped; runs of other characters are
// appended in one piece, so a value with nothing to escape is one append.
template <typename IsSpecial>
void appendWith(QString& out, QStringView value, IsSpecial isSpecial, bool escapeSeparators)
{
    const char16_t* const data = value.utf16();
    const qsizetype n = value.size();
    qsizetype plainStart = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = data[i];
        if (!isSpecial(u))
            continue;
        out.append(QStringView(data + plainStart, i - plainStart));
        switch (u) {
        case u'\r':
            // CR LF, a lone CR and a lone LF each become one escaped line end.
            if (i + 1 < n && data[i + 1] == u'\n')
                ++i;
            out += QLatin1String("\\n");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        default:
            if (escapeSeparators) {
                out += u'\\';
                out += QChar(u);
            }
            break;
        }
        plainStart = i + 1;
    }
    out.append(QStringView(data + plainStart, n - plainStart));
}

} // namespace

void appendEscaped(QString& out, QStringView value)
{
    // One bit per ASCII character that is escaped: "\", ",", ";", CR and LF.
    static constexpr quint64 kLow = 1ull << '\n' | 1ull << '\r' | 1ull << ',' | 1ull << ';';
    static constexpr quint64 kHigh = 1ull << ('\\' - 64);
    appendWith(
        out, value,
        [](char16_t u) { return u < 64 ? (kLow >> u) & 1 : u < 128 && (kHigh >> (u - 64)) & 1; },
        true);
}

void appendWithEscapedLineEnds(QString& out, QStringView value)
{
    appendWith(
        out, value, [](char16_t u) { return u == u'\r' || u == u'\n'; }, false);
}

bool isVerbatim(QStringView identifier)
{
    return identifier.compare(QLatin1String("GEO"), Qt::CaseInsensitive) == 0;
}

} // namespace vCardLineText
