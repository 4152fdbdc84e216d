// Exports as a user runs them: a generated workbook of 10,000 and 100,000 contact rows (a
// heading row of field names, 12 columns: names, company, phones, e-mails, address, birthday,
// notes with non-ASCII text) opened through the real window's Open command, then exported
// through the window to one vCard file as 3.0 and as 2.1 in windows-1252, to one file per
// contact, and to .xlsx. The first case goes the whole road, file to file; the others time the
// export alone, the workbook opened beforehand. The last two export rows read from a generated
// vCard file (see benchdata::vCardFile) and from a CSV file of the workbook's contacts to one
// vCard 3.0 file, the file opened beforehand.
#include "BenchData.h"
#include "BenchHarness.h"
#include "BenchWindow.h"
#include "app/App.h"
#include "app/Language.h"
#include "app/cPrefs.h"
#include "export/ExcelExport.h"
#include "export/vCardExport.h"
#include "import/cEditableListbox.h"
#include "platform/text/TextEncoding.h"
#include "platform/xl/Book.h"
#include "platform/xl/Sheet.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace
{

QString bookName(int rows)
{
    return QStringLiteral("contacts-%1.xlsx").arg(rows);
}

QString csvName(int rows)
{
    return QStringLiteral("contacts-%1.csv").arg(rows);
}

QStringList headings()
{
    return { Language::kFirstName(), Language::kLastName(), Language::kbusiness(),
        Language::kBusinessPhone(), Language::kMobile(), Language::kHomePhone(),
        Language::kBusinessEmail(), Language::kHomeEmail(), Language::kHomeStreet(),
        Language::kHomeCity(), Language::kBirthdate(), Language::kNotes() };
}

// The cells of the contact in row i (from 0), under headings().
QStringList rowCells(int i)
{
    const QString n = QString::number(i);
    const QDate birthday = QDate(1940, 1, 1).addDays((qint64(i) * 7919) % 25000);
    return { QStringLiteral("J\u00f6rg") + n, QStringLiteral("M\u00fcller") + n,
        QStringLiteral("Acme Stra\u00dfenbau"), QStringLiteral("+49 30 1234") + n,
        QStringLiteral("+49 170 55") + n, QStringLiteral("+49 30 9876") + n,
        QStringLiteral("j%1@acme.example").arg(i), QStringLiteral("joerg%1@home.example").arg(i),
        QStringLiteral("Hauptstra\u00dfe ") + n, QStringLiteral("K\u00f6ln"),
        // As the en_US user who typed it sees dates.
        birthday.toString(QStringLiteral("M/d/yyyy")),
        QStringLiteral("R\u00fcckruf nach 17 Uhr, bitte \u2013 caf\u00e9 au lait") };
}

QString makeBook(int rows, const QString& dir)
{
    const QString path = benchdata::inputPath(dir, bookName(rows));
    if (QFileInfo(path).size() > 0)
        return {};
    auto book = xl::Book::create(true);
    xl::Sheet* sheet = book->addSheet(QStringLiteral("Contacts"));
    const QStringList heads = headings();
    for (int c = 0; c < heads.size(); ++c)
        sheet->writeString(0, c, heads.at(c));
    for (int i = 0; i < rows; ++i) {
        const QStringList cells = rowCells(i);
        for (int c = 0; c < cells.size(); ++c)
            sheet->writeString(i + 1, c, cells.at(c));
    }
    return book->save(path) ? QString() : book->errorMessage();
}

// The same contacts as a CSV file; the note, which holds a comma, in quotes.
QString makeCsv(int rows, const QString& dir)
{
    const auto line = [](QStringList cells) {
        for (QString& cell : cells)
            if (cell.contains(u','))
                cell = u'"' + cell + u'"';
        return cells.join(u',').toUtf8() + "\r\n";
    };
    return benchdata::makeOnce(benchdata::inputPath(dir, csvName(rows)), [rows, line] {
        QByteArray bytes = line(headings());
        for (int i = 0; i < rows; ++i)
            bytes += line(rowCells(i));
        return bytes;
    });
}

struct Way {
    const char* format; // the export format preference: "3.0", "2.1"
    bool singleFile;
    bool excel;
};

// Runs one export through the window into folder; answers what it wrote and any message.
QString exportTo(const Way& way, const QString& folder)
{
    winMainBridge& window = winMainBridge::instance();
    ScopedScriptedUi ui;
    QString written;
    if (way.excel) {
        written = QDir(folder).filePath(QStringLiteral("out.xlsx"));
        ui->saveAnswers.push_back(written);
        ExcelExport::exportToExcel(window);
    } else {
        cPrefs& prefs = App::instance().Prefs();
        prefs.setBooleanValue(QStringLiteral("exportToSingleFile"), way.singleFile);
        prefs.setStringValue(QStringLiteral("exportFormat"), QLatin1String(way.format));
        window.exportSelected21Encoding() = QLatin1String(way.format) == QLatin1String("2.1")
            ? std::optional<TextEncoding>(TextEncoding::windows1252())
            : std::nullopt;
        written = QDir(folder).filePath(QStringLiteral("all.vcf"));
        ui->saveAnswers.push_back(written);
        ui->folderAnswers.push_back(folder);
        vCardExport::exportTovCard(window);
    }
    return ui->messages().join(QStringLiteral(" | "));
}

// What an export left in folder, for the reader to check.
QString outcome(const QString& folder, const QString& messages)
{
    qint64 files = 0;
    qint64 bytes = 0;
    qint64 cards = 0;
    for (QDirIterator it(folder, QDir::Files); it.hasNext();) {
        QFile file(it.next());
        ++files;
        bytes += file.size();
        if (file.fileName().endsWith(QLatin1String(".vcf")) && file.open(QIODevice::ReadOnly))
            cards += file.readAll().count("BEGIN:VCARD");
    }
    QString text = QStringLiteral("%1 files, %2 MB, %3 cards")
                       .arg(files)
                       .arg(double(bytes) / 1e6, 0, 'f', 1)
                       .arg(cards);
    if (!messages.isEmpty())
        text += QStringLiteral("; messages: ") + messages;
    return text;
}

// The whole road: the workbook opened, its rows exported to one vCard file.
bench::Prepared endToEnd(int rows, const QString& dir)
{
    const QString path = benchdata::inputPath(dir, bookName(rows));
    benchwindow::prepareApplication();
    benchwindow::renewWindow();
    struct State {
        std::unique_ptr<QTemporaryDir> out = std::make_unique<QTemporaryDir>();
        QString messages;
        double openSeconds = 0;
        double exportSeconds = 0;
    };
    auto state = std::make_shared<State>();
    bench::Prepared p;
    p.items = rows;
    p.round = [path, state] {
        QElapsedTimer timer;
        timer.start();
        state->messages = benchwindow::open(path).join(QStringLiteral(" | "));
        state->openSeconds = double(timer.nsecsElapsed()) / 1e9;
        timer.restart();
        const QString exported = exportTo({ "3.0", true, false }, state->out->path());
        state->exportSeconds = double(timer.nsecsElapsed()) / 1e9;
        state->messages += exported;
    };
    p.after = [state] {
        const QString text = QStringLiteral("open %1 s, export %2 s; ")
                                 .arg(state->openSeconds, 0, 'f', 3)
                                 .arg(state->exportSeconds, 0, 'f', 3)
            + outcome(state->out->path(), state->messages);
        state->out = std::make_unique<QTemporaryDir>();
        benchwindow::renewWindow();
        return text;
    };
    return p;
}

// The export alone, from the grid of the opened file (the workbook unless told otherwise).
bench::Prepared exportOnly(int rows, const QString& dir, Way way, const QString& input = {})
{
    benchwindow::prepareApplication();
    benchwindow::renewWindow();
    const QStringList opened
        = benchwindow::open(benchdata::inputPath(dir, input.isEmpty() ? bookName(rows) : input));
    if (!opened.isEmpty())
        return { .skipped = QStringLiteral("the file did not open: ") + opened.join(' ') };
    auto out = std::make_shared<std::unique_ptr<QTemporaryDir>>(std::make_unique<QTemporaryDir>());
    auto messages = std::make_shared<QString>();
    bench::Prepared p;
    p.items = rows;
    p.round = [way, out, messages] { *messages = exportTo(way, (*out)->path()); };
    p.after = [out, messages] {
        const QString text = outcome((*out)->path(), *messages);
        *out = std::make_unique<QTemporaryDir>();
        return text;
    };
    return p;
}

bench::Case exportCase(const char* key, const char* title, Way way, int rounds = 5)
{
    return {
        .key = key,
        .title = title,
        .unit = "rows",
        .sizes = { 10000, 100000 },
        .prepare = [way](int rows, const QString& dir) { return exportOnly(rows, dir, way); },
        .makeInput = makeBook,
        .rounds = rounds,
    };
}

// Rows read from a file (named by its size), exported to one vCard 3.0 file, the file opened
// beforehand. Rows read from a vCard file hold the contacts read: each card is made from its
// row's cells with what no column shows (the photos) from the card read; a CSV file's rows
// have their cells alone.
bench::Case fileRowsCase(const char* key, const char* title, QString (*fileName)(int rows),
    QString (*makeFile)(int rows, const QString& dir))
{
    return {
        .key = key,
        .title = title,
        .unit = "rows",
        .sizes = { 10000, 100000 },
        .prepare =
            [fileName](int rows, const QString& dir) {
                return exportOnly(rows, dir, { "3.0", true, false }, fileName(rows));
            },
        .makeInput = makeFile,
        .rounds = 5,
    };
}

} // namespace

