// Export targets as a user meets them through the window: a name that stands for no regular
// file is refused in words the user understands, a write that fails says in the status text
// what failed instead of leaving the progress there, and the temporaries of writes that were
// killed on the way are removed the next time the folder is written to, and nothing else is.
// Exports succeed on file systems without locks, a new workbook is no more open to others than
// the umask lets it be, and a workbook keeps to Excel's limits and says what it cut. No write
// ends the program or races another: a file-size limit is a failed write, a folder that takes
// no file is told once, a low limit on open files does not stop a per-contact export, a card's
// name on a file system without an atomic move is claimed before the card takes it, and a
// folder that cannot be synced after the files took their names is told as such. A vCard
// export says what its cards could not hold: characters the 2.1 encoding lacks, birth dates
// that are not dates (4.0 keeps them as text) and genders (4.0 only); 4.0 keeps whole-address
// columns. A database's date-times and early years are birth dates in every version, and the
// gender goes into 4.0 as its sex letter with the grid's words.
#include "FileSizeLimit.h"
#include "ScenarioSupport.h"
#include "WriteRecorder.h"

#include "app/DateReader.h"
#include "app/Language.h"
#include "mainwindow/winMain.h"
#include "platform/text/TextEncoding.h"

#include "export/CardFileBatch.h"
#include "export/ExportFiles.h"
#include "platform/base/PendingFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using namespace Scenario;

namespace
{

// Headings the window recognises; Anna's note alone is larger than the full disk below.
QString peopleCsv(const QString& folder)
{
    const QByteArray headings
        = QStringList { Language::kFirstName(), Language::kLastName(), Language::kNotes() }
              .join(QLatin1Char(','))
              .toUtf8();
    return writeFile(folder, QStringLiteral("people.csv"),
        headings + "\r\nAnna,Berg," + QByteArray(20000, 'x') + "\r\nBen,Cole,short\r\n");
}

// The export of the grid on show by the road ("single", "per-contact" or "excel") into
// target: the save dialog's answer, or the folder for one file per contact.
void exportBy(Program& program, const QString& road, const QString& target)
{
    if (road == QLatin1String("excel"))
        program.exportWorkbook(target);
    else
        program.exportvCards(QStringLiteral("3.0"), road == QLatin1String("single"), target);
}

// The three roads every export test runs.
void addRoads()
{
    QTest::addColumn<QString>("road");
    QTest::addRow("one-vcard-file") << "single";
    QTest::addRow("file-per-contact") << "per-contact";
    QTest::addRow("workbook") << "excel";
}

// Where exportBy writes for a road: the folder itself for one file per contact.
QString targetIn(const QString& out, const QString& road)
{
    if (road == QLatin1String("per-contact"))
        return out;
    return QDir(out).filePath(road == QLatin1String("excel") ? "people.xlsx" : "people.vcf");
}

// What a successful export of peopleCsv leaves in out besides the files that were there.
QStringList entriesAfterExport(QStringList before, const QString& road, const QString& target)
{
    if (road == QLatin1String("per-contact"))
        before << "Anna_Berg.vcf"
               << "Ben_Cole.vcf";
    else
        before << QFileInfo(target).fileName();
    before.sort();
    return before;
}

// Anna's note is longer than an Excel cell holds.
QString notesvCard(const QString& folder)
{
    return writeFile(folder, QStringLiteral("notes.vcf"),
        "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Berg;Anna;;;\r\nFN:Anna Berg\r\nNOTE:"
            + QByteArray("Note ").repeated(8000)
            + "\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:3.0\r\nN:Cole;Ben;;;\r\nFN:Ben "
              "Cole\r\nNOTE:short\r\nEND:VCARD\r\n");
}

QString failedText(const QString& name, const QString& reason)
{
    return Language::LoadString(Language::kExportFailed(), { name, reason });
}

QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// A CSV of count people ("Person1 Family" ...).
QString manyPeopleCsv(const QString& folder, int count)
{
    QByteArray csv = QStringList { Language::kFirstName(), Language::kLastName() }
                         .join(QLatin1Char(','))
                         .toUtf8()
        + "\r\n";
    for (int i = 1; i <= count; ++i)
        csv += "Person" + QByteArray::number(i) + ",Family\r\n";
    return writeFile(folder, QStringLiteral("many.csv"), csv);
}

// At most count more files open for the scope than are open now.
class OpenFileLimit
{
public:
    explicit OpenFileLimit(rlim_t more)
    {
        ::getrlimit(RLIMIT_NOFILE, &mPrevious);
        const rlim_t open = rlim_t(
            QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
        const rlimit limit { open + more, mPrevious.rlim_max };
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~OpenFileLimit() { ::setrlimit(RLIMIT_NOFILE, &mPrevious); }
    OpenFileLimit(const OpenFileLimit&) = delete;
    OpenFileLimit& operator=(const OpenFileLimit&) = delete;

private:
    rlimit mPrevious {};
};

QString folderFailedText(const QString& folder, const QString& reason)
{
    return Language::LoadString(
        Language::kExportFailedInFolder(), { QDir(folder).dirName(), reason });
}

} // namespace

class tst_ExportTargets : public QObject
{
    Q_OBJECT

private slots:
    void noRegularFileIsRefusedInWords_data();
    void noRegularFileIsRefusedInWords();
    void failedWriteSaysWhatFailed_data();
    void failedWriteSaysWhatFailed();
    void leftoversOfKilledWritesGo_data();
    void leftoversOfKilledWritesGo();
    void exportsWithoutLocks_data();
    void exportsWithoutLocks();
    void perContactAbortLeavesLaterCardsOut_data();
    void perContactAbortLeavesLaterCardsOut();
    void newWorkbookFollowsUmask();
    void longNoteCutInWorkbook();
    void folderThatTakesNoCardIsToldOnce_data();
    void folderThatTakesNoCardIsToldOnce();
    void lowOpenFileLimitWritesEveryCard();
    void twoExportsIntoOneFolderWithoutAtomicMovesKeepEveryCard();
    void folderNotSyncedAfterTheMoveIsToldAsWritten_data();
    void folderNotSyncedAfterTheMoveIsToldAsWritten();
    void messagesNameTheFolderOrFileAndTheReason_data();
    void messagesNameTheFolderOrFileAndTheReason();
    void repetitiveWorkbookOpensAgain();
    void charactersTheEncodingLacksAreNamed();
    void charactersLostAreNamedForTheCardsWritten();
    void birthdaysThatAreNotDates_data();
    void birthdaysThatAreNotDates();
    void wholeAddressesKeptIn40();
    void databaseValuesKeepTheirMeaning_data();
    void databaseValuesKeepTheirMeaning();
    void folderMovedAwayKeepsNoTemporaries_data();
    void folderMovedAwayKeepsNoTemporaries();
    void fileSystemWithoutCountsIsNotFull_data();
    void fileSystemWithoutCountsIsNotFull();
};

void tst_ExportTargets::noRegularFileIsRefusedInWords_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("words");
    const QString pipe = QStringLiteral("It is a pipe (FIFO), not a regular file.");
    const QString folder = QStringLiteral("It is a folder, not a file.");
    QTest::addRow("vcard-pipe") << "single"
                                << "fifo" << pipe;
    QTest::addRow("workbook-pipe") << "excel"
                                   << "fifo" << pipe;
    QTest::addRow("vcard-folder") << "single"
                                  << "folder" << folder;
    QTest::addRow("workbook-folder") << "excel"
                                     << "folder" << folder;
}

void tst_ExportTargets::noRegularFileIsRefusedInWords()
{
    QFETCH(QString, road);
    QFETCH(QString, kind);
    QFETCH(QString, words);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        const QString target
            = QDir(files.path()).filePath(road == QLatin1String("excel") ? "out.xlsx" : "out.vcf");
        if (kind == QLatin1String("fifo"))
            QCOMPARE(::mkfifo(QFile::encodeName(target).constData(), 0600), 0);
        else
            QVERIFY(QDir().mkdir(target));

        exportBy(program, road, target);
        const QString reason = words + QLatin1Char(' ') + Language::kExportNeedsARegularFile();
        QCOMPARE(program.ui().messages(),
            QStringList { QStringLiteral("The file couldn't be written.\r\n")
                + QDir::toNativeSeparators(target) + QStringLiteral("\r\n") + reason });
        // In brackets, without the reason's own full stop before the text's.
        QCOMPARE(program.statusText(), failedText(QFileInfo(target).fileName(), reason.chopped(1)));
        QVERIFY(!QFileInfo(target).isFile());
        QCOMPARE(
            entries(files.path()), (QStringList { QFileInfo(target).fileName(), "people.csv" }));
    });
}

