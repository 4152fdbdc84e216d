/*
 * Checks the Language catalogue. Each text constant can be reached by its key (the prefix
 * "Language." plus the constant's name), by a function of the same name, and through englishText,
 * and the catalogue holds exactly the listed keys in the listed order. Calls without a language
 * follow the language of the default QLocale: they use a table installed with setTranslation and
 * fall back to English for any key the table lacks. LoadString fills ^1, ^2 placeholders or
 * appends its arguments, and getHintForField picks a field's help text. cleanup clears tables and
 * resets the locale, because both persist across tests.
 */
#include "app/Language.h"
#include "platform/base/Exceptions.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QUrl>

class tst_Language : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cleanup();
    void everyConstantByKey_data();
    void everyConstantByKey();
    void catalogueHoldsNoOtherKeys();
    void constantsCallableByName();
    void exampleTextsKeepFixedWording();
    void keysKeepLetterCase();
    void identifyingTextsDiffer_data();
    void identifyingTextsDiffer();
    void loadString_data();
    void loadString();
    void translationsAndIsEnglish();
    void hintForField_data();
    void hintForField();
};

void tst_Language::cleanup()
{
    // translationsAndIsEnglish installs a German table and leaves an Austrian default locale
    // behind. Without this reset, every later lookup would follow them.
    Language::clearTranslations();
    QLocale::setDefault(QLocale::c());
}

