/*
 * Runs the vCard and Excel exports end to end against an ExportTestWindow (a grid with headings
 * and rows) and the real file system. Each test stores export preferences, queues scripted answers
 * for the dialogs the run will open (dialog callbacks, save paths, folder choices, message-box
 * buttons), then calls handleExportTovCardRequest, exportTovCard or exportToExcel. It then checks
 * the written bytes, the folder listing, the messages, the status texts and the notifications.
 * Failures are forced by replacing write calls (WriteCalls::Override, WriteRecorder), by
 * FileSizeLimit, by a forked child under a file size rlimit, or by an unwritable folder path. The
 * UI answers and preferences are shared process state, so each test sets its own before exporting.
 */
#include "ExportTestWindow.h"

#include "app/Language.h"
#include "export/CardFileBatch.h"
#include "export/ExcelExport.h"
#include "export/ExportFiles.h"
#include "export/ExportProgress.h"
#include "export/vCardExport.h"
#include "export/winvCardSettings.h"
#include "import/FileTypes1.h"
#include "platform/base/InterruptedWrites.h"
#include "platform/xl/Book.h"
#include "platform/xl/Sheet.h"

#include "FileSizeLimit.h"
#include "WriteRecorder.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace
{

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare the same here; selectedOnlyWithNoSelection checks QFile::exists separately to tell them
// apart.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY returns from this helper, not from the calling test, so a failed open records a failure
// but the caller keeps running; the file is created with the process umask's mode.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The listing is sorted by name, case-sensitively, so expected lists must follow that order:
// "Jane_Doe.vcf" comes before "John_Smith.vcf", and "JOHN_smith_.vcf" before "John_Smith.vcf"
// because 'O' sorts before 'o'. Hidden adds names that start with a dot.
QStringList filesIn(const QString& folder)
{
    // System: links whose target is missing and FIFOs as well.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The card the run should write for a grid row, built the same way by hand.
QByteArray expectedCard(ExportTestWindow& w, int row,
    SystemInformation::evCardFormatVersion version, const TextEncoding& encoding)
{
    Contact contact;
    contact.initWithListboxData(*w.grid, row, nullptr);
    // The card comes back without a trailing line break; singleFileBytes appends "\r\n" after each
    // card itself to get the expected file.
    return contact.tovCardString(std::make_shared<cBoolean>(true), version, encoding);
}

// Stores the two preferences the export reads: one file or one file per contact, and the vCard
// format text ("2.1", "3.0", ...). init clears the export preferences before each test, so each
// test that depends on them sets them again.
void storeExportChoices(bool singleFile, const QString& format)
{
    cPrefs& prefs = App::instance().Prefs();
    prefs.setBooleanValue(u"exportToSingleFile"_s, singleFile);
    prefs.setStringValue(u"exportFormat"_s, format);
}

// Rows built under these three headings give per-contact names such as "John_Smith.vcf", and in
// perContactNames the business column takes part in telling clashing names apart.
const QStringList kNameHeadings { Language::kFirstName(), Language::kLastName(),
    Language::kbusiness() };

// A path no one can create: its parent is a regular file (fails as root too).
QString unwritableFolder(const QTemporaryDir& dir)
{
    // Only the path is returned and nothing below it is created: since "plain-file" is a regular
    // file, any create under "plain-file/below" fails with ENOTDIR, which is the reason several
    // tests expect. Afterwards the temporary folder holds only "plain-file".
    const QString plain = dir.filePath(u"plain-file"_s);
    QFile file(plain);
    if (file.open(QIODevice::WriteOnly))
        file.write("x");
    return plain + u"/below"_s;
}

} // namespace

// QtTest calls initTestCase once, then init before every test function and data row; each slot
// ending in _data fills the table that the slot of the same name without the suffix reads with
// QFETCH.
class tst_Export : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void encodingRule_data();
    void encodingRule();
    void requestRefusals_data();
    void requestRefusals();
    void requestCancelledChangesNothing();
    void singleFileBytes();
    void wideEncodingsEndEveryLineInTheirWidth_data();
    void wideEncodingsEndEveryLineInTheirWidth();
    void perContactFilesGetTheUsersMode();
    void encodingFollowsConfirmedVersion();
    void perContactNames_data();
    void perContactNames();
    void repeatedExportNeverReplaces();
    void perContactUnwritable_data();
    void perContactUnwritable();
    void perContactAbortKeepsLaterCardsOut_data();
    void perContactAbortKeepsLaterCardsOut();
    void singleFileUnwritable();
    void escapeStopsOnlyDuringTheRun_data();
    void escapeStopsOnlyDuringTheRun();
    void writeFailuresNameFileAndReason_data();
    void writeFailuresNameFileAndReason();
    void killedWriteLeavesNothingForLong_data();
    void killedWriteLeavesNothingForLong();
    void progressAndStopTexts();
    void nothingReplacedUnasked_data();
    void nothingReplacedUnasked();
    void closedGridEndsRunWithoutOutput();
    void commandsRefusedWhileRunning();
    void selectedOnlyWithNoSelection();
    void rowsWithoutContactSkipped();
    void fileNameFitting_data();
    void fileNameFitting();

    void excelReadBack();
    void excelEmptyPage();
    void excelCancel();
    void excelFailingSave();
    void excelOverlongCellCut();
    void excelTooLargeGridRefused();
    void perContactCardsOnTheDiskBeforeTheirNames();
    void lockRefusals_data();
    void lockRefusals();
    void keptFileModes_data();
    void keptFileModes();
    void excelMakesNoContactsForRows();
};

void tst_Export::initTestCase()
{
    FileTypes1::_Initialize();
}

void tst_Export::init()
{
    // Runs before every data row too; requestCancelledChangesNothing expects no "21Encoding" key,
    // so each test must start from a state without it.
    clearExportPrefs();
}

void tst_Export::encodingRule_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<QString>("expected");
    // Only a stored "2.1" together with a 2.1 encoding chosen on the window gives windows-1252;
    // 2.1 with no choice, 3.0, 4.0 and an unrecognised text such as "5.x" all fall back to UTF-8.
    QTest::addRow("2.1-set") << u"2.1"_s << true << u"windows-1252"_s;
    QTest::addRow("2.1-none") << u"2.1"_s << false << u"UTF-8"_s;
    QTest::addRow("3.0-set") << u"3.0"_s << true << u"UTF-8"_s;
    QTest::addRow("4.0-set") << u"4.0"_s << true << u"UTF-8"_s;
    QTest::addRow("other-text") << u"5.x"_s << true << u"UTF-8"_s;
}

void tst_Export::encodingRule()
{
    QFETCH(QString, stored);
    QFETCH(bool, chosen);
    QFETCH(QString, expected);
    App::instance().Prefs().setStringValue(u"exportFormat"_s, stored);
    ExportTestWindow w(kNameHeadings);
    // selected21 is the window's remembered 2.1 encoding; it stays unset in the "none" row.
    if (chosen)
        w.selected21 = TextEncoding::windows1252();
    QCOMPARE(vCardExport::getPreferredTextEncoding(w).internetName(), expected);
}

void tst_Export::requestRefusals_data()
{
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("message");
    // Both refusals happen before any dialog: with no data loaded the text is
    // Language::kOpenAFile(); with data loaded under the headings "A" and "B" the
    // column-assignment text is expected.
    QTest::addRow("no-file") << false << Language::kOpenAFile();
    QTest::addRow("no-column-assigned")
        << true
        << u"You have to assign at least one column. Just drag the column name from the left listbox onto the corresponding column on the right."_s;
}

void tst_Export::requestRefusals()
{
    QFETCH(bool, loaded);
    QFETCH(QString, message);
    ScopedScriptedUi ui;
    ExportTestWindow w({ u"A"_s, u"B"_s });
    w.dataLoaded = loaded;
    w.addRow({ u"John"_s, u"Smith"_s });
    vCardExport::handleExportTovCardRequest(w);
    // Exactly one message, no export dialog, and no status text: the request stops at the refusal.
    QCOMPARE(ui->messages(), QStringList { message });
    QCOMPARE(ui->count(u"dialog"_s), 0);
    QVERIFY(w.statusTexts.isEmpty());
}