void tst_ExportTargets::failedWriteSaysWhatFailed_data()
{
    addRoads();
}

// A full disk as a file-size limit (ulimit -f) gives it: the system ends a process whose file
// grows past the limit unless the process ignores the signal, and the program does so itself at
// start-up, so the write fails with "File too large" and is told. Run in a process of its own,
// where the signal keeps its default until the program starts.
void tst_ExportTargets::failedWriteSaysWhatFailed()
{
    if (!inChildProcess()) {
        const QString ended = runInChildProcess();
        QVERIFY2(ended.isEmpty(), qPrintable(ended));
        return;
    }
    // As a shell leaves it, whatever the test program that started this one did.
    std::signal(SIGXFSZ, SIG_DFL);
    QFETCH(QString, road);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        const QString out = QDir(files.path()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        const QString target = road == QLatin1String("per-contact")
            ? out
            : QDir(out).filePath(road == QLatin1String("excel") ? "full.xlsx" : "full.vcf");
        program.ui().buttonAnswers.push_back(QStringLiteral("abort"));
        const QString before = program.statusText();
        {
            // The workbook of these rows packs into less than the cards take.
            const FileSizeLimit full(
                road == QLatin1String("excel") ? 256 : 4096, FileSizeLimit::Signal::AsItIs);
            exportBy(program, road, target);
        }
        const QString status = program.statusText();
        QVERIFY2(status != before, qPrintable(status));
        QVERIFY2(!status.contains(QStringLiteral("Exporting")), qPrintable(status));
        const QString written = road == QLatin1String("per-contact")
            ? QStringLiteral("Anna_Berg.vcf")
            : QFileInfo(target).fileName();
        const QString start
            = QStringLiteral("The export failed: \"%1\" couldn't be written (").arg(written);
        QVERIFY2(status.startsWith(start), qPrintable(status));
        QVERIFY2(status.contains(qt_error_string(EFBIG)), qPrintable(status)); // "File too large"
        if (road == QLatin1String("per-contact"))
            QVERIFY2(status.endsWith(QStringLiteral(". 0 files were written before it.")),
                qPrintable(status));
        else
            QVERIFY2(status.endsWith(QStringLiteral(").")), qPrintable(status));
        QCOMPARE(entries(out), QStringList());
    });
}

void tst_ExportTargets::leftoversOfKilledWritesGo_data()
{
    addRoads();
}

