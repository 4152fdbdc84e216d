#pragma once

namespace xl
{

// A cell format of a workbook; only its number format matters to the program.
class Format
{
public:
    Format(int numFormat, bool isDate)
        : mNumFormat(numFormat)
        , mIsDate(isDate)
    {
    }

    // Built-in ids below 164, the workbook's own formats from 164 up.
    int numFormat() const { return mNumFormat; }
    // Whether the format can show a date: a built-in date format, or a code with a date or
    // time in some section (which one a value gets decides for that value).
    bool isDate() const { return mIsDate; }

private:
    int mNumFormat;
    bool mIsDate;
};

} // namespace xl
