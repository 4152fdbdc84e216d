#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

class vCardTextArena;

// Values that recur from card to card (company, department, job title, the parts of an
// address) are made once and shared between the contacts of a file: implicit sharing makes
// the copies free, so a file of one company's contacts holds each city and country once
// instead of once per card.
//
// The table forgets: each hash has two slots that keep the texts last used with it, so a
// look-up costs one hash and at most two comparisons, and the table never grows with the file.
class vCardSharedTexts
{
public:
    // The text of a value given as UTF-8 bytes with escapes still in (as unescapeUtf8 reads
    // them). Short values are shared, whatever letters and escapes they hold (a city with an
    // umlaut recurs as often as one without); longer ones are made anew, in arena.
    QString text(QByteArrayView value, vCardTextArena& arena);

private:
    // The shared text of value; null when value is not one to share.
    QString shared(QByteArrayView value);

    struct Slot {
        QByteArray value; // as read, escapes in
        QString text;
    };
    static constexpr qsizetype kSets = 256;
    static constexpr qsizetype kLongest = 48; // longer values seldom recur
    Slot mSlots[2 * kSets];
};