int main(int argc, char** argv)
{
    return bench::main(argc, argv,
        bench::Program { .widgets = true,
            .cases = {
                {
                    .key = "workbook-to-vcard",
                    .title = "a workbook opened into the window and exported to one vCard 3.0 "
                             "file, end to end",
                    .unit = "rows",
                    .sizes = { 10000, 100000 },
                    .prepare = endToEnd,
                    .makeInput = makeBook,
                    .rounds = 3,
                    // 100,000 rows in two seconds.
                    .targetRate = 50000,
                    .hugePageVariants = true,
                },
                exportCase("export-vcard-30", "grid rows exported to one vCard 3.0 file",
                    { "3.0", true, false }),
                exportCase("export-vcard-21",
                    "grid rows exported to one vCard 2.1 file in windows-1252",
                    { "2.1", true, false }),
                exportCase("export-vcard-per-contact",
                    "grid rows exported to one vCard 3.0 file per contact", { "3.0", false, false },
                    2),
                exportCase("export-xlsx", "grid rows exported to an .xlsx workbook",
                    { nullptr, false, true }),
                fileRowsCase("export-vcard-rows-30",
                    "grid rows read from a vCard file exported to one vCard 3.0 file",
                    benchdata::vCardFileName, benchdata::makeVCardFile),
                fileRowsCase("export-csv-rows-30",
                    "grid rows read from a CSV file exported to one vCard 3.0 file", csvName,
                    makeCsv),
            } });
}
