// Data grid benchmark: contact-like rows of 30 columns, a contact per row. Each size runs in
// its own process so that its peak memory is its own.
//
//   bench_listbox [rows...]      default: 25000 50000 100000

#include "contact/Contact.h"
#include "import/ListboxExtensions.h"
#include "import/cEditableListbox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QScrollBar>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr int kColumns = 30;

const char* const kFirst[] = { "Anna", "Bernd", "Clara", "Dieter", "Emma", "Felix", "Greta",
    "Hannes", "Ida", "Jonas", "Katrin", "Lukas", "Marie", "Niklas", "Olga", "Paul" };
const char* const kLast[] = { "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer",
    "Wagner", "Becker", "Schulz", "Hoffmann", "Koch", "Richter", "Klein", "Wolf" };
const char* const kCity[] = { "Berlin", "Hamburg", "München", "Köln", "Frankfurt", "Stuttgart",
    "Düsseldorf", "Leipzig", "Dortmund", "Essen", "Bremen", "Dresden" };

std::vector<QString> makeRow(int i)
{
    const QString first = QString::fromUtf8(kFirst[i % 16]);
    const QString last = QString::fromUtf8(kLast[(i / 16) % 14]);
    const QString city = QString::fromUtf8(kCity[(i / 7) % 12]);
    std::vector<QString> row;
    row.reserve(kColumns);
    row.push_back(first);
    row.push_back(last);
    row.push_back(QStringLiteral("%1 GmbH %2").arg(last).arg(i % 997));
    row.push_back(QStringLiteral("Sales"));
    row.push_back(QStringLiteral("%1.%2@example.com").arg(first.toLower(), last.toLower()));
    row.push_back(QStringLiteral("+49 30 %1").arg(1000000 + i));
    row.push_back(QStringLiteral("+49 171 %1").arg(2000000 + i));
    row.push_back(QStringLiteral("Hauptstraße %1").arg(i % 200 + 1));
    row.push_back(QStringLiteral("%1").arg(10000 + i % 89999));
    row.push_back(city);
    row.push_back(QStringLiteral("Germany"));
    row.push_back(QStringLiteral("%1-%2-%3")
                      .arg(1950 + i % 50)
                      .arg(i % 12 + 1, 2, 10, QChar(u'0'))
                      .arg(i % 28 + 1, 2, 10, QChar(u'0')));
    while (static_cast<int>(row.size()) < kColumns)
        row.push_back(QStringLiteral("value %1/%2").arg(i).arg(row.size()));
    return row;
}

long peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong() / 1024;
    return -1;
}

int runSize(char** argv, int rows)
{
    int appArgc = 1;
    QApplication app(appArgc, argv);
    QElapsedTimer timer;
    auto lap = [&timer] {
        const double ms = timer.nsecsElapsed() / 1e6;
        timer.restart();
        return ms;
    };

    std::vector<std::vector<QString>> source;
    source.reserve(rows);
    for (int i = 0; i < rows; ++i)
        source.push_back(makeRow(i));

    QWidget window;
    window.resize(1200, 800);
    auto* grid = new cEditableListbox(&window);
    grid->setGeometry(10, 10, 1180, 780);
    grid->setColumnCount(kColumns);
    QApplication::processEvents();

    timer.start();
    std::vector<std::shared_ptr<Contact>> contacts;
    contacts.reserve(rows);
    for (int i = 0; i < rows; ++i)
        contacts.push_back(std::make_shared<Contact>());
    const double contactsMs = lap();
    {
        ListBox::BulkFill fill(*grid);
        for (int i = 0; i < rows; ++i) {
            const int row = grid->AddRow(std::move(source[i]));
            grid->setContact(std::move(contacts[i]), row);
        }
    }
    source.clear();
    source.shrink_to_fit();
    const double fillMs = lap();

    ListboxExtensions::optimizeColumnWidths(grid, 50);
    const double widthsMs = lap();

    window.show();
    QApplication::processEvents();
    QImage first = grid->viewport()->grab().toImage();
    const double paintMs = lap();

    grid->scrollToBottom();
    QImage last = grid->viewport()->grab().toImage();
    const double scrollMs = lap();

    grid->resetSearchHits();
    const double resetMs = lap();

    std::vector<bool> every2nd(rows);
    for (int i = 0; i < rows; i += 2)
        every2nd[i] = true;
    grid->setSelectedRows(every2nd);
    const double selectMs = lap();

    ListboxExtensions::removeSelectedRows(grid);
    const double removeMs = lap();

    ListboxExtensions::deleteColumn(grid, 0);
    QApplication::processEvents();
    const double deleteColumnMs = lap();

    std::printf("rows=%d contacts=%.0fms fill=%.0fms widths=%.0fms show+paint=%.0fms "
                "[fill+size+paint=%.0fms] "
                "scroll-to-end=%.0fms resetSearchHits=%.0fms select-half=%.0fms "
                "removeSelectedRows=%.0fms deleteColumn=%.0fms left=%d rows peak=%ldMB %s\n",
        rows, contactsMs, fillMs, widthsMs, paintMs, fillMs + widthsMs + paintMs, scrollMs, resetMs,
        selectMs, removeMs, deleteColumnMs, grid->ListCount(), peakMegabytes(),
        first.isNull() || last.isNull() ? "(no paint!)" : "");
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (const int n = std::atoi(argv[i]); n > 0)
            sizes.push_back(n);
    if (sizes.empty())
        sizes = { 25000, 50000, 100000 };
    int status = 0;
    for (int rows : sizes) {
        const pid_t child = fork();
        if (child == 0)
            _exit(runSize(argv, rows));
        int childStatus = 0;
        waitpid(child, &childStatus, 0);
        if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0)
            status = 1;
    }
    return status;
}
