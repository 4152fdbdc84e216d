// A birthday without a year stays one through the real window, whichever road it came by: a
// card's --0615 or --06-15 (2.1, 3.0 and 4.0, with or without VALUE=date), an iPhone's date whose
// X-APPLE-OMIT-YEAR is its own year, a CSV cell, a typed cell. Then every export: vCard 4.0 writes
// --0615; 2.1, 3.0 and Outlook, which hold only whole dates, leave it out and name the contact;
// the workbook holds the grid's text and opens again as the same birthday. Each vCard is read
// back by the program and by vobject. A whole date beside it goes everywhere as before.
#include "OtherReaders.h"
#include "OutlookStoreFile.h"
#include "ScenarioSupport.h"

#include "app/DateReader.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "import/cEditableListbox.h"
#include "vcard/vCardReader.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTest>

using namespace Scenario;

namespace
{

// Anna's birthday as the road gives it; Bernd's is a whole date.
QString openPeople(Program& program, const QString& folder, const QString& road,
    const QByteArray& anna, const QByteArray& version)
{
    if (road == QLatin1String("vcard")) {
        program.openByMenu({ writeFile(folder, QStringLiteral("people.vcf"),
            "BEGIN:VCARD\r\nVERSION:" + version + "\r\nN:Berg;Anna;;;\r\nFN:Anna Berg\r\n" + anna
                + "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:" + version
                + "\r\nN:Cole;Bernd;;;\r\nFN:Bernd Cole\r\nBDAY:1975-03-04\r\nEND:VCARD\r\n") });
    } else {
        const QByteArray headings
            = QStringList { Language::kFirstName(), Language::kLastName(), Language::kBirthdate() }
                  .join(u',')
                  .toUtf8();
        program.openByMenu({ writeFile(folder, QStringLiteral("people.csv"),
            headings + "\r\nAnna,Berg," + (road == QLatin1String("csv") ? anna : QByteArray())
                + "\r\nBernd,Cole,3/4/1975\r\n") });
    }
    require(program.rowCount() == 2, QStringLiteral("the people did not open"));
    const int born = int(program.headings().indexOf(Language::kBirthdate()));
    require(born >= 0, QStringLiteral("no birth date column: ") + program.headings().join(u','));
    if (road == QLatin1String("typed")) {
        QTest::keyClicks(&openCellEditor(program, 0, born), QString::fromLatin1(anna));
        program.key(Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    return program.row(0).at(born);
}

QStringList bdayLines(const QByteArray& file)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(file).split(QStringLiteral("\r\n")))
        if (line.startsWith(QLatin1String("BDAY")))
            lines << line;
    return lines;
}

// What vobject reads of each card of each file: FN, NOTE, and BDAY's value and VALUE parameter
// (null where the card has no BDAY).
QJsonArray vobjectReads(const QStringList& files)
{
    const OtherReaders::PythonRun run = OtherReaders::runPython(QStringLiteral("vobject"),
        QStringLiteral(
            "import json, sys, vobject\n"
            "out = []\n"
            "for path in sys.argv[1:]:\n"
            "    for card in vobject.readComponents(open(path, encoding='utf-8', newline='')):\n"
            "        seen = {'fn': card.fn.value, 'bday': None, 'value': None,\n"
            "                'note': card.note.value if 'note' in card.contents else ''}\n"
            "        if 'bday' in card.contents:\n"
            "            seen['bday'] = card.bday.value\n"
            "            seen['value'] = card.bday.params.get('VALUE', [None])[0]\n"
            "        out.append(seen)\n"
            "print(json.dumps(out))"),
        files);
    require(run.ok, QStringLiteral("vobject: ") + run.problem);
    return QJsonDocument::fromJson(run.output).array();
}

QJsonObject vobjectCard(const QJsonArray& cards, qsizetype index)
{
    return cards.at(index).toObject();
}

} // namespace

