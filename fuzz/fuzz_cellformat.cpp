// Workbook cell values shown as the grid shows them: numbers of every kind (negative, huge,
// tiny, NaN and infinities, which the readers can produce, date serials) under a built-in
// number format or a code from the input, in a few locales, and error codes. Nothing may
// crash; a text stays within a bound set by its code; the same value and code give the same
// text twice; General keeps every digit of a whole number below 10^15.
//
// Input: [locale][flags][format] then values.
//   flags: bit 0 the 1904 date system. format: below 0xC0 built-in id format % 64 (ids from
//   50 have no code of their own); otherwise a code as FuzzBytes::text(96) reads it.
//   Each value: [kind] then its bytes, as value() below reads it.
#include "FuzzBytes.h"
#include "FuzzCheck.h"
#include "import/ExcelSheetExtensions.h"
#include "platform/xl/DateSerial.h"
#include "platform/xl/NumberFormat.h"

#include <QLocale>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>

namespace cellformat
{

// Ways of writing numbers that differ most: digits, separators, signs and calendars.
const char* const kLocales[]
    = { "C", "en_US", "de_DE", "fr_FR", "ja_JP", "ar_EG", "hi_IN", "fa_IR", "de_CH", "sv_SE" };

double value(FuzzBytes& in)
{
    const uint8_t kind = in.byte();
    switch (kind % 6) {
    case 0: { // any bit pattern: subnormals, NaN payloads, infinities
        const uint64_t bits = uint64_t(in.u32()) | (uint64_t(in.u32()) << 32);
        double x;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    case 1: { // a whole number of up to 16 digits, as phone and customer numbers are
        const int64_t magnitude
            = int64_t((uint64_t(in.u32()) | (uint64_t(in.u16()) << 32)) % 10'000'000'000'000'000);
        return double(kind & 0x80 ? -magnitude : magnitude);
    }
    case 2: { // a decimal with up to nine places
        const double whole = double(int32_t(in.u32()));
        return whole / std::pow(10.0, in.byte() % 10);
    }
    case 3: // a date serial with a time of day, up to the last day a workbook holds
        return double(in.u32() % 2'958'466) + double(in.u16()) / 65536.0;
    case 4: { // a power of ten, near the ends of what a double holds
        const int exponent = int(in.byte()) * 3 - 384;
        return (kind & 0x80 ? -1.0 : 1.0) * std::pow(10.0, exponent);
    }
    default: {
        static const double kEdges[] = { 0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
            std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
            std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
            std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
            999'999'999'999'999.0, 1e15, 0.5, -0.5, 0.0001, 0.00009999, 1e11, 99'999'999'999.5,
            60.0, 59.99999, 2'958'465.99999, 2'958'466.0, 1.0 / 3.0 };
        return kEdges[in.byte() % (sizeof kEdges / sizeof kEdges[0])];
    }
    }
}

// The digits of a text, whatever script writes them.
QString digitsOf(const QString& text)
{
    QString digits;
    for (const QChar c : text)
        if (c.digitValue() >= 0)
            digits += QChar(u'0' + c.digitValue());
    return digits;
}

// A bound no text of code may pass: the longest number a double writes out in full (309
// digits, with a group separator to every three), and the code's own literals repeated at
// most a few times over.
qsizetype boundFor(const QString& code)
{
    return 1024 + 8 * code.size();
}

} // namespace cellformat

inline int fuzzCellFormat(const uint8_t* data, size_t size)
{
    using namespace cellformat;
    FuzzBytes in(data, size);
    const uint8_t localeByte = in.byte();
    const QLocale locale(QString::fromLatin1(kLocales[localeByte % std::size(kLocales)]));
    QLocale::setDefault(locale);
    const bool date1904 = in.flag();
    const uint8_t formatByte = in.byte();
    QString code;
    bool isDate = false;
    if (formatByte < 0xC0) {
        const int id = formatByte % 64;
        code = xl::builtinFormatCode(id);
        isDate = xl::isBuiltinDateFormat(id);
    } else {
        code = in.text(96);
        isDate = xl::isDateFormatCode(code);
    }
    const xl::NumberFormat format(code);

    for (int n = 0; n < 8 && !in.atEnd(); ++n) {
        const double x = value(in);
        const QString text = ExcelSheetExtensions::numberText(x, format, isDate, date1904);
        auto detail = [&] {
            return QStringLiteral("%1 in %2 as \"%3\": ")
                       .arg(QString::number(x, 'g', 17), locale.name(), fuzzVisible(code))
                + fuzzVisible(text.left(300));
        };
        fuzzRequire(text.size() <= boundFor(code), "a cell text is longer than its code allows",
            [&] { return QString::number(text.size()) + u' ' + detail(); });
        // The same value again, and under the same code read afresh.
        fuzzRequire(ExcelSheetExtensions::numberText(x, format, isDate, date1904) == text,
            "a format gives another text the second time", detail);
        const xl::NumberFormat again(code);
        fuzzRequire(ExcelSheetExtensions::numberText(x, again, isDate, date1904) == text,
            "the same code read twice gives two texts", detail);

        if (std::isfinite(x) && x == std::trunc(x) && std::fabs(x) < 1e15) {
            const QString whole = QString::number(qint64(x));
            const QString general = xl::formatGeneral(x, QLocale::c());
            fuzzRequire(general == whole, "General loses digits of a whole number",
                [&] { return whole + QStringLiteral(" -> ") + general; });
            if (code.isEmpty()
                || code.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0) {
                const QString shown = isDate ? xl::formatGeneral(x, locale) : text;
                fuzzRequire(digitsOf(shown) == digitsOf(whole),
                    "General in the user's locale loses digits of a whole number", detail);
            }
        }
    }

    const int errorCode = int(int8_t(in.byte()));
    const QString error = ExcelSheetExtensions::errorText(errorCode);
    fuzzRequire(error.isEmpty() || error.startsWith(QLatin1String("Error: ")),
        "an error code shows as something else", [&] { return error; });
    return 0;
}

#ifndef TOLVANE_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzCellFormat(data, size);
}
#endif
