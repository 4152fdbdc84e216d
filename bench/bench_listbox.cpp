// The data grid on contact-like rows of 30 columns, a contact per row, at 10,000 and 100,000
// rows: filling it until it shows (contacts, rows, column widths, first paint), scrolling to the
// end, removing every second row, and deleting a column.
#include "BenchHarness.h"
#include "contact/Contact.h"
#include "import/ListboxExtensions.h"
#include "import/cEditableListbox.h"

#include <QImage>
#include <QWidget>

namespace
{

// Every row from makeRow is padded to this many cells, and the grid is given the same column count
// in Scene::reset, so the two stay equal.
constexpr int kColumns = 30;

// The name tables are indexed with literal moduli in makeRow (16 first names, 14 last names, 12
// cities); changing a table's length means changing its modulus there too.
const char* const kFirst[] = { "Anna", "Bernd", "Clara", "Dieter", "Emma", "Felix", "Greta",
    "Hannes", "Ida", "Jonas", "Katrin", "Lukas", "Marie", "Niklas", "Olga", "Paul" };
const char* const kLast[] = { "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer",
    "Wagner", "Becker", "Schulz", "Hoffmann", "Koch", "Richter", "Klein", "Wolf" };
const char* const kCity[] = { "Berlin", "Hamburg", "München", "Köln", "Frankfurt", "Stuttgart",
    "Düsseldorf", "Leipzig", "Dortmund", "Essen", "Bremen", "Dresden" };

// Builds row i from i alone, so every reset yields the same data: twelve contact-like fields, then
// filler. For i = 37: first kFirst[5] "Felix", last kLast[(37/16)%14 = 2] "Schneider", company
// "Schneider GmbH 37", postal code 10037, city kCity[(37/7)%12 = 5] "Stuttgart", date
// "1987-02-10".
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
    // The argument is read before push_back, so each filler cell names its own column index:
    // "value 37/12" up to "value 37/29".
    while (static_cast<int>(row.size()) < kColumns)
        row.push_back(QStringLiteral("value %1/%2").arg(i).arg(row.size()));
    return row;
}

// A window with an empty grid, and the rows waiting to go in.
struct Scene {
    // Owns the window; the grid is a Qt child of it, so replacing the window also destroys the old
    // grid, and grid never owns anything.
    std::unique_ptr<QWidget> window;
    cEditableListbox* grid = nullptr;
    std::vector<std::vector<QString>> source;

    // Makes a fresh window and empty grid each time and regenerates source, because fillAndShow
    // moves the rows out and leaves source empty.
    void reset(int rows)
    {
        window = std::make_unique<QWidget>();
        window->resize(1200, 800);
        grid = new cEditableListbox(window.get());
        grid->setGeometry(10, 10, 1180, 780);
        grid->setColumnCount(kColumns);
        source.clear();
        source.reserve(size_t(rows));
        for (int i = 0; i < rows; ++i)
            source.push_back(makeRow(i));
        // Pending window events are handled here, outside any measured round.
        QApplication::processEvents();
    }

