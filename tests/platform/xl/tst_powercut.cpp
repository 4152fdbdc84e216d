// A power cut right after a save, played by shutting a file system down with its journal
// written and its file data not (what a crash at that moment leaves): the file is the new one,
// whole, never an empty file that lost old and new. It needs the administrator (to mount a file
// system image) and the system's tools to make one; elsewhere it is skipped, saying why.
#include "platform/base/FileCommit.h"
#include "platform/xl/Book.h"
#include "platform/xl/Sheet.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace
{

// The shutdown call ext4 and XFS share, and its flag for "commit the journal, not the data".
constexpr unsigned long kShutdown = _IOR('X', 125, std::uint32_t);
constexpr std::uint32_t kFlushJournalOnly = 1;

QString tool(const QString& name)
{
    return QStandardPaths::findExecutable(name, { "/usr/sbin", "/sbin", "/usr/bin", "/bin" });
}

// Runs a tool; its error output when it fails.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return program + QStringLiteral(" did not finish");
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return {};
}

// A small ext4 file system in an image, mounted for the scope. Delayed allocation without the
// rescue ext4 gives a file renamed over another: data reaches the disk only when synced, as on
// XFS, where the workbooks of the fault were lost.
class ScratchFileSystem
{
public:
    explicit ScratchFileSystem(const QString& folder)
        : mImage(folder + QStringLiteral("/fs.img"))
        , mMount(folder + QStringLiteral("/mnt"))
    {
        QDir().mkpath(mMount);
        QFile image(mImage);
        if (!image.open(QIODevice::WriteOnly) || !image.resize(qint64(64) << 20)) {
            mProblem = QStringLiteral("no room for an image: ") + image.errorString();
            return;
        }
        image.close();
        if (const QString mkfs = tool("mkfs.ext4"); mkfs.isEmpty())
            mProblem = QStringLiteral("mkfs.ext4 is not installed");
        else if (const QString failed = run(mkfs, { "-q", "-F", mImage }); !failed.isEmpty())
            mProblem = QStringLiteral("mkfs.ext4 failed: ") + failed;
        else
            mProblem = mount();
    }
    ~ScratchFileSystem()
    {
        if (mMounted)
            run(tool("umount"), { mMount });
    }
    ScratchFileSystem(const ScratchFileSystem&) = delete;
    ScratchFileSystem& operator=(const ScratchFileSystem&) = delete;

    QString problem() const { return mProblem; }
    QString path(const QString& name) const { return mMount + u'/' + name; }

    // Ends every write at once: the journal is committed, file data not yet written is lost.
    QString cutPower()
    {
        const int handle = ::open(QFile::encodeName(mMount).constData(), O_RDONLY | O_DIRECTORY);
        std::uint32_t flags = kFlushJournalOnly;
        const bool down = handle >= 0 && ::ioctl(handle, kShutdown, &flags) == 0;
        const QString reason = down ? QString() : qt_error_string(errno);
        if (handle >= 0)
            ::close(handle);
        return reason;
    }
    // Mounted again, as after the restart: the journal is replayed.
    QString restart()
    {
        if (const QString failed = run(tool("umount"), { mMount }); !failed.isEmpty())
            return failed;
        mMounted = false;
        return mount();
    }

private:
    QString mount()
    {
        const QString failed
            = run(tool("mount"), { "-o", "loop,noauto_da_alloc", "-t", "ext4", mImage, mMount });
        mMounted = failed.isEmpty();
        return failed.isEmpty() ? QString() : QStringLiteral("mount failed: ") + failed;
    }

    QString mImage;
    QString mMount;
    QString mProblem;
    bool mMounted = false;
};

std::shared_ptr<xl::Book> workbookOf(int rows, const QString& text)
{
    auto book = xl::Book::create(true);
    xl::Sheet* sheet = book->addSheet("sheet1");
    for (int r = 0; r < rows; ++r)
        sheet->writeString(r, 0, text + QString::number(r));
    return book;
}

QByteArray storeOf(int entries, const QByteArray& text)
{
    QByteArray bytes;
    for (int i = 0; i < entries; ++i)
        bytes += text + QByteArray::number(i) + '\n';
    return bytes;
}

} // namespace

class tst_PowerCut : public QObject
{
    Q_OBJECT

private slots:
    void newFileSurvives_data();
    void newFileSurvives();
};

void tst_PowerCut::newFileSurvives_data()
{
    QTest::addColumn<QString>("road");
    QTest::addRow("workbook") << "workbook";
    QTest::addRow("store") << "store";
}

void tst_PowerCut::newFileSurvives()
{
    QFETCH(QString, road);
    if (::geteuid() != 0)
        QSKIP("a power cut is played on a file system image mounted by the administrator");
    QTemporaryDir dir;
    ScratchFileSystem fs(dir.path());
    if (!fs.problem().isEmpty())
        QSKIP(qPrintable(QStringLiteral("no file system to shut down: ") + fs.problem()));

    const QString path = fs.path(road == "workbook" ? "Book.xlsx" : "outlook.json");
    if (road == "workbook") {
        QVERIFY(workbookOf(2000, "old row ")->save(path));
    } else {
        QVERIFY(FileCommit::replaceFile(path, storeOf(2000, "old entry ")).ok);
    }
    ::sync();

    if (road == "workbook") {
        const std::shared_ptr<xl::Book> book = workbookOf(20000, "new row ");
        QVERIFY2(book->save(path), qPrintable(book->errorMessage()));
    } else {
        QVERIFY(FileCommit::replaceFile(path, storeOf(20000, "new entry ")).ok);
    }
    if (const QString failed = fs.cutPower(); !failed.isEmpty())
        QSKIP(qPrintable(QStringLiteral("the file system cannot be shut down: ") + failed));
    const QString restarted = fs.restart();
    QVERIFY2(restarted.isEmpty(), qPrintable(restarted));

    QVERIFY2(QFileInfo(path).size() > 0, "the file is empty after the power cut");
    if (road == "workbook") {
        auto back = xl::Book::create(true);
        QVERIFY2(back->load(path), qPrintable(back->errorMessage()));
        QCOMPARE(back->sheet(0)->lastRow(), 20000);
        QCOMPARE(back->sheet(0)->readString(19999, 0), QStringLiteral("new row 19999"));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), storeOf(20000, "new entry "));
    }
}

QTEST_GUILESS_MAIN(tst_PowerCut)
#include "tst_powercut.moc"
