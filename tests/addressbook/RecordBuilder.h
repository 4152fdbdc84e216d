/*
 * Helpers for tests that build platform contact records and their labelled list entries, and that
 * turn a Contact into lines that can be compared. A test makes a record with record(), fills its
 * lists with entry() wrapped around text(), phone() or other values, and presets a Contact with
 * presetTexts(). It then runs the conversion and compares fields or state() lists, so any field
 * still reading "old" shows that nothing was written to it.
 */
#pragma once

#include "contact/Contact.h"
#include "platform/contacts/CNMutableContact.h"
#include "platform/contacts/CNPhoneNumber.h"

#include <QMetaType>
#include <QStringList>
#include <memory>

// Registering the list type lets QTest data tables carry whole entry lists as one column.
Q_DECLARE_METATYPE(CNLabeledValueList)

namespace RecordBuilder
{

// The default, empty Variant gives an entry with a label but no value, which tests use for the
// valueless case.
inline CNLabeledValuePtr entry(const QString& label, CNLabeledValue::Variant value = {})
{
    return std::make_shared<CNLabeledValue>(label, std::move(value));
}

inline CNLabeledValue::Variant text(const char* value)
{
    return QString::fromUtf8(value);
}

inline std::shared_ptr<NSObject> phone(const QString& number)
{
    return std::make_shared<CNPhoneNumber>(number);
}

// By default the record carries every list key, so each list can be set and read back; passing
// fewer keys gives a record that lacks those lists.
inline CNMutableContactPtr record(const QStringList& keys = CNContact::allListKeys())
{
    return std::make_shared<CNMutableContact>(keys);
}

// What the constructor may write, one line per property, for comparing whole contacts.
inline QStringList state(const Contact& c)
{
    // The photo becomes hex text when present and a marker when absent, so an empty photo ("") and
    // a missing one give different lines.
    QStringList out { c.uid, c.firstName, c.lastName, c.jobtitle, c.businessName, c.compartment,
        c.homeStreet, c.homeZip, c.homeCity, c.homeProvince, c.homeCountry, c.businessStreet,
        c.businessZip, c.businessCity, c.businessProvince, c.businessCountry, c.notes,
        QString::number(c.birthdateDay), QString::number(c.birthdateMonth),
        QString::number(c.birthdateYear), c.birthdate, c.rare().facebookURL, c.rare().LinkedInURL,
        c.rare().twitterURL, c.rare().XINGURL, c.homePage, c.businessURL, c.rare().skypeAddress,
        c.photoBinaryString ? QString::fromLatin1(c.photoBinaryString->toHex())
                            : QStringLiteral("<no photo>") };
    // Lists add one line per entry after the fixed lines, so the order and the number of entries
    // both take part in the comparison.
    for (const eMailAddress& mail : c.eMailAddresses)
        out << QStringLiteral("mail %1=%2").arg(mail.label, mail.address);
    for (const phoneNumber& phone : c.phoneNumbers)
        out << QStringLiteral("phone %1=%2").arg(phone.label, phone.number);
    return out;
}

// Every text property the constructor may write set to "old", so a test sees what changed.
inline void presetTexts(Contact& c)
{
    // The rare fields are reached through rareForWriting() here because they are assigned through
    // these pointers; state() only reads them through rare().
    for (QString* field : { &c.uid, &c.firstName, &c.lastName, &c.jobtitle, &c.businessName,
             &c.compartment, &c.homeStreet, &c.homeZip, &c.homeCity, &c.homeProvince,
             &c.homeCountry, &c.businessStreet, &c.businessZip, &c.businessCity,
             &c.businessProvince, &c.businessCountry, &c.notes, &c.birthdate,
             &c.rareForWriting().facebookURL, &c.rareForWriting().LinkedInURL,
             &c.rareForWriting().twitterURL, &c.rareForWriting().XINGURL, &c.homePage,
             &c.businessURL, &c.rareForWriting().skypeAddress })
        *field = QStringLiteral("old");
}

} // namespace RecordBuilder
