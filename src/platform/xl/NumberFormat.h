#pragma once

#include "platform/xl/DateSerial.h"

#include <QLocale>
#include <QString>
#include <memory>
#include <vector>

namespace xl
{

// The code of a built-in number format id (0 to 49, as Excel numbers them for English);
// "" for an id without a fixed code (the East Asian date formats, and every id from 50 up).
QString builtinFormatCode(int id);

// A number as Excel's General format shows it: at most eleven characters of digits and
// point, so ten or eleven significant digits; exponent form (six significant digits) below
// 0.0001 and from 10^11 on. Whole numbers below 10^15 keep every digit: they are often
// phone or customer numbers, which an exponent would lose.
QString formatGeneral(double value, const QLocale& locale);

// A spreadsheet number format, read once and then applied to many values: sections
// "pos;neg;zero", the placeholders 0 # ?, decimal point, "," grouping (and each "," after the
// last placeholder of the whole part or of the decimals dividing by 1000), %, E+00, fractions
// (# ?/?, ?/8), General, quoted literals, backslash escapes, "_x" as a space, "*x" dropped,
// [$€-407] as its currency text, other bracket sections dropped. A number shows its first 15
// significant digits, the places after them as zeros. Decimal point and group separator come
// from the locale. A date or time code is told by dateKind(); its sections are not for numbers.
class NumberFormat
{
public:
    explicit NumberFormat(const QString& code);
    ~NumberFormat();
    NumberFormat(const NumberFormat&) = delete;
    NumberFormat& operator=(const NumberFormat&) = delete;

    const QString& code() const { return mCode; }
    // Of the first section.
    DateKind dateKind() const { return mDateKind; }
    bool showsSeconds() const { return mShowsSeconds; }
    // Of the section that shows value: positive, negative, zero as usual, or by the sections'
    // conditions ("[=0]?;[<4.17][hh]:mm:ss;[hh]:mm") where the code has them.
    DateKind dateKind(double value) const;
    bool showsSeconds(double value) const;
    QString sectionCode(double value) const;
    // Whether value shows as a date or time: by its section, and for a cell declared a date
    // (declaredDate) also when no section of the code is one for dates.
    bool showsDate(double value, bool declaredDate) const;
    QString format(double value, const QLocale& locale) const;

    struct Section;

private:
    // The section for value; minus tells whether it needs a minus in front. Null when no
    // section takes the value.
    const Section* sectionFor(double value, bool* minus) const;

    QString mCode;
    DateKind mDateKind;
    bool mShowsSeconds;
    std::vector<std::unique_ptr<Section>> mSections;
    std::vector<const Section*> mNumberSections;
    bool mHasDateSection = false;
    bool mHasConditions = false;
};

// The value formatted with a pattern; a convenience for a pattern used once.
QString formatNumber(double value, const QString& pattern, const QLocale& locale);

} // namespace xl