void tst_Export::requestCancelledChangesNothing()
{
    // Cancel, Escape and the close box all leave preferences, encoding and status alone.
    for (int way = 0; way < 3; ++way) {
        ScopedScriptedUi ui;
        storeExportChoices(true, u"3.0"_s);
        ExportTestWindow w(kNameHeadings);
        w.addRow({ u"John"_s, u"Smith"_s, QString() });
        // The callback first switches both radio buttons away from the stored choices and only
        // then dismisses the dialog, so the checks below show the changed choices are thrown away
        // rather than never made. It returns the dialog's result code after the dismissal.
        ui->dialogAnswers.push_back([way](QDialog* dialog) {
            dialog->findChild<QRadioButton*>(u"RB_Format21"_s)->setChecked(true);
            dialog->findChild<QRadioButton*>(u"RB_multipleVcards"_s)->setChecked(true);
            if (way == 0)
                dialog->findChild<QPushButton*>(u"PB_Cancel"_s)->click();
            else if (way == 1)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->close();
            return dialog->result();
        });
        vCardExport::handleExportTovCardRequest(w);
        QCOMPARE(ui->count(u"dialog"_s), 1);
        // A cancelled dialog leads to neither a save nor a folder dialog.
        QCOMPARE(ui->count(u"save"_s) + ui->count(u"folder"_s), 0);
        // Preferences still hold the "3.0" format and single-file choice stored above.
        QCOMPARE(App::instance().Prefs().getStringValue(u"exportFormat"_s, {}), u"3.0"_s);
        QVERIFY(App::instance().getIsSingleFileExportPreferred());
        QVERIFY(!App::instance().Prefs().hasKey(u"21Encoding"_s));
        QVERIFY(!w.selected21.has_value());
        QVERIFY(w.statusTexts.isEmpty());
    }
}

void tst_Export::singleFileBytes()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(true, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"John"_s, u"Smith"_s, u"ACME"_s });
    w.addRow({ u"Jane"_s, u"Doe"_s, QString() });
    const QString target = dir.filePath(u"out.vcf"_s);
    ui->saveAnswers.push_back(target);
    vCardExport::exportTovCard(w);

    // The first UI call is the save dialog; its detail starts with the suggested name, up to the
    // first '|'.
    QCOMPARE(ui->calls.at(0).kind, u"save"_s);
    QCOMPARE(ui->calls.at(0).detail.section(u'|', 0, 0), u"vCard.vcf"_s);
    // Two rows in 3.0 and UTF-8: the file is card 0, CRLF, card 1, CRLF, with nothing before the
    // first card.
    const QByteArray expected
        = expectedCard(
              w, 0, SystemInformation::evCardFormatVersion::version30, TextEncoding::utf8())
        + "\r\n"
        + expectedCard(
            w, 1, SystemInformation::evCardFormatVersion::version30, TextEncoding::utf8())
        + "\r\n";
    const QByteArray written = readAll(target);
    QCOMPARE(written, expected);
    QVERIFY(written.startsWith("BEGIN:VCARD"));
    // The folder holds only the chosen file, so no temporary remains after a successful write.
    QCOMPARE(filesIn(dir.path()), QStringList { u"out.vcf"_s });
    // The same success text goes to the status line and to the notifications, with the row count
    // 2.
    const QString success = u"2 rows were exported successfully."_s;
    QCOMPARE(w.statusTexts, QStringList { success });
    QCOMPARE(w.notifications, QStringList { success });
}

void tst_Export::wideEncodingsEndEveryLineInTheirWidth_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("singleFile");
    // Five encodings, each in one file and one file per contact, give ten rows.
    for (const char* name : { "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE" }) {
        QTest::addRow("%s-one-file", name) << QString::fromLatin1(name) << true;
        QTest::addRow("%s-per-contact", name) << QString::fromLatin1(name) << false;
    }
}

// Two cards in 2.1 written in a wide encoding are the golden text in that encoding, byte for
// byte: the line end after each card too, not two single bytes that run END:VCARD and the
// next BEGIN:VCARD into one line.
void tst_Export::wideEncodingsEndEveryLineInTheirWidth()
{
    QFETCH(QString, encoding);
    QFETCH(bool, singleFile);
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(singleFile, u"2.1"_s);
    ExportTestWindow w(kNameHeadings);
    w.selected21 = TextEncoding::fromInternetName(encoding);
    // A name TextEncoding does not know would give a null encoding, and the export would then not
    // run in the encoding named by the row.
    QVERIFY(!w.selected21->isNull());
    w.addRow({ u"John"_s, u"Smith"_s, u"ACME"_s });
    w.addRow({ u"Jane"_s, u"Doe"_s, QString() });
    if (singleFile)
        ui->saveAnswers.push_back(dir.filePath(u"all.vcf"_s));
    else
        ui->folderAnswers.push_back(dir.path());
    vCardExport::exportTovCard(w);

    const QString golden = QString::fromUtf8(
        readAll(QStringLiteral(TOLVANE_TEST_DATA_DIR "/export/two-cards-21.vcf")));
    // More than ten CRLFs shows the golden file was read; an empty read would fail here instead of
    // matching an empty export.
    QVERIFY(golden.count(u"\r\n"_s) > 10);
    // Encoding the golden text gives the expected bytes, line ends included: "\r\n" becomes four
    // bytes in UTF-16 and eight in UTF-32, which is the width the test name refers to.
    QStringEncoder encode(encoding.toLatin1().constData());
    if (singleFile) {
        const QByteArray expected = encode(golden);
        QCOMPARE(readAll(dir.filePath(u"all.vcf"_s)), expected);
    } else {
        // Searching from index 1 skips the BEGIN:VCARD at position 0 and finds Jane's card; John's
        // half keeps the CRLF that ends his card, so each per-contact file ends in a full line
        // end.
        const qsizetype split = golden.indexOf(u"BEGIN:VCARD"_s, 1);
        const QByteArray john = encode(golden.left(split));
        const QByteArray jane = encode(golden.mid(split));
        // Sorted listing, hence Jane before John.
        QCOMPARE(filesIn(dir.path()), (QStringList { u"Jane_Doe.vcf"_s, u"John_Smith.vcf"_s }));
        QCOMPARE(readAll(dir.filePath(u"John_Smith.vcf"_s)), john);
        QCOMPARE(readAll(dir.filePath(u"Jane_Doe.vcf"_s)), jane);
    }
}

// Each card file is a new file of the user's like any other, not one only its owner may read.
void tst_Export::perContactFilesGetTheUsersMode()
{
    QTemporaryDir dir;
    // The batch is used directly without any UI: add takes a name, an index, the card bytes and
    // the line end; flush returns one WriteResult per card, in the order they were added.
    CardFileBatch batch(dir.path());
    // umask returns the previous mask, which is restored below so later tests see the process's
    // own mask. The mask is changed between the two adds and restored before flush, yet the modes
    // differ: 0666 & ~022 = 0644 for Anna, 0666 & ~077 = 0600 for Ben, so each card's mode follows
    // the mask in force when it was added.
    const mode_t mask = ::umask(0022);
    QVERIFY(batch.add(u"Anna"_s, 0, QByteArray("BEGIN:VCARD"), QByteArray("\r\n")).ok);
    ::umask(0077);
    QVERIFY(batch.add(u"Ben"_s, 1, QByteArray("BEGIN:VCARD"), QByteArray("\r\n")).ok);
    ::umask(mask);
    const std::vector<ExportFiles::WriteResult> results = batch.flush();
    QCOMPARE(results.size(), size_t(2));
    const ExportFiles::WriteResult& written = results[0];
    const ExportFiles::WriteResult& tight = results[1];
    QVERIFY(written.ok && tight.ok);
    QCOMPARE(QFile::permissions(written.path),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup
            | QFile::ReadOther);
    QCOMPARE(QFile::permissions(tight.path),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    // The file holds the card bytes followed by the line end passed to add.
    QCOMPARE(readAll(written.path), QByteArray("BEGIN:VCARD\r\n"));
    // No temporary file is left beside them.
    QCOMPARE(filesIn(dir.path()), (QStringList { u"Anna.vcf"_s, u"Ben.vcf"_s }));
}

void tst_Export::encodingFollowsConfirmedVersion()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"Hans"_s, u"Müller"_s, QString() });

    // Builds a dialog answer that checks RB_Format plus the version suffix, sets the encoding
    // popup to windows-1252 (even for 3.0), and clicks PushButton1; the export then goes on to the
    // queued save answer.
    auto confirm = [](const QString& version) {
        return [version](QDialog* dialog) {
            dialog->findChild<QRadioButton*>(u"RB_Format"_s + version)->setChecked(true);
            auto* popup = dialog->findChild<QComboBox*>(u"PU_21Encoding"_s);
            // Qt::MatchFixedString compares without case, so the entry is found whatever case the
            // popup lists it in.
            popup->setCurrentIndex(popup->findText(u"windows-1252"_s, Qt::MatchFixedString));
            dialog->findChild<QPushButton*>(u"PushButton1"_s)->click();
            return dialog->result();
        };
    };
    ui->dialogAnswers.push_back(confirm(u"21"_s));
    ui->saveAnswers.push_back(dir.filePath(u"a.vcf"_s));
    vCardExport::handleExportTovCardRequest(w);
    const QByteArray first = readAll(dir.filePath(u"a.vcf"_s));
    // In the 2.1 file the ü is expected as one windows-1252 byte and not as the two-byte UTF-8
    // form; QVERIFY2 prints the file on failure.
    QVERIFY2(first.contains("M\xFCller"), first.constData());
    QVERIFY(!first.contains("M\xC3\xBCller"));
    // The confirmed 2.1 encoding is stored in the "21Encoding" preference; it is lowercased
    // because its stored case is not fixed.
    QCOMPARE(
        App::instance().Prefs().getStringValue(u"21Encoding"_s, {}).toLower(), u"windows-1252"_s);

    ui->dialogAnswers.push_back(confirm(u"30"_s));
    ui->saveAnswers.push_back(dir.filePath(u"b.vcf"_s));
    vCardExport::handleExportTovCardRequest(w);
    const QByteArray second = readAll(dir.filePath(u"b.vcf"_s));
    // The 3.0 export writes UTF-8 whatever the popup shows, and starts with no UTF-8 byte order
    // mark.
    QVERIFY(second.contains("M\xC3\xBCller"));
    QVERIFY(!second.startsWith("\xEF\xBB\xBF"));
    // The 2.1 choice stays for a later 2.1 export.
    QCOMPARE(w.selected21->internetName().toLower(), u"windows-1252"_s);
}

