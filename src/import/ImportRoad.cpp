#include "import/ImportRoad.h"
#include "import/ImportWindow.h"

#include "app/Language.h"
#include "contact/Contact.h"
#include "import/AssignAction.h"
#include "import/ColumnAssignment.h"
#include "import/FileTypes1.h"
#include "import/ImportFill.h"
#include "import/OpenProgress.h"
#include "import/cEditableListbox.h"
#include "platform/base/Exceptions.h"
#include "platform/base/InputFile.h"
#include "platform/base/LineEnd.h"
#include "platform/base/UiServices.h"
#include "platform/ui/PagePanel.h"
#include "platform/xl/Book.h"
#include "tabs/CustomTabPanelTabs.h"
#include "tabs/cPopup.h"
#include "vcard/vCardReader.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <optional>
#include <vector>

namespace
{

QString extensionOf(const QString& path)
{
    return QFileInfo(path).suffix();
}

void showMessage(const QString& text)
{
    UiServices::instance().showMessage(text);
}

// A read that failed part-way still ends the command, but the user learns which file and why.
void showReadFailure(const QString& path, const QString& reason)
{
    showMessage(InputFile::failureText(Language::kCouldntLoadFile(), path, reason));
}

// The CSV and vCard roads work on grid 0, whatever page a workbook left on show.
void selectFirstPage(ImportWindow& window)
{
    if (CustomTabPanelTabs* tabs = window.importTabBar(); tabs && tabs->tabCount() > 0)
        tabs->setValue(0);
    requireObject(window.importPagePanel(), "PagePanel1").setSelectedPanelIndex(0);
}

void setTabBarVisible(ImportWindow& window, bool visible)
{
    if (CustomTabPanelTabs* tabs = window.importTabBar())
        tabs->setVisible(visible);
}

void hideEncodingPopup(ImportWindow& window)
{
    if (cPopup* popup = window.importEncodingPopup())
        popup->setVisible(false);
}

// A newly opened CSV file starts from letter headings and no column tags.
void clearGridForCSV(cEditableListbox& grid)
{
    grid.reset();
    for (int c = 0; c < grid.ColumnCount(); ++c)
        grid.setColumnTag(c, QVariant());
}

QString fileNamed(const QString& key, const QString& path)
{
    return Language::LoadString(key, { QDir::toNativeSeparators(path) });
}

// A new file starts with nothing to undo: the entries of the one before would act on its
// columns, or on grids that are gone.
void forgetUndoableActions(ImportWindow& window)
{
    ColumnAssignment::clearUndoableActions(window.importUndoList());
}

// A CSV file that failed while it went on show, its rows already in place of those before,
// leaves no file on show: grid 0 empty with letter headings, no encoding to choose for a file
// that is not there.
void forgetCSVFile(ImportWindow& window)
{
    if (cEditableListbox* grid = window.importGrid(0)) {
        grid->DeleteAllRows();
        clearGridForCSV(*grid);
        grid->setVisible(true);
    }
    window.importCSVFile().clear();
    hideEncodingPopup(window);
    forgetUndoableActions(window);
    window.importSetTitle(Language::kAppName());
    ImportRoad::showFieldCounts(window);
}

// The CSV file read in the chosen encoding (none: its own bytes tell); nothing after telling
// the user that it holds no record. Nothing on show changes.
std::optional<ImportRoad::CsvRows> readCSVForShow(const QString& path, const TextEncoding& chosen)
{
    ImportRoad::CsvRows read = ImportRoad::readCsvRows(path, chosen);
    if (read.rows.empty()) {
        showMessage(fileNamed(Language::kFileHoldsNoData(), path));
        return std::nullopt;
    }
    return read;
}

QString separatorName(QChar separator)
{
    return separator == u';' ? Language::kCsvSemicolons()
        : separator == u'\t' ? Language::kCsvTabs()
                             : Language::kCsvCommas();
}

QString separatorLine(QChar separator)
{
    return separator == u';' ? Language::kCsvSepLineSemicolon()
        : separator == u'\t' ? Language::kCsvSepLineTab()
                             : Language::kCsvSepLineComma();
}

// Said after the open when the separator is in doubt: no separator splits the first records of
// the file alike, or another splits them as well as the one taken.
QString separatorUncertainty(const QString& path, const CsvSplitter::Separator& separator)
{
    const QString file = QDir::toNativeSeparators(path);
    const QString taken = separatorName(separator.delimiter);
    if (!separator.fitsWell)
        return Language::LoadString(Language::kCsvSeparatorUncertain(),
            { file, taken, QString::number(separator.alike), QString::number(separator.records),
                QString::number(separator.fields) });
    if (const QString other = separatorName(separator.alsoFits); !separator.alsoFits.isNull())
        return Language::LoadString(Language::kCsvSeparatorAlsoFits(),
            { file, taken, other, taken, QString::number(separator.fields), other,
                separatorLine(separator.alsoFits) });
    return QString();
}

// A CSV file read whole into grid 0, in place of its rows: headings recognised, contacts given.
void showCSVInGrid0(ImportWindow& window, const QString& path, ImportRoad::CsvRows read)
{
    cEditableListbox& grid = requireObject(window.importGrid(0), "LB_Data(0)");
    const int leftOut = read.leftOut;
    const QString uncertain = separatorUncertainty(path, read.separator);
    try {
        // Hidden until the headings are guessed too: their assignments yield, and a paint then
        // would show the heading row still among the data.
        ImportFill fill(&grid);
        ImportRoad::showCsvRows(grid, std::move(read));
        ImportRoad::guessHeaders(window);
    } catch (...) {
        forgetCSVFile(window);
        throw;
    }
    ImportRoad::assignContactsToListbox(grid);
    // A reading in which no heading was recognised assigns nothing, so nothing recounts.
    ImportRoad::showFieldCounts(window);
    if (leftOut > 0) {
        const int kept = ImportRoad::kMaxGridColumns;
        showMessage(Language::LoadString(Language::kColumnsLeftOut(),
            { QDir::toNativeSeparators(path), QString::number(qint64(kept) + leftOut),
                QString::number(kept), QString::number(leftOut) }));
    }
    if (!uncertain.isEmpty())
        showMessage(uncertain);
}

// Answers whether the file went on show. It is read whole, in the encoding its own bytes tell,
// before anything on show changes: a file that cannot be read, holds no record, or whose open
// the user stops leaves the window as it was.
bool csvRoad(ImportWindow& window, const QString& path)
{
    if (const QString problem = InputFile::problemWith(path, InputFile::kMaxTextFileBytes);
        !problem.isEmpty())
        throw IOException(problem);
    std::optional<ImportRoad::CsvRows> read = readCSVForShow(path, {});
    if (!read)
        return false;

    const OpenProgress::Finishing finishing;
    selectFirstPage(window);
    window.importCSVFile() = path;
    forgetUndoableActions(window);
    ImportRoad::initPUEncoding(window);
    ImportRoad::selectCsvEncoding(
        requireObject(window.importEncodingPopup(), "PU_Encoding"), read->encoding);
    cEditableListbox& grid = requireObject(window.importGrid(0), "LB_Data(0)");
    grid.setVisible(true);
    setTabBarVisible(window, false);
    clearGridForCSV(grid);
    showCSVInGrid0(window, path, std::move(*read));
    window.importSetStatusText(Language::kCheckEncodingAndAssignColumns());
    return true;
}

// Answers whether contacts joined the grid; a file that gave none leaves the window as it was.
bool vCardRoad(ImportWindow& window, const QString& path)
{
    const QString statusBefore = window.importStatusText();
    std::optional<QList<std::shared_ptr<Contact>>> contacts;
    // What the reading left out is told once the contacts are on show.
    QStringList leftOut;
    {
        const vCardReader::ProgressScope progress(
            &OpenProgress::cardsRead, &OpenProgress::propertiesRead);
        contacts = vCardReader::readFiles(QStringList { path }, &leftOut);
    }
    OpenProgress::throwIfStopped();
    if (!contacts || contacts->isEmpty()) {
        // A long read put its progress in the status text; what was there comes back.
        if (OpenProgress::statusIsOpenProgress(window))
            window.importSetStatusText(statusBefore);
        showMessage(
            fileNamed(contacts ? Language::kFileHoldsNoData() : Language::kFileNotFound(), path));
        for (const QString& notice : std::as_const(leftOut))
            showMessage(notice);
        return false;
    }

    cEditableListbox& grid = requireObject(window.importShownGrid(), "LB_Data");
    ListBox* fields = window.importShownFieldList();
    std::vector<std::unique_ptr<UndoableAction>>& undo = window.importUndoList();
    const int rowsBefore = grid.ListCount();
    const int columnsBefore = grid.ColumnCount();
    const int fieldRowsBefore = fields ? fields->ListCount() : 0;
    const size_t entriesBefore = undo.size();
    try {
        ImportRoad::loadContacts(window, contacts, false);
    } catch (const OpenStopped&) {
        // The rows, columns, assignments and custom fields this file added go; what was there
        // stays as it was, its undo entries too.
        std::vector<bool> added(size_t(grid.ListCount()), false);
        std::fill(added.begin() + std::min<qsizetype>(rowsBefore, qsizetype(added.size())),
            added.end(), true);
        grid.RemoveRows(added);
        {
            const ColumnAssignment::RecountLater recount;
            for (size_t k = undo.size(); k > entriesBefore; --k) {
                // A column this file added goes as a whole below: putting its letters back first
                // would make them for each of up to 200,000 columns. An entry that also took a
                // heading from another column puts that one back.
                const auto* assign = dynamic_cast<const AssignAction*>(undo[k - 1].get());
                if (assign && !assign->mCorrectedAssignAction
                    && assign->columnNumber >= columnsBefore)
                    continue;
                if (!undo[k - 1]->isUndone())
                    undo[k - 1]->undo();
            }
        }
        undo.erase(undo.begin() + qsizetype(std::min(entriesBefore, undo.size())), undo.end());
        if (grid.ColumnCount() > columnsBefore)
            grid.setColumnCount(columnsBefore);
        if (fields && fields->ListCount() > fieldRowsBefore) {
            std::vector<bool> custom(size_t(fields->ListCount()), false);
            std::fill(custom.begin() + fieldRowsBefore, custom.end(), true);
            fields->RemoveRows(custom);
        }
        ImportRoad::showFieldCounts(window);
        throw;
    }
    // The entries of what was on show before go, as with every file opened.
    undo.erase(undo.begin(), undo.begin() + qsizetype(std::min(entriesBefore, undo.size())));
    // The contacts join the grid on show; while a workbook's sheets are on show their tabs
    // stay, so the other sheets remain within reach.
    const CustomTabPanelTabs* tabs = window.importTabBar();
    const bool sheetsOnShow
        = tabs && tabs->tabCount() > 0 && tabs->isVisibleTo(tabs->parentWidget());
    if (!sheetsOnShow)
        setTabBarVisible(window, false);
    hideEncodingPopup(window);
    ImportRoad::showFieldCounts(window);
    // This road leaves the status text to the assignments: their count, whether the cards took
    // new columns or only joined assigned ones, and whether or not a slow machine showed the
    // progress of the last steps (the column widths) after the assignments counted.
    window.importCountAssignedColumns();
    for (const QString& notice : std::as_const(leftOut))
        showMessage(notice);
    return true;
}

// Answers whether the workbook went on show.
bool workbookRoad(ImportWindow& window, const QString& path, bool handedOver)
{
    if (!ImportRoad::showWorkbook(window))
        return false;
    setTabBarVisible(window, true);
    hideEncodingPopup(window);
    if (!handedOver)
        window.importAddRecentFile(path);
    // Once the sheets are on show: what of the file could not be read.
    if (const std::shared_ptr<xl::Book> book = window.importBook())
        if (const QString told = ImportRoad::workbookMessage(*book); !told.isEmpty())
            showMessage(told);
    return true;
}

// Runs one road; a failure on the way is shown and answers false. A stop by the user says so in
// the status text. Each road leaves the window as it was when its file does not come.
template <typename Road> bool runRoad(ImportWindow& window, const QString& path, Road&& road)
{
    try {
        road();
        return true;
    } catch (const OpenStopped&) {
        OpenProgress::reportStopped(window);
        return false;
    } catch (const RuntimeException& e) {
        showReadFailure(path, e.message());
    } catch (const std::exception& e) {
        showReadFailure(path, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

// checkFile and openAcceptedFile within an open under way.
bool checkFileOpening(ImportWindow& window, const QString& path)
{
    const QString ext = extensionOf(path);
    const ImportRoad::FileKind kind = ImportRoad::kindOf(path);
    // Workbooks have caps of their own on what they unpack.
    const qint64 maxBytes = kind == ImportRoad::FileKind::CSV || kind == ImportRoad::FileKind::vCard
        ? InputFile::kMaxTextFileBytes
        : -1;
    // A file that is not there is told by the road that reads it, as before.
    const QFileInfo info(path);
    if (info.exists() || path.contains(QChar::ReplacementCharacter)) {
        if (const QString problem = InputFile::problemWith(path, maxBytes); !problem.isEmpty()) {
            showReadFailure(path, problem);
            return false;
        }
    }
    switch (kind) {
    case ImportRoad::FileKind::CSV:
    case ImportRoad::FileKind::vCard:
        return true;
    case ImportRoad::FileKind::Unknown:
        showMessage(Language::kUnknownFileExtension());
        return false;
    case ImportRoad::FileKind::Workbook:
        break;
    }
    const bool ooxml = ext.compare(QLatin1String("xls"), Qt::CaseInsensitive) != 0;
    auto book = xl::Book::create(ooxml);
    book->setProgress(&OpenProgress::sheet);
    // A stopped load leaves the window as it was, the workbook on show included.
    std::shared_ptr<xl::Book> previous = window.importBook();
    window.importBook() = book;
    const bool loaded = book->load(path);
    book->setProgress({});
    if (loaded)
        return true;
    if (book->wasStopped()) {
        window.importBook() = std::move(previous);
        OpenProgress::reportStopped(window);
        return false;
    }
    QString message
        = InputFile::failureText(Language::kCouldntLoadFile(), path, book->errorMessage())
        + LineEnd::text();
    // A long name can keep a file from being reached; it is no cause of damaged or oversized
    // contents.
    if (book->fileUnreachable() && QFileInfo(path).fileName().size() > 10)
        message += QLatin1Char(' ') + Language::LoadString(Language::kTryToRename(), { ext });
    showMessage(message);
    return false;
}

bool openAcceptedFileOpening(ImportWindow& window, const QString& path, bool handedOver)
{
    const ImportRoad::FileKind kind = ImportRoad::kindOf(path);
    const QString title = QFileInfo(path).fileName();
    switch (kind) {
    case ImportRoad::FileKind::CSV: {
        // A file that did not come leaves the window as it was.
        bool shown = false;
        const bool read = runRoad(window, path, [&] { shown = csvRoad(window, path); });
        if (read && shown)
            window.importSetTitle(title);
        return read;
    }
    case ImportRoad::FileKind::vCard: {
        // The contacts join what is on show, and the title names the file only once they
        // have: a file that gave none, a failure or a stop leave the window as it was.
        bool joined = false;
        const bool read = runRoad(window, path, [&] { joined = vCardRoad(window, path); });
        if (read && joined)
            window.importSetTitle(title);
        return read;
    }
    case ImportRoad::FileKind::Workbook: {
        // By every road, the handed-over ones included, the title names the file on show.
        bool shown = false;
        const bool read
            = runRoad(window, path, [&] { shown = workbookRoad(window, path, handedOver); });
        if (read && shown)
            window.importSetTitle(title);
        return read;
    }
    case ImportRoad::FileKind::Unknown:
        break;
    }
    showMessage(Language::kUnknownFileExtension());
    return false;
}

} // namespace

namespace ImportRoad
{

FileKind kindOf(const QString& path)
{
    const QString ext = extensionOf(path);
    if (ext.isEmpty())
        return FileKind::Unknown;
    if (ext.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0
        || ext.compare(QLatin1String("xlsm"), Qt::CaseInsensitive) == 0
        || ext.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return FileKind::Workbook;
    if (ext.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return FileKind::CSV;
    const FileTypePtr vCard = FileTypes1::VCard();
    const bool isvCard = vCard
        ? vCard->hasExtension(ext)
        : (ext.compare(QLatin1String("vcf"), Qt::CaseInsensitive) == 0
            || ext.compare(QLatin1String("vcard"), Qt::CaseInsensitive) == 0);
    return isvCard ? FileKind::vCard : FileKind::Unknown;
}

QStringList getOpenedFiles()
{
    const QStringList csv { QStringLiteral("csv") };
    const QStringList vCard { QStringLiteral("vcf"), QStringLiteral("vcard") };
    const QStringList workbook { QStringLiteral("xlsx"), QStringLiteral("xlsm"),
        QStringLiteral("xls") };
    // The first choice is the one the dialog starts with: every kind the program opens.
    const QString filter = QStringList { FileTypes1::filterFor(Language::kAllSupportedFiles(),
                                             csv + vCard + workbook),
        FileTypes1::filterFor(QStringLiteral("csv"), csv),
        FileTypes1::filterFor(QStringLiteral("vCard"), vCard),
        FileTypes1::filterFor(QStringLiteral("Excel"), workbook) }
                               .join(QStringLiteral(";;"));
    return UiServices::instance().chooseFilesToOpen(Language::kOpen(), filter, true);
}

bool checkFile(ImportWindow& window, const QString& path)
{
    if (OpenProgress::isRunning()) {
        qDebug().noquote() << "Not opened while another file opens:" << path;
        return false;
    }
    const OpenProgress progress(window);
    return checkFileOpening(window, path);
}

bool openAcceptedFile(ImportWindow& window, const QString& path, bool handedOver)
{
    if (OpenProgress::isRunning()) {
        qDebug().noquote() << "Not opened while another file opens:" << path;
        return false;
    }
    const OpenProgress progress(window);
    return openAcceptedFileOpening(window, path, handedOver);
}

bool showHandedOverWorkbook(ImportWindow& window)
{
    if (OpenProgress::isRunning())
        return false;
    const OpenProgress progress(window);
    const std::shared_ptr<xl::Book> book = window.importBook();
    const QString path = book ? book->path() : QString();
    bool shown = false;
    const bool read = runRoad(window, path, [&] { shown = workbookRoad(window, path, true); });
    if (read && shown && !path.isEmpty())
        window.importSetTitle(QFileInfo(path).fileName());
    return read;
}

void openFileCheckAndshow(ImportWindow& window)
{
    // Message boxes and the dialog are modal, and modal loops deliver events; opening yields
    // too: a second Open arriving meanwhile would start a fill inside this one.
    if (OpenProgress::isRunning())
        return;
    OpenProgress progress(window);

    const QStringList files = getOpenedFiles();
    for (const QString& file : files) {
        // The dialog, or a message about the file before, may have been closed with Escape.
        progress.restart();
        if (!checkFileOpening(window, file)) {
            if (progress.stopped())
                return;
            continue;
        }
        if (!openAcceptedFileOpening(window, file, false))
            return; // a failed read ends the command
    }
}

bool isOpening()
{
    return OpenProgress::isRunning();
}

void stopOpening()
{
    OpenProgress::stopAll();
}

void showFieldCounts(ImportWindow& window)
{
    cEditableListbox* grid = window.importShownGrid();
    ListBox* fields = window.importShownFieldList();
    if (grid && fields)
        ColumnAssignment::showFieldCounts(*grid, *fields);
}

void PU_Encoding_evChange(ImportWindow& window)
{
    const QString path = window.importCSVFile();
    if (path.isEmpty())
        return; // the popup only shows once a CSV file was opened
    // The popup stays live while a file opens; its choice waits for no second read.
    if (OpenProgress::isRunning())
        return;
    const OpenProgress progress(window);
    cPopup& popup = requireObject(window.importEncodingPopup(), "PU_Encoding");
    // The encoding the file is on show in, for a read that does not come.
    const qint64 onShow = popup.mOldLine;
    bool shown = false;
    runRoad(window, path, [&] {
        std::optional<ImportRoad::CsvRows> read
            = readCSVForShow(path, ImportRoad::selectedCsvEncoding(popup));
        if (!read)
            return;
        const OpenProgress::Finishing finishing;
        selectFirstPage(window);
        showCSVInGrid0(window, path, std::move(*read));
        // A reading in which no heading was recognised assigns nothing, so nothing recounts:
        // the count of the reading before would stay over a grid of other columns.
        window.importCountAssignedColumns();
        shown = true;
    });
    // What is on show is still the file as it was read before.
    if (!shown && onShow >= -1 && onShow < popup.count())
        popup.SetLine(onShow);
}

} // namespace ImportRoad
