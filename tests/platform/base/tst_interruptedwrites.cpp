// What interrupted writes leave beside their targets, and how the next write into the folder
// tells those leftovers from a write still under way and from every file of the user's.
#include "platform/base/InterruptedWrites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

// An open descriptor that closes with the scope.
struct Handle {
    int fd = -1;
    explicit Handle(const QString& path, int flags = O_RDWR)
        : fd(::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC))
    {
    }
    ~Handle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

class tst_InterruptedWrites : public QObject
{
    Q_OBJECT

private slots:
    void temporaryNames_data();
    void temporaryNames();
    void leftoversGoAndNothingElse_data();
    void leftoversGoAndNothingElse();
    void aWriteThatLostItsTemporaryMakesAnother();
};

void tst_InterruptedWrites::temporaryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    QTest::addRow("per-contact card") << ".tolvane-export-0123456789abcdef" << true;
    QTest::addRow("workbook save") << ".report.xlsx.tolvane-save-0123456789abcdef" << true;
    QTest::addRow("workbook save, dots and blanks in the name")
        << ".Q3 report v2.xlsx.tolvane-save-fedcba9876543210" << true;
    QTest::addRow("store") << ".outlook.json.tolvane-save-00000000deadbeef" << true;
    QTest::addRow("card, 15 digits") << ".tolvane-export-0123456789abcde" << false;
    QTest::addRow("card, 17 digits") << ".tolvane-export-0123456789abcdef0" << false;
    QTest::addRow("card, capital digits") << ".tolvane-export-0123456789ABCDEF" << false;
    QTest::addRow("card without the dot") << "tolvane-export-0123456789abcdef" << false;
    QTest::addRow("card with an extension") << ".tolvane-export-0123456789abcdef.vcf" << false;
    // A user's own file: a word where the random digits stand.
    QTest::addRow("save, a word") << ".budget.xlsx.tolvane-save-backup" << false;
    QTest::addRow("save, six letters and digits") << ".report.xlsx.tolvane-save-Ab12Cd" << false;
    QTest::addRow("save, 15 digits") << ".report.xlsx.tolvane-save-0123456789abcde" << false;
    QTest::addRow("save, not a digit") << ".report.xlsx.tolvane-save-0123456789abcdeg" << false;
    QTest::addRow("save without a target") << "..tolvane-save-0123456789abcdef" << false;
    QTest::addRow("save without the dot") << "report.xlsx.tolvane-save-0123456789abcdef" << false;
    QTest::addRow("another program's temporary") << ".report.xlsx.Ab12Cd" << false;
    QTest::addRow("Qt's temporary of a store") << "store.json.dVNntg" << false;
    QTest::addRow("a card") << "John_Smith.vcf" << false;
}

void tst_InterruptedWrites::temporaryNames()
{
    QFETCH(QString, name);
    QFETCH(bool, ours);
    QCOMPARE(InterruptedWrites::isTemporaryName(name), ours);
}

void tst_InterruptedWrites::leftoversGoAndNothingElse_data()
{
    QTest::addColumn<QString>("name");
    // empty, written, link, folder, fifo, claimed (by a write under way), locked (by another
    // instance's removal of leftovers at this moment), foreign (another user's)
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    QTest::addRow("empty card") << ".tolvane-export-00000000deadbeef"
                                << "empty" << true;
    QTest::addRow("half-written card") << ".tolvane-export-0123456789abcdef"
                                       << "written" << true;
    QTest::addRow("half-written workbook") << ".report.xlsx.tolvane-save-0123456789abcdef"
                                           << "written" << true;
    QTest::addRow("workbook of another name") << ".other.xlsx.tolvane-save-00000000000000ff"
                                              << "empty" << true;
    QTest::addRow("the user's file named like a temporary") << ".budget.xlsx.tolvane-save-backup"
                                                            << "written" << false;
    QTest::addRow("another user's file of our name") << ".tolvane-export-0123456789abcdef"
                                                     << "foreign" << false;
    QTest::addRow("the user's file") << "tolvane-export-0123456789abcdef"
                                     << "written" << false;
    QTest::addRow("link of our name") << ".tolvane-export-0123456789abcdef"
                                      << "link" << false;
    QTest::addRow("folder of our name") << ".report.xlsx.tolvane-save-0123456789abcdef"
                                        << "folder" << false;
    QTest::addRow("FIFO of our name") << ".tolvane-export-0123456789abcdef"
                                      << "fifo" << false;
    QTest::addRow("card being written") << ".tolvane-export-0123456789abcdef"
                                        << "claimed" << false;
    QTest::addRow("workbook being saved") << ".report.xlsx.tolvane-save-0123456789abcdef"
                                          << "claimed" << false;
    QTest::addRow("locked by another instance") << ".tolvane-export-0123456789abcdef"
                                                << "locked" << false;
}

