#include "platform/base/HugePages.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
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
constexpr size_t kPagesInHugePage = kHugePage / kPage;
// Fewest pages of lent memory a measurement in 4 KB pages is taken on.
constexpr size_t kFewestSmallPages = 32;

double threadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// The processor time of touching each page once, by a write to its first byte that leaves the
// byte as it was whoever writes it meanwhile: an exchange of nothing for nothing (a write the
// processor makes whether the byte held nothing or not, so the page is made present). The
// thread's own time: faults are paid on it, and other processes' turns are not counted.
double touchSeconds(const std::vector<char*>& pages)
{
    const double before = threadSeconds();
    for (char* page : pages) {
        char nothing = 0;
        std::atomic_ref<char>(*page).compare_exchange_strong(nothing, 0, std::memory_order_relaxed);
    }
    return threadSeconds() - before;
}

// 4 KB pages cost alike each: a quarter of a huge page's worth of them is touched and the time
// counted four times, which keeps the measuring short where they are dear.
double smallSeconds(std::vector<char*> pages)
{
    pages.resize(std::min(pages.size(), kPagesInHugePage / 4));
    return touchSeconds(pages) * double(kPagesInHugePage) / double(pages.size());
}

// The pages of [at, at + bytes) not present yet; empty where that cannot be told.
std::vector<char*> absentPages(char* at, size_t bytes)
{
    std::vector<unsigned char> present(bytes / kPage);
    if (present.empty() || mincore(at, bytes, present.data()) != 0)
        return {};
    std::vector<char*> pages;
    for (size_t i = 0; i < present.size(); ++i)
        if (!(present[i] & 1))
            pages.push_back(at + i * kPage);
    return pages;
}

// What making one huge page's worth of fresh memory present took, touched page by page in 4 KB
// pages and in one huge page: seconds, negative where nothing was measured.
struct Round {
    double small = -1;
    double huge = -1;
    bool measured() const { return small >= 0 && huge >= 0; }
};

// Fresh, 2 MB aligned memory of the measurement's own, in 4 KB pages or one huge page.
double freshSeconds(bool huge)
{
    void* map
        = mmap(nullptr, 2 * kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED)
        return -1;
    const auto start = (reinterpret_cast<std::uintptr_t>(map) + kHugePage - 1) & ~(kHugePage - 1);
    auto* at = reinterpret_cast<char*>(start);
    madvise(at, kHugePage, huge ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    std::vector<char*> pages;
    for (size_t offset = 0; offset < kHugePage; offset += kPage)
        pages.push_back(at + offset);
    const double seconds = huge ? touchSeconds(pages) : smallSeconds(std::move(pages));
    munmap(map, 2 * kHugePage);
    return seconds;
}

// On memory lent by the caller, where it is as Lent describes: its small pages share their
// block with a present page, and its huge block is wholly absent and aligned.
Round lentRound(const Lent& lent)
{
    const auto address = [](const char* p) { return reinterpret_cast<std::uintptr_t>(p); };
    if (sysconf(_SC_PAGESIZE) != long(kPage) || !lent.small || !lent.huge || lent.smallBytes == 0
        || address(lent.small) % kPage != 0 || lent.smallBytes % kPage != 0
        || address(lent.huge) % kHugePage != 0
        || address(lent.small) / kHugePage
            != (address(lent.small) + lent.smallBytes - 1) / kHugePage)
        return {};
    std::vector<char*> huge = absentPages(lent.huge, kHugePage);
    std::vector<char*> small = absentPages(lent.small, lent.smallBytes);
    if (huge.size() != kPagesInHugePage || small.size() < kFewestSmallPages
        || small.size() == lent.smallBytes / kPage)
        return {};
    madvise(lent.huge, kHugePage, MADV_HUGEPAGE);
    const double smallTook = smallSeconds(std::move(small));
    return { smallTook, touchSeconds(huge) };
}

Choice measure(const std::function<Lent()>* lend)
{
    QFile policy(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (policy.open(QIODevice::ReadOnly) && policy.readAll().contains("[never]"))
        return { false, QStringLiteral("not asked: the system gives none") };
    // A fault can stall on a busy machine (a huge page then waits for the kernel to make one
    // whole): up to three rounds each way unless the first shows a clear gain, the fastest of
    // each counted. The first is taken on the caller's memory where it lends some, so that
    // measuring maps and drops none in the middle of the caller's work and its pages are the
    // ones that work touches anyway.
    double small = 1e9, huge = 1e9;
    bool onLent = false;
    for (int round = 0; round < 3; ++round) {
        Round r;
        if (round == 0 && lend) {
            r = lentRound((*lend)());
            onLent = r.measured();
        }
        if (!r.measured())
            r = { freshSeconds(false), freshSeconds(true) };
        if (!r.measured())
            return { false, QStringLiteral("not asked: no memory to measure with") };
        small = std::min(small, r.small);
        huge = std::min(huge, r.huge);
        if (huge < small / 2)
            break;
    }
    // Only a clear gain is taken: a huge page the system could not give is measured as
    // 4 KB pages and comes out about even.
    const bool gains = huge < small * 0.7;
    return { gains,
        QStringLiteral(
            "%1: 2 MB of fresh memory took %2 us in 4 KB pages, %3 us as one huge page%4")
            .arg(gains ? QStringLiteral("asked") : QStringLiteral("left to the system"))
            .arg(small * 1e6, 0, 'f', 0)
            .arg(huge * 1e6, 0, 'f', 0)
            .arg(onLent ? QStringLiteral(" (first on the memory being filled)") : QString()) };
}

#else

Choice measure(const std::function<Lent()>*)
{
    return { false, QStringLiteral("not asked: not on this system") };
}

#endif

std::once_flag gSettling;
Choice gChoice;

const Choice& settled(const std::function<Lent()>* lend)
{
    std::call_once(gSettling, [lend] {
        const QByteArray set = qgetenv("TOLVANE_HUGE_PAGES").trimmed().toLower();
        gChoice = set == "on" ? Choice { true, QStringLiteral("asked: TOLVANE_HUGE_PAGES=on") }
            : set == "off"
            ? Choice { false, QStringLiteral("left to the system: TOLVANE_HUGE_PAGES=off") }
            : measure(lend);
        qDebug().noquote() << QStringLiteral("Huge pages %1").arg(gChoice.why);
    });
    return gChoice;
}

} // namespace

bool asked()
{
    return settled(nullptr).asked;
}

bool asked(const std::function<Lent()>& lend)
{
    return settled(&lend).asked;
}

QString choice()
{
    return settled(nullptr).why;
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