class tst_BirthdayWithoutYear : public QObject
{
    Q_OBJECT

private slots:
    void staysWithoutAYearInEveryExport_data();
    void staysWithoutAYearInEveryExport();
};

void tst_BirthdayWithoutYear::staysWithoutAYearInEveryExport_data()
{
    QTest::addColumn<QString>("road"); // vcard, csv, typed
    QTest::addColumn<QByteArray>("anna"); // the card's BDAY line, or the cell's text
    QTest::addColumn<QByteArray>("version"); // of the card read
    QTest::addColumn<QString>("shown"); // Anna's birth date cell
    const QString card = QStringLiteral("--06-15");
    QTest::addRow("vcard-2.1") << "vcard" << QByteArray("BDAY:--0615") << QByteArray("2.1") << card;
    QTest::addRow("vcard-3.0") << "vcard" << QByteArray("BDAY:--0615") << QByteArray("3.0") << card;
    QTest::addRow("vcard-4.0") << "vcard" << QByteArray("BDAY:--0615") << QByteArray("4.0") << card;
    QTest::addRow("vcard-3.0-value-date")
        << "vcard" << QByteArray("BDAY;VALUE=DATE:--0615") << QByteArray("3.0") << card;
    QTest::addRow("vcard-4.0-value-date")
        << "vcard" << QByteArray("BDAY;VALUE=date:--0615") << QByteArray("4.0") << card;
    QTest::addRow("vcard-2.1-hyphens")
        << "vcard" << QByteArray("BDAY:--06-15") << QByteArray("2.1") << card;
    QTest::addRow("vcard-3.0-hyphens")
        << "vcard" << QByteArray("BDAY:--06-15") << QByteArray("3.0") << card;
    QTest::addRow("vcard-4.0-hyphens-value-date")
        << "vcard" << QByteArray("BDAY;VALUE=date:--06-15") << QByteArray("4.0") << card;
    QTest::addRow("iphone-3.0") << "vcard" << QByteArray("BDAY;X-APPLE-OMIT-YEAR=1604:1604-06-15")
                                << QByteArray("3.0") << card;
    QTest::addRow("iphone-4.0-value-date")
        << "vcard" << QByteArray("BDAY;VALUE=date;X-APPLE-OMIT-YEAR=1604:16040615")
        << QByteArray("4.0") << card;
    QTest::addRow("csv") << "csv" << QByteArray("--0615") << QByteArray() << "--0615";
    QTest::addRow("csv-hyphens") << "csv" << QByteArray("--06-15") << QByteArray() << "--06-15";
    QTest::addRow("typed") << "typed" << QByteArray("--06-15") << QByteArray() << "--06-15";
}

