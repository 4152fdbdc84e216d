#pragma once

// The measuring side every benchmark program shares. A program lists its cases; for each case
// and size it starts itself again, so every size is measured in a fresh process as a user's
// first run is, and times a few rounds there. The first round is the figure a user meets
// (where it is short, the median of three fresh processes); the best round is what a warm
// heap gives. Each round reports processor time, peak resident
// memory and page faults, and each case closes with a linearity line: the per-item rate at the
// largest size over the rate at the smallest, for first and best rounds.
//
//   bench_x                  every case at its own sizes
//   bench_x word... [n...]   only the cases whose key contains one of the words; sizes n
//
// Environment:
//   TOLVANE_BENCH_DIR      generated input files are made there once and kept (scripts/bench
//                          runs the comparison programs on them); a temporary folder otherwise
//   TOLVANE_BENCH_SUMMARY  a file that gets one tab-separated line per figure
//   TOLVANE_BENCH_ROUNDS   rounds per process instead of each case's own count
//   TOLVANE_BENCH_FRESH    fresh processes whose median first round is the figure, for a
//                          first round under 2 s (3)
//   TOLVANE_HUGE_PAGES     read by the program itself (platform/base/HugePages.h); a case with
//                          hugePageVariants is measured as shipped (unset: the program
//                          measures which to take) and "on" in turns, fresh processes
//                          alternating pair by pair, then "off" in fresh processes
//   TOLVANE_BENCH_PAIRS    pairs of fresh processes for those turns (7)
//
// Children run with an en_US locale (dates read and written the same on every machine) and a
// temporary data folder (never the user's preference store).

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QString>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench
{

// One timed round.
struct Sample {
    double seconds = 0;
    double cpuSeconds = 0; // the whole process: steadier than the clock on a busy machine
    long minorFaults = 0; // pages touched for the first time: each costs microseconds
    long majorFaults = 0;
    long peakKb = 0; // highest resident size during the round
    long startKb = 0; // resident size when the round began

    // How far the round raised the resident size (the peak reset can leave it a little below).
    long growthKb() const { return std::max(0L, peakKb - startKb); }
};

// What a case sets up in its fresh process before the rounds (untimed).
struct Prepared {
    // One timed round. Repeatable: after() puts back whatever it changed.
    std::function<void()> round {};
    // Untimed, after every round: releases what the round kept, restores the state for the
    // next one and answers a line that tells what the round did (shown for the first round).
    std::function<QString()> after {};
    double items = 0; // items one round handles, in the case's unit
    qint64 inputBytes = 0; // size of the file a round reads: MB/s and peak as a multiple of it
    QString skipped; // why this case cannot run here; nothing is timed then
};

struct Case {
    const char* key = ""; // stable name for filters and the summary: "vcard-read"
    const char* title = ""; // what is measured, for the reader
    const char* unit = ""; // of the rate: "cards", "cells", "rows", "MB"
    const char* sizeUnit = nullptr; // of the sizes, when not the rate's: "rows"
    std::vector<int> sizes {};
    // Runs in the fresh process, given the size and the folder of the generated files.
    std::function<Prepared(int size, const QString& dataDir)> prepare {};
    // Makes the input file(s) of one size in dataDir, in a process of its own, before the
    // measuring processes start; answers why it could not ("" when done). Optional.
    std::function<QString(int size, const QString& dataDir)> makeInput {};
    int rounds = 5;
    double targetRate = 0; // items/s the first run should reach at the largest size
    double targetMBps = 0; // the same in MB of the input file a second
    double peakTargetMB = 0; // highest resident size allowed during the first round
    double peakTargetPerFile = 0; // peak growth allowed, as a multiple of the input file
    // Measured again with huge pages asked for and left to the system, beside the figures as
    // the program ships (its own measured choice).
    bool hugePageVariants = false;
};

// A case at 10,000 and 100,000 (sizes in sizeUnit) that makes no input file.
inline Case tenAndHundredThousand(const char* key, const char* title, const char* unit,
    const char* sizeUnit, std::function<Prepared(int size, const QString& dataDir)> prepare)
{
    return {
        .key = key,
        .title = title,
        .unit = unit,
        .sizeUnit = sizeUnit,
        .sizes = { 10000, 100000 },
        .prepare = std::move(prepare),
    };
}

struct Program {
    bool widgets = false; // QApplication (with the offscreen platform) instead of QCoreApplication
    std::vector<Case> cases {};
};

namespace detail
{

inline long statusKb(const char* field)
{
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kb = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, length) == 0) {
            kb = std::strtol(line + length, nullptr, 10);
            break;
        }
    std::fclose(status);
    return kb;
}