// Every constant with its English text exactly (trailing tabs and spaces, line feeds and
// inner quotes included), in catalogue order.
static const QList<QPair<QString, QString>>& expectedCatalogue()
{
    // clang-format off
    static const QList<QPair<QString, QString>> rows = {
        { QStringLiteral("kFirstName"), QStringLiteral("first name") },
        { QStringLiteral("kLastName"), QStringLiteral("last name") },
        { QStringLiteral("kJobtitle"), QStringLiteral("job title") },
        { QStringLiteral("kbusiness"), QStringLiteral("company") },
        { QStringLiteral("kBusinessStreet"), QStringLiteral("business address street") },
        { QStringLiteral("kBusinessCity"), QStringLiteral("business city") },
        { QStringLiteral("kBusinessZip"), QStringLiteral("business zip") },
        { QStringLiteral("kBusinessCountry"), QStringLiteral("business country") },
        { QStringLiteral("kBusinessEmail"), QStringLiteral("business email") },
        { QStringLiteral("kBusinessFax"), QStringLiteral("business fax") },
        { QStringLiteral("kBusinessURL"), QStringLiteral("business url") },
        { QStringLiteral("kBusinessPhone"), QStringLiteral("business phone") },
        { QStringLiteral("kBusinessProvince"), QStringLiteral("business province") },
        { QStringLiteral("kHomeStreet"), QStringLiteral("home address street") },
        { QStringLiteral("kHomeCity"), QStringLiteral("home address city") },
        { QStringLiteral("kHomeZip"), QStringLiteral("home address zip") },
        { QStringLiteral("kHomeCountry"), QStringLiteral("home address country") },
        { QStringLiteral("kHomeEmail"), QStringLiteral("home email") },
        { QStringLiteral("kHomeFax"), QStringLiteral("home fax") },
        { QStringLiteral("kHomePage"), QStringLiteral("homepage") },
        { QStringLiteral("kHomePhone"), QStringLiteral("home phone") },
        { QStringLiteral("kHomeProvince"), QStringLiteral("home address province") },
        { QStringLiteral("kBirthdate"), QStringLiteral("birth date") },
        { QStringLiteral("kPictureURL"), QStringLiteral("picture url") },
        { QStringLiteral("kSkypeName"), QStringLiteral("Skype") },
        { QStringLiteral("kMobile"), QStringLiteral("mobile") },
        { QStringLiteral("kNotes"), QStringLiteral("notes/descr.") },
        { QStringLiteral("kModifiedOnAt"), QStringLiteral("modified") },
        { QStringLiteral("kCategories"), QStringLiteral("categories") },
        { QStringLiteral("kgender"), QStringLiteral("gender") },
        { QStringLiteral("kCompartment"), QStringLiteral("compartment") },
        { QStringLiteral("kOfficeDescription"), QStringLiteral("organisation unit") },
        { QStringLiteral("kTitle"), QStringLiteral("title") },
        { QStringLiteral("kSuffix"), QStringLiteral("suffix") },
        { QStringLiteral("kAdditionalNames"), QStringLiteral("additional names") },
        { QStringLiteral("kOtherEmail"), QStringLiteral("other email") },
        { QStringLiteral("kOtherPhone"), QStringLiteral("other phone") },
        { QStringLiteral("kFacebook"), QStringLiteral("Facebook") },
        { QStringLiteral("kLinkedIn"), QStringLiteral("LinkedIn") },
        { QStringLiteral("kXING"), QStringLiteral("XING") },
        { QStringLiteral("kTwitter"), QStringLiteral("Twitter") },
        { QStringLiteral("kFirstNameLastName"), QStringLiteral("firstname lastname") },
        { QStringLiteral("kLastNameCommaFirstName"), QStringLiteral("lastname, firstname") },
        { QStringLiteral("kgeoData"), QStringLiteral("geo data") },
        { QStringLiteral("kbusinessAddress"), QStringLiteral("business address") },
        { QStringLiteral("khomeAddress"), QStringLiteral("home address") },
        { QStringLiteral("kOtherAddress"), QStringLiteral("address (other)") },
        { QStringLiteral("kOtherFax"), QStringLiteral("fax (other)") },
        { QStringLiteral("kIPhone"), QStringLiteral("iPhone") },
        { QStringLiteral("kFirstNameHint"), QStringLiteral("If you have more than one first name column in your excel sheet, you might also want to use the \"additional names\" field for those.") },
        { QStringLiteral("kjobTitleHint"), QStringLiteral("for example accountant, office clerk.\t ") },
        { QStringLiteral("kTitleHint"), QStringLiteral("The academic title like Dr., Prof. Note that for example Ph.D. is usually a suffix in the US.") },
        { QStringLiteral("kSuffixHint"), QStringLiteral("for example III (for 3rd) or Ph.D.") },
        { QStringLiteral("kAdditionalNamesHint"), QStringLiteral("comma separated list of additional first names, eg. Maria, Johanna") },
        { QStringLiteral("kFirstNameLastNameHint"), QStringLiteral("Use this field if you don't have dedicated firstname and lastname columns but a full name column (like \"John Smith\") instead.") },
        { QStringLiteral("kLastNameCommaFirstNameHint"), QStringLiteral("Use this field if you don't have dedicated firstname and lastname columns but a full name column (like \"Smith, John\") instead.") },
        { QStringLiteral("kOfficeDescriptionHint"), QStringLiteral("The vCard-format allows you to specify the company's detail like this:\n\ncompany=ABC, Inc. \ncompartment=North American Division \norganisation unit=Marketing \n\n(example from RFC 2426). This is the 3rd field. Use as you see fit.") },
        { QStringLiteral("kCompartmentDescriptionHint"), QStringLiteral("The vCard-format allows you to specify the company's detail like this:\n\ncompany=ABC, Inc. \ncompartment=North American Division \norganisation unit=Marketing \n\n(example from RFC 2426). This is the 2nd field. Use as you see fit.") },
        { QStringLiteral("kMobileHint"), QStringLiteral("cell phone number") },
        { QStringLiteral("kHomePageHint"), QStringLiteral("The persons private home page url. Use \"business url\" if it is a more job related website.") },
        { QStringLiteral("kCategoryHint"), QStringLiteral("a comma separated list of tags, eg. swimmer, biker") },
        { QStringLiteral("kGenderHint"), QStringLiteral("Possible values are: M, Mr or Mr. for male, F, Ms or Ms. for female, o for other, n for none or not applicable, u for unknown. The values are not case-sensitive. Please note that the gender field is only supported by the vCard 4.0 format, so please adjust your export settings if you need this field.") },
        { QStringLiteral("kPictureURLHint"), QStringLiteral("If you assign this field, the app loads the image from the address and assigns it to the contact. Please note that this will slow down the export process.") },
        { QStringLiteral("kFacebookURLHint"), QStringLiteral("the facebook-url like e.g. https://www.facebook.com/jane.example") },
        { QStringLiteral("kLinkedInURLHint"), QStringLiteral("the LinkedIn-url like e.g. https://www.linkedin.com/in/jane-example") },
        { QStringLiteral("kXINGURLHint"), QStringLiteral("the XING-url like e.g. https://www.xing.com/profile/Jane_Example") },
        { QStringLiteral("kTwitterURLHint"), QStringLiteral("the twitter-url like e.g. https://twitter.com/janeexample") },
        { QStringLiteral("kgeoDataDescription"), QStringLiteral("The geo-data as longitude and latitude in this format:\n50.858,7.0885\n\nor\n\n50,858,7,0885\n") },
        { QStringLiteral("khomeAddressHint"), QStringLiteral("Use this field if your data contains the complete home address with line breaks.") },
        { QStringLiteral("kbusinessAddressHint"), QStringLiteral("Use this field if your data contains the complete business address with line breaks.") },
        { QStringLiteral("kCustomFieldNameHint"), QStringLiteral("You created the field ^1 as a custom field. The software you plan to export the vCards to might not be able to show the contents of this field (Outlook does display it, the contacts.app under Mac OS doesn't), so consider setting the \"export custom fields to notes field\"-switch in the export settings accordingly. It is turned on by default.") },
        { QStringLiteral("kDefaultCustomFieldNameHint"), QStringLiteral("Please rename this field.") },
        { QStringLiteral("kColumnName"), QStringLiteral("vCard field name") },
        { QStringLiteral("kInfo"), QStringLiteral("info") },
        { QStringLiteral("kOpenAFile"), QStringLiteral("1st step: open an excel document, a csv file or a vCard file. Use the \"open\" button in the upper left hand corner to do so.") },
        { QStringLiteral("kCheckEncodingAndAssignColumns"), QStringLiteral("2nd step: Check the encoding and adjust it if necessary with the popup menu on the right.  Then assign the columns. You can drag and drop the column names from the left listbox into the data listbox, or use an import config file.") },
        { QStringLiteral("kAssignColumns"), QStringLiteral("2nd step: Assign the columns. You can drag and drop the column names from the left list into the data listbox, or use an import config file.") },
        { QStringLiteral("kNumOfColumnsAssigned"), QStringLiteral("2nd step: You assigned ^1 of ^2 columns.") },
        { QStringLiteral("kCustomFieldDefaultName"), QStringLiteral("new field") },
        { QStringLiteral("kOpen"), QStringLiteral("Open...") },
        { QStringLiteral("kOpenRecent"), QStringLiteral("Open recent") },
        { QStringLiteral("kClear"), QStringLiteral("clear") },
        { QStringLiteral("kAboutTolvane"), QStringLiteral("About Tolvane\t\t") },
        { QStringLiteral("kRedo"), QStringLiteral("Redo") },
        { QStringLiteral("kDeleteRow"), QStringLiteral("Delete row/s") },
        { QStringLiteral("kSearchAndReplace"), QStringLiteral("Search && replace") },
        { QStringLiteral("kHelp"), QStringLiteral("Help") },
        { QStringLiteral("kWebsite"), QStringLiteral("Visit website ...\t") },
        { QStringLiteral("kEMailToSupport"), QStringLiteral("Contact support ...") },
        { QStringLiteral("kExport"), QStringLiteral("Export") },
        { QStringLiteral("kExportToVCard"), QStringLiteral("Export to vCard") },
        { QStringLiteral("kExportToOutlook"), QStringLiteral("Export to Outlook\t") },
        { QStringLiteral("kExportToExcel"), QStringLiteral("Export to Excel") },
        { QStringLiteral("kImportConfig"), QStringLiteral("Import config") },
        { QStringLiteral("kLoadConfig"), QStringLiteral("Load config ...") },
        { QStringLiteral("kSaveConfig"), QStringLiteral("Save config ...") },
        { QStringLiteral("kAddCustomField"), QStringLiteral("Custom field") },
        { QStringLiteral("kPreview"), QStringLiteral("Preview") },
        { QStringLiteral("kDeleteColumnAssignment"), QStringLiteral("delete column assignment") },
        { QStringLiteral("kDeleteColumn"), QStringLiteral("Remove Column") },
        { QStringLiteral("kCancel"), QStringLiteral("Cancel") },
        { QStringLiteral("kRecordSelection"), QStringLiteral("record selection") },
        { QStringLiteral("kAllRecords"), QStringLiteral("all records") },
        { QStringLiteral("kSelectedRecords"), QStringLiteral("selected records only") },
        { QStringLiteral("kExportSettings"), QStringLiteral("export settings") },
        { QStringLiteral("kSingleVCard"), QStringLiteral("all rows into one vCard file") },
        { QStringLiteral("kMultiplevCard"), QStringLiteral("each row into its own vCard") },
        { QStringLiteral("kFormat21Hint"), QStringLiteral("Use the 2.1 format if you import the vCards into software that has problems with special characters (\"ä\", \"ç\" etc.). For the Windows Contacts app e.g. select the format 2.1 and \"Windows-1252\" as encoding.") },
        { QStringLiteral("kCustomFields"), QStringLiteral("custom fields") },
        { QStringLiteral("kExportCustomFieldsToNotes"), QStringLiteral("export custom fields into notes field") },
        { QStringLiteral("kExportCustomFieldsToNotesHint"), QStringLiteral("(don't worry about this if you are not using custom fields)\t") },
        { QStringLiteral("kTargetFolder"), QStringLiteral("target folder") },
        { QStringLiteral("kPleaseSelectFolderToImportvCardsTo"), QStringLiteral("Please select the folder the exported vCards should be saved to.") },
        { QStringLiteral("kSelect"), QStringLiteral("Select") },
        { QStringLiteral("kOutlookExportSettings"), QStringLiteral("MS Outlook export settings") },
        { QStringLiteral("kOutlookImportSettings"), QStringLiteral("MS Outlook import settings") },
        { QStringLiteral("kCategoryAssignment"), QStringLiteral("Outlook categories") },
        { QStringLiteral("kNoCategory"), QStringLiteral("no category") },
        { QStringLiteral("kCreateNewCategory"), QStringLiteral("create new category...") },
        { QStringLiteral("kDuplicateExplanation"), QStringLiteral("If Outlook finds a contact with the same first and last name, the app considers this a duplicate. You can specify whether you want to update the corresponding record in Outlook in this case to avoid duplicates. ") },
        { QStringLiteral("kAllowDuplicates"), QStringLiteral("allow duplicates") },
        { QStringLiteral("kUpdateMatches"), QStringLiteral("update matches") },
        { QStringLiteral("kSearchAndReplaceSingleAmp"), QStringLiteral("Search & replace") },
        { QStringLiteral("kSearch"), QStringLiteral("search") },
        { QStringLiteral("kEmptyCells"), QStringLiteral("empty cells") },
        { QStringLiteral("kSearchIn"), QStringLiteral("search in") },
        { QStringLiteral("kAllColumns"), QStringLiteral("all columns") },
        { QStringLiteral("kReplace"), QStringLiteral("Replace") },
        { QStringLiteral("kReplaceAll"), QStringLiteral("Replace All") },
        { QStringLiteral("kCaseSensitive"), QStringLiteral("Case sensitive") },
        { QStringLiteral("kMarkHits"), QStringLiteral("Mark hits") },
        { QStringLiteral("kContains"), QStringLiteral("Contains") },
        { QStringLiteral("kBeginsWith"), QStringLiteral("Starts with") },
        { QStringLiteral("kClose"), QStringLiteral("close") },
        { QStringLiteral("kNumOfHits"), QStringLiteral("^1 hits") },
        { QStringLiteral("kEmptyCellsHaveBeenFound"), QStringLiteral("empty cells were found") },
        { QStringLiteral("kCSVExportSettings"), QStringLiteral("csv export settings") },
        { QStringLiteral("kPleaseSendBugReportsTo"), QStringLiteral("Please send bug reports to:") },
        { QStringLiteral("kYouNeedToAssignAtLeastOneColumn"), QStringLiteral("You have to assign at least one column. Just drag the column name from the left listbox onto the corresponding column on the right.") },
        { QStringLiteral("kSuccessfullyExported"), QStringLiteral("^1 rows were exported successfully.") },
        { QStringLiteral("kExportFailed"), QStringLiteral("The export failed: \"^1\" couldn't be written (^2).") },
        { QStringLiteral("kExportFailedAfterFiles"), QStringLiteral("The export failed: \"^1\" couldn't be written (^2). ^3 files were written before it.") },
        { QStringLiteral("kExportNeedsARegularFile"), QStringLiteral("An export can only be saved as a regular file: please choose another name.") },
        { QStringLiteral("kCouldntWriteIntoFolder"), QStringLiteral("No file could be written into the folder.") },
        { QStringLiteral("kExportFailedInFolder"), QStringLiteral("The export failed: no file could be written into the folder \"^1\" (^2).") },
        { QStringLiteral("kExportNoCardWritten"), QStringLiteral("None of the ^1 cards could be written into the folder \"^2\".") },
        { QStringLiteral("kExportFolderNotSynced"), QStringLiteral("The folder \"^1\" couldn't be synced to the disk (^2): after a power cut, what was written there may be missing.") },
        { QStringLiteral("kGridTooLargeForExcel"), QStringLiteral("an Excel sheet holds at most ^1 rows and ^2 columns, and the grid has ^3 below its heading row and ^4") },
        { QStringLiteral("kOneRow"), QStringLiteral("1 row") },
        { QStringLiteral("kRowCount"), QStringLiteral("^1 rows") },
        { QStringLiteral("kOneColumn"), QStringLiteral("1 column") },
        { QStringLiteral("kColumnCount"), QStringLiteral("^1 columns") },
        { QStringLiteral("kCellCutForExcel"), QStringLiteral("1 cell held more than an Excel cell can (32,767 characters) and keeps only its first 32,767 characters in \"^1\": ^2.") },
        { QStringLiteral("kCellsCutForExcel"), QStringLiteral("^1 cells held more than an Excel cell can (32,767 characters) and keep only their first 32,767 characters in \"^2\": ^3.") },
        { QStringLiteral("kCutCellPlace"), QStringLiteral("row ^1 (^2)") },
        { QStringLiteral("kvCardCharactersLostOne"), QStringLiteral("1 contact holds characters that ^1 lacks; they were written as \"?\": ^2. UTF-8 keeps every character: choose it in the vCard settings.") },
        { QStringLiteral("kvCardCharactersLost"), QStringLiteral("^1 contacts hold characters that ^2 lacks; they were written as \"?\": ^3. UTF-8 keeps every character: choose it in the vCard settings.") },
        { QStringLiteral("kvCardBirthdayNotDateOne"), QStringLiteral("1 birth date is not a date and was not written, as vCard ^1 holds only dates: ^2. vCard 4.0 keeps such a birth date.") },
        { QStringLiteral("kvCardBirthdaysNotDates"), QStringLiteral("^1 birth dates are not dates and were not written, as vCard ^2 holds only dates: ^3. vCard 4.0 keeps such birth dates.") },
        { QStringLiteral("kvCardGenderNotWrittenOne"), QStringLiteral("1 gender was not written, as vCard ^1 has no gender: ^2. vCard 4.0 keeps the gender.") },
        { QStringLiteral("kvCardGendersNotWritten"), QStringLiteral("^1 genders were not written, as vCard ^2 has no gender: ^3. vCard 4.0 keeps the gender.") },
        { QStringLiteral("kContactInRow"), QStringLiteral("\"^1\" (row ^2)") },
        { QStringLiteral("kRowNumber"), QStringLiteral("row ^1") },
        { QStringLiteral("kOutlookIsNotInstalled"), QStringLiteral("MS Outlook is not installed") },
        { QStringLiteral("kExportingRows"), QStringLiteral("Exporting: ^1 of ^2 rows.") },
        { QStringLiteral("kEscapeStopsTheExport"), QStringLiteral("Press Esc to stop.") },
        { QStringLiteral("kExportStoppedAfterRows"), QStringLiteral("Export stopped after ^1 rows.") },
        { QStringLiteral("kExportStoppedNoFileWritten"), QStringLiteral("Export stopped after ^1 rows. No file was written.") },
        { QStringLiteral("kNoRowExported"), QStringLiteral("No row was exported.") },
        { QStringLiteral("kOutlookNewAndUpdated"), QStringLiteral("New contacts: ^1, updated: ^2.") },
        { QStringLiteral("kOutlookRowsLeftAlone"), QStringLiteral("Left alone because Outlook has them already: ^1 rows.") },
        { QStringLiteral("kOutlookExportStoppedByUser"), QStringLiteral("You stopped the export after ^1 rows.") },
        { QStringLiteral("kOutlookExportEndedByError"), QStringLiteral("The export ended after ^1 rows because of an error.") },
        { QStringLiteral("kOutlookColumnsNotExported"), QStringLiteral("These columns were not exported into Outlook: ^1.") },
        { QStringLiteral("kOutlookNothingExported"), QStringLiteral("No contact was written into Outlook.") },
        { QStringLiteral("kOutlookDeletedMeanwhile"), QStringLiteral("Not updated, changed or deleted in Outlook meanwhile: ^1 rows (^2).") },
        { QStringLiteral("kOutlookChangedByBoth"), QStringLiteral("Changed by another program as well (this export's values were kept): ^1.") },
        { QStringLiteral("kOutlookAndMore"), QStringLiteral("and ^1 more") },
        { QStringLiteral("kOutlookSavedAgain"), QStringLiteral("Merged with an earlier row of this export: ^1 rows.") },
        { QStringLiteral("kOutlookRowsNotWritten"), QStringLiteral("Not written into Outlook, lost with the store's failure: ^1 rows (^2).") },
        { QStringLiteral("kOutlookBirthdaysNotDates"), QStringLiteral("Birth dates that are not dates were not written into Outlook: ^1 contacts (^2).") },
        { QStringLiteral("kOutlookGendersUnspecified"), QStringLiteral("Genders other than female and male were written into Outlook as unspecified, the only other gender it holds: ^1 contacts (^2).") },
        { QStringLiteral("kOutlookColumnOfField"), QStringLiteral("^1 (column ^2)") },
        { QStringLiteral("kOutlookExportFailed"), QStringLiteral("The export into Outlook failed.") },
        { QStringLiteral("kOutlookStoreUnreadable"), QStringLiteral("The Outlook store couldn't be read.") },
        { QStringLiteral("kOutlookStoreInUse"), QStringLiteral("The Outlook store is in use by another program.") },
        { QStringLiteral("kOutlookStoreKeptChanging"), QStringLiteral("The Outlook store kept changing while it was being written.") },
        { QStringLiteral("kOutlookStoreFull"), QStringLiteral("The Outlook store has no entry ID left for a new contact.") },
        { QStringLiteral("kCouldntSaveConfig"), QStringLiteral("The column configuration couldn't be saved.") },
        { QStringLiteral("kInvalidConfigFile"), QStringLiteral("invalid config file") },
        { QStringLiteral("kUnknownFileExtension"), QStringLiteral("Unknown file extension - needs to be .csv, .xls, .xlsm or xlsx!") },
        { QStringLiteral("kCouldntLoadFile"), QStringLiteral("The file couldn't be read.") },
        { QStringLiteral("kTryToRename"), QStringLiteral("Try renaming the file to something shorter like \"123.^1\". If that doesn't help make sure that the file is on your local machine, sometimes there are problems with the access privileges if it is not.") },
        { QStringLiteral("kCouldntReadvCardFile"), QStringLiteral("Can't read the vCard file.") },
        { QStringLiteral("kvCardLastCardReadInPart"), QStringLiteral("Last card read in part.") },
        { QStringLiteral("kvCardCardsLeftOut"), QStringLiteral("Cards left out of the file \"^1\": ^2. They are written in another encoding than the cards around them, end before their END:VCARD line and do not read as text of that encoding, so they could not be read. The other cards were read.") },
        { QStringLiteral("kvCardCardsWithoutEnd"), QStringLiteral("Cards of the file \"^1\" without their END:VCARD line: ^2. Each is kept as far as it goes, up to the card that begins after it; the other cards were read whole.") },
        { QStringLiteral("kvCardCardNumber"), QStringLiteral("card ^1") },
        { QStringLiteral("kvCardCardNumberNamed"), QStringLiteral("card ^1 (^2)") },
        { QStringLiteral("kColumnsLeftOut"), QStringLiteral("The file \"^1\" has ^2 columns; only the first ^3 are shown, ^4 were left out.") },
        { QStringLiteral("kCsvSeparatorUncertain"), QStringLiteral("No separator splits the rows of \"^1\" alike. Its columns are split at ^2, which gives ^3 of its first ^4 rows ^5 columns. If the columns look wrong, put the line sep=X first in the file, X being the separator it uses (for instance sep=;), and open it again.") },
        { QStringLiteral("kCsvSeparatorAlsoFits"), QStringLiteral("Both ^2 and ^3 split the rows of \"^1\" alike. Its columns are split at ^4, which gives ^5 columns. If they should be split at ^6, put the line ^7 first in the file and open it again.") },
        { QStringLiteral("kCsvSepLineComma"), QStringLiteral("sep=,") },
        { QStringLiteral("kCsvSepLineSemicolon"), QStringLiteral("sep=;") },
        { QStringLiteral("kCsvSepLineTab"), QStringLiteral("sep= followed by a tab character") },
        { QStringLiteral("kCsvCommas"), QStringLiteral("commas") },
        { QStringLiteral("kCsvSemicolons"), QStringLiteral("semicolons") },
        { QStringLiteral("kCsvTabs"), QStringLiteral("tabs") },
        { QStringLiteral("kWorkbookReadInPart"), QStringLiteral("Not everything in \"^1\" could be read; left out: ^2.") },
        { QStringLiteral("kSheetLeftOut"), QStringLiteral("the sheet \"^1\"") },
        { QStringLiteral("kRowsLeftOut"), QStringLiteral("the rows of the sheet \"^1\" from row ^2 on") },
        { QStringLiteral("kCellLeftOut"), QStringLiteral("1 cell of the sheet \"^1\"") },
        { QStringLiteral("kCellsLeftOut"), QStringLiteral("^1 cells of the sheet \"^2\"") },
        { QStringLiteral("kAndMoreLeftOut"), QStringLiteral("^1 more") },
        { QStringLiteral("kWorkbookFailedCheck"), QStringLiteral("Some data in \"^1\" failed the file's check and may be wrong; it is shown as it was read: ^2.") },
        { QStringLiteral("kSheetFailedCheck"), QStringLiteral("the sheet \"^1\"") },
        { QStringLiteral("kStringsFailedCheck"), QStringLiteral("the texts of the sheet \"^1\" kept in the shared strings") },
        { QStringLiteral("kFormatsFailedCheck"), QStringLiteral("the number formats of the sheet \"^1\" (how its numbers and dates show)") },
        { QStringLiteral("kDateSystemFailedCheck"), QStringLiteral("the dates of the sheet \"^1\" (the workbook's date system: a changed one moves every date by four years)") },
        { QStringLiteral("kSheetListFailedCheck"), QStringLiteral("the names of the sheets and which cells each one shows") },
        { QStringLiteral("kPartLinksFailedCheck"), QStringLiteral("which cells each sheet shows and where its texts and number formats come from") },
        { QStringLiteral("kWorkbookColumnsLeftOut"), QStringLiteral("Only the first ^2 columns of each sheet of \"^1\" are shown; left out: ^3.") },
        { QStringLiteral("kSheetColumnsLeftOut"), QStringLiteral("^1 of the ^2 columns of the sheet \"^3\"") },
        { QStringLiteral("kNumOfReplacementsHaveBeenExecuted"), QStringLiteral("^1 substitutions were made. You can undo the action by hitting ctrl-z.") },
        { QStringLiteral("kNoSubstitutionsMade"), QStringLiteral("No substitutions were made; there is nothing to undo.") },
        { QStringLiteral("kCellKeptAsChanged"), QStringLiteral("1 cell was left as you changed it after the replacement.") },
        { QStringLiteral("kCellsKeptAsChanged"), QStringLiteral("^1 cells were left as you changed them after the replacement.") },
        { QStringLiteral("kAppName"), QStringLiteral("Tolvane") },
        { QStringLiteral("kAppDescription"), QStringLiteral("converts excel, csv and vCards to Outlook, excel, csv or vCards") },
        { QStringLiteral("kEncoding"), QStringLiteral("encoding") },
        { QStringLiteral("kFileNotFound"), QStringLiteral("The file \"^1\" can't be found.") },
        { QStringLiteral("kFileHoldsNoData"), QStringLiteral("The file \"^1\" holds no data.") },
        { QStringLiteral("kAllSupportedFiles"), QStringLiteral("All supported files") },
    };
    // clang-format on
    return rows;
}

