#pragma once

#include "platform/text/CsvSplitter.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/ListBoxCells.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

class Contact;
class cEditableListbox;
class cPopup;
class ImportWindow;
namespace xl
{
class Book;
class Sheet;
} // namespace xl

// Opening files into the main window's grids: the Open command, the check of one file and
// one road per kind (workbook sheet by sheet, CSV in a guessed or chosen encoding, vCard
// contacts), heading recognition and the contacts of rows. The main window's methods of the
// same names forward here.
//
// Opening yields to the event loop (see OpenProgress) and stops at an Escape pressed meanwhile;
// while it runs every way into opening refuses to start another, and the window refuses the
// commands that would touch the grids being filled.
namespace ImportRoad
{

enum class FileKind { Unknown, Workbook, CSV, vCard };

// By the extension (the text after the last dot), any case: xlsx/xlsm/xls, csv, vcf/vcard.
FileKind kindOf(const QString& path);

// --- the Open command --------------------------------------------------------------------
// The files chosen in the open dialog, in order; empty after Cancel.
QStringList getOpenedFiles();
// True when path may be opened: a workbook that loaded into the window's book, a CSV file
// or a vCard file. Otherwise tells the user why and answers false; a workbook load the user
// stopped leaves the book before and says so in the status text. False while a file opens.
bool checkFile(ImportWindow& window, const QString& path);
// The Open command: every chosen file checked and opened in order.
void openFileCheckAndshow(ImportWindow& window);
// Opens one file that checkFile accepted, by its kind; the window title names it once it is
// on show. handedOver: the file came from the shell, the command line or the recent-files
// menu; a workbook then makes no recent-files entry. A failure while reading is shown as "The
// file couldn't be read." with the reason; answers false then. A vCard file that gives no
// contact leaves the window as it was. Stopped by the user, the window is put back (a CSV or
// workbook file leaves an empty grid titled with the program's name, a vCard file the rows
// and title before) and the status text says so; answers false. False while another file
// opens.
bool openAcceptedFile(ImportWindow& window, const QString& path, bool handedOver);
// A handed-over workbook that checkFile loaded: shown with its tab bar and titled with its
// file, the recent-files list left alone. Answers false after showing a failure.
bool showHandedOverWorkbook(ImportWindow& window);

// The most columns a grid takes from a file, as a worksheet of old Excel held: more would
// freeze the window and no contact has that many fields.
constexpr int kMaxGridColumns = 255;

// --- workbooks ---------------------------------------------------------------------------
// Every sheet of the window's book on its own page, tab i for sheet i; headings of the first
// sheet recognised.
void showData(ImportWindow& window);
// The same; answers false when there was nothing to show. Nothing on show changes before every
// sheet is read, so that answer, and a stop while the sheets are read, leave the window as it
// was.
bool showWorkbook(ImportWindow& window);
// One sheet into a grid: grid column c shows sheet column c (at most 255 columns), every
// column with its letters and the unassigned marker "$§" + letters.
void fillGridFromSheet(cEditableListbox& grid, const xl::Sheet& sheet);
// What a load left out of a workbook it read in part (the file, then each sheet left out and
// each sheet's cells left out); "" when it read everything.
QString leftOutMessage(const xl::Book& book);
// The one message the user gets once a workbook is on show: what was left out, which values
// failed the file's check, which sheets are wider than a grid; "" when every cell is on show as
// the file holds it.
QString workbookMessage(const xl::Book& book);

// A sheet read for its grid: the letters of its grid columns and its rows, packed.
struct SheetRows {
    QStringList letters;
    std::vector<ListBoxCells> rows;
};
SheetRows readSheetRows(const xl::Sheet& sheet);
// The rows into grid as fillGridFromSheet puts them, then the columns sized to the first rows
// and every row given its contact: what a sheet's grid shows once its workbook is open.
void showSheetRows(cEditableListbox& grid, SheetRows rows);
// Only the first sheet gets its grid while a workbook opens; the rows of every other sheet wait
// on its page (PendingPage). Page index, when its rows wait, gets its grid and field list now,
// made like page 0's through the window, and its rows. Nothing happens for any other page. The
// window calls it when a page is shown and when a page's controls are asked for.
void showPendingPage(ImportWindow& window, qint64 index);

// --- CSV -----------------------------------------------------------------------------------
// Whether a file is being opened (the work yields to the event loop meanwhile).
bool isOpening();
// Stops the open under way, as an Escape would (its window is closing).
void stopOpening();

// A CSV file read for a grid, not yet shown: its rows packed, the columns they fill, the columns
// past kMaxGridColumns left out, the encoding it was read in and the separator it was split at.
struct CsvRows {
    std::vector<ListBoxCells> rows;
    int columns = 0;
    int leftOut = 0;
    TextEncoding encoding;
    CsvSplitter::Separator separator;
};
// Reads the file in the chosen encoding, or, when none is given, in the one its bytes tell (a
// byte-order mark decides). Touches no window; IOException when the file can't be read.
CsvRows readCsvRows(const QString& path, const TextEncoding& chosen = {});
// The rows in place of the grid's, as readCSVIntoListbox puts them.
void showCsvRows(cEditableListbox& grid, CsvRows read);
// Selects the encoding's row of the popup quietly; none when the popup does not list it.
void selectCsvEncoding(cPopup& popup, const TextEncoding& encoding);
// The encoding of the popup's selected row. TypeMismatchException when no row is selected or
// the row holds none.
TextEncoding selectedCsvEncoding(const cPopup& popup);

// Fills the encoding popup once (without selecting a row) and shows it.
void initPUEncoding(ImportWindow& window);
// The user chose an encoding: the CSV file on show is read again with it.
void PU_Encoding_evChange(ImportWindow& window);

// --- contacts of rows --------------------------------------------------------------------
// Contacts as new rows of the grid on show, each value in its field's column (taken and
// assigned when missing); the very contact stored with its row.
void loadContacts(ImportWindow& window,
    const std::optional<QList<std::shared_ptr<Contact>>>& contacts, bool clearFirst);
// A new empty contact for every row of grid.
void assignContactsToListbox(cEditableListbox& grid);

// --- headings ------------------------------------------------------------------------------
// The first row of the grid on show read as headings: each column whose text (or synonym)
// names a row of the page's field list is assigned to it; the row goes when all were.
void guessHeaders(ImportWindow& window);
// The count column of the field list on show brought in line with the grid on show.
void showFieldCounts(ImportWindow& window);

} // namespace ImportRoad

// Free functions on a file, called as if they were members of it.
namespace FolderItemExtensions
{
// The CSV file into grid: every record that is not blank one row, values trimmed. While popup
// has no selection the encoding is guessed from the bytes and its row selected (quietly);
// otherwise the selected row's encoding is used. IOException when the file can't be read.
// Columns past ImportRoad::kMaxGridColumns are left out; answers how many were.
int readCSVIntoListbox(const QString& path, cEditableListbox& grid, cPopup& popup);
} // namespace FolderItemExtensions
