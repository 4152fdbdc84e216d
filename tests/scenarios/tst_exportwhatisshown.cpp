// Every export writes what the grid shows, through the real program: a vCard file opened into
// the window (alone, or joining rows on show), then a cell emptied in its editor, a column's
// assignment deleted or the column removed from the heading menu, or a value typed into an empty
// cell; then every export (vCard 2.1, 3.0 and 4.0, one file and one per contact, .xlsx, Outlook)
// is read back by the program, and each vCard also by vobject. What no column shows (the photo,
// a fax of no stated kind) still comes from the card read. No export changes what a later one
// writes.
#include "OtherReaders.h"
#include "OutlookStoreFile.h"
#include "ScenarioSupport.h"

#include "app/DateReader.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMain.h"
#include "outlook/ContactOutlookExport.h"
#include "outlook/cMSOutlook.h"
#include "outlook/winOutlookExportSettings.h"
#include "platform/net/HttpFetcher.h"
#include "platform/ole/OutlookSimulation.h"
#include "vcard/vCardReader.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

using namespace Scenario;
using eNums::eFieldName;

namespace
{

// A picture of a few pixels, as the card's photo.
QByteArray photoBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Anna holds what she told in confidence, a photo and a fax of no stated kind (no column shows
// either); Bernd has no phone and no e-mail address. A custom field only Anna has, when asked.
QByteArray cards(bool customField = false)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Anna;;;\r\nFN:Anna Berg\r\n"
           "ORG:Alte Firma GmbH\r\nTEL;TYPE=WORK,VOICE:555-0101\r\nTEL;TYPE=FAX:555-0109\r\n"
           "EMAIL;TYPE=INTERNET,WORK:anna@alte-firma.example\r\n"
           "ADR;TYPE=HOME:;;Gartenweg 7;Potsdam;;14467;Germany\r\nBDAY:1980-05-17\r\n"
           "NOTE:privat: Tresor-PIN 4711\r\n"
        + QByteArray(customField ? "X-ANDROID-CUSTOM:Anni\r\n" : "")
        + "PHOTO;ENCODING=b;TYPE=PNG:" + photoBytes().toBase64()
        + "\r\nEND:VCARD\r\n"
          "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cole;Bernd;;;\r\nFN:Bernd Cole\r\nORG:Berger AG\r\n"
          "ADR;TYPE=HOME:;;Ringweg 3;Bonn;;53111;Germany\r\nBDAY:1975-03-04\r\n"
          "NOTE:keep me\r\nEND:VCARD\r\n";
}

// A row already on show when the cards are opened: they join it.
QString carlaCsv(const QString& folder)
{
    return writeFile(folder, QStringLiteral("carla.csv"),
        "first name,last name,company,notes/descr.\r\nCarla,Dorn,Dorn KG,call in May\r\n");
}

// What the cases touch of one person, as an export gives it back: texts of a list joined by
// ", ", the birth date as a date.
struct Person {
    QString company;
    QString notes;
    QString phone; // business
    QString mail; // business
    QDate born;
    QString city; // home
    bool operator==(const Person&) const = default;
};

QString describe(const Person& p)
{
    return QStringList { p.company, p.notes, p.phone, p.mail, p.born.toString(Qt::ISODate), p.city }
        .join(QStringLiteral(" | "));
}

using People = QMap<QString, Person>; // by first name

People asRead()
{
    return {
        { QStringLiteral("Anna"),
            { QStringLiteral("Alte Firma GmbH"), QStringLiteral("privat: Tresor-PIN 4711"),
                QStringLiteral("555-0101"), QStringLiteral("anna@alte-firma.example"),
                QDate(1980, 5, 17), QStringLiteral("Potsdam") } },
        { QStringLiteral("Bernd"),
            { QStringLiteral("Berger AG"), QStringLiteral("keep me"), {}, {}, QDate(1975, 3, 4),
                QStringLiteral("Bonn") } },
    };
}

// Failure with what the reader saw where it differs.
void comparePeople(const People& seen, const People& expected, const QString& reader)
{
    require(seen.keys() == expected.keys(),
        QStringLiteral("%1 reads the people %2").arg(reader, seen.keys().join(u',')));
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        require(seen.value(it.key()) == *it,
            QStringLiteral("%1 reads %2: %3, not %4")
                .arg(reader, it.key(), describe(seen.value(it.key())), describe(*it)));
}

QString joined(const FieldValue& value)
{
    if (const auto* list = std::get_if<QStringList>(&value)) {
        QStringList texts = *list;
        texts.removeAll(QString());
        return texts.join(QStringLiteral(", "));
    }
    return fieldValueToText(value);
}

Person personOf(const Contact& c)
{
    return { c.businessName, c.notes, joined(c.getFieldValue(eFieldName::businessPhone)),
        joined(c.getFieldValue(eFieldName::businessEmail)),
        DateReader::readDate(c.birthdate).value_or(QDate()), c.homeCity };
}

// --- the steps a user takes -------------------------------------------------------------------

int columnOf(const Program& program, eFieldName field)
{
    const int column = int(program.headings().indexOf(eNums::getUserFriendlyFieldName(field)));
    require(column >= 0,
        QStringLiteral("no column %1 in %2")
            .arg(eNums::getUserFriendlyFieldName(field), program.headings().join(u',')));
    return column;
}

int rowOf(const Program& program, const QString& firstName)
{
    const int column = columnOf(program, eFieldName::firstName);
    for (int r = 0; r < program.rowCount(); ++r)
        if (program.row(r).at(column) == firstName)
            return r;
    throw Failure(QStringLiteral("no row of %1").arg(firstName));
}

// The editor takes its text into the cell once the events after the key have run.
void pressReturn(Program& program)
{
    program.key(Qt::Key_Return);
    QCoreApplication::processEvents();
}

// Ctrl+A, Delete, Return in the cell's editor.
void emptyCell(Program& program, const QString& firstName, eFieldName field)
{
    const int row = rowOf(program, firstName);
    const int column = columnOf(program, field);
    openCellEditor(program, row, column);
    program.key(Qt::Key_A, Qt::ControlModifier);
    program.key(Qt::Key_Delete);
    pressReturn(program);
    require(program.row(row).at(column).isEmpty(), QStringLiteral("the cell was not emptied"));
}

void typeIntoCell(Program& program, const QString& firstName, eFieldName field, const QString& text)
{
    const int row = rowOf(program, firstName);
    const int column = columnOf(program, field);
    require(program.row(row).at(column).isEmpty(), QStringLiteral("the cell holds text already"));
    QTest::keyClicks(&openCellEditor(program, row, column), text);
    pressReturn(program);
    require(program.row(row).at(column) == text, QStringLiteral("the text did not go in"));
}

// The heading menu of the field's column, answered with choice.
void headingMenu(Program& program, eFieldName field, const QString& choice)
{
    cEditableListbox& grid = program.grid();
    const int column = columnOf(program, field);
    grid.scrollTo(grid.model()->index(0, column));
    QHeaderView* header = grid.horizontalHeader();
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    program.ui().menuAnswers.push_back(choice);
    QTest::mouseClick(
        header->viewport(), Qt::RightButton, Qt::NoModifier, QPoint(x, header->height() / 2));
    require(program.ui().menuAnswers.empty(), QStringLiteral("no heading menu came"));
}

// The cards opened as the case has them, and the case's edit made; answers what each person
// then shows in the grid.
People openAndEdit(Program& program, const QString& folder, const QString& edit)
{
    People shown = asRead();
    if (edit == QLatin1String("joined")) {
        program.openByMenu({ carlaCsv(folder) });
        shown.insert(QStringLiteral("Carla"),
            { QStringLiteral("Dorn KG"), QStringLiteral("call in May"), {}, {}, {}, {} });
    }
    program.openByMenu({ writeFile(folder, QStringLiteral("cards.vcf"), cards()) });
    require(program.rowCount() == shown.size(), QStringLiteral("the cards did not open"));
    if (edit == QLatin1String("cleared") || edit == QLatin1String("joined")) {
        for (const eFieldName field : { eFieldName::company, eFieldName::notes,
                 eFieldName::businessPhone, eFieldName::businessEmail })
            emptyCell(program, QStringLiteral("Anna"), field);
        shown[QStringLiteral("Anna")]
            = { {}, {}, {}, {}, QDate(1980, 5, 17), QStringLiteral("Potsdam") };
    } else if (edit == QLatin1String("unassigned")) {
        headingMenu(program, eFieldName::birthdate, Language::kDeleteColumnAssignment());
        for (Person& person : shown)
            person.born = QDate();
    } else if (edit == QLatin1String("removed")) {
        headingMenu(program, eFieldName::homeCity, Language::kDeleteColumn());
        for (Person& person : shown)
            person.city.clear();
    } else if (edit == QLatin1String("typed")) {
        typeIntoCell(program, QStringLiteral("Bernd"), eFieldName::businessPhone,
            QStringLiteral("555-0199"));
        typeIntoCell(program, QStringLiteral("Bernd"), eFieldName::businessEmail,
            QStringLiteral("bernd@berger.example"));
        shown[QStringLiteral("Bernd")].phone = QStringLiteral("555-0199");
        shown[QStringLiteral("Bernd")].mail = QStringLiteral("bernd@berger.example");
    }
    return shown;
}

// --- Outlook ----------------------------------------------------------------------------------

// The birth date of each saved item, by first name.
QMap<QString, QDate> birthdays(const StoreFile& store)
{
    QMap<QString, QDate> days;
    for (const QJsonObject& p : store.contacts())
        days.insert(p.value(QStringLiteral("FirstName")).toString(),
            QDate::fromString(p.value(QStringLiteral("Birthday")).toString(), Qt::ISODate));
    return days;
}

// What Outlook holds, read by the program's own reader of Outlook contacts (which leaves the
// birth date to the store); whether Anna's item has a picture.
People readOutlook(const StoreFile& store, bool& annaHasPicture)
{
    People seen;
    const QMap<QString, QDate> born = birthdays(store);
    for (const ContactPtr& contact : cMSOutlook().getContacts()) {
        Person person = personOf(*contact);
        person.born = born.value(contact->firstName);
        seen.insert(contact->firstName, person);
        if (contact->firstName == QLatin1String("Anna"))
            annaHasPicture = !contact->photoFolderItem().isEmpty();
        if (!contact->photoFolderItem().isEmpty())
            QFile::remove(contact->photoFolderItem());
    }
    return seen;
}

// --- vCard files ------------------------------------------------------------------------------

QStringList cardFiles(const QString& target, bool singleFile)
{
    if (singleFile)
        return { target };
    QStringList files;
    for (const QString& name : QDir(target).entryList({ QStringLiteral("*.vcf") }, QDir::Files))
        files << QDir(target).filePath(name);
    return files;
}

// What vobject, a general vCard library, reads of each card: FN, the first part of ORG, NOTE,
// TEL and EMAIL values with their type words, BDAY, ADR cities with their type words, the
// photo's bytes (Base64), or "uri:" and the URI it takes a 4.0 photo for.
QJsonArray vobjectReads(const QStringList& files)
{
    const OtherReaders::PythonRun run = OtherReaders::runPython(QStringLiteral("vobject"),
        QStringLiteral(
            "import base64, json, sys, vobject\n"
            "def words(line):\n"
            "    found = [w.upper() for w in line.singletonparams]\n"
            "    for v in line.params.get('TYPE', []):\n"
            "        found += [w.upper() for w in v.split(',')]\n"
            "    return found\n"
            "def one(card, name):\n"
            "    if name not in card.contents: return ''\n"
            "    value = card.contents[name][0].value\n"
            "    return value[0] if isinstance(value, list) else str(value)\n"
            "out = []\n"
            "for path in sys.argv[1:]:\n"
            "    text = open(path, encoding='utf-8', newline='').read()\n"
            "    for card in vobject.readComponents(text):\n"
            "        seen = {n: one(card, n) for n in ('fn', 'org', 'note', 'bday')}\n"
            "        for n in ('tel', 'email'):\n"
            "            seen[n] = [[words(l), l.value] for l in card.contents.get(n, [])]\n"
            "        adrs = card.contents.get('adr', [])\n"
            "        seen['adr'] = [[words(l), l.value.city] for l in adrs]\n"
            "        photo = card.contents['photo'][0].value if 'photo' in card.contents else b''\n"
            "        if isinstance(photo, str):\n"
            "            seen['photo'] = 'uri:' + photo\n"
            "        else:\n"
            "            seen['photo'] = base64.b64encode(photo).decode()\n"
            "        out.append(seen)\n"
            "print(json.dumps(out))"),
        files);
    if (!run.ok)
        throw Failure(QStringLiteral("vobject: ") + run.problem);
    return QJsonDocument::fromJson(run.output).array();
}

// The values of the lines whose type words hold all of with and none of without.
QStringList valuesTyped(
    const QJsonArray& lines, const QStringList& with, const QStringList& without = {})
{
    QStringList values;
    for (const QJsonValue& line : lines) {
        QStringList words;
        for (const QJsonValue& word : line.toArray().at(0).toArray())
            words << word.toString();
        const auto holds = [&words](const QString& w) { return words.contains(w); };
        if (std::all_of(with.begin(), with.end(), holds)
            && std::none_of(without.begin(), without.end(), holds))
            values << line.toArray().at(1).toString();
    }
    return values;
}

QDate bdayDate(QString value)
{
    value.remove(u'-');
    return QDate::fromString(value, QStringLiteral("yyyyMMdd"));
}

} // namespace