void tst_Language::everyConstantByKey_data()
{
    // Each row pairs a full key with its exact English text, so trailing whitespace, inner quotes
    // and line feeds are compared character for character.
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    // Rows are named after the constant alone so that a failure names it, while the key column
    // gets the "Language." prefix that lookups require.
    for (const auto& [name, text] : expectedCatalogue())
        QTest::addRow("%s", qPrintable(name)) << QStringLiteral("Language.") + name << text;
}

void tst_Language::everyConstantByKey()
{
    QFETCH(QString, key);
    QFETCH(QString, text);
    // Each row is checked four ways: hasKey, lookup with no language, lookup with an empty
    // language (which must behave like no language), and englishText. No table is installed in
    // this test, so every path has to fall back to the English text, whatever the default locale
    // is.
    QVERIFY(Language::hasKey(key));
    QCOMPARE(Language::lookup(key), text);
    QCOMPARE(Language::lookup(key, QString()), text);
    QCOMPARE(Language::englishText(key), text);
}

// Guards against keys that are present in the catalogue but absent from expectedCatalogue, which
// everyConstantByKey alone would not notice.
void tst_Language::catalogueHoldsNoOtherKeys()
{
    QStringList expected;
    for (const auto& row : expectedCatalogue())
        expected << QStringLiteral("Language.") + row.first;
    // QStringList comparison is order-sensitive. allKeys must list each key once, in catalogue
    // order, with nothing extra, so a new constant needs a row at the matching place in
    // expectedCatalogue.
    QCOMPARE(Language::allKeys(), expected);
}

