// Parse speed of the vCard reader on generated files of 10,000 and 100,000 cards: vCard 3.0
// cards, every tenth one a 2.1 card with a quoted-printable note and a 4 KB photo.
#include "contact/Contact.h"
#include "vcard/vCardReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace
{

QByteArray card30(int i)
{
    const QByteArray n = QByteArray::number(i);
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Bench//EN\r\nN:Lastname" + n
        + ";Firstname;Middle;Dr.;\r\nFN:Dr. Firstname Middle Lastname" + n + "\r\nORG:Company " + n
        + ";Department\r\nTITLE:Engineer\r\n"
          "TEL;TYPE=WORK,VOICE:+49 30 1234 "
        + n + "\r\nTEL;TYPE=HOME,VOICE:+49 30 5678 " + n + "\r\nTEL;TYPE=CELL:+49 170 " + n
        + "\r\nTEL;TYPE=WORK,FAX:+49 30 9999\r\n"
          "EMAIL;TYPE=INTERNET,WORK:first.last"
        + n
        + "@example.com\r\n"
          "EMAIL;TYPE=INTERNET,HOME:me"
        + n
        + "@example.org\r\n"
          "ADR;TYPE=WORK:;;Main Street "
        + n
        + ";Berlin;BE;10115;Germany\r\n"
          "ADR;TYPE=HOME:;;Side Road 7\\, Apt. 3;Potsdam;BB;14467;Germany\r\n"
          "URL;TYPE=WORK:https://company.example.com/people/"
        + n
        + "\r\n"
          "BDAY:1980-05-17\r\nNOTE:A short note\\, with an escape\\nand a second line.\r\n"
          "CATEGORIES:Business,Friends\r\nUID:urn:uuid:bench-"
        + n + "\r\nEND:VCARD\r\n";
}

QByteArray card21(int i, const QByteArray& photoLines)
{
    const QByteArray n = QByteArray::number(i);
    return "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8:M=C3=BCller" + n
        + ";J=C3=B6rg\r\nN:M\xC3\xBCller" + n
        + ";J\xC3\xB6rg\r\nFN:J\xC3\xB6rg M\xC3\xBCller\r\n"
          "ORG:Firma "
        + n + "\r\nTEL;WORK;VOICE:030 1234 " + n
        + "\r\nTEL;HOME;VOICE:030 5678\r\n"
          "EMAIL;PREF;INTERNET:j"
        + n
        + "@example.de\r\n"
          "NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Gr=C3=BC=C3=9Fe aus Berlin=0D=0A=\r\n"
          "zweite Zeile mit etwas mehr Text, damit sie umbrochen wird=0D=0A=\r\n"
          "dritte Zeile\r\n"
          "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n"
        + photoLines + "\r\n\r\nEND:VCARD\r\n";
}

QByteArray makeFile(int cards)
{
    QByteArray photo(4096, Qt::Uninitialized);
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = char((i * 131 + 7) & 0xFF);
    const QByteArray b64 = photo.toBase64();
    QByteArray photoLines;
    for (qsizetype i = 0; i < b64.size(); i += 74) {
        if (i > 0)
            photoLines += "\r\n";
        photoLines += ' ' + b64.mid(i, 74);
    }
    QByteArray out;
    out.reserve(qsizetype(cards) * 1500);
    for (int i = 0; i < cards; ++i)
        out += (i % 10 == 9) ? card21(i, photoLines) : card30(i);
    return out;
}

// Peak resident memory of the process so far, in bytes (Linux).
qint64 peakResident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

qint64 resident()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
    return -1;
}

double run(int cards)
{
    const QByteArray file = makeFile(cards);
    const qint64 before = resident();
    // Best of five, so a busy moment does not decide. The first round also pays for the pages
    // the heap takes from the system (later rounds reuse them); it is shown on its own.
    double best = 1e30;
    double first = 0;
    qsizetype read = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        const vCardReader::Result result = vCardReader::readBytes(file);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        read = result.contacts.size();
        best = std::min(best, seconds);
        if (round == 0)
            first = seconds;
        std::printf("  round %d: %.3f s\n", round + 1, seconds);
    }
    std::printf("  first round (fresh heap): %9.0f cards/s\n", cards / first);
    const qint64 peak = peakResident();
    const double mb = double(file.size()) / 1e6;
    std::printf("vcard read %7d cards  %7.1f MB  %8.3f s  %9.0f cards/s  %7.1f MB/s  "
                "peak extra %.1fx file  (%lld contacts)\n",
        cards, mb, best, cards / best, mb / best,
        before > 0 && peak > 0 ? double(peak - before) / double(file.size()) : -1.0,
        static_cast<long long>(read));
    return best / cards;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double small = run(10000);
    const double large = run(100000);
    std::printf(
        "vcard read per-card time at 100k / at 10k: %.2f (linear: about 1)\n", large / small);
    return 0;
}