void tst_ExportTargets::leftoversOfKilledWritesGo()
{
    QFETCH(QString, road);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        const QString out = QDir(files.path()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        // What kill -9 left: a card of a per-contact export, a workbook saved under another
        // name, each empty or cut short.
        const QStringList leftovers { ".tolvane-export-0a1b2c3d4e5f6789",
            ".tolvane-export-00000000deadbeef", ".contacts.xlsx.tolvane-save-0123456789abcdef" };
        writeFile(out, leftovers.at(0), {});
        writeFile(out, leftovers.at(1), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Be");
        writeFile(out, leftovers.at(2), "PK\x03\x04");
        // Never ours: the user's files, a link and a FIFO of our names, and the temporary of a
        // write that another instance has under way right now.
        const QString users
            = writeFile(out, QStringLiteral("tolvane-export-0a1b2c3d4e5f6789"), "the user's");
        writeFile(out, QStringLiteral("notes.tolvane-save-Xy12Ab"), "the user's");
        QVERIFY(QFile::link(users, QDir(out).filePath(".tolvane-export-1111111111111111")));
        QCOMPARE(
            ::mkfifo(QFile::encodeName(QDir(out).filePath(".a.xlsx.tolvane-save-00000000000000aa"))
                         .constData(),
                0600),
            0);
        const QString running
            = writeFile(out, QStringLiteral(".other.xlsx.tolvane-save-fedcba9876543210"), "PK");
        // Its lock is what tells it from a leftover.
        const int held = ::open(QFile::encodeName(running).constData(), O_RDWR | O_CLOEXEC);
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        const QStringList stay { ".a.xlsx.tolvane-save-00000000000000aa",
            ".other.xlsx.tolvane-save-fedcba9876543210", ".tolvane-export-1111111111111111",
            "notes.tolvane-save-Xy12Ab", "tolvane-export-0a1b2c3d4e5f6789" };

        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        const QString target = targetIn(out, road);
        exportBy(program, road, target);
        QVERIFY2(program.ui().messages().isEmpty(), qPrintable(program.ui().messages().join(' ')));

        QCOMPARE(entries(out), entriesAfterExport(stay, road, target));
        QCOMPARE(readFile(users), QByteArray("the user's"));
        ::close(held);
    });
}

void tst_ExportTargets::exportsWithoutLocks_data()
{
    addRoads();
}

// A folder on a file system that refuses locks (NFS without its lock service, some SMB and
// FUSE mounts): the export succeeds and leaves nothing of its own; a temporary found there may
// belong to a write still running elsewhere, and stays.
void tst_ExportTargets::exportsWithoutLocks()
{
    QFETCH(QString, road);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        const QString out = QDir(files.path()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        const QString elsewhere = QStringLiteral(".people.xlsx.tolvane-save-00000000000000aa");
        writeFile(out, elsewhere, "PK");
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        WriteRecorder recorder;
        recorder.lockAnswer = ENOLCK;
        const QString target = targetIn(out, road);
        exportBy(program, road, target);
        QVERIFY2(program.ui().messages().isEmpty(), qPrintable(program.ui().messages().join(' ')));
        QCOMPARE(program.statusText(), QStringLiteral("2 rows were exported successfully."));
        QCOMPARE(entries(out), entriesAfterExport({ elsewhere }, road, target));
    });
}

void tst_ExportTargets::perContactAbortLeavesLaterCardsOut_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("status");
    QTest::addRow("continue") << "continue" << QStringList { "Ben_Cole.vcf" }
                              << "1 rows were exported successfully.";
    QTest::addRow("abort") << "abort" << QStringList()
                           << failedText(QStringLiteral("Anna_Berg.vcf"), qt_error_string(EACCES))
            + QStringLiteral(" 0 files were written before it.");
}

// Anna's card cannot take its name; Ben's, written in the same batch, waits for the user's
// answer: an abort leaves it out, a "continue" lets it in.
void tst_ExportTargets::perContactAbortLeavesLaterCardsOut()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, files);
    QFETCH(QString, status);
    QTemporaryDir files_;
    QVERIFY(files_.isValid());
    run([&] {
        const QString out = QDir(files_.path()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        Program program;
        program.openByMenu({ peopleCsv(files_.path()) });
        program.ui().buttonAnswers.push_back(answer);
        WriteCalls calls = WriteCalls::system();
        calls.moveToFree
            = [system = calls.moveToFree](const QByteArray& from, const QByteArray& to) {
                  return to.endsWith("/Anna_Berg.vcf") ? EACCES : system(from, to);
              };
        {
            const WriteCalls::Override refusing(std::move(calls));
            exportBy(program, QStringLiteral("per-contact"), out);
        }
        // Asked once, about Anna's card.
        QCOMPARE(program.ui().count(QStringLiteral("messageBox")), 1);
        QCOMPARE(entries(out), files);
        QCOMPARE(program.statusText(), status);
    });
}

void tst_ExportTargets::newWorkbookFollowsUmask()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        const QString target = QDir(files.path()).filePath(QStringLiteral("private.xlsx"));
        const mode_t previous = ::umask(077);
        exportBy(program, QStringLiteral("excel"), target);
        ::umask(previous);
        QCOMPARE(program.statusText(), QStringLiteral("2 rows were exported successfully."));
        struct stat info {
        };
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), 0600);
    });
}

// A vCard note of 40,000 characters exported to a workbook: the cell keeps its first 32,767, and
// a message says so, naming the cell.
void tst_ExportTargets::longNoteCutInWorkbook()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        Program program;
        program.openByMenu({ notesvCard(files.path()) });
        const int notes = int(program.headings().indexOf(Language::kNotes()));
        QVERIFY2(notes >= 0, qPrintable(program.headings().join(u'|')));
        const QString target = QDir(files.path()).filePath(QStringLiteral("notes.xlsx"));
        exportBy(program, QStringLiteral("excel"), target);

        const QList<QStringList> rows = readWorkbook(target);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows.at(1).at(notes), QStringLiteral("Note ").repeated(8000).left(32767));
        QCOMPARE(rows.at(2).at(notes), QStringLiteral("short"));
        QCOMPARE(program.ui().messages(),
            QStringList { QStringLiteral("1 cell held more than an Excel cell can (32,767 "
                                         "characters) and keeps only its first 32,767 characters "
                                         "in \"%1\": row 2 (%2).")
                              .arg(QDir::toNativeSeparators(target), Language::kNotes()) });
        QCOMPARE(program.statusText(), QStringLiteral("2 rows were exported successfully."));
    });
}

