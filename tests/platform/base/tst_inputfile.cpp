// Reading a file the user named: only regular files, below a size, with the system's reason
// when anything else stands behind the name.
#include "AnotherUser.h"
#include "platform/base/Exceptions.h"
#include "platform/base/InputFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Tests InputFile's refusals and reads against files made inside the one temporary folder mDir.
// Each helper aborts the whole run with qFatal when it cannot make what a row needs, so no row
// runs against a missing file.
class tst_InputFile : public QObject
{
    Q_OBJECT

    QTemporaryDir mDir;

    // Returns the full path, which the data rows hand straight to InputFile; a short write counts
    // as failure just like a failed open.
    QString write(const QString& name, const QByteArray& bytes)
    {
        QFile file(mDir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write fixture");
        return file.fileName();
    }

    // The refusal rows expect the reason "pipe (FIFO)" for this path, so the FIFO is only ever
    // meant to be turned down, never read.
    QString fifo(const QString& name)
    {
        const QString path = mDir.filePath(name);
        if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0)
            qFatal("cannot make a FIFO");
        return path;
    }

    // QFile::link makes path point at target; the target need not exist, which the dangling-link
    // row relies on.
    QString link(const QString& name, const QString& target)
    {
        const QString path = mDir.filePath(name);
        if (!QFile::link(target, path))
            qFatal("cannot make a link");
        return path;
    }

    // A file named in bytes that are not UTF-8, as the system hands its name over.
    QString nonUtf8Name()
    {
        const QByteArray name = QFile::encodeName(mDir.path()) + "/caf\xe9.csv";
        // The file is made with POSIX open on the raw bytes, so Qt's own name encoding cannot
        // change them; decodeName below turns them back into the QString a caller would get.
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, "a,b\n", 4) != 4)
            qFatal("cannot write fixture");
        ::close(fd);
        return QFile::decodeName(name);
    }

private slots:
    // The _data functions write into mDir, so it must exist before any of them runs.
    void initTestCase() { QVERIFY(mDir.isValid()); }

    void refusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<QString>("reason");
        // small holds 10 bytes (two lines of 5), so the over-the-cap row with a cap of 9 is
        // exactly one byte over.
        const QString small = write("small.csv", "a,b\r\n1,2\r\n");
        QTest::addRow("fifo-csv") << fifo("pipe.csv") << qint64(-1) << "pipe (FIFO)";
        QTest::addRow("fifo-vcf") << fifo("pipe.vcf") << qint64(-1) << "pipe (FIFO)";
        // The name ends in .vcf, but the expected reason is "device", so the link is judged by
        // what it resolves to, not by its extension.
        QTest::addRow("dev-zero-behind-vcf")
            << link("zero.vcf", "/dev/zero") << qint64(-1) << "device";
        QTest::addRow("folder") << mDir.path() << qint64(-1) << "folder";
        QTest::addRow("link-to-folder") << link("dir.csv", mDir.path()) << qint64(-1) << "folder";
        QTest::addRow("over-the-cap") << small << qint64(9) << "too large";
        QTest::addRow("non-utf8-name") << nonUtf8Name() << qint64(-1) << "not valid UTF-8";
        // The link's target is never created, so the expected text is the system's own error for a
        // missing file.
        QTest::addRow("dangling-link") << link("gone.vcf", mDir.filePath("nothing-here"))
                                       << qint64(-1) << "No such file or directory";
    }
    void refusals()
    {
        QFETCH(QString, path);
        QFETCH(qint64, maxBytes);
        QFETCH(QString, reason);
        // Every row is checked twice: problemWith must name the reason as text, and readAll must
        // throw an IOException whose message carries the same reason.
        const QString problem = InputFile::problemWith(path, maxBytes);
        QVERIFY2(problem.contains(reason), qPrintable(problem));
        try {
            InputFile::readAll(path, maxBytes);
            QFAIL("read what it should refuse");
        } catch (const IOException& e) {
            QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        }
    }

    void regularFilesAreRead_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("maxBytes");
        // The card is 24 bytes (13 + 11), so the rows with a cap of 24 show that a file exactly at
        // the cap is still read.
        const QString small = write("ok.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
        QTest::addRow("no-cap") << small << qint64(-1);
        QTest::addRow("exactly-the-cap") << small << qint64(24);
        QTest::addRow("through-a-link") << link("ok-link.vcf", small) << qint64(24);
    }
    void regularFilesAreRead()
    {
        QFETCH(QString, path);
        QFETCH(qint64, maxBytes);
        QCOMPARE(InputFile::problemWith(path, maxBytes), QString());
        QCOMPARE(InputFile::readAll(path, maxBytes), QByteArray("BEGIN:VCARD\r\nEND:VCARD\r\n"));
    }

    void unreadableFileGivesTheSystemsReason()
    {
        const QString path = write("locked.csv", "a\n");
        const AnotherUser user({ QFileInfo(path).absolutePath() });
        QVERIFY2(user.problem().isEmpty(), qPrintable(user.problem()));
        // Only the owner's write bit is left; the next check confirms that the system really
        // refuses this process before InputFile is tested, and fails with a message when it does
        // not.
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        QVERIFY2(!QFile(path).open(QIODevice::ReadOnly), "permissions do not bind this user");
        try {
            InputFile::readAll(path);
            QFAIL("read a file without read permission");
        } catch (const IOException& e) {
            QVERIFY2(e.message().contains("Permission denied"), qPrintable(e.message()));
        }
    }

    void failureTextNamesTheFile()
    {
        // The parts are joined with CRLF and the path is quoted; with an empty path, the path line
        // is dropped altogether.
        const QString text
            = InputFile::failureText("Could not read.", "/tmp/a b.csv", "No such device");
        QCOMPARE(text, QStringLiteral("Could not read.\r\n\"/tmp/a b.csv\"\r\nNo such device"));
        QCOMPARE(InputFile::failureText("Could not read.", QString(), "why"),
            QStringLiteral("Could not read.\r\nwhy"));
    }
};

QTEST_GUILESS_MAIN(tst_InputFile)
#include "tst_inputfile.moc"