void tst_Language::constantsCallableByName()
{
    // Each constant is also a function that takes an optional language; an empty language gives
    // the same text as no argument.
    QCOMPARE(Language::kCancel(), QStringLiteral("Cancel"));
    QCOMPARE(Language::kCancel(QString()), QStringLiteral("Cancel"));
    // Trailing tabs are kept in the returned text, so a caller sees them unless it trims.
    QCOMPARE(Language::kAboutTolvane(), QStringLiteral("About Tolvane\t\t"));
    // The doubled ampersand is returned as stored. In Qt widget texts "&&" shows as one literal
    // ampersand, and the separate SingleAmp constant holds the form with one ampersand.
    QCOMPARE(Language::kSearchAndReplace(), QStringLiteral("Search && replace"));
    QCOMPARE(Language::kSearchAndReplaceSingleAmp(), QStringLiteral("Search & replace"));
    // The two spaces after "right." survive. Constant lookups do not fold spaces the way
    // LoadString does.
    QVERIFY(Language::kCheckEncodingAndAssignColumns().contains(QStringLiteral("right.  Then")));
    QCOMPARE(Language::kFormat21Hint().count(QChar(0xE4)), 1); // the "ä" survives as one character
}

// The hints whose examples are ours keep the wording around the examples.
void tst_Language::exampleTextsKeepFixedWording()
{
    const QString jobTitle = Language::kjobTitleHint();
    // The hint must end with a tab followed by a space, so this trailing whitespace is part of the
    // stored text.
    QVERIFY(jobTitle.endsWith(QStringLiteral("office clerk.\t ")));

    const QString additional = Language::kAdditionalNamesHint();
    QVERIFY(additional.startsWith(
        QStringLiteral("comma separated list of additional first names, eg. ")));
    // Everything after "eg. " must contain exactly one ", ", so the example stays a list of two
    // names.
    QCOMPARE(
        additional.mid(additional.indexOf(QStringLiteral("eg. ")) + 4).count(QStringLiteral(", ")),
        1);

    // Both full-name hints share their wording up to the opening quote and after the closing
    // quote. They differ only in the quoted example.
    for (const QString& hint :
        { Language::kFirstNameLastNameHint(), Language::kLastNameCommaFirstNameHint() }) {
        QVERIFY(hint.startsWith(
            QStringLiteral("Use this field if you don't have dedicated firstname and lastname "
                           "columns but a full name column (like \"")));
        QVERIFY(hint.endsWith(QStringLiteral("\") instead.")));
    }
    // In the comma hint, the quoted example must be a word, a comma and a space, then another
    // word.
    QVERIFY(Language::kLastNameCommaFirstNameHint().contains(
        QRegularExpression(QStringLiteral("\\(like \"\\w+, \\w+\"\\)"))));
    // In the other hint, the quoted example must be two words separated by a single space, with no
    // comma.
    QVERIFY(Language::kFirstNameLastNameHint().contains(
        QRegularExpression(QStringLiteral("\\(like \"\\w+ \\w+\"\\)"))));

    const QStringList office = Language::kOfficeDescriptionHint().split(QLatin1Char('\n'));
    const QStringList compartment
        = Language::kCompartmentDescriptionHint().split(QLatin1Char('\n'));
    // Split on line feeds, each hint gives seven lines: a heading, a blank line, three key=value
    // lines, a blank line and a closing sentence.
    QCOMPARE(office.size(), 7);
    QCOMPARE(compartment.size(), 7);
    QCOMPARE(office.at(0),
        QStringLiteral("The vCard-format allows you to specify the company's detail like this:"));
    QVERIFY(office.at(1).isEmpty() && office.at(5).isEmpty());
    // The trailing space at the end of each key=value line is part of the text and is checked
    // here.
    QVERIFY(office.at(2).startsWith(QStringLiteral("company="))
        && office.at(2).endsWith(QLatin1Char(' ')));
    QVERIFY(office.at(3).startsWith(QStringLiteral("compartment="))
        && office.at(3).endsWith(QLatin1Char(' ')));
    QVERIFY(office.at(4).startsWith(QStringLiteral("organisation unit="))
        && office.at(4).endsWith(QLatin1Char(' ')));
    QVERIFY(office.at(6).startsWith(QStringLiteral("(example from ")));
    QVERIFY(office.at(6).endsWith(QStringLiteral("). This is the 3rd field. Use as you see fit.")));
    QVERIFY(compartment.at(6).endsWith(
        QStringLiteral("). This is the 2nd field. Use as you see fit.")));
    // The first six lines of the two hints must be identical, so the hints differ only in the
    // closing line that says which field they describe.
    QCOMPARE(compartment.mid(0, 6), office.mid(0, 6));

    const QList<QPair<QString, QString>> profiles = {
        { Language::kFacebookURLHint(), QStringLiteral("the facebook-url like e.g. ") },
        { Language::kLinkedInURLHint(), QStringLiteral("the LinkedIn-url like e.g. ") },
        { Language::kXINGURLHint(), QStringLiteral("the XING-url like e.g. ") },
        { Language::kTwitterURLHint(), QStringLiteral("the twitter-url like e.g. ") },
    };
    // Each profile hint is a fixed lead followed directly by an example link, with nothing after
    // it.
    for (const auto& [hint, lead] : profiles) {
        QVERIFY2(hint.startsWith(lead), qPrintable(hint));
        // Whatever follows the lead must parse in QUrl::StrictMode as an https URL with a
        // non-empty host. An edit that breaks the example link, or adds text after it, fails here.
        const QUrl url(hint.mid(lead.size()), QUrl::StrictMode);
        QVERIFY2(url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty(),
            qPrintable(hint));
    }

    const QStringList geo = Language::kgeoDataDescription().split(QLatin1Char('\n'));
    QCOMPARE(geo.size(), 7); // six lines, each ended by a line feed
    // The last part is empty because the text ends with a line feed, and QString::split keeps
    // empty parts by default.
    QVERIFY(geo.last().isEmpty());
}

