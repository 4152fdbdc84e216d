// The card writer as the export calls it, on 10,000 and 100,000 contacts: contacts read from a
// generated vCard file (birthdays held as the locale's date text, quoted-printable values,
// photos; see benchdata::vCardFile) and contacts built in code (ISO birthdays, a custom field,
// a photo on every tenth), written as 3.0 and 4.0 in UTF-8 and as 2.1 in windows-1252, one card
// at a time into a file.
#include "BenchData.h"
#include "BenchHarness.h"
#include "app/App.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "contact/cBoolean.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/ScriptedUiServices.h"
#include "vcard/vCardReader.h"

#include <QFile>
#include <QTemporaryDir>

using V = SystemInformation::evCardFormatVersion;

namespace
{

// Every contact carries the same fields with its index worked into names, phones, mail and home
// page; those with i % 10 == 0 get a photo, so 10,000 contacts carry 1,000 photos.
QList<ContactPtr> builtContacts(int count)
{
    // The same 4,096 bytes are used for every photo, filled by a fixed formula of the index, so
    // each run writes identical data.
    QByteArray photo(4096, Qt::Uninitialized);
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = char((i * 131) ^ (i >> 3));

    QList<ContactPtr> contacts;
    contacts.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto c = std::make_shared<Contact>();
        const QString n = QString::number(i);
        c->firstName = QStringLiteral("Anna") + n;
        c->lastName = QStringLiteral("Meier") + n;
        c->title = QStringLiteral("Dr.");
        c->businessName = QStringLiteral("Acme");
        c->compartment = QStringLiteral("Sales");
        c->jobtitle = QStringLiteral("Engineer");
        c->phoneNumbers << phoneNumber(Language::kBusinessPhone(), QStringLiteral("+49 30 ") + n)
                        << phoneNumber(Language::kMobile(), QStringLiteral("+49 170 ") + n)
                        << phoneNumber(Language::kBusinessFax(), QStringLiteral("+49 30 9") + n);
        c->eMailAddresses << eMailAddress(
            Language::kBusinessEmail(), QStringLiteral("anna%1@acme.example").arg(i))
                          << eMailAddress(Language::kHomeEmail(),
                                 QStringLiteral("anna%1@home.example").arg(i));
        c->rareForWriting().geoData = QStringLiteral("48,2,16,3");
        c->homeStreet = QStringLiteral("Hauptstra\u00DFe ") + n;
        c->homeZip = QStringLiteral("10115");
        c->homeCity = QStringLiteral("Berlin");
        c->homeCountry = QStringLiteral("Germany");
        c->homePage = QStringLiteral("http://anna.example/") + n;
        c->rareForWriting().gender = QStringLiteral("F");
        c->categories = QStringLiteral("Friends,Work");
        c->birthdate = QStringLiteral("1980-05-17");
        c->rareForWriting().skypeAddress = QStringLiteral("anna.m") + n;
        c->rareForWriting().twitterURL = QStringLiteral("https://twitter.example/anna") + n;
        c->notes = QStringLiteral("Call after 5, please");
        // Whether this field is written depends on customToNotes, which writeCards reads from the
        // app settings.
        c->customFieldValues().setValue(QStringLiteral("Shoe size"), QStringLiteral("42"));
        if (i % 10 == 0)
            c->photoBinaryString = photo;
        contacts << c;
    }
    return contacts;
}

// The scripted UI lives only for the read, so any message the reader raises goes to it; a failed
// read answers an empty list, and the case then writes no cards.
QList<ContactPtr> readContacts(int count, const QString& dir)
{
    ScopedScriptedUi ui;
    return vCardReader::readFiles({ benchdata::inputPath(dir, benchdata::vCardFileName(count)) })
        .value_or(QList<ContactPtr>());
}