class tst_ExportWhatIsShown : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyExportWritesWhatTheGridShows_data();
    void everyExportWritesWhatTheGridShows();
    void noExportChangesALaterOne_data();
    void noExportChangesALaterOne();
    void cellEmptiedAfterAnExportIsNotWritten_data();
    void cellEmptiedAfterAnExportIsNotWritten();
    void perContactNamesAreTheGridsNames();
    void pictureOfAnEmptiedAddressIsNotWritten();

private:
    QLocale mLocaleBefore;
};

void tst_ExportWhatIsShown::initTestCase()
{
    // Dates as the grid shows them and reads them back.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_ExportWhatIsShown::cleanupTestCase()
{
    QLocale::setDefault(mLocaleBefore);
}

void tst_ExportWhatIsShown::everyExportWritesWhatTheGridShows_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("singleFile");
    // cleared: Anna's company, notes, business phone and e-mail emptied in their editors;
    // unassigned: the birth date column's assignment deleted; removed: the home city column
    // removed; typed: a phone and an e-mail typed into Bernd's empty cells; joined: the cards
    // joined a CSV row on show, then cleared as above.
    for (const char* edit : { "cleared", "unassigned", "removed", "typed", "joined" }) {
        for (const char* version : { "2.1", "3.0", "4.0" }) {
            QTest::addRow("%s-vcard-%s-one-file", edit, version)
                << edit << "vcard" << version << true;
            QTest::addRow("%s-vcard-%s-per-contact", edit, version)
                << edit << "vcard" << version << false;
        }
        QTest::addRow("%s-xlsx", edit) << edit << "xlsx" << QString() << true;
        QTest::addRow("%s-outlook", edit) << edit << "outlook" << QString() << true;
    }
}