void tst_Language::keysKeepLetterCase()
{
    // hasKey compares with letter case: the lower-case kgeoData and kgender keys are found, and
    // kGeoData with a capital G is not.
    QVERIFY(Language::hasKey(QStringLiteral("Language.kgeoData")));
    QVERIFY(Language::hasKey(QStringLiteral("Language.kgender")));
    QVERIFY(!Language::hasKey(QStringLiteral("Language.kGeoData")));
    // The "Language." prefix is part of the key, so the bare constant name is not a key.
    QVERIFY(!Language::hasKey(QStringLiteral("kCancel")));
    // lookup throws KeyNotFoundException for an unknown key instead of returning an empty or
    // English text. A key that differs only in case counts as unknown.
    QVERIFY_THROWS_EXCEPTION(
        KeyNotFoundException, Language::lookup(QStringLiteral("Language.kcancel")));
    // englishText also throws for an empty key; neither call treats an empty key as a request for
    // an empty text.
    QVERIFY_THROWS_EXCEPTION(KeyNotFoundException, Language::englishText(QString()));
}

void tst_Language::identifyingTextsDiffer_data()
{
    using namespace Language;
    // Each row is a group of texts that identifyingTextsDiffer requires to be non-empty and
    // distinct from one another.
    QTest::addColumn<QStringList>("texts");
    QTest::addRow("field-display-names") << QStringList { kFirstName(), kLastName(), kJobtitle(),
        kbusiness(), kBusinessStreet(), kBusinessCity(), kBusinessZip(), kBusinessCountry(),
        kBusinessEmail(), kBusinessFax(), kBusinessURL(), kBusinessPhone(), kBusinessProvince(),
        kHomeStreet(), kHomeCity(), kHomeZip(), kHomeCountry(), kHomeEmail(), kHomeFax(),
        kHomePage(), kHomePhone(), kHomeProvince(), kBirthdate(), kPictureURL(), kSkypeName(),
        kMobile(), kNotes(), kModifiedOnAt(), kCategories(), kgender(), kCompartment(),
        kOfficeDescription(), kTitle(), kSuffix(), kAdditionalNames(), kOtherEmail(), kOtherPhone(),
        kFacebook(), kLinkedIn(), kXING(), kTwitter(), kFirstNameLastName(),
        kLastNameCommaFirstName(), kgeoData(), kbusinessAddress(), khomeAddress(),
        kOtherAddress() };
    // "main" is the label readers give a number or address of no stated kind.
    QTest::addRow("phone-labels") << QStringList { kHomePhone(), kBusinessPhone(), kMobile(),
        kOtherPhone(), kHomeFax(), kBusinessFax(), kOtherFax(), kIPhone(), QStringLiteral("main") };
    // The extra "main" label joins the e-mail group as well, so no e-mail label may equal it
    // either.
    QTest::addRow("email-labels") << QStringList { kHomeEmail(), kBusinessEmail(), kOtherEmail(),
        QStringLiteral("main") };
    // These rows hold the few texts the test requires to be distinct within one menu or popup.
    QTest::addRow("config-menu") << QStringList { kLoadConfig(), kSaveConfig() };
    QTest::addRow("grid-context-menu")
        << QStringList { kDeleteColumnAssignment(), kDeleteColumn(), kDeleteRow() };
    QTest::addRow("search-rows-popup") << QStringList { kAllRecords(), kSelectedRecords() };
    QTest::addRow("category-popup") << QStringList { kNoCategory(), kCreateNewCategory() };
}

