#include "platform/base/HugePages.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QtGlobal>
#include <algorithm>
#include <cstdint>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <time.h>
#endif

namespace HugePages
{

namespace
{

struct Choice {
    bool asked = false;
    QString why;
};

#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The processor time of making one fresh, 2 MB aligned huge page's worth of memory present,
// touched page by page, in one huge page or in 4 KB pages; negative where no memory was had.
// The thread's own time: faults are paid on it, and other processes' turns are not counted.
// 4 KB pages cost alike each: a quarter of them are touched and the time counted four times,
// which keeps the measuring short where they are dear.
double touchSeconds(bool huge)
{
    void* map = mmap(nullptr, 2 * kHugePage, PROT_READ | PROT_WRITE,
        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        return -1;
    const auto start = (reinterpret_cast<std::uintptr_t>(map) + kHugePage - 1) & ~(kHugePage - 1);
    auto* at = reinterpret_cast<volatile char*>(start);
    madvise(reinterpret_cast<void*>(start), kHugePage, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    const size_t touched = huge ? kHugePage : kHugePage / 4;
    const double before = threadSeconds();
    for (size_t offset = 0; offset < touched; offset += kPage)
        at[offset] = 1;
    const double seconds = (threadSeconds() - before) * double(kHugePage / touched);
    munmap(map, 2 * kHugePage);
    return seconds;
}

Choice measure()
{
    QFile policy(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (policy.open(QIODevice::ReadOnly) && policy.readAll().contains("[never]"))
        return { false, QStringLiteral("not asked: the system gives none") };
    // A fault can stall on a busy machine (a huge page then waits for the kernel to make one
    // whole): up to three rounds each way unless the first shows a clear gain, the fastest of
    // each counted.
    double small = 1e9, huge = 1e9;
    for (int round = 0; round < 3; ++round) {
        const double s = touchSeconds(false);
        const double h = touchSeconds(true);
        if (s < 0 || h < 0)
            return { false, QStringLiteral("not asked: no memory to measure with") };
        small = std::min(small, s);
        huge = std::min(huge, h);
        if (huge < small / 2)
            break;
    }
    // Only a clear gain is taken: a huge page the system could not give is measured as
    // 4 KB pages and comes out about even.
    const bool gains = huge < small * 0.7;
    return { gains,
        QStringLiteral("%1: 2 MB of fresh memory took %2 us in 4 KB pages, %3 us as one huge page")
            .arg(gains ? QStringLiteral("asked") : QStringLiteral("left to the system"))
            .arg(small * 1e6, 0, 'f', 0)
            .arg(huge * 1e6, 0, 'f', 0) };
}

#else

Choice measure()
{
    return { false, QStringLiteral("not asked: not on this system") };
}

#endif

const Choice& settled()
{
    static const Choice choice = [] {
        const QByteArray set = qgetenv("TOLVANE_HUGE_PAGES").trimmed().toLower();
        Choice c = set == "on" ? Choice { true, QStringLiteral("asked: TOLVANE_HUGE_PAGES=on") }
            : set == "off"
            ? Choice { false, QStringLiteral("left to the system: TOLVANE_HUGE_PAGES=off") }
            : measure();
        qDebug().noquote() << QStringLiteral("Huge pages %1").arg(c.why);
        return c;
    }();
    return choice;
}

} // namespace

bool asked()
{
    return settled().asked;
}

QString choice()
{
    return settled().why;
}

void advise(void* memory, size_t bytes)
{
#if defined(Q_OS_LINUX) && defined(MADV_HUGEPAGE)
    if (asked())
        madvise(memory, bytes, MADV_HUGEPAGE);
#else
    Q_UNUSED(memory);
    Q_UNUSED(bytes);
#endif
}

} // namespace HugePages
