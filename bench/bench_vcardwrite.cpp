// Card writer throughput: 10,000 and 100,000 contacts like a typical export (numbered names,
// phones, e-mails, an address, a custom field, every tenth contact with a 4 KB photo),
// written as 3.0 and 4.0 (UTF-8) and as 2.1 (windows-1252), the way the export calls the writer.
// Contact counts may be given on the command line ("bench_vcardwrite 2000").

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <cstdio>
#include <ctime>

#include "app/App.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "platform/text/TextEncoding.h"

using V = SystemInformation::evCardFormatVersion;

namespace
{

QList<ContactPtr> makeContacts(int count)
{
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
        c->geoData = QStringLiteral("48,2,16,3");
        c->homeStreet = QStringLiteral("Hauptstra\u00DFe ") + n;
        c->homeZip = QStringLiteral("10115");
        c->homeCity = QStringLiteral("Berlin");
        c->homeCountry = QStringLiteral("Germany");
        c->homePage = QStringLiteral("http://anna.example/") + n;
        c->gender = QStringLiteral("F");
        c->categories = QStringLiteral("Friends,Work");
        c->birthdate = QStringLiteral("1980-05-17");
        c->skypeAddress = QStringLiteral("anna.m") + n;
        c->twitterURL = QStringLiteral("https://twitter.example/anna") + n;
        c->notes = QStringLiteral("Call after 5, please");
        c->customFieldValues().setValue(QStringLiteral("Shoe size"), QStringLiteral("42"));
        if (i % 10 == 0)
            c->photoBinaryString = photo;
        contacts << c;
    }
    return contacts;
}

struct Result {
    double cardsPerSecond;
    double megabytesPerSecond;
    double seconds;
    double cpuCardsPerSecond; // by the thread's own CPU time: steadier on a busy machine
};

double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

Result run(const QList<ContactPtr>& contacts, V version, const TextEncoding& encoding)
{
    qint64 bytes = 0;
    QElapsedTimer timer;
    const double cpuStart = threadCpuSeconds();
    timer.start();
    for (const ContactPtr& c : contacts) {
        // No cBoolean, as the export passes none: the preference decides.
        const QByteArray card = c->tovCardString(nullptr, version, encoding);
        bytes += card.size() + 2;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double cpuSeconds = threadCpuSeconds() - cpuStart;
    return { contacts.size() / seconds, bytes / seconds / 1e6, seconds,
        contacts.size() / cpuSeconds };
}

} // namespace

int main(int argc, char** argv)
{
    // Never the user's own preference store.
    QTemporaryDir dataHome;
    qputenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit());
    QCoreApplication application(argc, argv);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));

    const struct {
        const char* name;
        V version;
        TextEncoding encoding;
    } formats[] = {
        { "3.0 UTF-8", V::version30, TextEncoding::utf8() },
        { "4.0 UTF-8", V::version40, TextEncoding::utf8() },
        { "2.1 windows-1252", V::version21, TextEncoding::windows1252() },
    };

    QList<int> counts { 10000, 100000 };
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i)
            counts.append(QByteArray(argv[i]).toInt());
    }

    run(makeContacts(1000), V::version30, TextEncoding::utf8()); // warm-up
    for (const auto& format : formats) {
        double rateAt10k = 0;
        for (const int count : counts) {
            const QList<ContactPtr> contacts = makeContacts(count);
            const Result r = run(contacts, format.version, format.encoding);
            std::printf("vcard write %-17s %6d contacts: %9.0f cards/s  %7.1f MB/s  %6.3f s"
                        "  (CPU time: %9.0f cards/s)",
                format.name, count, r.cardsPerSecond, r.megabytesPerSecond, r.seconds,
                r.cpuCardsPerSecond);
            if (count == counts.first())
                rateAt10k = r.cardsPerSecond;
            else
                std::printf("  (rate at 100k / 10k: %.2f)", r.cardsPerSecond / rateAt10k);
            std::printf("\n");
        }
    }
    std::printf("target: >= 175000 cards/s, 100k rate within 20%% of 10k rate\n");
    return 0;
}