void tst_Language::identifyingTextsDiffer()
{
    QFETCH(QStringList, texts);
    // The set holds the case-folded forms seen so far, so two texts that differ only in letter
    // case count as duplicates.
    QSet<QString> seen;
    for (const QString& text : texts) {
        // An empty text fails before the duplicate check, and the failure message names the
        // duplicated text.
        QVERIFY2(!text.isEmpty(), "identifying text is empty");
        QVERIFY2(
            !seen.contains(text.toCaseFolded()), qPrintable(QStringLiteral("duplicate: ") + text));
        seen.insert(text.toCaseFolded());
    }
}

void tst_Language::loadString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("expected");

    // Placeholders are filled in argument order, so "3" goes into ^1 and "10" into ^2.
    QTest::addRow("columns-assigned")
        << Language::kNumOfColumnsAssigned() << QStringList { "3", "10" }
        << QStringLiteral("2nd step: You assigned 3 of 10 columns.");
    // A placeholder may also come from concatenation; ^1 added after a constant is filled like one
    // stored in the catalogue.
    QTest::addRow("all-records-count")
        << Language::kAllRecords() + QStringLiteral(" (^1)") << QStringList { "250" }
        << QStringLiteral("all records (250)");
    // Arguments are trimmed before insertion, so "  12 \t" goes in as "12".
    QTest::addRow("hits-trimmed-argument")
        << Language::kNumOfHits() << QStringList { "  12 \t" } << QStringLiteral("12 hits");
    // A text with no caret gets each argument appended after a space, so "Found" with "7" gives
    // "Found 7".
    QTest::addRow("no-caret-appends")
        << QStringLiteral("Found") << QStringList { "7" } << QStringLiteral("Found 7");
    // Spaces are folded in one pass that replaces each pair of spaces with one space. Two spaces
    // become one, three become two (one pair plus the leftover space), and four become two.
    QTest::addRow("no-arguments-folds-pairs")
        << QStringLiteral("a  b   c    d") << QStringList {} << QStringLiteral("a b  c  d");
    // Only spaces are folded; tabs stay as they are.
    QTest::addRow("tabs-not-folded")
        << QStringLiteral("a\t\tb") << QStringList {} << QStringLiteral("a\t\tb");
    // When the text holds a caret, an argument whose placeholder is missing is dropped instead of
    // appended. Here "A" has no ^1 to fill, so only ^2 becomes "B".
    QTest::addRow("caret-without-first-placeholder")
        << QStringLiteral("x ^2 y") << QStringList { "A", "B" } << QStringLiteral("x B y");
    // Only the first occurrence of each placeholder is replaced, so the second ^1 stays.
    QTest::addRow("first-placeholder-twice")
        << QStringLiteral("^1 and ^1") << QStringList { "A" } << QStringLiteral("A and ^1");
    // Placeholders are matched as plain text, so ^1 also matches the start of ^12. Its first
    // occurrence, inside "^12", becomes "A2", and the later ^1 stays.
    QTest::addRow("matches-start-of-two-digit")
        << QStringLiteral("^12 ^1") << QStringList { "A" } << QStringLiteral("A2 ^1");
    // Replacement works on the running result in argument order. ^1 inserts "[^2]", whose ^2 is
    // now the first in the text and is filled with "B". The original ^2 is left untouched.
    QTest::addRow("argument-holds-later-placeholder") << QStringLiteral(
        "^1 then ^2") << QStringList { "[^2]", "B" } << QStringLiteral("[B] then ^2");
    // A placeholder without an argument stays in the text as written.
    QTest::addRow("unfilled-placeholder-stays")
        << QStringLiteral("^1 of ^2") << QStringList { "1" } << QStringLiteral("1 of ^2");
    // The text holds a caret, so the surplus "b" has no ^2 to fill and is dropped.
    QTest::addRow("surplus-argument-dropped")
        << QStringLiteral("^1!") << QStringList { "a", "b" } << QStringLiteral("a!");
    // An empty argument is still appended with its leading space, which gives "x ".
    QTest::addRow("empty-argument-appends-space")
        << QStringLiteral("x") << QStringList { "" } << QStringLiteral("x ");
    // Two empty arguments give "x" followed by two spaces, and folding reduces these to one.
    QTest::addRow("two-empty-arguments-fold")
        << QStringLiteral("x") << QStringList { "", "" } << QStringLiteral("x ");
    // An empty text holds no caret, so the argument is appended with its space, and the result
    // keeps that leading blank.
    QTest::addRow("empty-text-appends") << QString() << QStringList { "5" } << QStringLiteral(" 5");
    // The choice between appending and filling is made from the text as given. The appended "^1"
    // does not switch to filling, so "b" is appended as well.
    QTest::addRow("caret-in-argument-keeps-appending")
        << QStringLiteral("n") << QStringList { "^1", "b" } << QStringLiteral("n ^1 b");
    // With no arguments the text is unchanged apart from space folding, so "&&" is not reduced to
    // one ampersand.
    QTest::addRow("ampersands-untouched")
        << Language::kSearchAndReplace() << QStringList {} << QStringLiteral("Search && replace");
    // The empty argument leaves two spaces around the gap, and folding turns "You created  field"
    // into "You created field".
    QTest::addRow("empty-replacement-folds")
        << QStringLiteral("You created ^1 field") << QStringList { "" }
        << QStringLiteral("You created field");
}