// Sets the peak resident size back to the present one, so a round's peak is its own.
inline bool resetPeak()
{
    FILE* refs = std::fopen("/proc/self/clear_refs", "w");
    if (!refs)
        return false;
    const bool written = std::fputs("5", refs) >= 0;
    return std::fclose(refs) == 0 && written;
}

inline double cpuSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

class Stopwatch
{
public:
    Stopwatch()
    {
        mPeakIsRounds = resetPeak();
        mStart.startKb = statusKb("VmRSS:");
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        mStart.minorFaults = usage.ru_minflt;
        mStart.majorFaults = usage.ru_majflt;
        mStart.cpuSeconds = cpuSeconds();
        mTimer.start();
    }

    Sample stop() const
    {
        Sample s;
        s.seconds = double(mTimer.nsecsElapsed()) / 1e9;
        s.cpuSeconds = cpuSeconds() - mStart.cpuSeconds;
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        s.minorFaults = usage.ru_minflt - mStart.minorFaults;
        s.majorFaults = usage.ru_majflt - mStart.majorFaults;
        s.peakKb = statusKb("VmHWM:");
        s.startKb = mStart.startKb;
        return s;
    }

    bool peakIsRounds() const { return mPeakIsRounds; }

private:
    Sample mStart;
    bool mPeakIsRounds = false;
    QElapsedTimer mTimer;
};

inline QString dataDir()
{
    return QString::fromLocal8Bit(qgetenv("TOLVANE_BENCH_DIR"));
}

inline bool isNumber(const char* text)
{
    return *text && std::strspn(text, "0123456789") == std::strlen(text);
}