void tst_ExportTargets::folderThatTakesNoCardIsToldOnce_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addRow("read-only") << "read-only";
    QTest::addRow("missing") << "missing";
    QTest::addRow("a file, not a folder") << "file";
    QTest::addRow("full") << "full";
    QTest::addRow("fills up during the run") << "fills up";
    QTest::addRow("gone during the run") << "gone";
    QTest::addRow("a loop of links") << "loop";
}

// A folder that takes no card is told once, before the first card where it can be known, else
// at the card that found it out: never asked about card after card, and a run that wrote
// nothing never says "successfully". One that cannot even be looked at (a loop of links, as an
// I/O error) is told with the system's reason, not as missing.
void tst_ExportTargets::folderThatTakesNoCardIsToldOnce()
{
    QFETCH(QString, trouble);
    std::optional<SmallDisk> small;
    if (trouble == u"full" || trouble == u"fills up") {
        small.emplace(trouble == u"full" ? QStringLiteral("64k") : QStringLiteral("16k"));
        if (!small->mounted())
            QSKIP(qPrintable(QStringLiteral("mounting a small tmpfs needs root: ") + small->why()));
    }
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        QString out = QDir(small ? small->path() : files.path()).filePath(QStringLiteral("out"));
        if (trouble == u"file")
            writeFile(files.path(), QStringLiteral("out"), "a file");
        else if (trouble == u"loop") {
            const QString other = QDir(files.path()).filePath(QStringLiteral("other"));
            QVERIFY(QFile::link(other, out));
            QVERIFY(QFile::link(out, other));
        } else if (trouble != u"missing")
            QVERIFY(QDir().mkdir(out));
        if (trouble == u"read-only")
            QVERIFY(QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner));
        if (trouble == u"full")
            small->fill();
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        // Answers for the questions the program used to ask about every card.
        for (int i = 0; i < 4; ++i)
            program.ui().buttonAnswers.push_back(QStringLiteral("continue"));
        WriteCalls calls = WriteCalls::system();
        if (trouble == u"gone")
            // Deleted by another program once the program looked at it, as Anna's card was
            // being made there.
            calls.lock = [system = calls.lock, out](int handle) {
                const int answer = system(handle);
                QDir(out).removeRecursively();
                return answer;
            };
        {
            const WriteCalls::Override calling(std::move(calls));
            exportBy(program, QStringLiteral("per-contact"), out);
        }
        QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QCOMPARE(program.ui().count(QStringLiteral("messageBox")), 0);
        QStringList told;
        QString status;
        const auto before = [&](const QString& reason) {
            told << ExportFiles::couldntWriteIntoFolderText(out, reason);
            status = folderFailedText(out, reason);
        };
        const auto at = [&](const QString& card, const QString& reason) {
            const QString path = QDir(out).filePath(card);
            told << ExportFiles::couldntWriteFileText(path, reason);
            status = Language::LoadString(
                Language::kExportFailedAfterFiles(), { card, reason, QStringLiteral("0") });
        };
        if (trouble == u"read-only")
            before(qt_error_string(EACCES));
        else if (trouble == u"missing")
            before(qt_error_string(ENOENT));
        else if (trouble == u"file")
            before(qt_error_string(ENOTDIR));
        else if (trouble == u"loop")
            before(qt_error_string(ELOOP));
        else if (trouble == u"full")
            before(qt_error_string(ENOSPC));
        else if (trouble == u"fills up")
            at(QStringLiteral("Anna_Berg.vcf"), qt_error_string(ENOSPC));
        else
            at(QStringLiteral("Anna_Berg.vcf"),
                PendingFile::folderFailureText(out, qt_error_string(ENOENT)));
        QCOMPARE(program.ui().messages(), told);
        QCOMPARE(program.statusText(), status);
        if (trouble == u"fills up")
            QCOMPARE(entries(out), QStringList());
    });
}

// Under a low limit on open files (macOS gives 256) every card of a long per-contact export is
// written: the cards held open go to the disk and their names early, and the run goes on.
void tst_ExportTargets::lowOpenFileLimitWritesEveryCard()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        Program program;
        program.openByMenu({ manyPeopleCsv(files.path(), 300) });
        QCOMPARE(program.rowCount(), 300);
        const QString out = QDir(files.path()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        {
            const OpenFileLimit limit(40);
            exportBy(program, QStringLiteral("per-contact"), out);
        }
        QCOMPARE(program.ui().count(QStringLiteral("messageBox")), 0);
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(), QStringLiteral("300 rows were exported successfully."));
        const QStringList cards = entries(out);
        QCOMPARE(cards.size(), 300);
        QVERIFY(cards.contains(QStringLiteral("Person1_Family.vcf")));
        QVERIFY(cards.contains(QStringLiteral("Person300_Family.vcf")));
    });
}

// Where a folder's file system has neither a move that never replaces nor links (FAT, some
// network and FUSE file systems), another program that writes a card of the same name while
// this one is between its look at the name and its move keeps its card, and so does this one.
void tst_ExportTargets::twoExportsIntoOneFolderWithoutAtomicMovesKeepEveryCard()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        const QString out = QDir(files.path()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        WriteCalls calls = WriteCalls::system();
        calls.moveToFree = &WriteCalls::moveByClaim;
        bool raced = false;
        calls.claimName = [system = calls.claimName, &raced, out](const QByteArray& path) {
            const int answer = system(path);
            // Slowed down here: the other program's export of its own Anna Berg runs meanwhile.
            if (!raced && path.endsWith("/Anna_Berg.vcf")) {
                raced = true;
                CardFileBatch other(out);
                other.add(QStringLiteral("Anna_Berg"), 0,
                    "BEGIN:VCARD\r\nN:Berg;Anna (theirs)\r\n"
                    "END:VCARD",
                    "\r\n");
                for (const ExportFiles::WriteResult& result : other.flush())
                    require(result.ok, QStringLiteral("the other card: ") + result.error);
            }
            return answer;
        };
        {
            const WriteCalls::Override withoutAtomicMoves(std::move(calls));
            exportBy(program, QStringLiteral("per-contact"), out);
        }
        QVERIFY(raced);
        QCOMPARE(program.statusText(), QStringLiteral("2 rows were exported successfully."));
        QCOMPARE(entries(out), (QStringList { "Anna_Berg.vcf", "Anna_Berg0.vcf", "Ben_Cole.vcf" }));
        // The long note is folded over many lines: unfolded, it is whole.
        QVERIFY(readFile(QDir(out).filePath("Anna_Berg.vcf"))
                    .replace("\r\n ", "")
                    .contains(QByteArray(20000, 'x')));
        QVERIFY(readFile(QDir(out).filePath("Anna_Berg0.vcf")).contains("(theirs)"));
    });
}

