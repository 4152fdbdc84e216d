// vCard reading as a user meets it: a generated file of 10,000 and 100,000 address-book cards
// (3.0 and quoted-printable 2.1, birthdays, folded lines, photos; see benchdata::vCardFile)
// read from disk into contacts.
#include "BenchData.h"
#include "BenchHarness.h"
#include "contact/Contact.h"
#include "platform/ui/ScriptedUiServices.h"
#include "vcard/vCardReader.h"

namespace
{

bench::Prepared readCards(int cards, const QString& dir)
{
    const QString path = benchdata::inputPath(dir, benchdata::vCardFileName(cards));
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

} // namespace

int main(int argc, char** argv)
{
    return bench::main(argc, argv,
        bench::Program { .cases = { {
                             .key = "vcard-read",
                             .title = "a generated vCard file read from disk into contacts",
                             .unit = "cards",
                             .sizes = { 10000, 100000 },
                             .prepare = readCards,
                             .makeInput = benchdata::makeVCardFile,
                             .targetRate = 150000,
                             .peakTargetPerFile = 4,
                         } } });
}
