// The one road by which every file the user keeps is written: a temporary of a name only ours,
// every byte checked, the file brought to the disk before it takes its name, the folder synced
// after; the permissions a new or replaced file gets; and what happens on file systems that
// refuse locks or fail a step.
#include "platform/base/FileCommit.h"
#include "platform/base/InterruptedWrites.h"
#include "platform/base/PendingFile.h"

#include "WriteRecorder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

struct stat statOf(const QString& path)
{
    struct stat info {
    };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// The umask for the scope.
struct ScopedUmask {
    mode_t previous;
    explicit ScopedUmask(mode_t mask)
        : previous(::umask(mask))
    {
    }
    ~ScopedUmask() { ::umask(previous); }
};

} // namespace

class tst_WriteRoad : public QObject
{
    Q_OBJECT

private slots:
    void stepsInOrder_data();
    void stepsInOrder();
    void withoutLocks_data();
    void withoutLocks();
    void failedStepLeavesOldFileAndNoTemporary_data();
    void failedStepLeavesOldFileAndNoTemporary();
    void modes_data();
    void modes();
    void ownerAndGroupKept();
    void hardLinkedFile();
    void killedWriteLeavesOnlyOurName();
    void folderNotSyncedAfterTheMove();
    void nameClaimedBeforeTheMove_data();
    void nameClaimedBeforeTheMove();
};

void tst_WriteRoad::stepsInOrder_data()
{
    QTest::addColumn<bool>("replaces");
    QTest::addRow("new file") << false;
    QTest::addRow("replaced file") << true;
}

// Bytes on the disk before the name, the name on the disk after the move: a power cut at any
// moment leaves the old file or the whole new one.
void tst_WriteRoad::stepsInOrder()
{
    QFETCH(bool, replaces);
    QTemporaryDir dir;
    const QString target = dir.filePath("store.json");
    if (replaces)
        writeFile(target, "old");
    const QByteArray bytes(100000, 'n');
    WriteRecorder recorder;
    const FileCommit::Result written = FileCommit::replaceFile(target, bytes);
    QVERIFY2(written.ok, qPrintable(written.error));
    const QStringList steps = recorder.steps();
    QCOMPARE(steps.size(), 4);
    const QString temporary = steps.at(0).section(' ', 1);
    QVERIFY2(InterruptedWrites::isTemporaryName(temporary), qPrintable(temporary));
    QVERIFY(temporary.startsWith(".store.json.tolvane-save-"));
    QCOMPARE(steps,
        (QStringList { "lock " + temporary, QStringLiteral("sync %1 100000").arg(temporary),
            "replace " + temporary + " store.json",
            "syncFolder " + QFileInfo(dir.path()).fileName() }));
    QCOMPARE(readAll(target), bytes);
    QCOMPARE(entries(dir.path()), QStringList { "store.json" });
}

void tst_WriteRoad::withoutLocks_data()
{
    QTest::addColumn<int>("refusal");
    QTest::addRow("ENOLCK") << ENOLCK;
    QTest::addRow("EOPNOTSUPP") << EOPNOTSUPP;
    QTest::addRow("ENOSYS") << ENOSYS;
    QTest::addRow("EINVAL") << EINVAL;
}

// A network or FUSE file system without locks: files are written without them, and the leftovers
// there stay, since nothing tells a dead write's temporary from a running one's.
void tst_WriteRoad::withoutLocks()
{
    QFETCH(int, refusal);
    QTemporaryDir dir;
    const QString leftover = dir.filePath(".store.json.tolvane-save-00000000000000aa");
    writeFile(leftover, "a write that may still run");
    WriteRecorder recorder;
    recorder.lockAnswer = refusal;

    const FileCommit::Result written = FileCommit::replaceFile(dir.filePath("store.json"), "new");
    QVERIFY2(written.ok, qPrintable(written.error));
    QCOMPARE(readAll(dir.filePath("store.json")), QByteArray("new"));
    QCOMPARE(entries(dir.path()), (QStringList { leftover.section('/', -1), "store.json" }));
    // The leftover was asked, and the new temporary, and no other.
    QCOMPARE(recorder.steps({ "lock" }).size(), 2);

    InterruptedWrites::removeLeftovers(dir.path());
    QVERIFY(QFileInfo::exists(leftover));
}