void tst_ExportWhatIsShown::everyExportWritesWhatTheGridShows()
{
    QFETCH(QString, edit);
    QFETCH(QString, road);
    QFETCH(QString, version);
    QFETCH(bool, singleFile);
    run([&] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        const People shown = openAndEdit(program, files.path(), edit);
        const QString out = files.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));

        if (road == QLatin1String("xlsx")) {
            const QString target = QDir(out).filePath(QStringLiteral("people.xlsx"));
            program.exportWorkbook(target);
            const QList<QStringList> rows = readWorkbook(target);
            // Read as the program takes a workbook: each field from the column it heads.
            const auto cell = [&rows](const QStringList& row, eFieldName field) {
                const qsizetype c = rows.first().indexOf(eNums::getUserFriendlyFieldName(field));
                return c < 0 ? QString() : row.value(c);
            };
            People seen;
            for (const QStringList& row : rows.mid(1))
                seen.insert(cell(row, eFieldName::firstName),
                    { cell(row, eFieldName::company), cell(row, eFieldName::notes),
                        cell(row, eFieldName::businessPhone), cell(row, eFieldName::businessEmail),
                        DateReader::readDate(cell(row, eFieldName::birthdate)).value_or(QDate()),
                        cell(row, eFieldName::homeCity) });
            comparePeople(seen, shown, QStringLiteral("the workbook"));
            return;
        }
        if (road == QLatin1String("outlook")) {
            exportToOutlookWithOk(program);
            bool annaHasPicture = false;
            comparePeople(readOutlook(store, annaHasPicture), shown, QStringLiteral("Outlook"));
            // The photo no column shows goes along.
            QVERIFY(annaHasPicture);
            return;
        }

        const QString target = singleFile ? QDir(out).filePath(QStringLiteral("people.vcf")) : out;
        program.exportvCards(version, singleFile, target);
        QVERIFY2(program.statusText().contains(QString::number(shown.size())),
            qPrintable(program.statusText()));
        const QStringList written = cardFiles(target, singleFile);
        QCOMPARE(written.size(), singleFile ? 1 : shown.size());

        // Read back by the program.
        const std::optional<QList<ContactPtr>> back = vCardReader::readFiles(written);
        QVERIFY(back);
        People seen;
        for (const ContactPtr& contact : *back)
            seen.insert(contact->firstName, personOf(*contact));
        comparePeople(seen, shown, QStringLiteral("the program"));
        // What no column shows comes from the card read.
        for (const ContactPtr& contact : *back) {
            if (contact->firstName != QLatin1String("Anna"))
                continue;
            QCOMPARE(contact->photoBinaryString.value_or(QByteArray()), photoBytes());
            QCOMPARE(contact->getPhoneNumbers(Language::kOtherFax()), QStringList { "555-0109" });
        }

        // Read back by vobject.
        TOLVANE_REQUIRE_PYTHON(python, "vobject", "python3-vobject");
        People byVobject;
        const QJsonArray byVobjectCards = vobjectReads(written);
        for (const QJsonValue& value : byVobjectCards) {
            const QJsonObject card = value.toObject();
            const QString first = card.value(QStringLiteral("fn")).toString().section(u' ', 0, 0);
            const QJsonArray tels = card.value(QStringLiteral("tel")).toArray();
            const QJsonArray adrs = card.value(QStringLiteral("adr")).toArray();
            byVobject.insert(first,
                { card.value(QStringLiteral("org")).toString(),
                    card.value(QStringLiteral("note")).toString(),
                    valuesTyped(tels, { "WORK" }, { "FAX" }).join(QStringLiteral(", ")),
                    valuesTyped(card.value(QStringLiteral("email")).toArray(), { "WORK" })
                        .join(QStringLiteral(", ")),
                    bdayDate(card.value(QStringLiteral("bday")).toString()),
                    valuesTyped(adrs, { "HOME" }).join(QString()) });
        }
        comparePeople(byVobject, shown, QStringLiteral("vobject"));
        for (const QJsonValue& value : byVobjectCards) {
            const QJsonObject card = value.toObject();
            if (!card.value(QStringLiteral("fn")).toString().startsWith(QLatin1String("Anna")))
                continue;
            const QString photo = card.value(QStringLiteral("photo")).toString();
            // vobject takes a 4.0 photo for a list of texts, and keeps what stands before the
            // data URI's comma: the kind of picture.
            if (version == QLatin1String("4.0"))
                QCOMPARE(photo, QStringLiteral("uri:data:image/png;base64"));
            else
                QCOMPARE(QByteArray::fromBase64(photo.toLatin1()), photoBytes());
            QCOMPARE(valuesTyped(card.value(QStringLiteral("tel")).toArray(), { "FAX" },
                         { "WORK", "HOME" }),
                QStringList { "555-0109" });
        }
    });
}

