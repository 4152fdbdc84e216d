// The Outlook export as a user runs it: a generated people workbook opened through the real
// window's Open command, then Export to Outlook with the settings dialog answered OK, into the
// simulated Outlook's JSON store that TOLVANE_OUTLOOK_STORE names.
//
//   outlook-export-5k     5,000 rows into an empty store (target: one second)
//   outlook-export        10,000 and 100,000 rows into an empty store (linear within 20%)
//   outlook-large-store   6 rows into a store of 300,000 contacts (about 110 MB, indented as
//                         an older Tolvane wrote it): the store is read before the dialog and
//                         written after the rows (target: 5 s, peak below 4 times the file)
//   outlook-large-store-changed
//                         the same, but another program replaced the store (one contact more)
//                         after it was read: it is read again and merged before the rows
//   outlook-export-shared 100,000 rows into a store another program (a second process) adds a
//                         contact to every second: each write of the run merges with its file
//   outlook-store-user-properties
//                         the store of one contact with 40,000 user properties read, as every
//                         use of a changed store reads it (target: well under a second), beside
//                         Qt's JSON document reader on the same file in the same process
//   outlook-store-categories
//                         the same for a store of 40,000 categories
//
// Beside each round: the longest time the event loop did not turn (a precise 5 ms timer notes
// each of its turns; target below 100 ms) and what the export reported.
#include "BenchBooks.h"
#include "BenchData.h"
#include "BenchHarness.h"
#include "BenchWindow.h"
#include "app/Language.h"
#include "export/OutlookExport.h"
#include "mainwindow/winMainBridge.h"
#include "outlook/ContactOutlookExport.h"
#include "outlook/cMSOutlook.h"
#include "outlook/winOutlookExportSettings.h"
#include "platform/ole/OutlookSimulation.h"
#include "platform/ole/OutlookStore.h"
#include "platform/ui/ScriptedUiServices.h"

#include "platform/base/FileCommit.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <ctime>

namespace
{

constexpr double kGapTargetMs = 100;

// The longest stretch between two turns of the event loop while the work ran, and the most
// processor time the main thread spent in one such stretch: on a busy machine the first also
// holds the time the thread waited for a processor, the second only its own work.
class TurnGaps
{
public:
    TurnGaps()
    {
        mTimer.setTimerType(Qt::PreciseTimer);
        mTimer.setInterval(5);
        QObject::connect(&mTimer, &QTimer::timeout, [this] { turn(); });
    }
    void start()
    {
        mClock.start();
        mLast = 0;
        mLastCpu = threadCpuNs();
        mLongest = 0;
        mLongestCpu = 0;
        mTimer.start();
    }
    void stop()
    {
        turn();
        mTimer.stop();
    }
    double longestMs() const { return double(mLongest) / 1e6; }
    double longestCpuMs() const { return double(mLongestCpu) / 1e6; }

private:
    static qint64 threadCpuNs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }
    void turn()
    {
        const qint64 now = mClock.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        mLongest = std::max(mLongest, now - mLast);
        mLongestCpu = std::max(mLongestCpu, cpu - mLastCpu);
        mLast = now;
        mLastCpu = cpu;
    }

    QTimer mTimer;
    QElapsedTimer mClock;
    qint64 mLast = 0;
    qint64 mLastCpu = 0;
    qint64 mLongest = 0;
    qint64 mLongestCpu = 0;
};

QString bookName(int rows)
{
    return benchdata::peopleName(rows, "xlsx");
}

QString storeName(int contacts)
{
    return QStringLiteral("outlook-store-%1.json").arg(contacts);
}

// A store as a long-used Outlook holds it: names, a phone and an e-mail per contact, about 370
// bytes each, indented as an older Tolvane wrote every store (300,000 make about 110 MB).
// Written here rather than by the store's own writer, so every version of the program meets
// the same file.
QByteArray storeJson(int contacts, int extra = 0)
{
    QByteArray out;
    out.reserve(qsizetype(contacts + extra) * 380 + 256);
    out += "{\n    \"contacts\": [";
    for (int i = 0; i < contacts + extra; ++i) {
        const QByteArray n = QByteArray::number(i);
        const QByteArray first = i < contacts ? "Anna" + n : "Other" + n;
        out += i == 0 ? "\n" : ",\n";
        out += "        {\n            \"entryID\": \"";
        out += QByteArray::number(i + 1, 16).toUpper().rightJustified(16, '0');
        out += "\",\n            \"properties\": {\n";
        out += "                \"BusinessTelephoneNumber\": \"+46 8 555 " + n + "\",\n";
        out += "                \"Email1Address\": \"anna" + n + "@nordwind.example\",\n";
        out += "                \"FirstName\": \"" + first + "\",\n";
        out += "                \"LastName\": \"Berg\"\n            },\n";
        out += "            \"userProperties\": [\n            ],\n";
        out += "            \"attachments\": [\n            ]\n        }";
    }
    out += "\n    ],\n    \"categories\": [\n    ],\n    \"accounts\": [\n    ],\n";
    out += "    \"nextEntryNumber\": " + QByteArray::number(contacts + extra + 1) + "\n}\n";
    return out;
}

