#pragma once

#include "platform/text/TextEncoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The label of a vCard content line: everything before its first ":" (property name with an
// optional group prefix, then ";"-separated parameters). Taken apart once, when constructed.
class cvCardLabel
{
public:
    // The label as UTF-8 bytes, exactly as found (not trimmed).
    explicit cvCardLabel(QByteArrayView label);
    explicit cvCardLabel(const char* label)
        : cvCardLabel(QByteArrayView(label))
    {
    }
    explicit cvCardLabel(const QString& label);
    // Shares label's bytes instead of copying them; a raw-data array must outlive the label.
    explicit cvCardLabel(const QByteArray& label);

    // The encoding named by the last CHARSET= parameter; null when none or unknown.
    TextEncoding GetCurEncoding() const { return mTextEncoding; }
    // The first ";"-separated part: property name with its group prefix, case as written.
    QString Identifier() const;
    QByteArrayView identifierBytes() const
    {
        return QByteArrayView(mCompleteString).first(mIdentifierLength);
    }
    QByteArrayView completeString() const { return mCompleteString; }

    // Work, home and other tests of the label. Besides the classic substring forms ("work;",
    // "=WORK", "home;", "=home", "other") a TYPE word counts wherever it stands, so a bare
    // parameter at the end (TEL;WORK) or a later word of a list (TYPE=VOICE,WORK) is seen too.
    bool ContainsWork() const;
    bool ContainsHome() const;
    bool ContainsOther() const;

    // True when word is one of the label's TYPE words: a bare parameter (2.1 style) or an item
    // of a TYPE= list, quotes stripped, letter case ignored.
    bool hasTypeWord(QByteArrayView word) const;

    // The value of the first parameter of that name (letter case ignored), quotes stripped;
    // empty when the label has none.
    QByteArrayView parameterValue(QByteArrayView name) const;

    // ENCODING=BASE64 or ENCODING=b, or the bare 2.1 word BASE64.
    bool isBase64Encoded() const { return mISB64Encoded; }
    // ENCODING=QUOTED-PRINTABLE, or the bare 2.1 word QUOTED-PRINTABLE.
    bool isQuotedPrintableEncoded() const { return mIsQuotedPrintableEncoded; }

private:
    void parse();
    // The answers of the work, home and other tests and of the TYPE words the card parser
    // asks for, found in one pass on first use (a phone line asks up to eight questions).
    enum Mark : quint16 {
        kWorkText = 1, // "work;" or "=WORK"
        kHomeText = 2, // "home;" or "=home"
        kOtherText = 4, // "other" anywhere
        kWorkWord = 8,
        kHomeWord = 16,
        kOtherWord = 32,
        kFaxWord = 64,
        kCellWord = 128,
        kMarksFound = 0x8000,
    };
    quint16 marks() const;
    static quint16 substringMarksAt(const char* data, qsizetype size, qsizetype i);
    static quint16 wordMark(QByteArrayView word);
    bool scanTypeWords(QByteArrayView word) const;

    QByteArray mCompleteString;
    TextEncoding mTextEncoding;
    qsizetype mIdentifierLength = 0;
    bool mISB64Encoded = false;
    bool mIsQuotedPrintableEncoded = false;
    mutable quint16 mMarks = 0;
};