void tst_ExportTargets::folderNotSyncedAfterTheMoveIsToldAsWritten_data()
{
    addRoads();
}

// The folder's sync fails after the files took their names (an I/O error): they are written,
// and the report says so and that the folder could not be synced.
void tst_ExportTargets::folderNotSyncedAfterTheMoveIsToldAsWritten()
{
    QFETCH(QString, road);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        const QString out = QDir(files.path()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        const QString target = targetIn(out, road);
        {
            WriteRecorder recorder;
            recorder.syncFolderAnswer = EIO;
            exportBy(program, road, target);
        }
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.ui().count(QStringLiteral("messageBox")), 0);
        QCOMPARE(program.statusText(),
            QStringLiteral("2 rows were exported successfully. ")
                + ExportFiles::folderNotSyncedText(out, EIO));
        QCOMPARE(entries(out), entriesAfterExport({}, road, target));
    });
}

void tst_ExportTargets::messagesNameTheFolderOrFileAndTheReason_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("trouble");
    QTest::addRow("vcard, read-only folder") << "single"
                                             << "read-only folder";
    QTest::addRow("workbook, read-only folder") << "excel"
                                                << "read-only folder";
    QTest::addRow("vcard, loop of links") << "single"
                                          << "loop";
    QTest::addRow("workbook, loop of links") << "excel"
                                             << "loop";
}

// A writable file in a read-only folder cannot be replaced (the new file is made beside it
// first): the message names the folder. A name that cannot be looked at (here a loop of links,
// as an I/O error) gets the system's reason, not the words for a name that is no regular
// file. Both leave the name as it was.
void tst_ExportTargets::messagesNameTheFolderOrFileAndTheReason()
{
    QFETCH(QString, road);
    QFETCH(QString, trouble);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        const QString out = QDir(files.path()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        const QString target = targetIn(out, road);
        QString reason;
        if (trouble == u"loop") {
            const QString other = QDir(out).filePath(QStringLiteral("other"));
            QVERIFY(QFile::link(other, target));
            QVERIFY(QFile::link(target, other));
            reason = qt_error_string(ELOOP);
        } else {
            writeFile(out, QFileInfo(target).fileName(), "the user's");
            QVERIFY(QFile::setPermissions(out, QFile::ReadOwner | QFile::ExeOwner));
            reason = PendingFile::folderFailureText(out, qt_error_string(EACCES));
        }
        const QStringList before = entries(out);
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        exportBy(program, road, target);
        QFile::setPermissions(out, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(program.ui().messages(),
            QStringList { ExportFiles::couldntWriteFileText(target, reason) });
        QCOMPARE(program.statusText(), failedText(QFileInfo(target).fileName(), reason));
        QCOMPARE(entries(out), before);
        if (trouble != u"loop")
            QCOMPARE(readFile(target), QByteArray("the user's"));
    });
}

// 60,000 rows of one note of 1,000 ampersands: the workbook packs a thousandfold, as zip bombs
// do, and unpacks to more than the reader takes of a part whatever it packs to. The export
// succeeds, and the program opens what it wrote.
void tst_ExportTargets::repetitiveWorkbookOpensAgain()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        constexpr int kRows = 60000;
        const QByteArray note(1000, '&');
        QByteArray csv = QStringList { Language::kLastName(), Language::kNotes() }
                             .join(QLatin1Char(','))
                             .toUtf8()
            + "\r\n";
        for (int i = 0; i < kRows; ++i)
            csv += "Berg," + note + "\r\n";
        Program program;
        program.openByMenu({ writeFile(files.path(), QStringLiteral("notes.csv"), csv) });
        QCOMPARE(program.rowCount(), kRows);
        const QString target = QDir(files.path()).filePath(QStringLiteral("notes.xlsx"));
        program.exportWorkbook(target);
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.statusText(), QStringLiteral("60,000 rows were exported successfully."));

        program.openByMenu({ target });
        QCOMPARE(program.ui().messages(), QStringList());
        QCOMPARE(program.rowCount(), kRows);
        QCOMPARE(program.row(kRows - 1), (QStringList { "Berg", QString::fromLatin1(note) }));
    });
}

