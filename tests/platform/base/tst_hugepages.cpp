// Whether huge pages pay is measured once a process, where the reading heap first grows: on the
// memory the heap fills next in any case, not on fresh memory of the measurement's own mapped
// and dropped in the middle of the reading. The choice is made once a process, so each row runs
// in a process of its own (this program, started again as a probe).
#include "platform/base/BulkHeap.h"
#include "platform/base/HugePages.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr std::uintptr_t kHugePage = std::uintptr_t(2) << 20;
constexpr std::uintptr_t kPage = 4096;
// Room the probe leaves between the heap's end and the next 2 MB boundary: the measurement
// takes its 4 KB pages there.
constexpr std::uintptr_t kRoom = std::uintptr_t(512) << 10;
constexpr char kProbe[] = "--heap-probe";

std::uintptr_t heapEnd()
{
    return reinterpret_cast<std::uintptr_t>(sbrk(0));
}

std::uintptr_t nextBoundary(std::uintptr_t at)
{
    return (at + kHugePage - 1) & ~(kHugePage - 1);
}

// Small blocks, written and kept, until the heap's end moves.
void growHeap(std::vector<void*>& kept)
{
    const std::uintptr_t end = heapEnd();
    while (heapEnd() == end) {
        void* block = std::malloc(64);
        std::memset(block, 1, 64);
        kept.push_back(block);
    }
}

// How many pages of the 2 MB block at block are present.
int presentPages(std::uintptr_t block)
{
    std::vector<unsigned char> present(kHugePage / kPage);
    if (mincore(reinterpret_cast<void*>(block), kHugePage, present.data()) != 0)
        return -1;
    int count = 0;
    for (unsigned char page : present)
        count += page & 1;
    return count;
}

// A reading heap that grows once, as a large file makes it; prints the choice and how many
// pages of the first whole 2 MB block above the heap's former end are present.
int probe()
{
    std::vector<void*> kept;
    const bool follows = BulkHeap::followsTheHeap();
    while (follows && nextBoundary(heapEnd()) - heapEnd() < kRoom)
        growHeap(kept);
    const std::uintptr_t end = heapEnd();
    {
        BulkHeap heap;
        if (follows)
            growHeap(kept);
        heap.follow();
    }
    const int present = follows ? presentPages(nextBoundary(end)) : 0;
    std::printf("%s\n%d\n", qPrintable(HugePages::choice()), present);
    for (void* block : kept)
        std::free(block);
    return 0;
}

bool systemGivesNone()
{
    QFile policy(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    return policy.open(QIODevice::ReadOnly) && policy.readAll().contains("[never]");
}

} // namespace

class tst_HugePages : public QObject
{
    Q_OBJECT

private slots:
    void readingHeapLendsItsMemoryToTheMeasurement_data();
    void readingHeapLendsItsMemoryToTheMeasurement();
};

void tst_HugePages::readingHeapLendsItsMemoryToTheMeasurement_data()
{
    QTest::addColumn<QByteArray>("setting");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("present");

    const QString lent = QStringLiteral(" (first on the memory being filled)");
    // Where the heap is not followed (a sanitizer's allocator) the choice is measured later, on
    // fresh memory, and the heap is left alone.
    const bool inHeap = BulkHeap::followsTheHeap() && !systemGivesNone();
    QTest::addRow("as shipped: measured on the block the heap fills next")
        << QByteArray() << (inHeap ? lent : QString()) << (inHeap ? int(kHugePage / kPage) : 0);
    QTest::addRow("asked without measuring")
        << QByteArrayLiteral("on") << QStringLiteral("asked: TOLVANE_HUGE_PAGES=on") << 0;
    QTest::addRow("left to the system without measuring")
        << QByteArrayLiteral("off") << QStringLiteral("left to the system: TOLVANE_HUGE_PAGES=off")
        << 0;
}

void tst_HugePages::readingHeapLendsItsMemoryToTheMeasurement()
{
    QFETCH(QByteArray, setting);
    QFETCH(QString, choice);
    QFETCH(int, present);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (setting.isNull())
        environment.remove(QStringLiteral("TOLVANE_HUGE_PAGES"));
    else
        environment.insert(QStringLiteral("TOLVANE_HUGE_PAGES"), QString::fromLatin1(setting));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationFilePath(), { QString::fromLatin1(kProbe) });
    QVERIFY(process.waitForFinished(120000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
    const QStringList told
        = QString::fromLocal8Bit(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(told.size(), 2);
    if (setting.isNull() && !choice.isEmpty())
        QVERIFY2(told[0].endsWith(choice), qPrintable(told[0]));
    else if (setting.isNull())
        QVERIFY2(!told[0].contains(u'('), qPrintable(told[0]));
    else
        QCOMPARE(told[0], choice);
    QCOMPARE(told[1].toInt(), present);
}

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], kProbe) == 0) {
        QCoreApplication application(argc, argv);
        return probe();
    }
    QCoreApplication application(argc, argv);
    tst_HugePages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_hugepages.moc"