QString makeStore(int contacts, const QString& dir)
{
    const QString made = benchdata::makeOnce(
        benchdata::inputPath(dir, storeName(contacts)), [contacts] { return storeJson(contacts); });
    if (!made.isEmpty())
        return made;
    // The store as another program left it after adding a contact.
    return benchdata::makeOnce(benchdata::inputPath(dir, storeName(contacts) + ".changed"),
        [contacts] { return storeJson(contacts, 1); });
}

// A store whose one contact has count user properties, or that holds count categories: every
// name must stand once, so a reader that looks for each among the ones before is quadratic.
QByteArray manyNamesJson(int count, bool categories)
{
    QByteArray out;
    out.reserve(qsizetype(count) * 64 + 256);
    out += "{\"contacts\":[{\"entryID\":\"0000000000000001\",\"properties\":{\"FirstName\":"
           "\"Anna\",\"LastName\":\"Berg\"},\"userProperties\":[";
    for (int i = 0; !categories && i < count; ++i) {
        out += i == 0 ? "" : ",";
        out += "{\"name\":\"Field" + QByteArray::number(i) + "\",\"type\":1,\"value\":\"v"
            + QByteArray::number(i) + "\"}";
    }
    out += "],\"attachments\":[]}],\"categories\":[";
    for (int i = 0; categories && i < count; ++i) {
        out += i == 0 ? "" : ",";
        out += "{\"name\":\"Category" + QByteArray::number(i) + "\",\"categoryID\":\""
            + QByteArray::number(i + 1) + "\"}";
    }
    out += "],\"accounts\":[],\"nextEntryNumber\":2}\n";
    return out;
}

QString manyNamesName(int count, bool categories)
{
    return QStringLiteral("outlook-store-%1-%2.json")
        .arg(categories ? QStringLiteral("categories") : QStringLiteral("user-properties"))
        .arg(count);
}

// Each round reads the store as the program reads its file; the line after it tells how long
// Qt's JSON document reader takes for the same bytes in the same process.
bench::Prepared readCase(int count, const QString& dir, bool categories)
{
    const QString path = benchdata::inputPath(dir, manyNamesName(count, categories));
    auto outcome = std::make_shared<QString>();
    bench::Prepared p;
    p.items = count;
    p.inputBytes = QFileInfo(path).size();
    p.round = [path, outcome] {
        QFile file(path);
        QString error;
        const bool opened = file.open(QIODevice::ReadOnly);
        const auto store = opened ? ole::OutlookStore::fromJson(file, &error) : std::nullopt;
        *outcome = !store ? QStringLiteral("not read: ") + (opened ? error : file.errorString())
                          : QStringLiteral("%1 contact(s), %2 user properties, %3 categories")
                                .arg(store->contacts.size())
                                .arg(store->contacts.value(0)
                                        ? store->contacts.first()->userProperties.size()
                                        : 0)
                                .arg(store->categories.size());
    };
    p.after = [path, outcome] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return *outcome;
        const QByteArray bytes = file.readAll();
        QElapsedTimer clock;
        clock.start();
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        const double qtSeconds = double(clock.nsecsElapsed()) / 1e9;
        return QStringLiteral("%1; Qt's JSON document reader on the same file: %2 s (%3)")
            .arg(*outcome)
            .arg(qtSeconds, 0, 'f', 3)
            .arg(document.isObject() ? QStringLiteral("read") : QStringLiteral("not read"));
    };
    return p;
}