void tst_Export::perContactNames_data()
{
    QTest::addColumn<QStringList>("companies");
    QTest::addColumn<QStringList>("files");
    // The files column is sorted before comparison, so its order ties no name to a particular row;
    // '.' sorts before '_' and '.' before '2', giving John_Smith, John_Smith_, John_Smith_2.
    QTest::addRow("same-name-no-company") << QStringList { {}, {},
        {} } << QStringList { u"John_Smith.vcf"_s, u"John_Smith_.vcf"_s, u"John_Smith_2.vcf"_s };
    QTest::addRow("companies-differ")
        << QStringList { u"ACME"_s, u"Initech"_s, u"Initech"_s }
        << QStringList { u"John_Smith.vcf"_s, u"John_Smith_2.vcf"_s, u"John_Smith_Initech.vcf"_s };
    QTest::addRow("case-folded-clash") << QStringList { {}, {},
        {} } << QStringList { u"John_Smith.vcf"_s, u"John_Smith_.vcf"_s, u"John_Smith_2.vcf"_s };
}

void tst_Export::perContactNames()
{
    QFETCH(QStringList, companies);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(false, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    // The case-folded-clash row spells the second row "JOHN smith"; its files column goes unused,
    // as the branch below has its own list.
    const bool caseClash = QByteArray(QTest::currentDataTag()) == "case-folded-clash";
    for (int i = 0; i < 3; ++i)
        w.addRow({ caseClash && i == 1 ? u"JOHN"_s : u"John"_s,
            caseClash && i == 1 ? u"smith"_s : u"Smith"_s, companies.at(i) });
    ui->folderAnswers.push_back(dir.path());
    vCardExport::exportTovCard(w);
    QStringList written = filesIn(dir.path());
    if (caseClash) {
        // The second row's name keeps its own letters; only its clash is case-blind.
        QCOMPARE(written,
            (QStringList { u"JOHN_smith_.vcf"_s, u"John_Smith.vcf"_s, u"John_Smith_2.vcf"_s }));
    } else {
        files.sort();
        QCOMPARE(written, files);
    }
    // written.at(0) is the first name in sorted order; each card file ends in CRLF.
    QCOMPARE(readAll(dir.filePath(written.at(0))).right(2), QByteArray("\r\n"));
    QCOMPARE(w.statusTexts, QStringList { u"3 rows were exported successfully."_s });
    // The first UI call is the folder chooser, with the target-folder text.
    QCOMPARE(ui->calls.at(0).text, Language::kTargetFolder());
}

// Within one run clashing names get "_" and "_2", but a name taken by an earlier run gets "0"
// added, and a clash with that gets "_1": three runs give John_Smith.vcf, John_Smith0.vcf,
// John_Smith0_1.vcf.
void tst_Export::repeatedExportNeverReplaces()
{
    QTemporaryDir dir;
    storeExportChoices(false, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"John"_s, u"Smith"_s, QString() });
    QList<QByteArray> before;
    for (int run = 0; run < 3; ++run) {
        // A fresh scripted UI per run, so each run finds its own folder answer.
        ScopedScriptedUi ui;
        ui->folderAnswers.push_back(dir.path());
        vCardExport::exportTovCard(w);
        if (run == 0)
            before.append(readAll(dir.filePath(u"John_Smith.vcf"_s)));
        if (run == 1)
            before.append(readAll(dir.filePath(u"John_Smith0.vcf"_s)));
    }
    QCOMPARE(filesIn(dir.path()),
        (QStringList { u"John_Smith.vcf"_s, u"John_Smith0.vcf"_s, u"John_Smith0_1.vcf"_s }));
    QVERIFY(!before.at(0).isEmpty());
    // Files from earlier runs keep their bytes exactly, so later runs only add new names.
    QCOMPARE(readAll(dir.filePath(u"John_Smith.vcf"_s)), before.at(0));
    QCOMPARE(readAll(dir.filePath(u"John_Smith0.vcf"_s)), before.at(1));
}

void tst_Export::perContactUnwritable_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addRow("continue") << u"continue"_s;
    QTest::addRow("abort") << u"abort"_s;
}

// A folder no card can go to is told once before the first card, whatever the user would have
// answered about each card: nothing is asked, and nothing is said to be exported.
void tst_Export::perContactUnwritable()
{
    QFETCH(QString, answer);
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(false, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    for (int i = 0; i < 3; ++i)
        w.addRow({ u"John"_s, u"Smith"_s, QString() });
    const QString folder = unwritableFolder(dir);
    ui->folderAnswers.push_back(folder);
    for (int i = 0; i < 3; ++i)
        ui->buttonAnswers.push_back(answer);
    vCardExport::exportTovCard(w);

    QCOMPARE(ui->count(u"messageBox"_s), 0);
    // One message: the fixed text, the folder in native separators, and the ENOTDIR reason, each
    // on its own CRLF-separated line.
    QCOMPARE(ui->messages(),
        QStringList { u"No file could be written into the folder.\r\n"_s
            + QDir::toNativeSeparators(folder) + u"\r\n"_s + qt_error_string(ENOTDIR) });
    QCOMPARE(filesIn(dir.path()), QStringList { u"plain-file"_s });
    // The status names only the folder's last component, "below", with the same reason; no
    // notification is sent.
    QCOMPARE(w.statusTexts,
        QStringList {
            u"The export failed: no file could be written into the folder \"below\" (%1)."_s.arg(
                qt_error_string(ENOTDIR)) });
    QVERIFY(w.notifications.isEmpty());
}

void tst_Export::perContactAbortKeepsLaterCardsOut_data()
{
    QTest::addColumn<QString>("refused"); // the card whose name is refused; empty: every card's
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("asked");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("status"); // "%1": the folder's name
    // With "continue" only John's name is refused and asked about once, the other two cards get
    // their names; with "abort" the folder stays empty because Jane and Ann had not yet been
    // named.
    QTest::addRow("continue") << u"John_Smith.vcf"_s << u"continue"_s << 1
                              << QStringList { u"Ann_Lee.vcf"_s, u"Jane_Doe.vcf"_s }
                              << u"2 rows were exported successfully."_s;
    QTest::addRow("abort") << u"John_Smith.vcf"_s << u"abort"_s << 1 << QStringList()
                           << u"The export failed: \"John_Smith.vcf\" couldn't be written (%1). 0 "
                              u"files were written before it."_s.arg(qt_error_string(EACCES));
    // The run wrote nothing and does not say "successfully".
    QTest::addRow("continue after every card")
        << QString() << u"continue"_s << 3 << QStringList()
        << u"None of the 3 cards could be written into the folder \"%1\"."_s;
}

// Cards go to their names a batch at a time: the first of a batch that cannot take its name is
// asked about before the cards after it take theirs, so an abort leaves them out.
void tst_Export::perContactAbortKeepsLaterCardsOut()
{
    QFETCH(QString, refused);
    QFETCH(QString, answer);
    QFETCH(int, asked);
    QFETCH(QStringList, files);
    QFETCH(QString, status);
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(false, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"John"_s, u"Smith"_s, QString() });
    w.addRow({ u"Jane"_s, u"Doe"_s, QString() });
    w.addRow({ u"Ann"_s, u"Lee"_s, QString() });
    ui->folderAnswers.push_back(dir.path());
    for (int i = 0; i < asked; ++i)
        ui->buttonAnswers.push_back(answer);
    // Starts from the real calls and replaces only moveToFree; the real one is captured in the
    // lambda and used for names that are not refused.
    WriteCalls calls = WriteCalls::system();
    calls.moveToFree = [system = calls.moveToFree, refused](
                           const QByteArray& from, const QByteArray& to) {
        // An empty refused name matches every target; otherwise only a target path ending in "/"
        // plus the refused name is refused, with EACCES returned as the failure code.
        const bool refuse = refused.isEmpty() || QFile::decodeName(to).endsWith(u'/' + refused);
        return refuse ? EACCES : system(from, to);
    };
    {
        // The override object is confined to this block, which ends right after the export, before
        // the checks read the folder.
        const WriteCalls::Override refusing(std::move(calls));
        vCardExport::exportTovCard(w);
    }
    QCOMPARE(ui->count(u"messageBox"_s), asked);
    QCOMPARE(filesIn(dir.path()), files);
    QCOMPARE(w.statusTexts,
        QStringList { status.contains(u"%1"_s) ? status.arg(QDir(dir.path()).dirName()) : status });
}

