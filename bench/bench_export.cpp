// Export throughput from a filled grid: 10,000 and 100,000 rows x 12 assigned columns
// (names, company, phones, e-mails, address, birthday, notes with non-ASCII text) to one vCard
// file as 3.0 and as 2.1 in windows-1252, to one file per contact in an empty folder, and to
// .xlsx. Dialogs are answered by scripted services. Prints rows/s for each run, end to end
// (cards built, file written and moved into place).

#include "app/App.h"
#include "app/Language.h"
#include "app/cPrefs.h"
#include "contact/Contact.h"
#include "export/ExcelExport.h"
#include "export/ExportWindow.h"
#include "export/vCardExport.h"
#include "import/FileTypes1.h"
#include "import/cEditableListbox.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace
{

class BenchWindow : public ExportWindow
{
public:
    QWidget window;
    cEditableListbox* grid = new cEditableListbox(&window);
    ListBox* fields = new ListBox(&window);
    std::optional<TextEncoding> selected21;
    QString lastStatus;

    cEditableListbox* exportGrid() const override { return grid; }
    ListBox* exportFieldList() const override { return fields; }
    bool exportIsDataLoaded() const override { return grid->ListCount() > 0; }
    bool exportIsNoColumnAssigned() override { return false; }
    std::optional<TextEncoding>& exportSelected21Encoding() override { return selected21; }
    void exportSetStatusText(const QString& text) override { lastStatus = text; }
    void exportNotifyUser(const QString&) override { }
    QWidget* exportDialogParent() override { return &window; }
};

void fill(BenchWindow& w, int rows)
{
    const QStringList headings { Language::kFirstName(), Language::kLastName(),
        Language::kbusiness(), Language::kBusinessPhone(), Language::kMobile(),
        Language::kHomePhone(), Language::kBusinessEmail(), Language::kHomeEmail(),
        Language::kHomeStreet(), Language::kHomeCity(), Language::kBirthdate(),
        Language::kNotes() };
    w.grid->setColumnCount(int(headings.size()));
    for (int c = 0; c < headings.size(); ++c)
        w.grid->setHeading(c, headings.at(c));
    ListBox::BulkFill bulk(*w.grid);
    for (int i = 0; i < rows; ++i) {
        const QString n = QString::number(i);
        const int row = w.grid->AddRow(std::vector<QString> { QStringLiteral("Jörg") + n,
            QStringLiteral("Müller") + n, QStringLiteral("Acme Straßenbau"),
            QStringLiteral("+49 30 1234") + n, QStringLiteral("+49 170 55") + n,
            QStringLiteral("+49 30 9876") + n, QStringLiteral("j%1@acme.example").arg(i),
            QStringLiteral("joerg%1@home.example").arg(i), QStringLiteral("Hauptstraße ") + n,
            QStringLiteral("Köln"), QStringLiteral("17.05.1980"),
            QStringLiteral("Rückruf nach 17 Uhr, bitte – café au lait") });
        w.grid->setContact(std::make_shared<Contact>(), row);
    }
}

void report(const char* what, int rows, qint64 ms)
{
    std::printf("%-34s %7d rows  %8lld ms  %10.0f rows/s\n", what, rows, static_cast<long long>(ms),
        ms > 0 ? rows * 1000.0 / double(ms) : 0.0);
    std::fflush(stdout);
}

void runvCard(BenchWindow& w, int rows, const char* what, bool single, const QString& version,
    const std::optional<TextEncoding>& encoding)
{
    QTemporaryDir dir;
    cPrefs& prefs = App::instance().Prefs();
    prefs.setBooleanValue(QStringLiteral("exportToSingleFile"), single);
    prefs.setStringValue(QStringLiteral("exportFormat"), version);
    w.selected21 = encoding;
    ScopedScriptedUi ui;
    ui->saveAnswers.push_back(dir.filePath(QStringLiteral("all.vcf")));
    ui->folderAnswers.push_back(dir.path());
    QElapsedTimer timer;
    timer.start();
    vCardExport::exportTovCard(w);
    report(what, rows, timer.elapsed());
    if (!w.lastStatus.startsWith(QString::number(rows) + QLatin1Char(' ')))
        std::printf("  unexpected status: %s\n", qPrintable(w.lastStatus));
}

void runExcel(BenchWindow& w, int rows)
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    ui->saveAnswers.push_back(dir.filePath(QStringLiteral("out.xlsx")));
    QElapsedTimer timer;
    timer.start();
    ExcelExport::exportToExcel(w);
    report(".xlsx", rows, timer.elapsed());
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    FileTypes1::_Initialize();

    // Row counts may be given on the command line ("bench_export 30000").
    QList<int> counts { 10000, 100000 };
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i)
            counts.append(QByteArray(argv[i]).toInt());
    }
    for (const int rows : counts) {
        BenchWindow w;
        fill(w, rows);
        runvCard(w, rows, "one vCard file 3.0 UTF-8", true, QStringLiteral("3.0"), std::nullopt);
        runvCard(w, rows, "one vCard file 3.0, contacts filled", true, QStringLiteral("3.0"),
            std::nullopt);
        runvCard(w, rows, "one vCard file 2.1 windows-1252", true, QStringLiteral("2.1"),
            TextEncoding::windows1252());
        runvCard(w, rows, "one file per contact 3.0", false, QStringLiteral("3.0"), std::nullopt);
        runExcel(w, rows);
    }
    return 0;
}
