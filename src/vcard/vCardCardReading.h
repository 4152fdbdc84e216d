#pragma once

// The handlers of the card parser and what they share; only the parser's own files include it.

#include "vcard/cvCardLine.h"
#include "vcard/vCardCardState.h"
#include "vcard/vCardDecoding.h"

#include <QString>
#include <QStringList>
#include <functional>

class Contact;
class vCardBirthdateText;
class vCardFileCharset;
class vCardSharedTexts;
class vCardTextArena;

namespace vCardCardReading
{

// What a handler writes to: the card's contact and state, and what the file's cards share.
struct Target {
    vCardCardState& card;
    Contact& contact;
    vCardBirthdateText& birthdates;
    vCardSharedTexts& sharedTexts;
    vCardTextArena& texts; // where the values read are kept
    vCardFileCharset* undeclared;
    // The kinds the line's group label states, for a line whose own TYPE words say nothing.
    const vCardKinds* groupKinds = nullptr;
    // Asked between the pieces of a very long value; a false answer leaves the value empty.
    const std::function<bool()>* keepGoing = nullptr;
};

// The value with its escapes undone; Trimmed: without blanks at either end.
enum class ValueEnds { AsWritten, Trimmed };
QString valueText(Target& t, const cvCardLine& line, ValueEnds ends = ValueEnds::AsWritten);
// The same for a value that often recurs from card to card; equal values share one text.
QString recurringValueText(Target& t, const cvCardLine& line);

// The ";"-separated components of a structured value, each decoded only when asked for.
class Components
{
public:
    Components(Target& t, const cvCardLine& line);
    qsizetype size() const { return mBytewise ? mBytes.size() : mTexts.size(); }
    // Component index, unescaped; empty beyond the last. For a text used on the way.
    QString operator[](qsizetype index) const;
    // The same for a text the contact keeps: made where the values read are kept.
    QString kept(qsizetype index) const;
    // The same for a component that often recurs; equal components share one text.
    QString recurring(qsizetype index, vCardSharedTexts& texts) const;
    // A text made of components, kept where the values read are kept.
    QString kept(QStringView text) const;
    // Whether component index starts with prefix (ASCII letters, any case).
    bool startsWith(qsizetype index, QLatin1StringView prefix) const;
    bool isEmpty(qsizetype index) const
    {
        return index >= size() || (mBytewise ? mBytes[index].isEmpty() : mTexts[index].isEmpty());
    }
    bool allEmpty() const;

private:
    bool mBytewise = false;
    vCardDecoding::ComponentViews mBytes;
    QStringList mTexts;
    vCardTextArena& mArena;
};

// Adds a value the contact has no field left for as a custom field under name ("name 2",
// "name 3" ... when the name is taken). Empty values add nothing.
void addCustomField(Target& t, const QString& name, const QString& value);

// Sets field to value; an earlier, different value is kept as a custom field under name.
void replaceField(Target& t, QString& field, QString value, const QString& name);

// The property name of a line without its group prefix.
QByteArrayView ungroupedName(const cvCardLine& line);

using Handler = void (*)(Target&, const cvCardLine&, QByteArrayView trimmedLine);
// Whether a grouped line's own TYPE words leave its kind open, so that its group's label
// decides it.
using KindOpen = bool (*)(const cvCardLine&, QByteArrayView trimmedLine);

// Names, organisation, dates, notes and the other single values.
void readName(Target&, const cvCardLine&, QByteArrayView);
void readFullName(Target&, const cvCardLine&, QByteArrayView);
void readOrganisation(Target&, const cvCardLine&, QByteArrayView);
void readTitle(Target&, const cvCardLine&, QByteArrayView);
void readRole(Target&, const cvCardLine&, QByteArrayView);
void readNote(Target&, const cvCardLine&, QByteArrayView);
void readUid(Target&, const cvCardLine&, QByteArrayView);
void readBirthday(Target&, const cvCardLine&, QByteArrayView);
void readCategories(Target&, const cvCardLine&, QByteArrayView);
void readGeo(Target&, const cvCardLine&, QByteArrayView);
void readGender(Target&, const cvCardLine&, QByteArrayView);
void readPhoto(Target&, const cvCardLine&, QByteArrayView);
void readMessaging(Target&, const cvCardLine&, QByteArrayView);
void readSkype(Target&, const cvCardLine&, QByteArrayView);
void readSocialProfile(Target&, const cvCardLine&, QByteArrayView);
void readGroupLabel(Target&, const cvCardLine&, QByteArrayView);
void readOther(Target&, const cvCardLine&, QByteArrayView);
// Completes the name from FN when N gave none.
void finishName(vCardCardState& card, vCardFileCharset* undeclared);

// Phones, e-mails, web pages and addresses, whose kind a group label may state.
void readPhone(Target&, const cvCardLine&, QByteArrayView);
void readEmail(Target&, const cvCardLine&, QByteArrayView);
void readUrl(Target&, const cvCardLine&, QByteArrayView);
void readAddress(Target&, const cvCardLine&, QByteArrayView);
void readAddressLabel(Target&, const cvCardLine&, QByteArrayView);
bool phoneKindOpen(const cvCardLine&, QByteArrayView);
bool eMailKindOpen(const cvCardLine&, QByteArrayView);
bool placeKindOpen(const cvCardLine&, QByteArrayView);
// Gives an address that has no parts its LABEL text.
void finishAddresses(vCardCardState& card);

} // namespace vCardCardReading
