#include "vcard/vCardBirthdateText.h"

#include "app/DateReader.h"

namespace
{

void appendNumber(QString& out, int value, int width)
{
    char16_t digits[8];
    int start = 8;
    do {
        digits[--start] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0 && start > 0);
    while (8 - start < width)
        digits[--start] = u'0';
    out.append(QStringView(digits + start, 8 - start));
}

qsizetype runLength(const QString& text, qsizetype at)
{
    qsizetype end = at + 1;
    while (end < text.size() && text[end] == text[at])
        ++end;
    return end - at;
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

void vCardBirthdateText::prepare()
{
    mPrepared = true;
    mLocale = QLocale();
    // Short formats often carry a two-digit year; a birth date needs all four.
    mFormat = DateReader::shortDateForm(mLocale);
    mByTokens = mLocale.zeroDigit() == QLatin1String("0") && takeTokens();
    if (!mByTokens)
        return;
    for (int month = 1; month <= 12; ++month)
        mMonthNames[month - 1] = mLocale.toString(QDate(2000, month, 1), u"MMM");
    // A writer reads the text back with the tolerant date reader, which does not take every
    // locale's form ("17.5.1980." of Bosnian); a day is only kept beside texts it reads back.
    mReadsBack = true;
    for (int month = 1; month <= 12 && mReadsBack; ++month) {
        const QDate late(1987, month, month + 12);
        const QDate early(2004, month, 9);
        mReadsBack = DateReader::readDate(text(late, QTime(10, 30)), mLocale) == late
            && DateReader::readDate(text(early, QTime()), mLocale) == early;
    }
}

// Cuts the format into fields and literal text; false for anything the tokens do not cover
// (quotes, day names, long month names, two-digit years, other letters).
bool vCardBirthdateText::takeTokens()
{
    using Kind = Token::Kind;
    for (qsizetype i = 0; i < mFormat.size();) {
        const QChar c = mFormat[i];
        if (c == u'\'')
            return false;
        if (!isAsciiLetter(c)) {
            if (mTokens.isEmpty() || mTokens.back().kind != Kind::Text)
                mTokens.append({ Kind::Text, QString() });
            mTokens.back().text += c;
            ++i;
            continue;
        }
        const qsizetype run = runLength(mFormat, i);
        if (c == u'd' && run <= 2)
            mTokens.append({ run == 1 ? Kind::Day : Kind::Day2, QString() });
        else if (c == u'M' && run <= 3)
            mTokens.append({ run == 1 ? Kind::Month
                    : run == 2        ? Kind::Month2
                                      : Kind::MonthName,
                QString() });
        else if (c == u'y' && run == 4)
            mTokens.append({ Kind::Year, QString() });
        else
            return false;
        i += run;
    }
    return true;
}

bool vCardBirthdateText::readsBack(QDate date) const
{
    return mReadsBack && filledInHere(date);
}

bool vCardBirthdateText::filledInHere(QDate date) const
{
    return mByTokens && date.year() >= 1000 && date.year() <= 9999;
}

QString vCardBirthdateText::text(QDate date, QTime time)
{
    QString out;
    write(out, date, time);
    return out;
}

QStringView vCardBirthdateText::scratchText(QDate date, QTime time)
{
    mScratch.resize(0);
    write(mScratch, date, time);
    return mScratch;
}

void vCardBirthdateText::write(QString& out, QDate date, QTime time)
{
    if (!mPrepared)
        prepare();
    if (filledInHere(date)) {
        out.reserve(out.size() + mFormat.size() + 16);
        for (const Token& token : mTokens) {
            switch (token.kind) {
            case Token::Kind::Text:
                out += token.text;
                break;
            case Token::Kind::Day:
            case Token::Kind::Day2:
                appendNumber(out, date.day(), token.kind == Token::Kind::Day2 ? 2 : 1);
                break;
            case Token::Kind::Month:
            case Token::Kind::Month2:
                appendNumber(out, date.month(), token.kind == Token::Kind::Month2 ? 2 : 1);
                break;
            case Token::Kind::MonthName:
                out += mMonthNames[date.month() - 1];
                break;
            case Token::Kind::Year:
                appendNumber(out, date.year(), 4);
                break;
            }
        }
    } else {
        out += mLocale.toString(date, mFormat);
    }
    // QTime::toString writes its fields in the C locale, so the time is plain digits.
    out += u' ';
    if (time.isValid()) {
        appendNumber(out, time.hour(), 2);
        out += u':';
        appendNumber(out, time.minute(), 2);
    }
}