// Polish names exported as 2.1 in windows-1252, the encoding the settings offer: the file
// stays in that encoding with "?" for the letters it lacks, and the report names the contacts
// (the first ten of twelve) and suggests UTF-8.
void tst_ExportTargets::charactersTheEncodingLacksAreNamed()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    QByteArray csv
        = (QStringList { Language::kFirstName(), Language::kLastName(), Language::kbusiness() }
                .join(u',')
            + QStringLiteral("\r\nAnna,M\u00FCller,Acme\r\n"))
              .toUtf8();
    for (int i = 1; i <= 12; ++i)
        csv += QStringLiteral("Eva%1,\u0141ukasiewicz,\u0141\u00F3d\u017A Sp. z o.o.\r\n")
                   .arg(i)
                   .toUtf8();
    const QString people = writeFile(files.path(), QStringLiteral("polish.csv"), csv);
    run([&] {
        Program program;
        program.openByMenu({ people });
        QCOMPARE(program.rowCount(), 13);
        const QString target = QDir(files.path()).filePath(QStringLiteral("polish.vcf"));
        program.exportvCards(QStringLiteral("2.1"), true, target, QStringLiteral("windows-1252"));

        const QString text = TextEncoding::windows1252().decode(readFile(target));
        QVERIFY2(text.contains(QStringLiteral("\r\nN:M\u00FCller;Anna;;;\r\n")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\r\nN:?ukasiewicz;Eva1;;;\r\n")));
        QVERIFY(text.contains(QStringLiteral("\r\nORG:?\u00F3d? Sp. z o.o.;;\r\n")));
        QStringList named;
        for (int i = 1; i <= 10; ++i)
            named << QStringLiteral("\"Eva%1 \u0141ukasiewicz\" (row %2)").arg(i).arg(i + 1);
        named << QStringLiteral("2 more");
        QCOMPARE(program.ui().messages(),
            QStringList { QStringLiteral("12 contacts hold characters that windows-1252 lacks; "
                                         "they were written as \"?\": %1. UTF-8 keeps every "
                                         "character: choose it in the vCard settings.")
                              .arg(named.join(QStringLiteral(", "))) });
        QCOMPARE(program.statusText(), QStringLiteral("13 rows were exported successfully."));

        // The advice taken: nothing is lost, nothing is said.
        program.ui().calls.clear();
        program.exportvCards(QStringLiteral("2.1"), true, target, QStringLiteral("UTF-8"));
        QVERIFY(QString::fromUtf8(readFile(target))
                    .contains(QStringLiteral("\r\nN:\u0141ukasiewicz;Eva1;;;\r\n")));
        QCOMPARE(program.ui().messages(), QStringList());
    });
}

// One card per contact, and the second card cannot take its name: the user lets it go, and the
// report names only the contacts whose cards were written with "?", not the one left out.
void tst_ExportTargets::charactersLostAreNamedForTheCardsWritten()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    QByteArray csv
        = QStringList { Language::kFirstName(), Language::kLastName() }.join(u',').toUtf8()
        + "\r\n";
    for (int i = 1; i <= 3; ++i)
        csv += QStringLiteral("Eva%1,\u0141ukasiewicz\r\n").arg(i).toUtf8();
    const QString people = writeFile(files.path(), QStringLiteral("polish.csv"), csv);
    run([&] {
        const QString out = QDir(files.path()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        Program program;
        program.openByMenu({ people });
        program.ui().buttonAnswers.push_back(QStringLiteral("continue"));
        WriteCalls calls = WriteCalls::system();
        calls.moveToFree
            = [system = calls.moveToFree](const QByteArray& from, const QByteArray& to) {
                  return to.contains("Eva2") ? EACCES : system(from, to);
              };
        {
            const WriteCalls::Override refusing(std::move(calls));
            program.exportvCards(QStringLiteral("2.1"), false, out, QStringLiteral("windows-1252"));
        }
        QCOMPARE(entries(out).size(), 2);
        QCOMPARE(program.ui().messages(),
            QStringList { QStringLiteral(
                "2 contacts hold characters that windows-1252 lacks; they were written as "
                "\"?\": \"Eva1 \u0141ukasiewicz\" (row 1), \"Eva3 \u0141ukasiewicz\" (row 3). "
                "UTF-8 keeps every character: choose it in the vCard settings.") });
    });
}

void tst_ExportTargets::birthdaysThatAreNotDates_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("perContact");
    QTest::addRow("2.1") << "2.1" << false;
    QTest::addRow("3.0") << "3.0" << false;
    QTest::addRow("3.0-per-contact") << "3.0" << true;
    QTest::addRow("4.0") << "4.0" << false;
    QTest::addRow("4.0-per-contact") << "4.0" << true;
}

