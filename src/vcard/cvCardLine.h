#pragma once

#include "app/SystemInformation.h"
#include "vcard/cvCardLabel.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

// One vCard content line, label ":" value, in either direction:
//  - read from a card: the label is taken apart and the value decoded (Base64 or
//    quoted-printable as the label says); the value stays bytes until Value() reads it in the
//    label's CHARSET, else as UTF-8;
//  - built for output from an identifier, values and TYPE words, and rendered with escaped
//    values by tovCardString().
class vCardFileCharset;

class cvCardLine
{
public:
    // Parses one content line given as bytes (UTF-8 unless the line names a CHARSET).
    explicit cvCardLine(QByteArrayView line);
    // The same, sharing line's bytes instead of copying them (the parser hands over raw-data
    // arrays over the file's bytes, which must then outlive the line).
    explicit cvCardLine(const QByteArray& line);
    explicit cvCardLine(const char* line)
        : cvCardLine(QByteArrayView(line))
    {
    }
    explicit cvCardLine(const QString& line);

    // Builds a line for output. charsetName is kept for 2.1 only and never rendered.
    cvCardLine(const QString& identifier, const QStringList& values, const QStringList& types,
        const QString& charsetName, SystemInformation::evCardFormatVersion version);

    // The label's first ";"-part, group prefix kept ("item1.EMAIL").
    QString Identifier() const { return mvCardLabel.Identifier(); }
    bool IsWorkData() const { return mvCardLabel.ContainsWork(); }
    bool IsHomeData() const { return mvCardLabel.ContainsHome(); }
    bool IsOtherData() const { return mvCardLabel.ContainsOther(); }
    const cvCardLabel& label() const { return mvCardLabel; }

    // The decoded value as text: its bytes read in the label's CHARSET, else as UTF-8, else (8-bit
    // text that names no CHARSET) in the code page of the file's undeclared text, windows-1252
    // without one. No escape is undone here. Empty for a built line.
    QString Value(vCardFileCharset* undeclared = nullptr) const;
    // The decoded value's bytes, before any charset is applied; valid while the line lives.
    QByteArrayView valueBytes() const;
    // The whole line as given to the parsing constructor; valid while the line lives.
    QByteArrayView completeString() const { return mCompleteString; }

    // The rendered line, without a line end: identifier, the TYPE words (2.1: ";"-joined bare
    // words; later versions: "TYPE=" and ","-joined), ":", the values escaped and ";"-joined
    // (GEO values as they are).
    QString tovCardString() const;
    // Records a parameter pair. The pairs are kept for the caller but not rendered.
    void addParameter(const QString& name, const QString& value);
    const QStringList& parameterNames() const { return mParameterNames; }
    const QStringList& parameterValues() const { return mParameterValues; }

    // True for the labels of the phone and e-mail fields a grid may assign to several columns:
    // business/other/home email, mobile, home/business/other phone (letter case ignored).
    static bool isLabelMultiAssignable(const QString& label);

private:
    static QByteArray labelOf(const QByteArray& line, qsizetype colon);
    void parse();

    QByteArray mCompleteString;
    qsizetype mColon = -1; // the colon that ends the label
    cvCardLabel mvCardLabel;
    mutable QByteArray mCurValue;
    mutable bool mValueDecoded = true;
    QString mTextEncodingName;
    QStringList mTypes;
    QStringList mParameterNames;
    QStringList mParameterValues;
    SystemInformation::evCardFormatVersion mVCardVersion
        = SystemInformation::evCardFormatVersion::version21;
    QStringList mAttributes;
};