void tst_WriteRoad::failedStepLeavesOldFileAndNoTemporary_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("error");
    QTest::addRow("lock") << "lock" << EIO;
    QTest::addRow("sync") << "sync" << EIO;
    QTest::addRow("sync, disk full") << "sync" << ENOSPC;
    QTest::addRow("move") << "replace" << EXDEV;
}

// Each failure gives the system's reason, leaves the old file as it was and removes its
// temporary at once.
void tst_WriteRoad::failedStepLeavesOldFileAndNoTemporary()
{
    QFETCH(QString, step);
    QFETCH(int, error);
    QTemporaryDir dir;
    const QString target = dir.filePath("config.xml");
    writeFile(target, "old");
    WriteRecorder recorder;
    if (step == "lock")
        recorder.lockAnswer = error;
    else if (step == "sync")
        recorder.syncAnswer = error;
    else
        recorder.replaceAnswer = error;
    const FileCommit::Result written = FileCommit::replaceFile(target, "new");
    QVERIFY(!written.ok);
    QCOMPARE(written.error, qt_error_string(error));
    QCOMPARE(readAll(target), QByteArray("old"));
    QCOMPARE(entries(dir.path()), QStringList { "config.xml" });
    // Nothing after the failed step.
    QVERIFY(recorder.steps().last().startsWith(step + ' '));
}

void tst_WriteRoad::modes_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existing"); // -1: no file yet
    QTest::addColumn<int>("expected");
    QTest::addRow("new, umask 022") << 022 << -1 << 0644;
    QTest::addRow("new, umask 077") << 077 << -1 << 0600;
    QTest::addRow("new, umask 002") << 002 << -1 << 0664;
    QTest::addRow("replaced 0640, umask 022") << 022 << 0640 << 0640;
    QTest::addRow("replaced 0666, umask 077") << 077 << 0666 << 0666;
    QTest::addRow("replaced 0600, umask 000") << 000 << 0600 << 0600;
    QTest::addRow("replaced 0750, umask 022") << 022 << 0750 << 0750;
}

// A new file is like any other the user makes; a replaced one keeps what the user gave it.
void tst_WriteRoad::modes()
{
    QFETCH(int, umask);
    QFETCH(int, existing);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString target = dir.filePath("recent.dat");
    if (existing >= 0) {
        writeFile(target, "old");
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), mode_t(existing)), 0);
    }
    {
        const ScopedUmask mask { mode_t(umask) };
        const FileCommit::Result written = FileCommit::replaceFile(target, "new");
        QVERIFY2(written.ok, qPrintable(written.error));
    }
    QCOMPARE(int(statOf(target).st_mode & 07777), expected);
    QCOMPARE(readAll(target), QByteArray("new"));
}

// The administrator writing a user's file leaves it the user's; anyone else keeps at least a
// group of their own.
void tst_WriteRoad::ownerAndGroupKept()
{
    if (::geteuid() != 0)
        QSKIP("only the administrator may give a file to another user");
    QTemporaryDir dir;
    const QString target = dir.filePath("contacts.vcf");
    writeFile(target, "old");
    const QByteArray name = QFile::encodeName(target);
    QCOMPARE(::chown(name.constData(), 65534, 65534), 0);
    QCOMPARE(::chmod(name.constData(), 0640), 0);
    const FileCommit::Result written = FileCommit::replaceFile(target, "new");
    QVERIFY2(written.ok, qPrintable(written.error));
    const struct stat info = statOf(target);
    QCOMPARE(info.st_uid, uid_t(65534));
    QCOMPARE(info.st_gid, gid_t(65534));
    QCOMPARE(int(info.st_mode & 07777), 0640);
}

// What README says: only the name written to gets the new contents.
void tst_WriteRoad::hardLinkedFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("a.vcf");
    const QString other = dir.filePath("b.vcf");
    writeFile(target, "old");
    QCOMPARE(
        ::link(QFile::encodeName(target).constData(), QFile::encodeName(other).constData()), 0);
    QVERIFY(FileCommit::replaceFile(target, "new").ok);
    QCOMPARE(readAll(target), QByteArray("new"));
    QCOMPARE(readAll(other), QByteArray("old"));
}