// 65800 -> "65.8k"; 3.2e6 -> "3.20 M"; small figures as they are.
inline std::string quantity(double value)
{
    char text[32];
    if (value >= 1e6)
        std::snprintf(text, sizeof text, "%.2f M", value / 1e6);
    else if (value >= 1e4)
        std::snprintf(text, sizeof text, "%.1fk", value / 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

inline std::string rate(double items, double seconds, const char* unit)
{
    return seconds > 0 ? quantity(items / seconds) + " " + unit + "/s" : std::string("-");
}

// One process: the rounds of one case at one size, reported as lines the parent reads.
inline int runChild(
    int& argc, char** argv, const Program& program, const Case& c, int size, int rounds)
{
    std::unique_ptr<QCoreApplication> app;
    if (program.widgets)
        app = std::make_unique<QApplication>(argc, argv);
    else
        app = std::make_unique<QCoreApplication>(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));

    Prepared prepared = c.prepare(size, dataDir());
    if (!prepared.skipped.isEmpty()) {
        std::printf("@skipped %s\n", qPrintable(prepared.skipped));
        return 0;
    }
    for (int round = 0; round < rounds; ++round) {
        std::fflush(stdout);
        Stopwatch watch;
        prepared.round();
        const Sample s = watch.stop();
        const QString note = prepared.after ? prepared.after() : QString();
        std::printf("@sample %.9f %.9f %ld %ld %ld %ld %d\n", s.seconds, s.cpuSeconds,
            s.minorFaults, s.majorFaults, s.peakKb, s.startKb, watch.peakIsRounds() ? 1 : 0);
        if (round == 0 && !note.isEmpty())
            std::printf("@note %s\n", qPrintable(note));
    }
    std::printf("@items %.17g %lld\n", prepared.items, static_cast<long long>(prepared.inputBytes));
    std::fflush(stdout);
    return 0;
}

// Of several samples, the one of median time (the lower of the two middle ones).
inline const Sample& medianSample(const std::vector<Sample>& samples)
{
    std::vector<const Sample*> sorted;
    for (const Sample& s : samples)
        sorted.push_back(&s);
    std::sort(sorted.begin(), sorted.end(),
        [](const Sample* a, const Sample* b) { return a->seconds < b->seconds; });
    return *sorted[(sorted.size() - 1) / 2];
}

struct Measured {
    std::vector<Sample> samples;
    // The first round of every fresh process that ran the case at this size.
    std::vector<Sample> firstRounds;
    double items = 0;
    qint64 inputBytes = 0;
    bool peakIsRounds = true;
    std::string skipped;
    bool failed = false;

    // The first round a user meets: of several fresh processes, the one of median time.
    const Sample& first() const
    {
        return firstRounds.empty() ? samples.front() : medianSample(firstRounds);
    }
    const Sample& best() const
    {
        return *std::min_element(samples.begin(), samples.end(),
            [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
    }
};

// Starts this program again for one case and size; its own lines are shown indented, its
// measurements collected.
inline Measured spawn(const char* argv0, int caseIndex, int size, int rounds, bool quiet = false)
{
    Measured m;
    // A data folder of its own: no preference written by an earlier process is found.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());
    int fds[2];
    if (pipe(fds) != 0) {
        m.failed = true;
        return m;
    }
    const std::string index = std::to_string(caseIndex);
    const std::string sizeText = std::to_string(size);
    const std::string roundsText = std::to_string(rounds);
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        const char* args[]
            = { argv0, "--child", index.c_str(), sizeText.c_str(), roundsText.c_str(), nullptr };
        execv("/proc/self/exe", const_cast<char* const*>(args));
        _exit(127);
    }
    close(fds[1]);
    FILE* in = fdopen(fds[0], "r");
    char* line = nullptr;
    size_t capacity = 0;
    while (in && getline(&line, &capacity, in) > 0) {
        Sample s;
        int peakIsRounds = 0;
        long long bytes = 0;
        if (std::sscanf(line, "@sample %lf %lf %ld %ld %ld %ld %d", &s.seconds, &s.cpuSeconds,
                &s.minorFaults, &s.majorFaults, &s.peakKb, &s.startKb, &peakIsRounds)
            == 7) {
            m.samples.push_back(s);
            m.peakIsRounds = m.peakIsRounds && peakIsRounds;
        } else if (std::sscanf(line, "@items %lf %lld", &m.items, &bytes) == 2) {
            m.inputBytes = bytes;
        } else if (std::strncmp(line, "@skipped ", 9) == 0) {
            m.skipped = line + 9;
            m.skipped.erase(m.skipped.find_last_not_of('\n') + 1);
        } else if (quiet) {
            continue;
        } else if (std::strncmp(line, "@note ", 6) == 0) {
            std::printf("%20s%s", "", line + 6);
        } else {
            std::printf("%20s%s", "", line);
        }
    }
    std::free(line);
    if (in)
        std::fclose(in);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || (m.samples.empty() && m.skipped.empty()))
        m.failed = true;
    return m;
}

// Makes a case's input of one size in a process of its own, so the parent stays small.
inline QString makeInput(const Case& c, int size, const QString& dir)
{
    int fds[2];
    if (pipe(fds) != 0)
        return QStringLiteral("no pipe");
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        const QByteArray why = c.makeInput(size, dir).toUtf8();
        (void)!write(fds[1], why.constData(), size_t(why.size()));
        _exit(0);
    }
    close(fds[1]);
    QByteArray why;
    char buffer[512];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        why.append(buffer, n);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("making the input failed");
    return QString::fromUtf8(why);
}

inline void printSample(const char* label, const Sample& s, const Measured& m, const char* unit)
{
    const double mb = 1.0 / 1024.0;
    std::printf("%-6s %8.3f s %16s", label, s.seconds, rate(m.items, s.seconds, unit).c_str());
    if (m.inputBytes > 0 && std::strcmp(unit, "MB") != 0)
        std::printf(" %7.1f MB/s", double(m.inputBytes) / 1e6 / s.seconds);
    std::printf("  cpu %7.3f s  peak %6.0f MB (+%.0f MB", s.cpuSeconds, double(s.peakKb) * mb,
        double(s.growthKb()) * mb);
    if (m.inputBytes > 0)
        std::printf(", %.1fx file", double(s.growthKb()) * 1024.0 / double(m.inputBytes));
    std::printf(")  faults %ld minor, %ld major", s.minorFaults, s.majorFaults);
}

