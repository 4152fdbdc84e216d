// The Outlook export as a user runs it: a generated people workbook opened through the real
// window's Open command, then Export to Outlook with the settings dialog answered OK, into the
// simulated Outlook's JSON store that TOLVANE_OUTLOOK_STORE names.
//
//   outlook-export-5k     5,000 rows into an empty store (target: one second)
//   outlook-export        10,000 and 100,000 rows into an empty store (linear within 20%)
//   outlook-large-store   6 rows into a store of 300,000 contacts (about 100 MB): the store is
//                         read before the dialog and written after the rows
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

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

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
// bytes each as the file holds them (300,000 make about 110 MB).
QString makeStore(int contacts, const QString& dir)
{
    return benchdata::makeOnce(benchdata::inputPath(dir, storeName(contacts)), [contacts] {
        ole::OutlookStore store;
        for (int i = 0; i < contacts; ++i) {
            auto item = std::make_shared<ole::StoredContactItem>();
            const QString n = QString::number(i);
            const QList<std::pair<const char*, QString>> properties {
                { "FirstName", QStringLiteral("Anna") + n }, { "LastName", QStringLiteral("Berg") },
                { "BusinessTelephoneNumber", QStringLiteral("+46 8 555 ") + n },
                { "Email1Address", QStringLiteral("anna%1@nordwind.example").arg(i) }
            };
            for (const auto& [name, value] : properties)
                item->set(QLatin1String(name), ole::Value(value));
            store.save(item);
        }
        return store.toJson();
    });
}

struct Run {
    TurnGaps gaps;
    QString report;
    QStringList messages;
};

// Export to Outlook through the window's request, the dialog answered OK.
void exportThroughTheWindow(Run& run)
{
    ScopedScriptedUi ui;
    ui->dialogAnswers.push_back([](QDialog* dialog) {
        auto* settings = qobject_cast<winOutlookExportSettings*>(dialog);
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
// a copy of the given one (or none).
bench::Prepared exportCase(int rows, const QString& dir, const QString& startStore, double items)
{
    benchwindow::prepareApplication();
    benchwindow::renewWindow();
    const QStringList opened = benchwindow::open(benchdata::inputPath(dir, bookName(rows)));
    if (!opened.isEmpty())
        return { .skipped = QStringLiteral("the workbook did not open: ") + opened.join(u'|') };
    auto folder = std::make_shared<QTemporaryDir>();
    const QString store = folder->filePath(QStringLiteral("outlook.json"));
    qputenv("TOLVANE_OUTLOOK_STORE", QFile::encodeName(store));
    auto run = std::make_shared<Run>();
    bench::Prepared p;
    p.items = items;
    p.inputBytes = startStore.isEmpty() ? 0 : QFileInfo(startStore).size();
    const auto reset = [store, startStore] {
        QFile::remove(store);
        if (!startStore.isEmpty())
            QFile::copy(startStore, store);
        ole::OutlookSimulation::resetFileInstance();
        cMSOutlook::resetInstalledCache();
        resetOutlookExportCaches();
    };
    reset();
    p.round = [run] { exportThroughTheWindow(*run); };
    p.after = [run, store, folder, reset] {
        const QString line = told(*run, store);
        reset();
        return line;
    };
    return p;
}

} // namespace

int main(int argc, char** argv)
{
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
                    .prepare =
                        [](int contacts, const QString& dir) {
                            return exportCase(
                                6, dir, benchdata::inputPath(dir, storeName(contacts)), contacts);
                        },
                    .makeInput =
                        [](int contacts, const QString& dir) {
                            const QString book = benchdata::makePeopleBook(6, dir);
                            return book.isEmpty() ? makeStore(contacts, dir) : book;
                        },
                    .rounds = 1,
                },
            } });
}