void tst_ExportWhatIsShown::noExportChangesALaterOne_data()
{
    QTest::addColumn<QString>("first");
    QTest::addRow("outlook-first") << "outlook";
    QTest::addRow("workbook-first") << "xlsx";
    QTest::addRow("vcard-per-contact-first") << "vcard";
}

// The same cards before and after another export, a custom field only one card has among them:
// the other card gets no empty one.
void tst_ExportWhatIsShown::noExportChangesALaterOne()
{
    QFETCH(QString, first);
    run([&] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("cards.vcf"), cards(true)) });
        require(program.rowCount() == 2, QStringLiteral("the cards did not open"));
        emptyCell(program, QStringLiteral("Anna"), eFieldName::company);

        const QString alone = files.filePath(QStringLiteral("alone.vcf"));
        program.exportvCards(QStringLiteral("3.0"), true, alone);
        if (first == QLatin1String("outlook")) {
            exportToOutlookWithOk(program);
        } else if (first == QLatin1String("xlsx")) {
            program.exportWorkbook(files.filePath(QStringLiteral("people.xlsx")));
        } else {
            const QString folder = files.filePath(QStringLiteral("cards"));
            QVERIFY(QDir().mkpath(folder));
            program.exportvCards(QStringLiteral("4.0"), false, folder);
        }
        const QString after = files.filePath(QStringLiteral("after.vcf"));
        program.exportvCards(QStringLiteral("3.0"), true, after);

        const QByteArray cardsAlone = readFile(alone);
        QCOMPARE(readFile(after), cardsAlone);
        const QStringList written = cardsOf(QString::fromUtf8(cardsAlone));
        QCOMPARE(written.size(), 2);
        QVERIFY(!written.at(0).contains(QLatin1String("Alte Firma")));
        QVERIFY(written.at(0).contains(QLatin1String("Anni")));
        QVERIFY(!written.at(1).contains(QLatin1String("ANDROID-CUSTOM"), Qt::CaseInsensitive));
    });
}