inline void appendSummary(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline void appendSummary(const char* format, ...)
{
    const QByteArray path = qgetenv("TOLVANE_BENCH_SUMMARY");
    if (path.isEmpty())
        return;
    FILE* out = std::fopen(path.constData(), "a");
    if (!out)
        return;
    va_list args;
    va_start(args, format);
    std::vfprintf(out, format, args);
    va_end(args);
    std::fclose(out);
}

// Per-item rate at the largest size over the rate at the smallest, held against 20%.
inline const char* linearity(double ratio)
{
    if (ratio < 0.8)
        return "NOT within 20%: slower per item at the larger size";
    if (ratio > 1.2)
        return "NOT within 20%: faster per item at the larger size";
    return "within 20%";
}

inline const char* verdict(bool met)
{
    return met ? "met" : "NOT met";
}

// One case at one size in fresh processes: the first round of the first process, and for a
// short one the median of several (TOLVANE_BENCH_FRESH).
inline Measured measure(const char* argv0, int index, int size, int rounds, int freshProcesses)
{
    Measured m = spawn(argv0, index, size, rounds);
    if (!m.skipped.empty() || m.failed)
        return m;
    // A short first round is at the mercy of the moment (another process, where the kernel
    // finds fresh memory): its figure is the median of several fresh processes.
    m.firstRounds.push_back(m.samples.front());
    for (int extra = 1; extra < freshProcesses && m.samples.front().seconds < 2.0; ++extra) {
        Measured again = spawn(argv0, index, size, rounds, true);
        if (again.failed || again.samples.empty())
            break;
        m.firstRounds.push_back(again.samples.front());
        m.samples.insert(m.samples.end(), again.samples.begin(), again.samples.end());
    }
    return m;
}

// The system's huge-page policy, as its bracketed word says: "always", "madvise", "never".
inline std::string hugePagePolicy()
{
    FILE* f = std::fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (!f)
        return "unknown";
    char line[128] = {};
    const bool read = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    const char* open = read ? std::strchr(line, '[') : nullptr;
    const char* close = open ? std::strchr(open, ']') : nullptr;
    return close ? std::string(open + 1, close) : std::string("unknown");
}

// Sets TOLVANE_HUGE_PAGES for the processes started next; null leaves it unset.
inline void setHugePages(const char* setting)
{
    if (setting)
        qputenv("TOLVANE_HUGE_PAGES", setting);
    else
        qunsetenv("TOLVANE_HUGE_PAGES");
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// As shipped (TOLVANE_HUGE_PAGES unset: the program measures which to take) and with huge pages
// asked for (=on), in turns: each pair is a fresh process of each, the one that goes first
// changing from pair to pair, so a drift of the machine or what the process before left in
// memory weighs on both alike. The first round of each process counts, and the ratio is taken
// pair by pair.
struct Turns {
    Measured shipped; // one first round a process
    Measured asked;
    std::vector<double> ratios; // rate as shipped over rate asked, pair by pair
    bool failed = false;
};

inline Turns measureInTurns(const char* argv0, int index, int size, int pairs)
{
    Turns turns;
    for (int pair = 0; pair < pairs; ++pair) {
        double seconds[2] = { 0, 0 }; // as shipped, asked
        for (int k = 0; k < 2; ++k) {
            const bool asked = (k == 0) == (pair % 2 == 1);
            setHugePages(asked ? "on" : nullptr);
            Measured m = spawn(argv0, index, size, 1, true);
            if (m.failed || m.samples.empty()) {
                turns.failed = true;
                return turns;
            }
            Measured& into = asked ? turns.asked : turns.shipped;
            into.items = m.items;
            into.inputBytes = m.inputBytes;
            into.peakIsRounds = into.peakIsRounds && m.peakIsRounds;
            into.samples.push_back(m.samples.front());
            seconds[asked ? 1 : 0] = m.samples.front().seconds;
        }
        turns.ratios.push_back(seconds[1] / seconds[0]);
    }
    return turns;
}

// The case at one size as shipped and with huge pages asked for, in turns (TOLVANE_BENCH_PAIRS
// pairs, 7 unless set), then left to the system (=off) in fresh processes of its own.
inline void measureHugePages(
    const char* argv0, int index, const Case& c, int size, int rounds, int fresh)
{
    const QByteArray before = qgetenv("TOLVANE_HUGE_PAGES");
    const QByteArray pairsOverride = qgetenv("TOLVANE_BENCH_PAIRS");
    const int pairs = pairsOverride.toInt() > 0 ? pairsOverride.toInt() : 7;
    const Turns turns = measureInTurns(argv0, index, size, pairs);
    Measured left;
    if (!turns.failed) {
        setHugePages("off");
        left = measure(argv0, index, size, rounds, fresh);
    }
    setHugePages(before.isNull() ? nullptr : before.constData());
    if (turns.failed) {
        std::printf("%18s in turns: FAILED (a measuring process ended early)\n", "");
        return;
    }
    const Sample& own = medianSample(turns.shipped.samples);
    const Sample& asked = medianSample(turns.asked.samples);
    std::printf("%18s ", "");
    printSample("own", own, turns.shipped, c.unit);
    std::printf("  (as shipped, in turns)\n%18s ", "");
    printSample("asked", asked, turns.asked, c.unit);
    std::printf("  (TOLVANE_HUGE_PAGES=on, in turns)\n");
    const double ratio = median(turns.ratios);
    const auto [lowest, highest] = std::minmax_element(turns.ratios.begin(), turns.ratios.end());
    std::printf("%18s as shipped / asked %.2fx in rate, pair by pair (median of %d pairs; %.2fx "
                "to %.2fx)\n",
        "", ratio, pairs, *lowest, *highest);
    const double rateOwn = turns.shipped.items / own.seconds;
    const double rateAsked = turns.asked.items / asked.seconds;
    double rateLeft = 0;
    if (left.failed || left.samples.empty()) {
        std::printf("%18s huge pages off: FAILED (the measuring process ended early)\n", "");
    } else {
        std::printf("%18s ", "");
        printSample("system", left.first(), left, c.unit);
        std::printf("  (TOLVANE_HUGE_PAGES=off)\n");
        rateLeft = left.items / left.first().seconds;
        std::printf(
            "%18s as shipped in turns / left to the system %.2fx (first runs; system policy "
            "\"%s\")\n",
            "", rateOwn / rateLeft, hugePagePolicy().c_str());
    }
    appendSummary("hugepages\t%s\t%d\t%.6g\t%.6g\t%.6g\t%s\t%d\t%.4f\t%.4f\t%.4f\n", c.key, size,
        rateOwn, rateAsked, rateLeft, hugePagePolicy().c_str(), pairs, ratio, *lowest, *highest);
}

inline void runCase(const char* argv0, int index, const Case& c, const std::vector<int>& sizes)
{
    std::printf("== %s: %s\n", c.key, c.title);
    const char* sizeUnit = c.sizeUnit ? c.sizeUnit : c.unit;
    appendSummary("case\t%s\t%s\t%s\t%g\t%g\t%g\n", c.key, c.title, c.unit, c.targetRate,
        c.peakTargetMB, c.peakTargetPerFile);
    std::fflush(stdout);
    const QByteArray freshOverride = qgetenv("TOLVANE_BENCH_FRESH");
    const int freshProcesses = freshOverride.toInt() > 0 ? freshOverride.toInt() : 3;
    const QByteArray roundsOverride = qgetenv("TOLVANE_BENCH_ROUNDS");
    const int rounds = roundsOverride.toInt() > 0 ? roundsOverride.toInt() : c.rounds;
    std::vector<std::pair<int, Measured>> done;
    for (const int size : sizes) {
        if (c.makeInput) {
            const QString why = makeInput(c, size, dataDir());
            if (!why.isEmpty()) {
                std::printf("%9d %-8s skipped: %s\n", size, sizeUnit, qPrintable(why));
                return;
            }
        }
        Measured m = measure(argv0, index, size, rounds, freshProcesses);
        if (!m.skipped.empty()) {
            std::printf("%9d %-8s skipped: %s\n", size, sizeUnit, m.skipped.c_str());
            return;
        }
        if (m.failed) {
            std::printf("%9d %-8s FAILED (the measuring process ended early)\n", size, sizeUnit);
            appendSummary("failed\t%s\t%d\n", c.key, size);
            continue;
        }
        std::printf("%9d %-8s ", size, sizeUnit);
        printSample("first", m.first(), m, c.unit);
        if (m.firstRounds.size() > 1)
            std::printf("  (median of %d fresh processes)", int(m.firstRounds.size()));
        std::printf("\n%18s ", "");
        printSample("best", m.best(), m, c.unit);
        std::printf("  (of %d)\n", int(m.samples.size()));
        if (!m.peakIsRounds)
            std::printf("%18s peak is the process's since its start (no peak reset here)\n", "");
        if (c.hugePageVariants)
            measureHugePages(argv0, index, c, size, rounds, freshProcesses);
        const Sample& f = m.first();
        appendSummary("figure\t%s\t%d\t%.6g\t%.6g\t%.6g\t%.6g\t%.1f\t%.3f\t%.6g\n", c.key, size,
            m.items / f.seconds, m.items / m.best().seconds, f.seconds, f.cpuSeconds,
            double(f.peakKb) / 1024.0,
            m.inputBytes > 0 ? double(f.growthKb()) * 1024.0 / double(m.inputBytes) : 0.0,
            double(m.inputBytes) / 1e6 / f.seconds);
        done.emplace_back(size, std::move(m));
    }
    if (done.size() >= 2) {
        const auto& [small, s] = done.front();
        const auto& [large, l] = done.back();
        const double first = (l.items / l.first().seconds) / (s.items / s.first().seconds);
        const double best = (l.items / l.best().seconds) / (s.items / s.best().seconds);
        std::printf("%18s linear: rate at %d / at %d = %.2f first run (%s), %.2f best (%s)\n", "",
            large, small, first, linearity(first), best, linearity(best));
        appendSummary("linear\t%s\t%d\t%d\t%.3f\t%.3f\n", c.key, small, large, first, best);
    }
    if (done.empty())
        return;
    const auto& [largest, m] = done.back();
    const Sample& f = m.first();
    if (c.targetRate > 0) {
        const double r = m.items / f.seconds;
        std::printf("%18s target >= %s %s/s at %d: first run %.2fx (%s)\n", "",
            quantity(c.targetRate).c_str(), c.unit, largest, r / c.targetRate,
            verdict(r >= c.targetRate));
    }
    if (c.targetMBps > 0 && m.inputBytes > 0) {
        const double r = double(m.inputBytes) / 1e6 / f.seconds;
        std::printf("%18s target >= %.0f MB/s at %d: first run %.2fx (%s)\n", "", c.targetMBps,
            largest, r / c.targetMBps, verdict(r >= c.targetMBps));
    }
    if (c.peakTargetMB > 0)
        std::printf("%18s target peak <= %.0f MB: first run %.0f MB (%s)\n", "", c.peakTargetMB,
            double(f.peakKb) / 1024.0, verdict(double(f.peakKb) / 1024.0 <= c.peakTargetMB));
    if (c.peakTargetPerFile > 0 && m.inputBytes > 0) {
        const double times = double(f.growthKb()) * 1024.0 / double(m.inputBytes);
        std::printf("%18s target peak <= %.1fx the file: first run %.1fx (%s)\n", "",
            c.peakTargetPerFile, times, verdict(times <= c.peakTargetPerFile));
    }
    std::fflush(stdout);
}

} // namespace detail

// The program's main: in a measuring process, the rounds of one case; otherwise every chosen
// case at its sizes, each size in a process of its own.
inline int main(int argc, char** argv, const Program& program)
{
    if (argc == 5 && std::strcmp(argv[1], "--child") == 0) {
        const int index = std::atoi(argv[2]);
        if (index < 0 || index >= int(program.cases.size()))
            return 2;
        int appArgc = 1;
        return detail::runChild(appArgc, argv, program, program.cases[size_t(index)],
            std::atoi(argv[3]), std::max(1, std::atoi(argv[4])));
    }
    if (program.widgets && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    std::vector<int> sizes {};
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        if (detail::isNumber(argv[i]))
            sizes.push_back(std::atoi(argv[i]));
        else
            words.emplace_back(argv[i]);
    }
    std::unique_ptr<QTemporaryDir> ownDir;
    if (detail::dataDir().isEmpty()) {
        ownDir = std::make_unique<QTemporaryDir>();
        qputenv("TOLVANE_BENCH_DIR", ownDir->path().toLocal8Bit());
    }
    QDir().mkpath(detail::dataDir());
    for (size_t i = 0; i < program.cases.size(); ++i) {
        const Case& c = program.cases[i];
        const bool chosen = words.empty()
            || std::any_of(words.begin(), words.end(),
                [&](const std::string& w) { return std::strstr(c.key, w.c_str()) != nullptr; });
        if (chosen)
            detail::runCase(argv[0], int(i), c, sizes.empty() ? c.sizes : sizes);
    }
    return 0;
}

} // namespace bench