void tst_Export::singleFileUnwritable()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(true, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"John"_s, u"Smith"_s, QString() });
    // The target's parent is below a regular file, so creating x.vcf fails.
    const QString target = unwritableFolder(dir) + u"/x.vcf"_s;
    ui->saveAnswers.push_back(target);
    vCardExport::exportTovCard(w);
    QCOMPARE(ui->messages().size(), 1);
    const QString message = ui->messages().at(0);
    // The message starts with the fixed text and contains the full native path; the status names
    // only "x.vcf".
    QVERIFY(message.startsWith(u"The file couldn't be written.\r\n"_s));
    QVERIFY(message.contains(QDir::toNativeSeparators(target)));
    QVERIFY(w.notifications.isEmpty());
    QCOMPARE(w.statusTexts.size(), 1);
    QVERIFY2(
        w.statusTexts.at(0).startsWith(u"The export failed: \"x.vcf\" couldn't be written ("_s),
        qPrintable(w.statusTexts.at(0)));
    QCOMPARE(filesIn(dir.path()), QStringList { u"plain-file"_s });
}

void tst_Export::escapeStopsOnlyDuringTheRun_data()
{
    QTest::addColumn<QString>("road"); // "single", "per-contact" or "excel"
    QTest::addColumn<bool>("stalePress"); // Escape pressed (closing a menu) before the export
    QTest::addColumn<int>("escapeAtAsk"); // 0: not pressed during the run
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("status");
    // old.bin is an unrelated file in the folder that must keep its bytes through every stop.
    const QString old = u"old.bin"_s;
    const QStringList cards { u"Ann_Lee.vcf"_s, u"Jane_Doe.vcf"_s, u"John_Smith.vcf"_s };
    // Asks: one per row while the cards are built, then one per card written.
    QTest::addRow("single-while-building")
        << u"single"_s << false << 2 << QStringList { old }
        << u"Export stopped after 2 rows. No file was written."_s;
    QTest::addRow("single-while-writing") << u"single"_s << false << 5 << QStringList { old }
                                          << u"Export stopped after 2 rows. No file was written."_s;
    QTest::addRow("per-contact-while-building")
        << u"per-contact"_s << false << 1 << QStringList { old }
        << u"Export stopped after 1 rows. No file was written."_s;
    QTest::addRow("per-contact-while-writing")
        << u"per-contact"_s << false << 4 << QStringList { u"John_Smith.vcf"_s, old }
        << u"Export stopped after 1 rows."_s;
    QTest::addRow("excel-while-filling") << u"excel"_s << false << 3 << QStringList { old }
                                         << u"Export stopped after 3 rows. No file was written."_s;
    QTest::addRow("single-stale-press")
        << u"single"_s << true << 0 << QStringList { u"all.vcf"_s, old }
        << u"3 rows were exported successfully."_s;
    QTest::addRow("per-contact-stale-press")
        << u"per-contact"_s << true << 0 << (cards + QStringList { old })
        << u"3 rows were exported successfully."_s;
    // The Excel stale-press row has no status text; the check below reads its notifications
    // instead.
    QTest::addRow("excel-stale-press")
        << u"excel"_s << true << 0 << QStringList { u"all.xlsx"_s, old } << QString();
}

void tst_Export::escapeStopsOnlyDuringTheRun()
{
    QFETCH(QString, road);
    QFETCH(bool, stalePress);
    QFETCH(int, escapeAtAsk);
    QFETCH(QStringList, files);
    QFETCH(QString, status);
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(road == u"single"_s, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"John"_s, u"Smith"_s, QString() });
    w.addRow({ u"Jane"_s, u"Doe"_s, QString() });
    w.addRow({ u"Ann"_s, u"Lee"_s, QString() });
    writeFile(dir.filePath(u"old.bin"_s), "old bytes");
    // Both a save path and a folder are queued because the road decides which dialog comes; the
    // unused answer is left in the queue.
    ui->saveAnswers.push_back(dir.filePath(road == u"excel"_s ? u"all.xlsx"_s : u"all.vcf"_s));
    ui->folderAnswers.push_back(dir.path());
    if (stalePress) // as when a popup list or a dialog was closed with Escape a minute earlier
        QTest::keyClick(&w.window, Qt::Key_Escape);
    // 0 leaves Escape unpressed for the whole run.
    ui->escapeAtAsk = escapeAtAsk;
    if (road == u"excel"_s)
        ExcelExport::exportToExcel(w);
    else
        vCardExport::exportTovCard(w);
    QCOMPARE(filesIn(dir.path()), files);
    QCOMPARE(readAll(dir.filePath(u"old.bin"_s)), QByteArray("old bytes"));
    if (road == u"excel"_s && status.isEmpty())
        QCOMPARE(w.notifications, QStringList { u"3 rows were exported successfully."_s });
    else
        QCOMPARE(w.statusTexts, QStringList { status });
    // A stop by Escape shows no error message on any road.
    QVERIFY(ui->messages().isEmpty());
    // Stopped while building: no question about a file that will not be written.
    if (road == u"single"_s && escapeAtAsk == 2)
        QCOMPARE(ui->count(u"save"_s), 0);
}

void tst_Export::nothingReplacedUnasked_data()
{
    QTest::addColumn<QString>("road"); // "single", "per-contact" or "excel"
    QTest::addColumn<QString>("target"); // what stands at the chosen name
    // Five targets on the single and Excel roads plus two per-contact cases give twelve rows.
    for (const char* road : { "single", "excel" })
        for (const char* target : { "bare-name", "read-only", "link", "dangling-link", "fifo" })
            QTest::addRow("%s-%s", road, target)
                << QString::fromLatin1(road) << QString::fromLatin1(target);
    QTest::addRow("per-contact-dangling-link") << u"per-contact"_s << u"dangling-link"_s;
    QTest::addRow("per-contact-read-only") << u"per-contact"_s << u"read-only"_s;
}

