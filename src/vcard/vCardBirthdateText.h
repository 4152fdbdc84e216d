#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTime>

// Birth dates as read from cards and shown in the grid: the user's short date format with a
// four-digit year, a blank, then the time as HH:mm.
//
// The locale and its format are taken at the first date and kept for the object's life (one
// file), so every date of a file takes the same format. Formats made only of day, month and
// four-digit year fields (numbers in ASCII digits, short month names) are filled in here;
// any other format is left to QLocale, which gives the same text more slowly.
class vCardBirthdateText
{
public:
    // The text of date and time, kept for the next call and valid until then.
    QStringView scratchText(QDate date, QTime time);
    // Whether the text of date reads back as that very day in the locale it was made in: for
    // the formats filled in here, with a four-digit year, that the date reader takes.
    bool readsBack(QDate date) const;
    // The locale the texts are written in (taken at the first text).
    const QLocale& locale() const { return mLocale; }

private:
    QString text(QDate date, QTime time);
    void prepare();
    void write(QString& out, QDate date, QTime time);
    bool takeTokens();
    bool filledInHere(QDate date) const;

    struct Token {
        enum class Kind : quint8 { Text, Day, Day2, Month, Month2, MonthName, Year };
        Kind kind;
        QString text; // Text only
    };

    bool mPrepared = false;
    bool mByTokens = false;
    bool mReadsBack = false;
    QLocale mLocale;
    QString mFormat;
    QList<Token> mTokens;
    QString mMonthNames[12];
    QString mScratch;
};
