// vCard reading as a user meets it: generated files of 10,000 and 100,000 cards read from disk
// into contacts. One mixes 3.0 and quoted-printable 2.1 cards with birthdays, folded lines and
// photos (benchdata::vCardFile); the other holds address-book cards in 3.0 alone, without
// photos (benchdata::addressBookFile30), where the contacts rather than photo bytes make most
// of the memory.
#include "BenchData.h"
#include "BenchHarness.h"
#include "contact/Contact.h"
#include "platform/ui/ScriptedUiServices.h"
#include "vcard/vCardReader.h"

namespace
{

bench::Prepared readCards(const QString& path, int cards)
{
    auto ui = std::make_shared<ScopedScriptedUi>();
    auto kept = std::make_shared<QList<ContactPtr>>();
    bench::Prepared p;
    p.items = cards;
    p.inputBytes = QFileInfo(path).size();
    p.round
        = [path, kept] { *kept = vCardReader::readFiles({ path }).value_or(QList<ContactPtr>()); };
    p.after = [kept, ui] {
        qsizetype birthdays = 0;
        qsizetype photos = 0;
        for (const ContactPtr& c : std::as_const(*kept)) {
            birthdays += !c->birthdate.isEmpty();
            photos += c->photoBinaryString.has_value();
        }
        const QString what = QStringLiteral("%1 contacts, %2 with a birthday, %3 with a photo, "
                                            "%4 messages")
                                 .arg(kept->size())
                                 .arg(birthdays)
                                 .arg(photos)
                                 .arg((*ui)->messages().size());
        kept->clear();
        return what;
    };
    return p;
}

bench::Case readCase(const char* key, const char* title, QString (*fileName)(int),
    QString (*makeInput)(int, const QString&))
{
    return {
        .key = key,
        .title = title,
        .unit = "cards",
        .sizes = { 10000, 100000 },
        .prepare =
            [fileName](int cards, const QString& dir) {
                return readCards(benchdata::inputPath(dir, fileName(cards)), cards);
            },
        .makeInput = makeInput,
        .targetRate = 150000,
        .targetMBps = 80,
        .peakTargetPerFile = 4,
        .hugePageVariants = true,
    };
}

} // namespace

int main(int argc, char** argv)
{
    return bench::main(argc, argv,
        bench::Program {
            .cases = {
                readCase("vcard-read",
                    "a generated vCard file (3.0 and 2.1, photos) read from disk into "
                    "contacts",
                    benchdata::vCardFileName, benchdata::makeVCardFile),
                readCase("vcard-read-30",
                    "a generated address-book file (3.0, no photos) read from disk "
                    "into contacts",
                    benchdata::addressBookFileName30, benchdata::makeAddressBookFile30),
            } });
}
