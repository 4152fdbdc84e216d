#pragma once

// Generated input files as other programs write them, shared by the benchmark programs (and
// the comparison programs, which must read or write the very same content).

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <functional>
#include <iterator>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace benchdata
{

// --- vCard files -----------------------------------------------------------------------------

// Names a Latin-1 code page can hold, so 2.1 cards can declare ISO-8859-1 or windows-1252.
inline const char* const kLatinFirst[]
    = { "J\xC3\xB6rg", "Anna", "Fran\xC3\xA7ois", "S\xC3\xB8ren", "Jos\xC3\xA9", "Ines",
          "Bj\xC3\xB6rn", "Chlo\xC3\xA9", "Mia", "Kai", "Ren\xC3\xA9", "Zo\xC3\xAB" };
inline const char* const kLatinLast[] = { "M\xC3\xBCller", "Schmidt",
    "Garc\xC3\xAD"
    "a",
    "N\xC3\xBA\xC3\xB1"
    "ez",
    "Wei\xC3\x9F", "Dubois", "H\xC3\xA5kansson", "O'Neill", "Brown", "Lef\xC3\xA8vre",
    "\xC3\x96zdemir", "Ba\xC3\x9F" };
// Names outside Latin-1, for UTF-8 cards only.
inline const char* const kWideLast[] = { "Nguy\xE1\xBB\x85n", "\xC5\x81ukasiewicz",
    "\xCE\xA0\xCE\xB1\xCF\x80\xCE\xB1\xCE\xB4\xCF\x8C\xCF\x80\xCE\xBF\xCF\x85\xCE\xBB\xCE\xBF\xCF"
    "\x82",
    "\xE5\xB1\xB1\xE7\x94\xB0", "Dvo\xC5\x99\xC3\xA1k" };
inline const char* const kCity[] = { "Berlin", "K\xC3\xB6ln", "M\xC3\xBCnchen", "D\xC3\xBCsseldorf",
    "Hamburg", "Z\xC3\xBCrich", "Wien", "Li\xC3\xA8ge", "Malm\xC3\xB6", "Sevilla" };

template <typename T, size_t N> const char* pick(T (&list)[N], int i)
{
    return list[size_t(i) % N];
}

// A logical line folded at 75 octets, never inside a UTF-8 character.
inline void appendFolded(QByteArray& out, const QByteArray& line)
{
    qsizetype pos = 0;
    qsizetype room = 75;
    while (line.size() - pos > room) {
        qsizetype cut = pos + room;
        while (cut > pos + 1 && (uchar(line.at(cut)) & 0xC0) == 0x80)
            --cut;
        out += QByteArrayView(line).sliced(pos, cut - pos);
        out += "\r\n ";
        pos = cut;
        room = 74;
    }
    out += QByteArrayView(line).sliced(pos);
    out += "\r\n";
}

// name:value with the value quoted-printable, soft line breaks keeping lines within 76.
inline void appendQuotedPrintable(QByteArray& out, const QByteArray& name, const QByteArray& value)
{
    static const char hex[] = "0123456789ABCDEF";
    out += name;
    out += ':';
    qsizetype column = name.size() + 1;
    for (const char ch : value) {
        const uchar b = uchar(ch);
        char token[3];
        qsizetype length = 1;
        if (b >= 33 && b <= 126 && b != '=') {
            token[0] = ch;
        } else if (b == ' ') {
            token[0] = ' ';
        } else {
            token[0] = '=';
            token[1] = hex[b >> 4];
            token[2] = hex[b & 15];
            length = 3;
        }
        if (column + length > 75) {
            out += "=\r\n";
            column = 0;
        }
        out.append(token, length);
        column += length;
    }
    out += "\r\n";
}

inline QByteArray latin1(const char* utf8)
{
    return QString::fromUtf8(utf8).toLatin1();
}

inline QByteArray photoBase64(int variant)
{
    QByteArray photo(4096, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(variant);
    for (char& b : photo) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = char(x);
    }
    photo[0] = char(0xFF);
    photo[1] = char(0xD8);
    return photo.toBase64();
}

inline QByteArray birthday(int i, bool basic)
{
    const QDate date = QDate(1940, 1, 1).addDays((qint64(i) * 7919) % 25000);
    return date.toString(basic ? QStringLiteral("yyyyMMdd") : QStringLiteral("yyyy-MM-dd"))
        .toLatin1();
}

inline QByteArray note(int i)
{
    return "Met at the trade fair in " + QByteArray(pick(kCity, i / 3))
        + ", interested in the new catalogue and a quote for " + QByteArray::number(i % 97 + 3)
        + " units.\r\nCall back after the holidays; prefers e-mail, not before 9 o'clock.";
}

inline QByteArray escapedNote(int i)
{
    QByteArray text = note(i);
    text.replace(",", "\\,");
    text.replace(";", "\\;");
    text.replace("\r\n", "\\n");
    return text;
}

inline void appendCard30(QByteArray& out, int i, const QByteArray& photo)
{
    const QByteArray n = QByteArray::number(i);
    const QByteArray first = pick(kLatinFirst, i);
    const QByteArray last = (i % 5 == 4 ? pick(kWideLast, i / 5) : pick(kLatinLast, i / 3)) + n;
    const QByteArray city = pick(kCity, i / 7);
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Bench//Address Book 2.4//EN\r\n";
    out += "N:" + last + ";" + first + ";Maria;Dr.;\r\n";
    out += "FN:Dr. " + first + " Maria " + last + "\r\n";
    out += "ORG:" + QByteArray(pick(kLatinLast, i / 11)) + " & Partner GmbH;Vertrieb\r\n";
    out += "TITLE:Account Manager\r\n";
    out += "TEL;TYPE=WORK,VOICE:+49 30 1234 " + n + "\r\n";
    out += "TEL;TYPE=HOME,VOICE:+49 30 5678 " + n + "\r\n";
    out += "TEL;TYPE=CELL:+49 170 " + n + "\r\n";
    out += "TEL;TYPE=WORK,FAX:+49 30 9999 " + n + "\r\n";
    out += "EMAIL;TYPE=INTERNET,WORK,PREF:post" + n + "@company.example.com\r\n";
    out += "item1.EMAIL;TYPE=INTERNET:me" + n + "@mail.example.org\r\n";
    appendFolded(out,
        "ADR;TYPE=WORK:;Building 3;Hauptstra\xC3\x9F"
        "e " + n
            + ";" + city + ";;10115;Germany");
    appendFolded(out, "ADR;TYPE=HOME:;;Gartenweg 7\\, Apt. 3;Potsdam;BB;14467;Germany");
    out += "URL;TYPE=WORK:https://company.example.com/people/" + n + "\r\n";
    if (i % 10 != 3)
        out += "BDAY:" + birthday(i, false) + "\r\n";
    appendFolded(out, "NOTE:" + escapedNote(i));
    out += "CATEGORIES:Business,Friends\r\n";
    out += "UID:urn:uuid:5c7e1d2a-0000-4000-8000-" + n.rightJustified(12, '0') + "\r\n";
    if (!photo.isEmpty())
        appendFolded(out, "PHOTO;ENCODING=b;TYPE=JPEG:" + photo);
    out += "END:VCARD\r\n";
}

inline void appendCard21(QByteArray& out, int i, const QByteArray& photo)
{
    const QByteArray n = QByteArray::number(i);
    const char* first = pick(kLatinFirst, i);
    const char* last = pick(kLatinLast, i / 3);
    const char* city = pick(kCity, i / 7);
    out += "BEGIN:VCARD\r\nVERSION:2.1\r\n";
    appendQuotedPrintable(out, "N;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE",
        latin1(last) + n + ";" + latin1(first));
    appendQuotedPrintable(
        out, "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE", QByteArray(first) + " " + last + n);
    appendQuotedPrintable(out, "ORG;CHARSET=windows-1252;ENCODING=QUOTED-PRINTABLE",
        latin1("B\xC3\xA4"
               "ckerei Gro\xC3\x9F;Verkauf"));
    out += "TEL;WORK;VOICE:030 1234 " + n + "\r\n";
    out += "TEL;HOME;VOICE:030 5678 " + n + "\r\n";
    out += "TEL;CELL:0170 " + n + "\r\n";
    out += "TEL;HOME;FAX:030 9999 " + n + "\r\n";
    out += "EMAIL;PREF;INTERNET:j" + n + "@example.de\r\n";
    out += "EMAIL;INTERNET:joerg" + n + "@home.example\r\n";
    appendQuotedPrintable(out, "ADR;WORK;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE",
        ";;"
            + latin1("Hauptstra\xC3\x9F"
                     "e ")
            + n + ";" + latin1(city) + ";;50667;Deutschland");
    out += "ADR;HOME:;;Ringweg 3;Bonn;;53111;Deutschland\r\n";
    if (i % 10 != 3)
        out += "BDAY:" + birthday(i, true) + "\r\n";
    appendQuotedPrintable(out, "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE",
        "Gr\xC3\xBC\xC3\x9F"
        "e aus "
            + QByteArray(city) + "! " + note(i));
    if (!photo.isEmpty()) {
        out += "PHOTO;ENCODING=BASE64;TYPE=JPEG:\r\n";
        for (qsizetype k = 0; k < photo.size(); k += 76)
            out += ' ' + photo.mid(k, 76) + "\r\n";
        out += "\r\n";
    }
    out += "END:VCARD\r\n";
}

// A file of address-book cards: two in three are 3.0 in UTF-8 with folded lines, the third a
// 2.1 card with quoted-printable values in declared charsets; three phones, two e-mails and
// two addresses each; nine in ten with a birthday, each a different day; a 4 KB photo on
// every tenth card.
inline QByteArray vCardFile(int cards)
{
    const QByteArray photos[3] = { photoBase64(1), photoBase64(2), photoBase64(3) };
    QByteArray out;
    out.reserve(qsizetype(cards) * 1700);
    for (int i = 0; i < cards; ++i) {
        const QByteArray& photo = i % 10 == 9 ? photos[i % 3] : QByteArray();
        if (i % 3 == 2)
            appendCard21(out, i, photo);
        else
            appendCard30(out, i, photo);
    }
    return out;
}

inline QString vCardFileName(int cards)
{
    return QStringLiteral("cards-%1.vcf").arg(cards);
}

// One card as address books write them in vCard 3.0: names in many scripts, a company, two or
// three phones, one or two e-mails, one address; most with a birthday, one in four with a note
// of two lines; no photo.
inline void appendAddressBookCard30(QByteArray& out, int i)
{
    const QByteArray n = QByteArray::number(i);
    const QByteArray first = pick(kLatinFirst, i / 3);
    const QByteArray last = (i % 5 == 4 ? pick(kWideLast, i / 5) : pick(kLatinLast, i / 7)) + n;
    out += "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    out += "N:" + last + ";" + first + ";;;\r\n";
    out += "FN:" + first + " " + last + "\r\n";
    out += "ORG:" + QByteArray(pick(kLatinLast, i / 11)) + " GmbH;Sales\r\n";
    out += "TITLE:Account Manager\r\n";
    out += "TEL;TYPE=WORK,VOICE:+49 30 1234 " + n + "\r\n";
    out += "TEL;TYPE=CELL:+49 170 " + n + "\r\n";
    if (i % 3 == 0)
        out += "TEL;TYPE=HOME,VOICE:+49 30 5678 " + n + "\r\n";
    out += "EMAIL;TYPE=INTERNET,WORK:post" + n + "@company.example.com\r\n";
    if (i % 2 == 0)
        out += "EMAIL;TYPE=INTERNET,HOME:me" + n + "@mail.example.org\r\n";
    appendFolded(out,
        "ADR;TYPE=WORK:;;Hauptstra\xC3\x9F"
        "e " + n
            + ";" + pick(kCity, i / 7) + ";;10115;Germany");
    if (i % 10 != 3)
        out += "BDAY:" + birthday(i, false) + "\r\n";
    if (i % 4 == 1)
        appendFolded(out, "NOTE:" + escapedNote(i));
    out += "UID:urn:uuid:5c7e1d2a-0000-4000-8000-" + n.rightJustified(12, '0') + "\r\n";
    out += "END:VCARD\r\n";
}

// A vCard 3.0 file of such cards, UTF-8 throughout: about 520 bytes a card.
inline QByteArray addressBookFile30(int cards)
{
    QByteArray out;
    out.reserve(qsizetype(cards) * 560);
    for (int i = 0; i < cards; ++i)
        appendAddressBookCard30(out, i);
    return out;
}

inline QString addressBookFileName30(int cards)
{
    return QStringLiteral("address-book-30-%1.vcf").arg(cards);
}

// --- rows for CSV files and workbooks ----------------------------------------------------------

// One cell of an exported contact list: names (quoted in CSV, with a comma), e-mails, phones,
// streets and plain values.
inline QString rowCell(int row, int col)
{
    switch (col % 5) {
    case 0:
        return QStringLiteral("M\u00fcller, J\u00f6rg %1").arg(row);
    case 1:
        return QStringLiteral("person%1@example.com").arg(row);
    case 2:
        return QStringLiteral("+49 176 %1").arg(1000000 + row);
    case 3:
        return QStringLiteral("Street %1, D\u00fcsseldorf").arg(row % 977);
    default:
        return QStringLiteral("value%1").arg(qint64(row) * 31 + col);
    }
}

inline QString rowsFileName(int rows, int columns, const char* extension)
{
    return QStringLiteral("rows-%1x%2.%3").arg(rows).arg(columns).arg(QLatin1String(extension));
}

// One cell of a CSV contact list as address books export it: the cells of rowCell, with every
// tenth column a note of two lines holding quotes and commas, and names in other scripts.
inline QString csvCell(int row, int col)
{
    static const char16_t* const kOtherScripts[]
        = { u"\u0394\u03b7\u03bc\u03ae\u03c4\u03c1\u03b7\u03c2", u"\u5c71\u7530 \u592a\u90ce",
              u"\u0418\u0432\u0430\u043d\u043e\u0432\u0430", u"Nguy\u1ec5n V\u0103n",
              u"\u0645\u062d\u0645\u062f" };
    if (col % 10 == 9)
        return QStringLiteral(
            "Met at the fair in D\u00fcsseldorf, row %1.\r\nSays \"call after 5\"; "
            "prefers e-mail.")
            .arg(row);
    if (col % 10 == 5)
        return QString::fromUtf16(kOtherScripts[size_t(row) % std::size(kOtherScripts)])
            + QString::number(row);
    return rowCell(row, col);
}

// RFC 4180 as spreadsheet programs write it: fields with a comma, a quote or a line break
// quoted (quotes doubled), CR LF line ends; UTF-8.
inline QByteArray csvFile(int rows, int columns)
{
    QByteArray out;
    out.reserve(qsizetype(rows) * columns * 24);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                out += ',';
            QByteArray text = csvCell(r, c).toUtf8();
            if (text.contains(',') || text.contains('"') || text.contains('\n')
                || text.contains('\r')) {
                text.replace("\"", "\"\"");
                out += '"' + text + '"';
            } else {
                out += text;
            }
        }
        out += "\r\n";
    }
    return out;
}