void tst_ExportWhatIsShown::cellEmptiedAfterAnExportIsNotWritten_data()
{
    QTest::addColumn<QString>("first");
    QTest::addRow("vcard-first") << "vcard";
    QTest::addRow("outlook-first") << "outlook";
}

// A CSV row on show, exported once, then its company emptied: the next export writes no company.
void tst_ExportWhatIsShown::cellEmptiedAfterAnExportIsNotWritten()
{
    QFETCH(QString, first);
    run([&] {
        const StoreFile store;
        QTemporaryDir files;
        Program program;
        program.openByMenu({ carlaCsv(files.path()) });
        if (first == QLatin1String("outlook"))
            exportToOutlookWithOk(program);
        else
            program.exportvCards(
                QStringLiteral("3.0"), true, files.filePath(QStringLiteral("first.vcf")));
        emptyCell(program, QStringLiteral("Carla"), eFieldName::company);
        const QString after = files.filePath(QStringLiteral("after.vcf"));
        program.exportvCards(QStringLiteral("3.0"), true, after);
        const QByteArray written = readFile(after);
        QVERIFY(written.contains("N:Dorn;Carla;"));
        QVERIFY2(!written.contains("Dorn KG"), written.constData());
    });
}

// One file per contact is named by the names the grid shows, not by those the card had.
void tst_ExportWhatIsShown::perContactNamesAreTheGridsNames()
{
    run([&] {
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("cards.vcf"), cards()) });
        emptyCell(program, QStringLiteral("Anna"), eFieldName::firstName);
        const QString folder = files.filePath(QStringLiteral("cards"));
        QVERIFY(QDir().mkpath(folder));
        program.exportvCards(QStringLiteral("3.0"), false, folder);
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        QCOMPARE(names.size(), 2);
        QVERIFY2(names.filter(QStringLiteral("Anna")).isEmpty(), qPrintable(names.join(u',')));
        QVERIFY(names.contains(QStringLiteral("Bernd_Cole.vcf")));
    });
}