// Birth dates that read as no date: 4.0 writes them as text, which the program reads back; 2.1
// and 3.0 hold only dates, and the report names the contacts whose birth dates were left out.
void tst_ExportTargets::birthdaysThatAreNotDates()
{
    QFETCH(QString, version);
    QFETCH(bool, perContact);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QByteArray csv = QStringList { Language::kFirstName(), Language::kLastName(),
        Language::kbusiness(), Language::kBirthdate() }
                               .join(u',')
                               .toUtf8()
        + "\r\nAnna,Berg,,unbekannt\r\nBen,Cole,,1980-05-17\r\n,,Acme,--0731\r\n,,,?\r\n";
    const QString people = writeFile(files.path(), QStringLiteral("birthdays.csv"), csv);
    run([&] {
        Program program;
        program.openByMenu({ people });
        QCOMPARE(program.rowCount(), 4);
        const QString out = QDir(files.path()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const QString target = perContact ? out : QDir(out).filePath(QStringLiteral("all.vcf"));
        program.exportvCards(version, !perContact, target, QStringLiteral("UTF-8"));

        QByteArray cards;
        for (const QString& name : QDir(out).entryList(QDir::Files, QDir::Name))
            cards += readFile(QDir(out).filePath(name));
        QCOMPARE(cards.count("BEGIN:VCARD"), 4);
        QCOMPARE(program.statusText(), QStringLiteral("4 rows were exported successfully."));
        if (version == QLatin1String("4.0")) {
            for (const QByteArray line : { "BDAY;VALUE=text:unbekannt", "BDAY:19800517",
                     "BDAY:--0731", "BDAY;VALUE=text:?" })
                QVERIFY2(cards.contains("\r\n" + line + "\r\n"), line.constData());
            QCOMPARE(program.ui().messages(), QStringList());
            // Read back as written.
            program.openByMenu(
                { perContact ? QDir(out).filePath(QStringLiteral("Anna_Berg.vcf")) : target });
            const int birthdays = int(program.headings().indexOf(Language::kBirthdate()));
            QVERIFY2(birthdays >= 0, qPrintable(program.headings().join(u'|')));
            QCOMPARE(program.row(0).at(birthdays), QStringLiteral("unbekannt"));
            return;
        }
        QCOMPARE(cards.count("BDAY"), 1);
        QCOMPARE(program.ui().messages(),
            QStringList { QStringLiteral(
                "3 birth dates are not dates and were not written, as vCard %1 holds only dates: "
                "\"Anna Berg\" (row 1), \"Acme\" (row 3), row 4. vCard 4.0 keeps such birth "
                "dates.")
                              .arg(version) });
    });
}

// A "home address" column of whole addresses exported as 4.0: the text is in the LABEL
// parameter of the ADR line, and the file opened again shows it in its column.
void tst_ExportTargets::wholeAddressesKeptIn40()
{
    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QString address = QStringLiteral("Hauptstr. 1\r\n80331 M\u00FCnchen\r\nDeutschland");
    const QByteArray csv
        = QStringList { Language::kFirstName(), Language::kLastName(), Language::khomeAddress() }
              .join(u',')
              .toUtf8()
        + "\r\nAnna,Berg,\"" + address.toUtf8() + "\"\r\nBen,Cole,\r\n";
    const QString people = writeFile(files.path(), QStringLiteral("addresses.csv"), csv);
    run([&] {
        Program program;
        program.openByMenu({ people });
        QCOMPARE(program.rowCount(), 2);
        const QString target = QDir(files.path()).filePath(QStringLiteral("addresses.vcf"));
        program.exportvCards(QStringLiteral("4.0"), true, target);
        const QString text = QString::fromUtf8(readFile(target));
        QVERIFY2(text.contains(QStringLiteral("\r\nADR;TYPE=HOME;LABEL=\"Hauptstr. 1^n80331 "
                                              "M\u00FCnchen^nDeutschland\":;;;;;;\r\n")),
            qPrintable(text));
        QCOMPARE(program.ui().messages(), QStringList());

        program.openByMenu({ target });
        const int column = int(program.headings().indexOf(Language::khomeAddress()));
        QVERIFY2(column >= 0, qPrintable(program.headings().join(u'|')));
        QCOMPARE(program.row(0).at(column), address);
        QCOMPARE(program.row(1).at(column), QString());
    });
}

void tst_ExportTargets::databaseValuesKeepTheirMeaning_data()
{
    QTest::addColumn<QString>("version"); // "xlsx": the workbook export
    QTest::addRow("2.1") << "2.1";
    QTest::addRow("3.0") << "3.0";
    QTest::addRow("4.0") << "4.0";
    QTest::addRow("xlsx") << "xlsx";
}

// A semicolon CSV as a database writes it, with date-times, a "no date" year and genders in the
// users' own words: every export writes what the grid means or names the contacts it could
// not, and File > Open shows the file written with the same days and words.
void tst_ExportTargets::databaseValuesKeepTheirMeaning()
{
    QFETCH(QString, version);
    const QLocale before;
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
    QTemporaryDir files;
    QVERIFY(files.isValid());
    const QStringList births { "1980-05-17 00:00:00", "0001-01-01", "17.05.1980 00:00:00",
        "1980-05-17T10:00:00" };
    const QList<QDate> days { QDate(1980, 5, 17), QDate(1, 1, 1), QDate(1980, 5, 17),
        QDate(1980, 5, 17) };
    const QStringList genders { "weiblich", "male", "divers", "" };
    const QByteArray csv = QStringList { Language::kFirstName(), Language::kLastName(),
        Language::kBirthdate(), Language::kgender() }
                               .join(u';')
                               .toUtf8()
        + "\r\nAnna;Berg;" + births[0].toUtf8() + ";weiblich\r\nBen;Cole;" + births[1].toUtf8()
        + ";male\r\nCleo;Dorn;" + births[2].toUtf8() + ";divers\r\nDan;Eck;" + births[3].toUtf8()
        + ";\r\n";
    const QString people = writeFile(files.path(), QStringLiteral("export.csv"), csv);
    const bool workbook = version == QLatin1String("xlsx");
    const bool genderKept = version == QLatin1String("4.0") || workbook;
    const QString target
        = QDir(files.path())
              .filePath(workbook ? QStringLiteral("people.xlsx") : QStringLiteral("people.vcf"));
    run([&] {
        Program program;
        program.openByMenu({ people });
        QCOMPARE(program.rowCount(), 4);
        if (workbook)
            program.exportWorkbook(target);
        else
            program.exportvCards(version, true, target, QStringLiteral("UTF-8"));
        QCOMPARE(program.statusText(), QStringLiteral("4 rows were exported successfully."));
        QCOMPARE(program.ui().messages(),
            genderKept ? QStringList()
                       : QStringList { QStringLiteral(
                           "3 genders were not written, as vCard %1 has no gender: \"Anna "
                           "Berg\" (row 1), \"Ben Cole\" (row 2), \"Cleo Dorn\" (row 3). vCard "
                           "4.0 keeps the gender.")
                                           .arg(version) });
        if (!workbook) {
            const QByteArray cards = readFile(target);
            QVERIFY2(cards.contains(version == QLatin1String("3.0") ? "\r\nBDAY:0001-01-01\r\n"
                                                                    : "\r\nBDAY:00010101\r\n"),
                cards.constData());
            if (version == QLatin1String("4.0"))
                for (const QByteArray line :
                    { "GENDER:F;weiblich", "GENDER:M;male", "GENDER:O;divers" })
                    QVERIFY2(cards.contains("\r\n" + line + "\r\n"), cards.constData());
        }
    });
    // Opened by a program started afresh, where the file is the only one on show.
    run([&] {
        Program program;
        program.openByMenu({ target });
        QCOMPARE(program.rowCount(), 4);
        const int birthdays = int(program.headings().indexOf(Language::kBirthdate()));
        const int gender = int(program.headings().indexOf(Language::kgender()));
        QVERIFY2(birthdays >= 0, qPrintable(program.headings().join(u'|')));
        QCOMPARE(gender >= 0, genderKept);
        for (int row = 0; row < 4; ++row) {
            const QString shown = program.row(row).at(birthdays);
            if (workbook)
                QCOMPARE(shown, births[row]);
            else
                QVERIFY2(DateReader::readDate(shown) == days[row], qPrintable(shown));
            if (genderKept)
                QCOMPARE(program.row(row).at(gender), genders[row]);
        }
    });
}

// The folder of a per-contact export is moved away while the cards are written (by the user in a
// file manager, or a sync tool): the run ends with one message instead of a question about each
// card, and leaves no temporary in the folder wherever it went, not even while the message is
// read. The cards that took their names before stay there, and the report counts them.
void tst_ExportTargets::folderMovedAwayKeepsNoTemporaries_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("failedCard");
    QTest::addColumn<int>("written");
    QTest::addRow("while the cards are made") << "made" << 20 << "Person11_Family.vcf" << 0;
    QTest::addRow("while the cards take their names") << "names" << 20 << "Person1_Family.vcf" << 0;
    QTest::addRow("after the first cards took their names")
        << "made" << 300 << "Person281_Family.vcf" << 256;
}