inline QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush())
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    return {};
}

// The file of that name in the folder of generated files, made unless an earlier case or
// program of this run made it. Answers why it could not be made, or "".
inline QString makeOnce(const QString& path, const std::function<QByteArray()>& bytes)
{
    return QFileInfo(path).size() > 0 ? QString() : writeFile(path, bytes());
}

inline QString inputPath(const QString& dir, const QString& name)
{
    return QDir(dir).filePath(name);
}

inline QString makeVCardFile(int cards, const QString& dir)
{
    return makeOnce(inputPath(dir, vCardFileName(cards)), [cards] { return vCardFile(cards); });
}

inline QString makeAddressBookFile30(int cards, const QString& dir)
{
    return makeOnce(
        inputPath(dir, addressBookFileName30(cards)), [cards] { return addressBookFile30(cards); });
}

// The system's Python, which has the Debian packages' modules (python3-xlwt); a python3 on
// the path may be another.
inline QString systemPython()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3"))
        ? QStringLiteral("/usr/bin/python3")
        : QStringLiteral("python3");
}

// Runs a program to its end; its exit code, or -1 when it did not run or died.
inline int runProgram(const QStringList& arguments)
{
    std::vector<QByteArray> bytes;
    for (const QString& a : arguments)
        bytes.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace benchdata