void tst_Export::nothingReplacedUnasked()
{
    QFETCH(QString, road);
    QFETCH(QString, target);
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(road == u"single"_s, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"John"_s, u"Smith"_s, QString() });
    const QString suffix = road == u"excel"_s ? u".xlsx"_s : u".vcf"_s;
    const QString stem = road == u"per-contact"_s ? u"John_Smith"_s : u"report"_s;
    // For bare-name the dialog returns "report" with no suffix while "report" plus the suffix
    // already exists; the output is expected at exactly the returned name and the suffixed file
    // untouched.
    const QString chosen = dir.filePath(target == u"bare-name"_s ? stem : stem + suffix);
    const QString elsewhere = dir.filePath(u"real"_s + suffix);
    if (target == u"bare-name"_s) {
        writeFile(chosen + suffix, "old bytes"); // the dialog was never asked about this one
    } else if (target == u"read-only"_s) {
        writeFile(chosen, "old bytes");
        // Mode 0440: the single and Excel roads fail with "Permission denied" and keep the old
        // bytes; the per-contact road writes the next free name instead.
        QFile::setPermissions(chosen, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    } else if (target == u"link"_s) {
        writeFile(elsewhere, "old bytes");
        // The link points at an existing file; the export is expected to write through it to
        // "real" plus the suffix and leave the link in place.
        QVERIFY(QFile::link(elsewhere, chosen));
    } else if (target == u"dangling-link"_s) {
        // The link's target does not exist; single and Excel create it through the link, while
        // per-contact leaves the link alone and writes the stem with "0" added.
        QVERIFY(QFile::link(elsewhere, chosen));
    } else if (target == u"fifo"_s) {
        // A FIFO at the chosen name must be refused with a message and left in place; filesIn
        // lists it because of QDir::System.
        QCOMPARE(mkfifo(QFile::encodeName(chosen).constData(), 0600), 0);
    }
    ui->saveAnswers.push_back(chosen);
    ui->folderAnswers.push_back(dir.path());
    if (road == u"excel"_s)
        ExcelExport::exportToExcel(w);
    else
        vCardExport::exportTovCard(w);

    // Tells whether the export landed in a file: a card file holds "FN:John Smith", a workbook
    // holds "John" in row 1, column 0, the first data row under the heading row.
    const auto written = [&](const QString& path) {
        if (road != u"excel"_s)
            return readAll(path).contains("FN:John Smith");
        const std::shared_ptr<xl::Book> book = xl::Book::create(true);
        return book->load(path) && book->sheet(0)->readString(1, 0) == u"John"_s;
    };
    const QFileInfo info(chosen);
    if (target == u"bare-name"_s) {
        QVERIFY(written(chosen)); // exactly the name the dialog returned
        QCOMPARE(readAll(chosen + suffix), QByteArray("old bytes"));
    } else if (target == u"read-only"_s && road != u"per-contact"_s) {
        QCOMPARE(ui->messages(),
            QStringList { u"The file couldn't be written.\r\n"_s + QDir::toNativeSeparators(chosen)
                + u"\r\nPermission denied"_s });
        QCOMPARE(readAll(chosen), QByteArray("old bytes"));
        QCOMPARE(filesIn(dir.path()), QStringList { stem + suffix });
    } else if (target == u"read-only"_s) { // a per-contact export takes the next free name
        QCOMPARE(readAll(chosen), QByteArray("old bytes"));
        QVERIFY(written(dir.filePath(stem + u"0"_s + suffix)));
    } else if (target == u"link"_s || (target == u"dangling-link"_s && road != u"per-contact"_s)) {
        QVERIFY(info.isSymLink()); // written through: the link stays, its target is new
        QVERIFY(written(elsewhere));
        QCOMPARE(filesIn(dir.path()), (QStringList { u"real"_s + suffix, stem + suffix }));
    } else if (target == u"dangling-link"_s) {
        QVERIFY(info.isSymLink() && !info.exists());
        QVERIFY(written(dir.filePath(stem + u"0"_s + suffix)));
    } else if (target == u"fifo"_s) {
        QCOMPARE(ui->messages().size(), 1);
        QVERIFY(ui->messages().at(0).startsWith(
            u"The file couldn't be written.\r\n"_s + QDir::toNativeSeparators(chosen)));
        QVERIFY(!info.isFile() && info.exists());
        QCOMPARE(filesIn(dir.path()), QStringList { stem + suffix });
    }
    // Checked on every row whichever branch ran: no name in the folder contains ".tolvane".
    QVERIFY(!filesIn(dir.path()).join(u' ').contains(u".tolvane"_s));
}

void tst_Export::writeFailuresNameFileAndReason_data()
{
    QTest::addColumn<QString>("road");
    QTest::addRow("single") << u"single"_s;
    QTest::addRow("per-contact") << u"per-contact"_s;
    QTest::addRow("excel") << u"excel"_s;
}

// A full disk, as the process sees it: files may not grow past a few kilobytes, and a write
// beyond that fails with the system's reason instead of a signal.
void tst_Export::writeFailuresNameFileAndReason()
{
    QFETCH(QString, road);
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(road == u"single"_s, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    // Past the limit on its own, also deflated into a workbook.
    QString noise;
    // The fixed seed gives the same 20,000 random letters on each run; random text does not shrink
    // much when deflated, so the workbook also exceeds the limit.
    QRandomGenerator random { 11 };
    for (int i = 0; i < 20000; ++i)
        noise += QChar(u'a' + char16_t(random.bounded(26)));
    w.addRow({ u"John"_s, u"Smith"_s, noise });
    const QString target = dir.filePath(road == u"excel"_s ? u"full.xlsx"_s : u"full.vcf"_s);
    ui->saveAnswers.push_back(target);
    ui->folderAnswers.push_back(dir.path());
    // The per-contact road asks about the failed card; "abort" ends the run there.
    ui->buttonAnswers.push_back(u"abort"_s);

    {
        // The limit object is confined to this block and is gone before the checks.
        const FileSizeLimit limit(4096);
        if (road == u"excel"_s)
            ExcelExport::exportToExcel(w);
        else
            vCardExport::exportTovCard(w);
    }
    const QString reason = qt_error_string(EFBIG); // "File too large"
    // Per contact the failure comes as a message box naming the card's full path, with the reason
    // at the end of its detail; the other roads show one message naming the target.
    if (road == u"per-contact"_s) {
        QCOMPARE(ui->count(u"messageBox"_s), 1);
        const ScriptedUiServices::Call& box = ui->calls.last();
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(dir.filePath(u"John_Smith.vcf"_s))),
            qPrintable(box.text));
        QVERIFY2(box.detail.endsWith(reason), qPrintable(box.detail));
    } else {
        QCOMPARE(ui->messages().size(), 1);
        const QString message = ui->messages().at(0);
        QVERIFY2(message.contains(QDir::toNativeSeparators(target)), qPrintable(message));
        QVERIFY2(message.endsWith(reason), qPrintable(message));
        // The reason is the system's, not a generic text or one about the zip container.
        QVERIFY(!message.contains(u"Unknown error"_s) && !message.contains(u"ZIP"_s));
    }
    QVERIFY(w.notifications.isEmpty());
    // Nothing stays behind: neither a partial file nor a temporary.
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void tst_Export::killedWriteLeavesNothingForLong_data()
{
    QTest::addColumn<QString>("road");
    QTest::addRow("per-contact") << u"per-contact"_s;
    QTest::addRow("excel") << u"excel"_s;
}

// A write killed on the way (here by the system, as the file passes the size limit it set)
// leaves its temporary in the user's folder; the next export into that folder removes it,
// whatever it writes there.
void tst_Export::killedWriteLeavesNothingForLong()
{
    QFETCH(QString, road);
    QTemporaryDir dir;
    // The write runs in a child so the parent survives being killed: the child lowers its file
    // size limit to 1024 bytes and restores the default SIGXFSZ action, which ends the process
    // when a write passes the limit.
    const pid_t child = fork();
    if (child == 0) {
        rlimit limit {};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_DFL);
        if (road == u"per-contact"_s) {
            // 100,000 bytes (or a 30,000-character cell below) is well past the 1024-byte limit,
            // so the write is cut off partway.
            CardFileBatch(dir.path()).add(u"Killed"_s, 0, QByteArray(100000, 'x'), "\r\n");
        } else {
            const std::shared_ptr<xl::Book> book = xl::Book::create(true);
            book->addSheet(u"sheet1"_s)->writeString(0, 0, QString(30000, u'x'));
            book->save(dir.filePath(u"killed.xlsx"_s));
        }
        // Reached only if the child was not killed, and then the WIFSIGNALED check below fails.
        _exit(0);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(waitpid(child, &status, 0), child);
    // The child must have died of SIGXFSZ, not exited normally.
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    // Exactly one file remains, and InterruptedWrites recognises its name as a temporary.
    QCOMPARE(left.size(), 1);
    QVERIFY2(InterruptedWrites::isTemporaryName(left.at(0)), qPrintable(left.at(0)));

    ScopedScriptedUi ui;
    storeExportChoices(false, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"John"_s, u"Smith"_s, QString() });
    ui->folderAnswers.push_back(dir.path());
    // The save answer serves the Excel road and the folder answer the per-contact road.
    ui->saveAnswers.push_back(dir.filePath(u"other.xlsx"_s));
    if (road == u"excel"_s)
        ExcelExport::exportToExcel(w);
    else
        vCardExport::exportTovCard(w);
    // After the second export only its output remains: the killed write's temporary was removed.
    QCOMPARE(filesIn(dir.path()),
        QStringList { road == u"excel"_s ? u"other.xlsx"_s : u"John_Smith.vcf"_s });
}