void tst_BirthdayWithoutYear::staysWithoutAYearInEveryExport()
{
    QFETCH(QString, road);
    QFETCH(QByteArray, anna);
    QFETCH(QByteArray, version);
    QFETCH(QString, shown);
    TOLVANE_REQUIRE_PYTHON(python, "vobject", "python3-vobject");
    // Bernd's "3/4/1975" is 4 March 1975.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    QTemporaryDir files;
    const QString workbook = files.filePath(QStringLiteral("people.xlsx"));
    run([&] {
        const StoreFile store;
        Program program;
        // No year made up, and no column of its own.
        QCOMPARE(openPeople(program, files.path(), road, anna, version), shown);
        QVERIFY2(!program.headings().contains(QStringLiteral("BDAY"), Qt::CaseInsensitive),
            qPrintable(program.headings().join(u',')));

        QStringList written;
        for (const QString v : { "2.1", "3.0", "4.0" }) {
            program.ui().calls.clear();
            const QString target = files.filePath(v + QStringLiteral(".vcf"));
            program.exportvCards(v, true, target, QStringLiteral("UTF-8"));
            written << target;
            const QByteArray file = readFile(target);
            // Nothing of it goes into the note either.
            QVERIFY2(!file.contains("NOTE"), file.constData());
            const std::optional<QList<ContactPtr>> back = vCardReader::readFiles({ target });
            QVERIFY(back && back->size() == 2);
            QCOMPARE(DateReader::readDate(back->at(1)->birthdate), QDate(1975, 3, 4));
            QCOMPARE(back->at(0)->customFieldValues().keys(), QStringList());
            if (v == QLatin1String("4.0")) {
                QCOMPARE(bdayLines(file), (QStringList { "BDAY:--0615", "BDAY:19750304" }));
                QCOMPARE(program.ui().messages(), QStringList());
                QCOMPARE(back->at(0)->birthdate, QStringLiteral("--06-15"));
                continue;
            }
            QCOMPARE(bdayLines(file),
                QStringList { v == QLatin1String("3.0") ? "BDAY:1975-03-04" : "BDAY:19750304" });
            QCOMPARE(program.ui().messages(),
                QStringList { QStringLiteral(
                    "1 birth date is not a date and was not written, as vCard %1 holds only "
                    "dates: \"Anna Berg\" (row 1). vCard 4.0 keeps such a birth date.")
                                  .arg(v) });
            QCOMPARE(back->at(0)->birthdate, QString());
        }
        const QJsonArray byVobject = vobjectReads(written);
        QCOMPARE(byVobject.size(), 6);
        for (qsizetype file = 0; file < 3; ++file) {
            const QJsonObject annasCard = vobjectCard(byVobject, 2 * file);
            QCOMPARE(annasCard.value(QStringLiteral("fn")).toString(), QStringLiteral("Anna Berg"));
            QCOMPARE(annasCard.value(QStringLiteral("note")).toString(), QString());
            // 4.0's is a date, not a text.
            const QJsonValue bday = annasCard.value(QStringLiteral("bday"));
            if (file == 2)
                QCOMPARE(bday.toString(), QStringLiteral("--0615"));
            else
                QVERIFY2(bday.isNull(), qPrintable(bday.toString()));
            QVERIFY(annasCard.value(QStringLiteral("value")).isNull());
            QCOMPARE(vobjectCard(byVobject, 2 * file + 1).value(QStringLiteral("bday")).toString(),
                file == 1 ? QStringLiteral("1975-03-04") : QStringLiteral("19750304"));
        }

        exportToOutlookWithOk(program);
        QCOMPARE(program.statusText(),
            QStringLiteral("2 rows were exported successfully. New contacts: 2, updated: 0. Birth "
                           "dates that are not dates were not written into Outlook: 1 contacts "
                           "(\"Anna Berg\")."));
        QStringList birthdays;
        for (const QJsonObject& item : store.contacts())
            birthdays << item.value(QStringLiteral("Birthday")).toString().left(10);
        QCOMPARE(birthdays, (QStringList { QString(), QStringLiteral("1975-03-04") }));

        program.exportWorkbook(workbook);
        const QList<QStringList> rows = readWorkbook(workbook);
        const qsizetype born = rows.value(0).indexOf(Language::kBirthdate());
        QVERIFY(born >= 0);
        QCOMPARE(rows.value(1).value(born), shown);
    });
    if (QTest::currentTestFailed())
        return;
    // The workbook opened again holds the same birthday.
    run([&] {
        Program program;
        program.openByMenu({ workbook });
        const QString cards = files.filePath(QStringLiteral("again.vcf"));
        program.exportvCards(QStringLiteral("4.0"), true, cards);
        // The lettered columns of a card's grid keep the heading row a row of the workbook's
        // grid: it is a card of its own here, its birth date the text "birth date".
        QStringList lines = bdayLines(readFile(cards));
        lines.removeAll(QStringLiteral("BDAY;VALUE=text:birth date"));
        QCOMPARE(lines, (QStringList { "BDAY:--0615", "BDAY:19750304" }));
    });
}

QTEST_MAIN(tst_BirthdayWithoutYear)
#include "tst_birthdaywithoutyear.moc"
