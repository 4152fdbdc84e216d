#include "vcard/vCardReader.h"

#include "app/Language.h"
#include "contact/Contact.h"
#include "platform/base/LineEnd.h"
#include "platform/base/UiServices.h"
#include "platform/base/Yield.h"
#include "platform/text/ByteOrderMark.h"
#include "vcard/vCardCardParser.h"
#include "vcard/vCardDecoding.h"
#include "vcard/vCardLineReader.h"

#include <QFile>
#include <QFileInfo>

namespace vCardReader
{

namespace
{

Result readUtf8(QByteArrayView bytes)
{
    Result result;
    vCardLineReader lines(bytes);
    std::shared_ptr<Contact> card;
    vCardCardParser parser;
    QByteArrayView line;
    while (lines.next(line)) {
        if (!card) {
            // Any text starts a card; lines before BEGIN:VCARD are read (and ignored) with it.
            card = std::make_shared<Contact>();
            parser.startCard(*card);
        }
        if (vCardDecoding::startsWithIgnoringCase(line, "END:VCARD")) {
            parser.finishCard();
            result.contacts.append(std::move(card));
            card.reset();
            yield();
            continue;
        }
        parser.handleLine(line);
    }
    if (card)
        result.failure = QStringLiteral("The last card has no END:VCARD line.");
    return result;
}

} // namespace

Result readBytes(QByteArrayView fileBytes)
{
    const ByteOrderMark mark = ByteOrderMarks::detect(fileBytes);
    switch (mark) {
    case ByteOrderMark::None:
        return readUtf8(fileBytes);
    case ByteOrderMark::UTF8:
        return readUtf8(ByteOrderMarks::withoutMark(fileBytes));
    case ByteOrderMark::UTF16BE:
    case ByteOrderMark::UTF16LE:
    case ByteOrderMark::UTF32BE:
    case ByteOrderMark::UTF32LE: {
        const QByteArray utf8 = ByteOrderMarks::encodingOf(mark).decode(fileBytes).toUtf8();
        return readUtf8(utf8);
    }
    case ByteOrderMark::Other:
        break;
    }
    // A mark of an encoding we do not read: no cards, and nothing to explain.
    return {};
}

std::optional<QList<std::shared_ptr<Contact>>> readFiles(const QStringList& filePaths)
{
    QList<std::shared_ptr<Contact>> contacts;
    for (const QString& path : filePaths) {
        if (path.isEmpty() || !QFileInfo::exists(path))
            return std::nullopt;
        QString failure;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            failure = file.errorString();
        } else {
            const QByteArray bytes = file.readAll();
            if (file.error() != QFileDevice::NoError) {
                failure = file.errorString();
            } else {
                Result read = readBytes(bytes);
                contacts.append(read.contacts);
                failure = read.failure;
            }
        }
        if (!failure.isNull()) {
            UiServices::instance().showMessage(
                Language::kCouldntReadvCardFile() + LineEnd::text() + failure, QString(),
                UiServices::MessageIcon::Warning);
            return contacts;
        }
        yield();
    }
    return contacts;
}

} // namespace vCardReader