void tst_ExportTargets::folderMovedAwayKeepsNoTemporaries()
{
    QFETCH(QString, when);
    QFETCH(int, rows);
    QFETCH(QString, failedCard);
    QFETCH(int, written);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        const QString out = QDir(files.path()).filePath(QStringLiteral("out"));
        const QString movedTo = QDir(files.path()).filePath(QStringLiteral("moved"));
        QVERIFY(QDir().mkdir(out));
        Program program;
        program.openByMenu({ manyPeopleCsv(files.path(), rows) });
        for (int i = 0; i < rows; ++i)
            program.ui().buttonAnswers.push_back(QStringLiteral("continue"));
        bool moved = false;
        const auto moveAway = [&] {
            if (!moved)
                require(QFile::rename(out, movedTo), QStringLiteral("the folder cannot be moved"));
            moved = true;
        };
        // The cards are made one by one once the folder was chosen, each before its ask for
        // Escape; the first 256 are moved to their names together.
        int cardsMade = 0;
        program.ui().whenAsked = [&](int) {
            if (when == u"made" && program.ui().count(QStringLiteral("folder")) == 1
                && ++cardsMade == (written > 0 ? 280 : 10))
                moveAway();
        };
        WriteCalls calls = WriteCalls::system();
        calls.syncFileSystem = [sync = calls.syncFileSystem, &moveAway, when](int handle) {
            const int answer = sync(handle);
            if (when == u"names")
                moveAway();
            return answer;
        };
        // What the folder holds, wherever it went, while the user reads the message.
        QStringList whenTold;
        program.ui().whenTold = [&](const QString&) { whenTold = entries(movedTo); };
        {
            const WriteCalls::Override moving(std::move(calls));
            exportBy(program, QStringLiteral("per-contact"), out);
        }
        program.ui().whenAsked = {};
        program.ui().whenTold = {};
        QVERIFY(moved);
        QCOMPARE(whenTold.filter(QStringLiteral(".tolvane-")), QStringList());
        const QString reason = PendingFile::folderFailureText(out, qt_error_string(ENOENT));
        QCOMPARE(program.ui().count(QStringLiteral("messageBox")), 0);
        QCOMPARE(program.ui().messages(),
            QStringList {
                ExportFiles::couldntWriteFileText(QDir(out).filePath(failedCard), reason) });
        QCOMPARE(program.statusText(),
            Language::LoadString(Language::kExportFailedAfterFiles(),
                { failedCard, reason, QString::number(written) }));
        QVERIFY(!QFileInfo::exists(out));
        const QStringList left = entries(movedTo);
        QCOMPARE(left.filter(QStringLiteral(".tolvane-")), QStringList());
        QCOMPARE(left.size(), written);
    });
}

// Whether a folder is full is told by the counts its file system keeps: one that keeps none
// (a FUSE FAT file system gives 0 blocks in all and 0 free) has room and takes the cards; one
// that counts its blocks and has none free is full, told once before the first card.
void tst_ExportTargets::fileSystemWithoutCountsIsNotFull_data()
{
    QTest::addColumn<qulonglong>("blocks");
    QTest::addRow("no counts") << qulonglong(0);
    QTest::addRow("counted, none free") << qulonglong(1000);
}

void tst_ExportTargets::fileSystemWithoutCountsIsNotFull()
{
    QFETCH(qulonglong, blocks);
    QTemporaryDir files;
    QVERIFY(files.isValid());
    run([&] {
        const QString out = QDir(files.path()).filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkdir(out));
        Program program;
        program.openByMenu({ peopleCsv(files.path()) });
        const QByteArray folder = QFile::encodeName(out);
        WriteCalls calls = WriteCalls::system();
        calls.fileSystemOf = [of = calls.fileSystemOf, folder, blocks](
                                 const QByteArray& path, struct statvfs& info) {
            const int answer = of(path, info);
            if (path.startsWith(folder)) {
                info.f_bfree = info.f_bavail = 0;
                info.f_files = info.f_ffree = info.f_favail = 0;
                info.f_blocks = fsblkcnt_t(blocks);
            }
            return answer;
        };
        {
            const WriteCalls::Override counting(std::move(calls));
            exportBy(program, QStringLiteral("per-contact"), out);
        }
        if (blocks > 0) {
            const QString reason = qt_error_string(ENOSPC);
            QCOMPARE(program.ui().messages(),
                QStringList { ExportFiles::couldntWriteIntoFolderText(out, reason) });
            QCOMPARE(program.statusText(), folderFailedText(out, reason));
            QCOMPARE(entries(out), QStringList());
        } else {
            QCOMPARE(program.ui().messages(), QStringList());
            QCOMPARE(program.statusText(), QStringLiteral("2 rows were exported successfully."));
            QCOMPARE(entries(out), (QStringList { "Anna_Berg.vcf", "Ben_Cole.vcf" }));
        }
    });
}

QTEST_MAIN(tst_ExportTargets)
#include "tst_exporttargets.moc"