void tst_InterruptedWrites::leftoversGoAndNothingElse()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    const QString usersFile = dir.filePath("John_Smith.vcf");
    writeFile(usersFile, "BEGIN:VCARD\r\n");
    std::unique_ptr<Handle> held;
    if (kind == "link") {
        QVERIFY(QFile::link(usersFile, path));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(path));
    } else if (kind == "fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else {
        writeFile(path, kind == "empty" ? QByteArray() : QByteArray("PK\x03\x04 half"));
        if (kind == "claimed") {
            held = std::make_unique<Handle>(path);
            QCOMPARE(InterruptedWrites::claim(held->fd, path), 0);
        } else if (kind == "locked") {
            held = std::make_unique<Handle>(path, O_RDONLY);
            QCOMPARE(::flock(held->fd, LOCK_EX | LOCK_NB), 0);
        } else if (kind == "foreign") {
            // Of another user, as the administrator meets it: it can be opened and locked.
            if (::geteuid() != 0)
                QSKIP("only the administrator can make another user's file");
            QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        }
    }
    const QStringList before = entries(dir.path());

    InterruptedWrites::removeLeftovers(dir.path());
    QStringList expected = before;
    if (removed)
        expected.removeOne(name);
    QCOMPARE(entries(dir.path()), expected);
    QCOMPARE(QFileInfo(usersFile).size(), 13);
    if (kind == "link")
        QCOMPARE(QFileInfo(path).symLinkTarget(), usersFile);

    // Once the write under way has ended (its temporary moved or the lock let go), what is left
    // is a leftover.
    if (kind == "claimed" || kind == "locked") {
        held.reset();
        InterruptedWrites::removeLeftovers(dir.path());
        QVERIFY(!QFileInfo::exists(path));
    }
}

// The removal of leftovers may lock and remove a temporary between its making and the write's
// own lock: the write then learns that the name is no longer its own.
void tst_InterruptedWrites::aWriteThatLostItsTemporaryMakesAnother()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(".tolvane-export-00000000000000aa");
    writeFile(path, {});
    const Handle made(path);

    // Removed before the write locks it.
    InterruptedWrites::removeLeftovers(dir.path());
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(InterruptedWrites::claim(made.fd, path), EAGAIN);

    // Another file under that name meanwhile: still not the write's own.
    writeFile(path, "someone else's");
    const Handle again(path);
    QCOMPARE(InterruptedWrites::claim(made.fd, path), EAGAIN);

    // Locked by a removal at the moment the write asks.
    const QString other = dir.filePath(".tolvane-export-00000000000000bb");
    writeFile(other, {});
    const Handle written(other);
    const Handle removing(other, O_RDONLY);
    QCOMPARE(::flock(removing.fd, LOCK_EX | LOCK_NB), 0);
    QCOMPARE(InterruptedWrites::claim(written.fd, other), EAGAIN);
}

QTEST_GUILESS_MAIN(tst_InterruptedWrites)
#include "tst_interruptedwrites.moc"