namespace
{

// Answers every picture address with the card's photo, and counts the downloads.
class PictureFetcher : public net::HttpFetcher
{
public:
    net::HttpResponse get(const QString&) override
    {
        ++calls;
        net::HttpResponse response;
        response.ok = true;
        response.status = 200;
        response.body = photoBytes();
        return response;
    }
    int calls = 0;
};

} // namespace

// A picture downloaded for a row's picture address by one export is not the row's photo once
// the address is emptied.
void tst_ExportWhatIsShown::pictureOfAnEmptiedAddressIsNotWritten()
{
    run([&] {
        const auto fetcher = std::make_shared<PictureFetcher>();
        Contact::setPhotoFetcher(fetcher);
        const auto restore = qScopeGuard([] { Contact::setPhotoFetcher(nullptr); });
        QTemporaryDir files;
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("card.vcf"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Cole;Bernd;;;\r\nFN:Bernd Cole\r\n"
            "PHOTO;VALUE=uri:https://pictures.example/bernd.png\r\nEND:VCARD\r\n") });
        const QString first = files.filePath(QStringLiteral("first.vcf"));
        program.exportvCards(QStringLiteral("3.0"), true, first);
        QCOMPARE(fetcher->calls, 1);
        QVERIFY(readFile(first).contains("PHOTO;"));

        emptyCell(program, QStringLiteral("Bernd"), eFieldName::pictureURL);
        const QString after = files.filePath(QStringLiteral("after.vcf"));
        program.exportvCards(QStringLiteral("3.0"), true, after);
        QCOMPARE(fetcher->calls, 1);
        QVERIFY2(!readFile(after).contains("PHOTO"), readFile(after).constData());
    });
}

QTEST_MAIN(tst_ExportWhatIsShown)
#include "tst_exportwhatisshown.moc"