    // What a user waits for: contacts made, rows in, columns sized, the grid painted.
    bool fillAndShow()
    {
        // The contacts are made inside this method, so their cost is part of the measured fill.
        std::vector<std::shared_ptr<Contact>> contacts;
        contacts.reserve(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            contacts.push_back(std::make_shared<Contact>());
        {
            ListBox::BulkFill fill(*grid);
            for (size_t i = 0; i < source.size(); ++i) {
                // AddRow moves the row's strings out of source and returns the row index the
                // contact is tied to.
                const int row = grid->AddRow(std::move(source[i]));
                grid->setContact(std::move(contacts[i]), row);
            }
        }
        source.clear();
        ListboxExtensions::optimizeColumnWidths(grid, 50);
        window->show();
        QApplication::processEvents();
        // Renders the viewport into an image; a null image counts as no paint and fill reports it
        // as "(no paint!)".
        return !grid->viewport()->grab().toImage().isNull();
    }
};

QString describe(const Scene& scene)
{
    return QStringLiteral("%1 rows, %2 columns left")
        .arg(scene.grid->ListCount())
        .arg(scene.grid->ColumnCount());
}

// Each round fills the grid from the rows reset prepared; after reports and rebuilds an empty
// scene so the next round starts the same.
bench::Prepared fill(int rows, const QString&)
{
    auto scene = std::make_shared<Scene>();
    scene->reset(rows);
    auto painted = std::make_shared<bool>(false);
    bench::Prepared p;
    p.items = rows;
    p.round = [scene, painted] { *painted = scene->fillAndShow(); };
    p.after = [scene, painted, rows] {
        const QString what
            = describe(*scene) + (*painted ? QString() : QStringLiteral(" (no paint!)"));
        scene->reset(rows);
        return what;
    };
    return p;
}

// A filled and shown grid; round and after are the step and its undoing.
bench::Prepared onFilledGrid(
    int rows, std::function<void(Scene&)> step, std::function<void(Scene&, int)> undo)
{
    // The filling happens while preparing, so only step is timed in each round.
    auto scene = std::make_shared<Scene>();
    scene->reset(rows);
    scene->fillAndShow();
    bench::Prepared p;
    p.items = rows;
    p.round = [scene, step] { step(*scene); };
    // undo gets the row count so it can rebuild a scene of the same size.
    p.after = [scene, undo, rows] {
        const QString what = describe(*scene);
        undo(*scene, rows);
        return what;
    };
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    return bench::main(argc, argv,
        bench::Program { .widgets = true,
            .cases = {
                bench::tenAndHundredThousand("grid-fill",
                    "contacts made, rows filled, columns sized and the grid shown and painted",
                    "rows", "rows", fill),
                // Not per row: the time should not grow with the rows.
                bench::tenAndHundredThousand("grid-scroll", "scrolled to the last row and painted",
                    "scrolls", "rows",
                    [](int rows, const QString&) {
                        // Counted as one item per round, so the rate is per scroll, not per row.
                        bench::Prepared p = onFilledGrid(
                            rows,
                            [](Scene& s) {
                                s.grid->scrollToBottom();
                                s.grid->viewport()->grab();
                            },
                            [](Scene& s, int) {
                                s.grid->scrollToTop();
                                QApplication::processEvents();
                            });
                        p.items = 1;
                        return p;
                    }),
                bench::tenAndHundredThousand("grid-remove-half",
                    "every second row selected and removed", "rows", "rows",
                    [](int rows, const QString&) {
                        return onFilledGrid(
                            rows,
                            [](Scene& s) {
                                // Marks indices 0, 2, 4 and so on; for 5 rows it selects 0, 2 and
                                // 4, removing 3 and leaving 2.
                                std::vector<bool> every2nd(size_t(s.grid->ListCount()));
                                for (size_t i = 0; i < every2nd.size(); i += 2)
                                    every2nd[i] = true;
                                s.grid->setSelectedRows(every2nd);
                                ListboxExtensions::removeSelectedRows(s.grid);
                            },
                            [](Scene& s, int n) {
                                // The removed rows come back by rebuilding and refilling the whole
                                // scene, outside the timed round.
                                s.reset(n);
                                s.fillAndShow();
                            });
                    }),
                bench::tenAndHundredThousand("grid-delete-column",
                    "the first column deleted and the grid repainted", "rows", "rows",
                    [](int rows, const QString&) {
                        return onFilledGrid(
                            rows,
                            [](Scene& s) {
                                // With an empty undo, each round deletes whatever column is first
                                // by then, so describe shows one column fewer after each round.
                                ListboxExtensions::deleteColumn(s.grid, 0);
                                QApplication::processEvents();
                            },
                            [](Scene&, int) {});
                    }),
            } });
}