void tst_Export::progressAndStopTexts()
{
    // Counts get thousands separators: 1000 becomes "1,000". With false the stopped text ends
    // after the row count.
    QCOMPARE(ExportProgress::progressText(250, 1000), u"Exporting: 250 of 1,000 rows."_s);
    QCOMPARE(ExportProgress::stoppedText(7, false), u"Export stopped after 7 rows."_s);
}

void tst_Export::closedGridEndsRunWithoutOutput()
{
    for (const bool singleFile : { true, false }) {
        QTemporaryDir dir;
        // The raw pointer stays usable after ownership passes to the scope, which lives until the
        // end of this loop pass.
        SteppedUi* stepped = new SteppedUi;
        ScopedUiServices scope { std::unique_ptr<UiServices>(stepped) };
        storeExportChoices(singleFile, u"3.0"_s);
        ExportTestWindow w(kNameHeadings);
        w.addRow({ u"John"_s, u"Smith"_s, QString() });
        w.addRow({ u"Jane"_s, u"Doe"_s, QString() });
        stepped->script.saveAnswers.push_back(dir.filePath(u"x.vcf"_s));
        stepped->script.folderAnswers.push_back(dir.path());
        // The grid goes away while the first card is being written.
        stepped->escape = [&w] {
            // Deleting the grid inside the run's escape poll; returning false means Escape was not
            // pressed.
            delete w.grid.data();
            return false;
        };
        vCardExport::exportTovCard(w);
        // w.grid tracks the deletion and reads null afterwards; the run must end without files,
        // status or notification.
        QVERIFY(w.grid.isNull());
        QVERIFY(filesIn(dir.path()).isEmpty());
        QVERIFY(w.statusTexts.isEmpty() && w.notifications.isEmpty());
    }
}

void tst_Export::commandsRefusedWhileRunning()
{
    QTemporaryDir dir;
    SteppedUi* stepped = new SteppedUi;
    ScopedUiServices scope { std::unique_ptr<UiServices>(stepped) };
    storeExportChoices(true, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"John"_s, u"Smith"_s, QString() });
    stepped->script.saveAnswers.push_back(dir.filePath(u"x.vcf"_s));
    bool nested = false;
    bool runningSeen = false;
    // Commands that arrive while the run yields to the event loop.
    stepped->escape = [&] {
        if (!nested) {
            nested = true;
            // isExportRunning must be true inside the run and false once it has returned.
            runningSeen = vCardExport::isExportRunning();
            vCardExport::handleExportTovCardRequest(w);
            vCardExport::exportTovCard(w);
            ExcelExport::exportToExcel(w);
        }
        return false;
    };
    vCardExport::exportTovCard(w);
    QVERIFY(nested && runningSeen);
    QVERIFY(!vCardExport::isExportRunning());
    // None of the nested commands opened a dialog; the only UI call is the outer run's save
    // dialog.
    QCOMPARE(stepped->script.calls.size(), 1); // the one save dialog of the outer run
    QCOMPARE(w.statusTexts, QStringList { u"1 rows were exported successfully."_s });
}

void tst_Export::selectedOnlyWithNoSelection()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(true, u"3.0"_s);
    // With selected-only stored and no row selected, the save dialog still opens and an empty file
    // is written, reported as 0 rows.
    App::instance().Prefs().setBooleanValue(u"UserWantsToExportSelectedRecordsOnly"_s, true);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"John"_s, u"Smith"_s, QString() });
    w.addRow({ u"Jane"_s, u"Doe"_s, QString() });
    ui->saveAnswers.push_back(dir.filePath(u"empty.vcf"_s));
    vCardExport::exportTovCard(w);
    QCOMPARE(ui->count(u"save"_s), 1);
    QVERIFY(QFile::exists(dir.filePath(u"empty.vcf"_s)));
    QCOMPARE(readAll(dir.filePath(u"empty.vcf"_s)), QByteArray());
    QCOMPARE(w.statusTexts, QStringList { u"0 rows were exported successfully."_s });

    // With one row selected, only that one goes out.
    w.grid->setSelected(1, true);
    ui->saveAnswers.push_back(dir.filePath(u"one.vcf"_s));
    vCardExport::exportTovCard(w);
    const QByteArray one = readAll(dir.filePath(u"one.vcf"_s));
    QVERIFY(one.contains("Doe") && !one.contains("Smith"));
}

void tst_Export::rowsWithoutContactSkipped()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(true, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"John"_s, u"Smith"_s, QString() });
    // false adds a row with no contact; it is left out of the file and of the count.
    w.addRow({ u"Nobody"_s, u"Here"_s, QString() }, false);
    ui->saveAnswers.push_back(dir.filePath(u"x.vcf"_s));
    vCardExport::exportTovCard(w);
    QVERIFY(!readAll(dir.filePath(u"x.vcf"_s)).contains("Nobody"));
    QCOMPARE(w.statusTexts, QStringList { u"1 rows were exported successfully."_s });

    // An empty grid ends at once: no dialog, no message.
    ExportTestWindow empty(kNameHeadings);
    vCardExport::exportTovCard(empty);
    // The empty window opens no save dialog, so the count stays at the one from the first export.
    QCOMPARE(ui->count(u"save"_s), 1);
}

void tst_Export::fileNameFitting_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    // Each last name alone is past 255 UTF-8 bytes: 300 ASCII x's, 150 ü at two bytes each (300),
    // 100 emoji at four bytes each (400); the first names carry a control character (BEL or tab).
    QTest::addRow("control-and-long-ascii") << u"Jo\u0007hn"_s << QString(300, u'x');
    QTest::addRow("long-multibyte") << u"J\tane"_s << QString(150, QChar(0x00FC));
    QTest::addRow("long-surrogates")
        << u"Ann"_s << QString::fromUcs4(std::u32string(100, U'\U0001F600').data(), 100);
}

void tst_Export::fileNameFitting()
{
    QFETCH(QString, first);
    QFETCH(QString, last);
    QTemporaryDir dir;
    storeExportChoices(false, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ first, last, QString() });
    // Three runs make the numbered names as well, and they must fit too.
    for (int run = 0; run < 3; ++run) { // the numbered names fit as well
        ScopedScriptedUi ui;
        ui->folderAnswers.push_back(dir.path());
        vCardExport::exportTovCard(w);
    }
    const QStringList written = filesIn(dir.path());
    QCOMPARE(written.size(), 3);
    for (const QString& name : written) {
        // Each name fits in 255 UTF-8 bytes, keeps ".vcf" and the first letter, holds no control
        // character, and holds no U+FFFD replacement character.
        QVERIFY2(name.toUtf8().size() <= 255, qPrintable(name));
        QVERIFY(name.endsWith(u".vcf"_s));
        QVERIFY(name.startsWith(first.left(1)));
        for (const QChar c : name)
            QVERIFY2(c.category() != QChar::Other_Control, qPrintable(name));
        QVERIFY(!name.contains(QChar(0xFFFD)));
    }
}