void tst_Language::loadString()
{
    QFETCH(QString, text);
    QFETCH(QStringList, arguments);
    QFETCH(QString, expected);
    // LoadString takes the text directly, not a key, so any string can be formatted, including
    // ones built in the test.
    QCOMPARE(Language::LoadString(text, arguments), expected);
}

void tst_Language::translationsAndIsEnglish()
{
    // cleanup from the previous test left the C locale and no table, so isEnglish holds.
    QVERIFY(Language::isEnglish());

    // A table is stored under a language code and maps full keys to translated texts. Installing
    // it does not change which language plain lookups use.
    Language::setTranslation(QStringLiteral("de"),
        { { QStringLiteral("Language.kFirstName"), QStringLiteral("Vorname") },
            { QStringLiteral("Language.kCancel"), QStringLiteral("Abbrechen") } });
    // The user's language is still C: nothing changes.
    QCOMPARE(Language::kCancel(), QStringLiteral("Cancel"));
    QVERIFY(Language::isEnglish());
    // A named language is honoured; a key the table lacks falls back to English.
    QCOMPARE(Language::kCancel(QStringLiteral("de")), QStringLiteral("Abbrechen"));
    // The de table has no kHelp entry, so the English text is returned.
    QCOMPARE(Language::kHelp(QStringLiteral("de")), QStringLiteral("Help"));

    // German in Austria selects the de table, so the table is chosen by the locale's language, not
    // its country.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Austria));
    QCOMPARE(Language::kCancel(), QStringLiteral("Abbrechen"));
    QCOMPARE(Language::lookup(QStringLiteral("Language.kCancel")), QStringLiteral("Abbrechen"));
    // englishText ignores both the default locale and any installed table.
    QCOMPARE(Language::englishText(QStringLiteral("Language.kCancel")), QStringLiteral("Cancel"));
    // Under the German locale, with the table giving kFirstName as "Vorname", isEnglish is false.
    QVERIFY(!Language::isEnglish());
    // A translated field name gets the hint of its field.
    QCOMPARE(Language::getHintForField(QStringLiteral("VORNAME")), Language::kFirstNameHint());

    // English written in capitals still counts as English.
    Language::setTranslation(QStringLiteral("de"),
        { { QStringLiteral("Language.kFirstName"), QStringLiteral("FIRST NAME") } });
    // The table is installed again under "de" with kFirstName equal to the English text in
    // capitals, while the German locale is still set.
    QVERIFY(Language::isEnglish());

    // After clearTranslations the German locale is still set, yet kCancel is English again because
    // no de table remains.
    Language::clearTranslations();
    QCOMPARE(Language::kCancel(), QStringLiteral("Cancel"));
}