// The other program of outlook-export-shared: every second, under the store's lock, reads the
// store, adds a contact and writes it back, until the stop file is there.
int otherProgram(const QString& store, const QString& stopFile)
{
    for (int round = 1; !QFile::exists(stopFile); ++round) {
        QThread::msleep(1000);
        QLockFile lock(store + QStringLiteral(".lock"));
        if (!lock.tryLock(60000))
            return 1;
        QFile file(store);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        auto read = ole::OutlookStore::fromJson(file.readAll(), nullptr);
        file.close();
        if (!read)
            return 1;
        auto item = std::make_shared<ole::StoredContactItem>();
        item->set(QStringLiteral("FirstName"), ole::Value(QStringLiteral("Other%1").arg(round)));
        item->set(QStringLiteral("LastName"), ole::Value(QStringLiteral("Program")));
        read->save(item);
        if (!FileCommit::replaceFile(store, read->toJson()).ok)
            return 1;
    }
    return 0;
}

// What another program does to the store during a round.
enum class Other {
    Nothing,
    ReplacesAfterRead, // the store with one contact more, moved into place once it was read
    WritesEverySecond, // a second process adds a contact every second
};

struct Run {
    TurnGaps gaps;
    QString report;
    QStringList messages;
};

// Export to Outlook through the window's request, the dialog answered OK; before the answer
// (the store is read by then) beforeOk runs.
void exportThroughTheWindow(Run& run, const std::function<void()>& beforeOk)
{
    ScopedScriptedUi ui;
    ui->dialogAnswers.push_back([beforeOk](QDialog* dialog) {
        auto* settings = qobject_cast<winOutlookExportSettings*>(dialog);
        if (beforeOk)
            beforeOk();
        if (settings)
            settings->PB_OK()->click();
        return settings ? settings->result() : 0;
    });
    run.gaps.start();
    OutlookExport::handleExportToOutlookRequest(winMainBridge::instance());
    run.gaps.stop();
    run.report = benchwindow::statusText();
    run.messages = ui->messages();
}

QString told(const Run& run, const QString& store)
{
    return QStringLiteral("gap %1 ms (< %2 ms: %3; main thread's own work in one gap at most "
                          "%4 ms); store %5 MB; report: %6%7")
        .arg(run.gaps.longestMs(), 0, 'f', 1)
        .arg(kGapTargetMs, 0, 'f', 0)
        .arg(QLatin1String(bench::detail::verdict(run.gaps.longestMs() < kGapTargetMs)))
        .arg(run.gaps.longestCpuMs(), 0, 'f', 1)
        .arg(double(QFileInfo(store).size()) / 1e6, 0, 'f', 1)
        .arg(run.report)
        .arg(run.messages.isEmpty() ? QString()
                                    : QStringLiteral("; messages: ") + run.messages.join(u'|'));
}