void tst_Export::excelReadBack()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    ExportTestWindow w({ u"A"_s, Language::kFirstName(), Language::kLastName() });
    w.addRow({ u"00123"_s, u"John"_s, u"Smith"_s });
    w.addRow({ u"01.05.1980"_s, u"Jane"_s, u"Doe"_s });
    w.addRow({ u"gone"_s, u"No"_s, u"Contact"_s }, false);
    w.addRow({ u"x"_s, u"Last"_s, u"Row"_s });
    // Rows 0 and 3 are selected, yet row 1 still appears at sheet row 2; this test stores no
    // selected-only preference.
    w.grid->setSelected(0, true);
    w.grid->setSelected(3, true);
    ui->saveAnswers.push_back(dir.filePath(u"book.xlsx"_s));
    ExcelExport::exportToExcel(w);
    QCOMPARE(ui->calls.at(0).detail.section(u'|', 0, 0), u"Export"_s);

    const std::shared_ptr<xl::Book> book = xl::Book::create(true);
    QVERIFY2(book->load(dir.filePath(u"book.xlsx"_s)), qPrintable(book->errorMessage()));
    QCOMPARE(book->sheetCount(), 1);
    xl::Sheet* sheet = book->sheet(0);
    QCOMPARE(sheet->name(), u"sheet1"_s);
    const QStringList heading { sheet->readString(0, 0), sheet->readString(0, 1),
        sheet->readString(0, 2) };
    // Row 0 of the sheet holds the grid's headings, so grid row n lands in sheet row n + 1.
    QCOMPARE(heading, (QStringList { u"A"_s, Language::kFirstName(), Language::kLastName() }));
    // "00123" and "01.05.1980" stay text cells, so leading zeros and the date-like text are kept
    // as typed.
    QCOMPARE(sheet->cellType(1, 0), int(xl::CellString));
    QCOMPARE(sheet->readString(1, 0), u"00123"_s);
    QCOMPARE(sheet->cellType(2, 0), int(xl::CellString));
    QCOMPARE(sheet->readString(2, 0), u"01.05.1980"_s);
    // The contactless grid row 2 keeps its place as an empty sheet row 3, and the count of 3
    // leaves it out.
    for (int c = 0; c < 3; ++c)
        QVERIFY(sheet->readString(3, c).isEmpty());
    QCOMPARE(sheet->readString(4, 2), u"Row"_s);
    QCOMPARE(w.notifications, QStringList { u"3 rows were exported successfully."_s });
}

void tst_Export::excelEmptyPage()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    ExportTestWindow w({ u"A"_s, Language::kFirstName() });
    ui->saveAnswers.push_back(dir.filePath(u"e.xlsx"_s));
    ExcelExport::exportToExcel(w);
    const std::shared_ptr<xl::Book> book = xl::Book::create(true);
    QVERIFY(book->load(dir.filePath(u"e.xlsx"_s)));
    xl::Sheet* sheet = book->sheet(0);
    QCOMPARE(sheet->readString(0, 1), Language::kFirstName());
    // lastRow is one past the last used row: a sheet with only the heading gives 1, heading plus
    // 500 rows gives 501.
    QCOMPARE(sheet->lastRow(), 1);
    QCOMPARE(w.notifications, QStringList { u"0 rows were exported successfully."_s });
}

void tst_Export::excelCancel()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    ExportTestWindow w({ u"A"_s });
    w.addRow({ u"x"_s });
    // With no save answer queued the dialog is cancelled; QTest fails the test if this debug
    // message is not printed.
    QTest::ignoreMessage(QtDebugMsg, "User aborted savefile-dialog");
    ExcelExport::exportToExcel(w);
    QCOMPARE(ui->count(u"save"_s), 1);
    QVERIFY(w.statusTexts.isEmpty() && w.notifications.isEmpty());
    QVERIFY(ui->messages().isEmpty());
}

void tst_Export::excelFailingSave()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    ExportTestWindow w({ u"A"_s });
    w.addRow({ u"x"_s });
    const QString target = dir.filePath(u"keep.xlsx"_s);
    writeFile(target, "old bytes");
    ui->saveAnswers.push_back(target);
    // The second argument replaces the workbook save; it is handed the path, a writer callback, an
    // error out-pointer and an int pointer, and here fails with "disk full" without touching the
    // disk.
    ExcelExport::exportToExcel(
        w, [](const QString&, const std::function<bool(xl::XlsxWriter&)>&, QString* error, int*) {
            *error = u"disk full"_s;
            return false;
        });
    QCOMPARE(ui->messages().size(), 1);
    QCOMPARE(ui->messages().at(0),
        u"The file couldn't be written.\r\n"_s + QDir::toNativeSeparators(target)
            + u"\r\ndisk full"_s);
    QVERIFY(w.notifications.isEmpty());
    QCOMPARE(w.statusTexts,
        QStringList { u"The export failed: \"keep.xlsx\" couldn't be written (disk full)."_s });
    // The existing file keeps its bytes when the save fails.
    QCOMPARE(readAll(target), QByteArray("old bytes"));

    // A real save into a folder that cannot exist fails the same way.
    ui->saveAnswers.push_back(unwritableFolder(dir) + u"/y.xlsx"_s);
    ExcelExport::exportToExcel(w);
    QCOMPARE(ui->messages().size(), 2);
    QVERIFY(ui->messages().at(1).startsWith(u"The file couldn't be written."_s));
    QVERIFY(w.notifications.isEmpty());
}

// Excel's cells hold 32,767 characters: a longer text keeps its first ones, and one message after
// the export says how many cells were cut and names the first few by row and heading.
void tst_Export::excelOverlongCellCut()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    ExportTestWindow w({ u"A"_s, Language::kNotes() });
    const QString note = u"Note "_s.repeated(8000);
    // 40,000 y's and "Note " × 8000 (40,000 characters) both exceed 32,767; cells over the limit
    // are one in column A plus four notes, 5 in all. The message names the first three by sheet
    // row (grid row 0 is "row 2") and sums up the rest as "2 more".
    w.addRow({ QString(40000, u'y'), u"kept"_s });
    w.addRow({ u"short"_s, note });
    for (int r = 0; r < 3; ++r)
        w.addRow({ u"fits"_s, note });
    const QString path = dir.filePath(u"long.xlsx"_s);
    ui->saveAnswers.push_back(path);
    ExcelExport::exportToExcel(w);
    const std::shared_ptr<xl::Book> book = xl::Book::create(true);
    QVERIFY(book->load(path));
    QCOMPARE(book->sheet(0)->readString(1, 0), QString(32767, u'y'));
    QCOMPARE(book->sheet(0)->readString(1, 1), u"kept"_s);
    QCOMPARE(book->sheet(0)->readString(2, 1), note.left(32767));
    QCOMPARE(book->sheet(0)->readString(5, 1), note.left(32767));
    QCOMPARE(w.notifications, QStringList { u"5 rows were exported successfully."_s });
    QCOMPARE(ui->messages(),
        QStringList { u"5 cells held more than an Excel cell can (32,767 characters) and keep "
                      "only their first 32,767 characters in \""_s
            + QDir::toNativeSeparators(path) + u"\": row 2 (A), row 3 ("_s + Language::kNotes()
            + u"), row 4 ("_s + Language::kNotes() + u"), 2 more."_s });

    // One cell in the same words for one.
    ExportTestWindow one({ u"A"_s });
    // 32,768 is one character over the limit; a single cut cell gets the singular wording.
    one.addRow({ QString(32768, u'z') });
    ui->saveAnswers.push_back(dir.filePath(u"one.xlsx"_s));
    ExcelExport::exportToExcel(one);
    QCOMPARE(ui->messages().size(), 2);
    QVERIFY2(ui->messages().at(1).startsWith(u"1 cell held more than an Excel cell can"_s),
        qPrintable(ui->messages().at(1)));
    QVERIFY2(ui->messages().at(1).endsWith(u": row 2 (A)."_s), qPrintable(ui->messages().at(1)));
}

// A grid wider than a sheet is refused before anything is written, in words that give the limit
// and the grid's size; an existing file stays as it was.
void tst_Export::excelTooLargeGridRefused()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    QStringList headings;
    // 16,385 columns is one more than the 16,384 a sheet holds; rows given fewer values than
    // headings are accepted.
    for (int c = 0; c < 16385; ++c)
        headings << cEditableListbox::getExcelLikeHeaderForColumnIndex(c);
    ExportTestWindow w(headings);
    w.addRow({ u"Anna"_s });
    w.addRow({ u"Ben"_s });
    const QString target = dir.filePath(u"wide.xlsx"_s);
    writeFile(target, "old bytes");
    ui->saveAnswers.push_back(target);
    ExcelExport::exportToExcel(w);
    const QString reason = u"an Excel sheet holds at most 1,048,576 rows and 16,384 columns, and "
                           "the grid has 2 rows below its heading row and 16,385 columns"_s;
    QCOMPARE(ui->messages(),
        QStringList { u"The file couldn't be written.\r\n"_s + QDir::toNativeSeparators(target)
            + u"\r\n"_s + reason });
    QCOMPARE(w.statusTexts,
        QStringList {
            u"The export failed: \"wide.xlsx\" couldn't be written ("_s + reason + u")."_s });
    QVERIFY(w.notifications.isEmpty());
    // The refusal comes before any write: the old file keeps its bytes and no other file appears.
    QCOMPARE(readAll(target), QByteArray("old bytes"));
    QCOMPARE(filesIn(dir.path()), QStringList { u"wide.xlsx"_s });
}