void tst_Language::hintForField_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    // The custom-field hint is the kCustomFieldNameHint text with the field name put in for ^1.
    // The lead and tail here rebuild it around a given name.
    const QString customLead = QStringLiteral("You created the field ");
    const QString customTail = QStringLiteral(
        " as a custom field. The software you plan to export the vCards to might not be able to "
        "show the contents of this field (Outlook does display it, the contacts.app under Mac OS "
        "doesn't), so consider setting the \"export custom fields to notes field\"-switch in the "
        "export settings accordingly. It is turned on by default.");

    // Field names are matched against the standard display names.
    QTest::addRow("first-name") << QStringLiteral("first name") << Language::kFirstNameHint();
    // Matching ignores letter case, so the name in capitals finds the same hint.
    QTest::addRow("first-name-capitals")
        << QStringLiteral("FIRST NAME") << Language::kFirstNameHint();
    // A standard field without a hint of its own returns an empty string, not the custom-field
    // hint.
    QTest::addRow("last-name-none") << QStringLiteral("last name") << QString();
    QTest::addRow("company-none") << QStringLiteral("company") << QString();
    QTest::addRow("business-url-none") << QStringLiteral("business url") << QString();
    QTest::addRow("other-address-none") << QStringLiteral("address (other)") << QString();
    // The default name of a new custom field gets a request to rename it, not the custom-field
    // hint with that name put in.
    QTest::addRow("new-field") << QStringLiteral("new field")
                               << QStringLiteral("Please rename this field.");
    // The geo field's hint is the description text, trailing line feed included.
    QTest::addRow("geo-data-line-breaks")
        << QStringLiteral("geo data") << Language::kgeoDataDescription();
    QTest::addRow("compartment") << QStringLiteral("compartment")
                                 << Language::kCompartmentDescriptionHint();
    // "Organisation Unit" in title case still finds the organisation unit hint.
    QTest::addRow("organisation-unit")
        << QStringLiteral("Organisation Unit") << Language::kOfficeDescriptionHint();
    // The hint is returned with its trailing tab and space.
    QTest::addRow("job-title") << QStringLiteral("job title")
                               << QStringLiteral("for example accountant, office clerk.\t ");
    QTest::addRow("gender") << QStringLiteral("gender") << Language::kGenderHint();
    QTest::addRow("mobile") << QStringLiteral("mobile") << QStringLiteral("cell phone number");
    QTest::addRow("twitter") << QStringLiteral("twitter") << Language::kTwitterURLHint();
    QTest::addRow("home-address") << QStringLiteral("home address") << Language::khomeAddressHint();
    // A name that is not a standard field gets the custom-field hint with that name filled in.
    QTest::addRow("custom") << QStringLiteral("Shoe size")
                            << customLead + QStringLiteral("Shoe size") + customTail;
    // A standard name with blanks around it does not match, so it is treated as a custom field,
    // and the name appears trimmed in the hint.
    QTest::addRow("standard-name-with-blank")
        << QStringLiteral(" first name ") << customLead + QStringLiteral("first name") + customTail;
    // For an empty name the expected text has a single space where the name would go.
    // customLead.trimmed() drops the lead's trailing space, and the tail supplies the one space
    // before "as".
    QTest::addRow("empty-name") << QString() << customLead.trimmed() + customTail;
}

void tst_Language::hintForField()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);
    // Each row compares the hint for one field name with the text given for it in
    // hintForField_data.
    QCOMPARE(Language::getHintForField(field), expected);
}

// QTEST_GUILESS_MAIN runs these tests under a QCoreApplication, since no widget is created here.
QTEST_GUILESS_MAIN(tst_Language)
#include "tst_language.moc"