// Every contact made into a card and written to a file one card at a time, each followed by the
// line end: the cards joined into one vCard file, as a program that converts a list does.
bench::Prepared writeCards(QList<ContactPtr> contacts, V version, const TextEncoding& encoding)
{
    // Read once per export run, as the export does.
    const auto customToNotes = std::make_shared<cBoolean>(
        App::instance().getUserWantsCustomFieldsExportedToNotesField());
    // Shared with the after step, so the written file stays until the Prepared is dropped and is
    // removed with the folder.
    auto folder = std::make_shared<QTemporaryDir>();
    const QString target = folder->filePath(QStringLiteral("cards.vcf"));
    auto written = std::make_shared<qint64>(0);
    auto failure = std::make_shared<QString>();
    // Moved once into a shared const list, so every round writes the same contacts without
    // building them again.
    auto kept = std::make_shared<const QList<ContactPtr>>(std::move(contacts));
    bench::Prepared p;
    p.items = double(kept->size());
    p.round = [kept, version, encoding, customToNotes, target, written, failure] {
        QFile out(target);
        // Truncate makes every round write the file from empty; a failed open records the reason
        // and leaves the written size unchanged.
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            *failure = out.errorString();
            return;
        }
        for (const ContactPtr& c : *kept) {
            const QByteArray card = c->tovCardString(customToNotes, version, encoding);
            // A short write of the card or of its line end ends the round, and the after step then
            // reports the failure instead of a size.
            if (out.write(card) != card.size() || out.write("\r\n", 2) != 2) {
                *failure = out.errorString();
                return;
            }
        }
        // Flushed and closed before the size is taken, so buffered bytes are counted.
        if (!out.flush())
            *failure = out.errorString();
        out.close();
        *written = QFileInfo(target).size();
    };
    p.after = [kept, written, failure, folder] {
        if (!failure->isEmpty())
            return QStringLiteral("writing failed: ") + *failure;
        // Built contacts show "1980-05-17"; an empty list shows an empty string.
        const QString birthday = kept->isEmpty() ? QString() : kept->first()->birthdate;
        // For example, 12,345,678 bytes read as "a file of 12.3 MB" (one decimal, divided by 1e6).
        return QStringLiteral("%1 cards, a file of %2 MB; the first birthday as held: \"%3\"")
            .arg(kept->size())
            .arg(double(*written) / 1e6, 0, 'f', 1)
            .arg(birthday);
    };
    return p;
}

// The contacts are read in prepare, before any round, so rounds time only the writing.
bench::Case fromFile(const char* key, const char* title, V version, TextEncoding encoding)
{
    return {
        .key = key,
        .title = title,
        .unit = "cards",
        .sizes = { 10000, 100000 },
        .prepare =
            [version, encoding](int size, const QString& dir) {
                // Each size reads its own generated file, made by makeVCardFile.
                return writeCards(readContacts(size, dir), version, encoding);
            },
        .makeInput = benchdata::makeVCardFile,
        .targetRate = 175000,
    };
}

// Needs no input file, so no makeInput is given.
bench::Case built(const char* key, const char* title, V version, TextEncoding encoding)
{
    return {
        .key = key,
        .title = title,
        .unit = "cards",
        .sizes = { 10000, 100000 },
        .prepare
        = [version, encoding](int size,
              const QString&) { return writeCards(builtContacts(size), version, encoding); },
        .targetRate = 175000,
    };
}

} // namespace

// Six cases: three card versions, each written from both contact sources.
int main(int argc, char** argv)
{
    return bench::main(argc, argv,
        bench::Program {
            .cases = {
                fromFile("vcard-write-file-30",
                    "cards read from a generated vCard file, written as 3.0 UTF-8", V::version30,
                    TextEncoding::utf8()),
                fromFile("vcard-write-file-40",
                    "cards read from a generated vCard file, written as 4.0 UTF-8", V::version40,
                    TextEncoding::utf8()),
                fromFile("vcard-write-file-21",
                    "cards read from a generated vCard file, written as 2.1 "
                    "windows-1252",
                    V::version21, TextEncoding::windows1252()),
                built("vcard-write-built-30", "contacts built in code, written as 3.0 UTF-8",
                    V::version30, TextEncoding::utf8()),
                built("vcard-write-built-40", "contacts built in code, written as 4.0 UTF-8",
                    V::version40, TextEncoding::utf8()),
                built("vcard-write-built-21", "contacts built in code, written as 2.1 windows-1252",
                    V::version21, TextEncoding::windows1252()),
            } });
}