// Cards reach the disk before they take their names, many at a time (one sync of the file system
// for a batch of cards, not one per card), and the folder after the last of a batch.
void tst_Export::perContactCardsOnTheDiskBeforeTheirNames()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(false, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    // kMaxCards plus 44 rows make one full batch and one of 44; the names Anna_Berg0, Anna_Berg1,
    // ... never clash.
    const int cards = int(CardFileBatch::kMaxCards) + 44;
    for (int i = 0; i < cards; ++i)
        w.addRow({ u"Anna"_s, u"Berg%1"_s.arg(i), QString() });
    ui->folderAnswers.push_back(dir.path());
    WriteRecorder recorder;
    vCardExport::exportTovCard(w);
    QCOMPARE(w.statusTexts.last(), u"%1 rows were exported successfully."_s.arg(cards));
    QCOMPARE(filesIn(dir.path()).size(), cards);

    QStringList kinds;
    // Only the sync, move and folder-sync steps are kept, and only their first word, the kind.
    for (const QString& step : recorder.steps({ u"syncfs"_s, u"move"_s, u"syncFolder"_s }))
        kinds << step.section(u' ', 0, 0);
    const QStringList firstBatch = QStringList { u"syncfs"_s }
        + QStringList(qsizetype(CardFileBatch::kMaxCards), u"move"_s)
        + QStringList { u"syncFolder"_s };
    const QStringList secondBatch = QStringList { u"syncfs"_s } + QStringList(44, u"move"_s)
        + QStringList { u"syncFolder"_s };
    QCOMPARE(kinds, firstBatch + secondBatch);
    // The bytes were in the temporary when it was synced.
    const QString synced = recorder.steps({ u"syncfs"_s }).at(0);
    // The third field of a syncfs step is compared as a number and must be above 0, showing the
    // temporary already held bytes when it was synced.
    QVERIFY2(synced.section(u' ', 2).toLongLong() > 0, qPrintable(synced));
}

void tst_Export::lockRefusals_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("refusal");
    for (const char* road : { "single", "per-contact", "excel" }) {
        // A network or FUSE folder whose file system has no locks: the export goes on without.
        QTest::addRow("%s, no locks", road) << QString::fromLatin1(road) << ENOLCK;
        // A lock refused for another reason: the export fails with that reason.
        QTest::addRow("%s, lock fails", road) << QString::fromLatin1(road) << EIO;
    }
}

// Either way nothing is left beside what was written, and a failure gives the system's reason,
// never "Unknown error".
void tst_Export::lockRefusals()
{
    QFETCH(QString, road);
    QFETCH(int, refusal);
    // ENOLCK means the file system has no locks and the export goes on; any other refusal fails
    // it.
    const bool succeeds = refusal == ENOLCK;
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(road == u"single"_s, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"John"_s, u"Smith"_s, QString() });
    w.addRow({ u"Jane"_s, u"Doe"_s, QString() });
    const QString target = dir.filePath(road == u"excel"_s ? u"Book.xlsx"_s : u"all.vcf"_s);
    ui->saveAnswers.push_back(target);
    ui->folderAnswers.push_back(dir.path());
    ui->buttonAnswers.push_back(u"abort"_s);
    WriteRecorder recorder;
    // Every lock attempt the recorder sees is answered with this error code.
    recorder.lockAnswer = refusal;
    if (road == u"excel"_s)
        ExcelExport::exportToExcel(w);
    else
        vCardExport::exportTovCard(w);
    QVERIFY(!recorder.steps({ u"lock"_s }).isEmpty());
    if (succeeds) {
        QVERIFY2(ui->messages().isEmpty(), qPrintable(ui->messages().join(u'\n')));
        QCOMPARE(ui->count(u"messageBox"_s), 0);
        QCOMPARE(w.notifications, QStringList { u"2 rows were exported successfully."_s });
        const QStringList written = road == u"per-contact"_s
            ? QStringList { u"Jane_Doe.vcf"_s, u"John_Smith.vcf"_s }
            : QStringList { target.section(u'/', -1) };
        QCOMPARE(filesIn(dir.path()), written);
        return;
    }
    const QString reason = qt_error_string(refusal);
    // Per contact too: a card's temporary that cannot be locked is the folder's trouble, told
    // once rather than asked about card by card.
    QCOMPARE(ui->count(u"messageBox"_s), 0);
    QCOMPARE(ui->messages().size(), 1);
    const QString shown = ui->messages().at(0);
    QVERIFY2(shown.endsWith(reason), qPrintable(shown));
    QVERIFY(!shown.contains(u"Unknown error"_s));
    QVERIFY(w.notifications.isEmpty());
    QCOMPARE(filesIn(dir.path()), QStringList());
}

void tst_Export::keptFileModes_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existing"); // -1: a new file
    QTest::addColumn<int>("expected");
    for (const char* road : { "single", "per-contact", "excel" }) {
        // A new file gets 0666 minus the umask: 0600 under 077, 0644 under 022. Replaced files are
        // tested only on the single and Excel roads, as per-contact never replaces a file.
        QTest::addRow("%s, new, umask 077", road) << QString::fromLatin1(road) << 077 << -1 << 0600;
        QTest::addRow("%s, new, umask 022", road) << QString::fromLatin1(road) << 022 << -1 << 0644;
    }
    for (const char* road : { "single", "excel" })
        QTest::addRow("%s, replaced 0640", road)
            << QString::fromLatin1(road) << 022 << 0640 << 0640;
}

// What the umask gives a new file, what the user gave a replaced one: the same on every road.
void tst_Export::keptFileModes()
{
    QFETCH(QString, road);
    QFETCH(int, umask);
    QFETCH(int, existing);
    QFETCH(int, expected);
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(road == u"single"_s, u"3.0"_s);
    ExportTestWindow w(kNameHeadings);
    w.addRow({ u"John"_s, u"Smith"_s, QString() });
    const QString target = dir.filePath(road == u"excel"_s ? u"Book.xlsx"_s
            : road == u"single"_s                          ? u"all.vcf"_s
                                                           : u"John_Smith.vcf"_s);
    if (existing >= 0) {
        writeFile(target, "old bytes");
        // writeFile created the file with the umask's mode, so the mode the user chose is set
        // afterwards; under umask 022 a new file would get 0644, not 0640.
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(existing)), 0);
    }
    ui->saveAnswers.push_back(target);
    ui->folderAnswers.push_back(dir.path());
    // Set around the export only and restored right after, so other tests see the original mask.
    const mode_t previous = ::umask(mode_t(umask));
    if (road == u"excel"_s)
        ExcelExport::exportToExcel(w);
    else
        vCardExport::exportTovCard(w);
    ::umask(previous);
    QCOMPARE(w.notifications, QStringList { u"1 rows were exported successfully."_s });
    struct stat info {
    };
    QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
    // & 07777 keeps the permission and special bits and drops the file-type bits.
    QCOMPARE(int(info.st_mode & 07777), expected);
    // Changed content shows the file really was written and not skipped.
    QVERIFY(readAll(target) != "old bytes");
}

// Workbook and CSV rows get their empty contact when first asked for it; the Excel export only
// needs to know a row has one. A million rows would otherwise hold a million contacts more.
void tst_Export::excelMakesNoContactsForRows()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    ExportTestWindow w({ u"A"_s, u"B"_s });
    for (int r = 0; r < 500; ++r)
        w.addRow({ u"a%1"_s.arg(r), u"b%1"_s.arg(r) }, false);
    int made = 0;
    // The grid pointer is captured by value; made counts how many contacts the hook creates, and
    // the export is expected to create none.
    w.grid->setRowTagsOnFirstRead([&made, grid = w.grid](int row) {
        ++made;
        grid->setContact(std::make_shared<Contact>(), row);
    });
    ui->saveAnswers.push_back(dir.filePath(u"rows.xlsx"_s));
    ExcelExport::exportToExcel(w);
    QCOMPARE(made, 0);
    QCOMPARE(w.notifications, QStringList { u"500 rows were exported successfully."_s });
    const std::shared_ptr<xl::Book> book = xl::Book::create(true);
    QVERIFY(book->load(dir.filePath(u"rows.xlsx"_s)));
    QCOMPARE(book->sheet(0)->lastRow(), 501);
    // Sheet row 500 is grid row 499, the last one, since row 0 holds the headings.
    QCOMPARE(book->sheet(0)->readString(500, 1), u"b499"_s);
}

// QTEST_MAIN makes the application object and runs the slots; the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_Export)
#include "tst_export.moc"
