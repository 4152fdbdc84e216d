// Arbitrary cell texts written into every field of a contact (the photo address excepted: it
// would go to the network) and read back, and through the shared date reader in a few
// locales: nothing may crash or hang.
#include "app/DateReader.h"
#include "contact/Contact.h"

#include <QLocale>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Contact contact;
    for (qint64 value = -1; value <= 52; ++value) {
        const auto field = static_cast<eNums::eFieldName>(value);
        if (field == eNums::eFieldName::pictureURL)
            continue;
        contact.setFieldValue(field, text);
    }
    for (qint64 value = -1; value <= 52; ++value)
        (void)fieldValueToText(contact.getFieldValue(static_cast<eNums::eFieldName>(value)));
    (void)contact.writeToCSV();
    (void)contact.Photo();
    (void)contact.PhotoScaled(16);
    for (const char* name : { "en_US", "de_DE", "C", "ja_JP" }) {
        const QLocale locale(QString::fromLatin1(name));
        (void)DateReader::read(text, DateReader::TimePart::Read, locale);
        (void)DateReader::readTime(text, locale);
    }
    (void)eNums::geteFieldNameForUserFriendlyString(text);
    return 0;
}