// The workbook opened beforehand (not measured); each round exports into a store of its own,
// a copy of the given one (or none), with the other program doing what other says.
bench::Prepared exportCase(
    int rows, const QString& dir, const QString& startStore, double items, Other other = {})
{
    benchwindow::prepareApplication();
    benchwindow::renewWindow();
    const QStringList opened = benchwindow::open(benchdata::inputPath(dir, bookName(rows)));
    if (!opened.isEmpty())
        return { .skipped = QStringLiteral("the workbook did not open: ") + opened.join(u'|') };
    auto folder = std::make_shared<QTemporaryDir>();
    const QString store = folder->filePath(QStringLiteral("outlook.json"));
    const QString changed = store + QStringLiteral(".changed");
    const QString stop = folder->filePath(QStringLiteral("stop"));
    qputenv("TOLVANE_OUTLOOK_STORE", QFile::encodeName(store));
    auto run = std::make_shared<Run>();
    bench::Prepared p;
    p.items = items;
    p.inputBytes = startStore.isEmpty() ? 0 : QFileInfo(startStore).size();
    const auto reset = [=] {
        QFile::remove(store);
        QFile::remove(stop);
        if (!startStore.isEmpty())
            QFile::copy(startStore, store);
        if (other == Other::ReplacesAfterRead) {
            QFile::remove(changed);
            QFile::copy(startStore + QStringLiteral(".changed"), changed);
        }
        ole::OutlookSimulation::resetFileInstance();
        cMSOutlook::resetInstalledCache();
        resetOutlookExportCaches();
    };
    reset();
    auto second = std::make_shared<QProcess>();
    p.round = [=] {
        std::function<void()> beforeOk;
        if (other == Other::ReplacesAfterRead)
            beforeOk = [=] { std::rename(qPrintable(changed), qPrintable(store)); };
        if (other == Other::WritesEverySecond)
            second->start(QCoreApplication::applicationFilePath(),
                { QStringLiteral("--other-program"), store, stop });
        exportThroughTheWindow(*run, beforeOk);
    };
    p.after = [=] {
        // The round's folder lives as long as the case.
        (void)folder;
        QString line = told(*run, store);
        if (other == Other::WritesEverySecond) {
            benchdata::writeFile(stop, {});
            second->waitForFinished(120000);
            QFile file(store);
            const auto written = file.open(QIODevice::ReadOnly)
                ? ole::OutlookStore::fromJson(file.readAll(), nullptr)
                : std::nullopt;
            qsizetype ours = 0, theirs = 0;
            if (written) {
                for (const auto& item : written->contacts)
                    ++(item->get(QStringLiteral("LastName")).toText() == u"Program" ? theirs
                                                                                    : ours);
            }
            line += QStringLiteral("; the store holds %1 of ours, %2 of the other program's "
                                   "(it ended with %3)")
                        .arg(ours)
                        .arg(theirs)
                        .arg(second->exitCode());
        }
        reset();
        return line;
    };
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--other-program") == 0)
        return otherProgram(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    const auto largeStore = [](Other other) {
        return [other](int contacts, const QString& dir) {
            return exportCase(
                6, dir, benchdata::inputPath(dir, storeName(contacts)), contacts, other);
        };
    };
    const auto largeStoreInput = [](int contacts, const QString& dir) {
        const QString book = benchdata::makePeopleBook(6, dir);
        return book.isEmpty() ? makeStore(contacts, dir) : book;
    };
    return bench::main(argc, argv,
        bench::Program { .widgets = true,
            .cases = {
                {
                    .key = "outlook-export-5k",
                    .title = "Export to Outlook of N rows into an empty store, through the window",
                    .unit = "rows",
                    .sizes = { 5000 },
                    .prepare
                    = [](int rows, const QString& dir) { return exportCase(rows, dir, {}, rows); },
                    .makeInput = benchdata::makePeopleBook,
                    .rounds = 2,
                    .targetRate = 5000,
                },
                {
                    .key = "outlook-export",
                    .title = "Export to Outlook of N rows into an empty store, through the window",
                    .unit = "rows",
                    .sizes = { 10000, 100000 },
                    .prepare
                    = [](int rows, const QString& dir) { return exportCase(rows, dir, {}, rows); },
                    .makeInput = benchdata::makePeopleBook,
                    .rounds = 1,
                },
                {
                    .key = "outlook-large-store",
                    .title = "Export to Outlook of 6 rows into a store of N contacts",
                    .unit = "contacts",
                    .sizes = { 300000 },
                    .prepare = largeStore(Other::Nothing),
                    .makeInput = largeStoreInput,
                    .rounds = 1,
                    .targetRate = 60000, // 5 s
                    .peakTargetPerFile = 4,
                },
                {
                    .key = "outlook-large-store-changed",
                    .title = "Export to Outlook of 6 rows into a store of N contacts that another "
                             "program changed after it was read",
                    .unit = "contacts",
                    .sizes = { 300000 },
                    .prepare = largeStore(Other::ReplacesAfterRead),
                    .makeInput = largeStoreInput,
                    .rounds = 1,
                    .targetRate = 60000,
                },
                {
                    .key = "outlook-export-shared",
                    .title = "Export to Outlook of N rows into a store another program adds to "
                             "every second",
                    .unit = "rows",
                    .sizes = { 100000 },
                    .prepare =
                        [](int rows, const QString& dir) {
                            return exportCase(rows, dir, {}, rows, Other::WritesEverySecond);
                        },
                    .makeInput = benchdata::makePeopleBook,
                    .rounds = 1,
                },
                {
                    .key = "outlook-store-user-properties",
                    .title = "Reading a store whose one contact has N user properties",
                    .unit = "properties",
                    .sizes = { 40000 },
                    .prepare = [](int count,
                                   const QString& dir) { return readCase(count, dir, false); },
                    .makeInput =
                        [](int count, const QString& dir) {
                            return benchdata::makeOnce(
                                benchdata::inputPath(dir, manyNamesName(count, false)),
                                [count] { return manyNamesJson(count, false); });
                        },
                    .rounds = 3,
                    .targetRate = 100000, // 0.4 s: well under a second
                },
                {
                    .key = "outlook-store-categories",
                    .title = "Reading a store of N categories",
                    .unit = "categories",
                    .sizes = { 40000 },
                    .prepare = [](int count,
                                   const QString& dir) { return readCase(count, dir, true); },
                    .makeInput =
                        [](int count, const QString& dir) {
                            return benchdata::makeOnce(
                                benchdata::inputPath(dir, manyNamesName(count, true)),
                                [count] { return manyNamesJson(count, true); });
                        },
                    .rounds = 3,
                    .targetRate = 100000,
                },
            } });
}