// A write killed on the way leaves a temporary under a name the next write recognises and
// removes, whatever the file system offers (without O_TMPFILE, a temporary of another kind
// would stay for good).
void tst_WriteRoad::killedWriteLeavesOnlyOurName()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("outlook.json");
    writeFile(target, "old store");
    const pid_t child = ::fork();
    if (child == 0) {
        rlimit limit {};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
        FileCommit::replaceFile(target, QByteArray(100000, 'x'));
        ::_exit(0);
    }
    QVERIFY(child > 0);
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    const QStringList left = entries(dir.path());
    QCOMPARE(left.size(), 2);
    QVERIFY2(InterruptedWrites::isTemporaryName(left.at(0)), qPrintable(left.join(' ')));
    QCOMPARE(left.at(1), QStringLiteral("outlook.json"));
    QCOMPARE(readAll(target), QByteArray("old store"));

    QVERIFY(FileCommit::replaceFile(target, "new store").ok);
    QCOMPARE(entries(dir.path()), QStringList { "outlook.json" });
}

// The file took its name and the folder's sync fails after (an I/O error): the file is written,
// and the caller learns that its name may not be on the disk yet.
void tst_WriteRoad::folderNotSyncedAfterTheMove()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("store.json");
    writeFile(target, "old");
    WriteRecorder recorder;
    recorder.syncFolderAnswer = EIO;
    const FileCommit::Result written = FileCommit::replaceFile(target, "new");
    QVERIFY2(written.ok, qPrintable(written.error));
    QCOMPARE(written.folderSyncError, EIO);
    QCOMPARE(readAll(target), QByteArray("new"));
    QCOMPARE(entries(dir.path()), QStringList { "store.json" });
    QVERIFY(recorder.steps().last().startsWith("syncFolder "));
}

void tst_WriteRoad::nameClaimedBeforeTheMove_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addRow("another file takes the name") << "other file";
    QTest::addRow("the move fails") << "move fails";
}

// Without a move that never replaces and without links (FAT), the name is claimed with an
// exclusive create before the file is moved over that placeholder. Another program that looks
// at the name between the claim and the move (the claim slowed down here) finds it taken; a
// move that fails removes the placeholder, and only that.
void tst_WriteRoad::nameClaimedBeforeTheMove()
{
    QFETCH(QString, meanwhile);
    QTemporaryDir dir;
    const QString name = dir.filePath("Anna_Berg.vcf");
    PendingFile ours;
    QVERIFY(ours.createInFolder(dir.path()) && ours.write("ours"));
    PendingFile theirs;
    QVERIFY(theirs.createInFolder(dir.path()) && theirs.write("theirs"));
    WriteCalls calls = WriteCalls::system();
    calls.moveToFree = &WriteCalls::moveByClaim;
    std::optional<PendingFile::Move> theirMove;
    bool raced = false;
    calls.claimName = [&, system = calls.claimName](const QByteArray& path) {
        const int claimed = system(path);
        if (!raced) {
            raced = true;
            theirMove = theirs.moveToFree(name);
        }
        return claimed;
    };
    if (meanwhile == "move fails")
        calls.replace = [](const QByteArray&, const QByteArray&) { return EIO; };
    const WriteCalls::Override withoutAtomicMoves(std::move(calls));

    if (meanwhile == "other file") {
        QCOMPARE(ours.moveToFree(name), PendingFile::Move::Done);
        QCOMPARE(theirMove, std::optional(PendingFile::Move::Taken));
        QCOMPARE(readAll(name), QByteArray("ours"));
        // Theirs goes on to another name, ours keeps this one.
        QCOMPARE(theirs.moveToFree(dir.filePath("Anna_Berg0.vcf")), PendingFile::Move::Done);
        QCOMPARE(entries(dir.path()), (QStringList { "Anna_Berg.vcf", "Anna_Berg0.vcf" }));
    } else {
        QCOMPARE(ours.moveToFree(name), PendingFile::Move::Failed);
        QCOMPARE(ours.errorNumber(), EIO);
        QCOMPARE(theirMove, std::optional(PendingFile::Move::Taken));
        ours.discard();
        theirs.discard();
        QCOMPARE(entries(dir.path()), QStringList());
    }
}

QTEST_GUILESS_MAIN(tst_WriteRoad)
#include "tst_writeroad.moc"
