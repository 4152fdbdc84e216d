#pragma once

// The English text of every user-visible constant of Language, as X(name, text) rows.
// Language.h declares one function per row, Language.cpp defines them and builds the key
// table from the same rows, so a constant, its key and its default can never drift apart.
// Texts are kept exactly: trailing tabs and spaces, line feeds and inner quotes belong to
// them (menu captions strip their trailing tabs where they are shown, not here).
// The example names and addresses inside some hints are ours to choose; everything around
// them is fixed wording.

// clang-format off
#define TOLVANE_LANGUAGE_CATALOGUE(X) \
    X(kFirstName, "first name") \
    X(kLastName, "last name") \
    X(kJobtitle, "job title") \
    X(kbusiness, "company") \
    X(kBusinessStreet, "business address street") \
    X(kBusinessCity, "business city") \
    X(kBusinessZip, "business zip") \
    X(kBusinessCountry, "business country") \
    X(kBusinessEmail, "business email") \
    X(kBusinessFax, "business fax") \
    X(kBusinessURL, "business url") \
    X(kBusinessPhone, "business phone") \
    X(kBusinessProvince, "business province") \
    X(kHomeStreet, "home address street") \
    X(kHomeCity, "home address city") \
    X(kHomeZip, "home address zip") \
    X(kHomeCountry, "home address country") \
    X(kHomeEmail, "home email") \
    X(kHomeFax, "home fax") \
    X(kHomePage, "homepage") \
    X(kHomePhone, "home phone") \
    X(kHomeProvince, "home address province") \
    X(kBirthdate, "birth date") \
    X(kPictureURL, "picture url") \
    X(kSkypeName, "Skype") \
    X(kMobile, "mobile") \
    X(kNotes, "notes/descr.") \
    X(kModifiedOnAt, "modified") \
    X(kCategories, "categories") \
    X(kgender, "gender") \
    X(kCompartment, "compartment") \
    X(kOfficeDescription, "organisation unit") \
    X(kTitle, "title") \
    X(kSuffix, "suffix") \
    X(kAdditionalNames, "additional names") \
    X(kOtherEmail, "other email") \
    X(kOtherPhone, "other phone") \
    X(kFacebook, "Facebook") \
    X(kLinkedIn, "LinkedIn") \
    X(kXING, "XING") \
    X(kTwitter, "Twitter") \
    X(kFirstNameLastName, "firstname lastname") \
    X(kLastNameCommaFirstName, "lastname, firstname") \
    X(kgeoData, "geo data") \
    X(kbusinessAddress, "business address") \
    X(khomeAddress, "home address") \
    X(kOtherAddress, "address (other)") \
    X(kOtherFax, "fax (other)") \
    X(kIPhone, "iPhone") \
    X(kFirstNameHint, "If you have more than one first name column in your excel sheet, you might also want to use the \"additional names\" field for those.") \
    X(kjobTitleHint, "for example accountant, office clerk.\t ") \
    X(kTitleHint, "The academic title like Dr., Prof. Note that for example Ph.D. is usually a suffix in the US.") \
    X(kSuffixHint, "for example III (for 3rd) or Ph.D.") \
    X(kAdditionalNamesHint, "comma separated list of additional first names, eg. Maria, Johanna") \
    X(kFirstNameLastNameHint, "Use this field if you don't have dedicated firstname and lastname columns but a full name column (like \"John Smith\") instead.") \
    X(kLastNameCommaFirstNameHint, "Use this field if you don't have dedicated firstname and lastname columns but a full name column (like \"Smith, John\") instead.") \
    X(kOfficeDescriptionHint, "The vCard-format allows you to specify the company's detail like this:\n\ncompany=ABC, Inc. \ncompartment=North American Division \norganisation unit=Marketing \n\n(example from RFC 2426). This is the 3rd field. Use as you see fit.") \
    X(kCompartmentDescriptionHint, "The vCard-format allows you to specify the company's detail like this:\n\ncompany=ABC, Inc. \ncompartment=North American Division \norganisation unit=Marketing \n\n(example from RFC 2426). This is the 2nd field. Use as you see fit.") \
    X(kMobileHint, "cell phone number") \
    X(kHomePageHint, "The persons private home page url. Use \"business url\" if it is a more job related website.") \
    X(kCategoryHint, "a comma separated list of tags, eg. swimmer, biker") \
    X(kGenderHint, "Possible values are: M, Mr or Mr. for male, F, Ms or Ms. for female, o for other, n for none or not applicable, u for unknown. The values are not case-sensitive. Please note that the gender field is only supported by the vCard 4.0 format, so please adjust your export settings if you need this field.") \
    X(kPictureURLHint, "If you assign this field, the app loads the image from the address and assigns it to the contact. Please note that this will slow down the export process.") \
    X(kFacebookURLHint, "the facebook-url like e.g. https://www.facebook.com/jane.example") \
    X(kLinkedInURLHint, "the LinkedIn-url like e.g. https://www.linkedin.com/in/jane-example") \
    X(kXINGURLHint, "the XING-url like e.g. https://www.xing.com/profile/Jane_Example") \
    X(kTwitterURLHint, "the twitter-url like e.g. https://twitter.com/janeexample") \
    X(kgeoDataDescription, "The geo-data as longitude and latitude in this format:\n50.858,7.0885\n\nor\n\n50,858,7,0885\n") \
    X(khomeAddressHint, "Use this field if your data contains the complete home address with line breaks.") \
    X(kbusinessAddressHint, "Use this field if your data contains the complete business address with line breaks.") \
    X(kCustomFieldNameHint, "You created the field ^1 as a custom field. The software you plan to export the vCards to might not be able to show the contents of this field (Outlook does display it, the contacts.app under Mac OS doesn't), so consider setting the \"export custom fields to notes field\"-switch in the export settings accordingly. It is turned on by default.") \
    X(kDefaultCustomFieldNameHint, "Please rename this field.") \
    X(kColumnName, "vCard field name") \
    X(kInfo, "info") \
    X(kOpenAFile, "1st step: open an excel document, a csv file or a vCard file. Use the \"open\" button in the upper left hand corner to do so.") \
    X(kCheckEncodingAndAssignColumns, "2nd step: Check the encoding and adjust it if necessary with the popup menu on the right.  Then assign the columns. You can drag and drop the column names from the left listbox into the data listbox, or use an import config file.") \
    X(kAssignColumns, "2nd step: Assign the columns. You can drag and drop the column names from the left list into the data listbox, or use an import config file.") \
    X(kNumOfColumnsAssigned, "2nd step: You assigned ^1 of ^2 columns.") \
    X(kCustomFieldDefaultName, "new field") \
    X(kOpen, "Open...") \
    X(kOpenRecent, "Open recent") \
    X(kClear, "clear") \
    X(kAboutTolvane, "About Tolvane\t\t") \
    X(kRedo, "Redo") \
    X(kDeleteRow, "Delete row/s") \
    X(kSearchAndReplace, "Search && replace") \
    X(kHelp, "Help") \
    X(kWebsite, "Visit website ...\t") \
    X(kEMailToSupport, "Contact support ...") \
    X(kExport, "Export") \
    X(kExportToVCard, "Export to vCard") \
    X(kExportToOutlook, "Export to Outlook\t") \
    X(kExportToExcel, "Export to Excel") \
    X(kImportConfig, "Import config") \
    X(kLoadConfig, "Load config ...") \
    X(kSaveConfig, "Save config ...") \
    X(kAddCustomField, "Custom field") \
    X(kPreview, "Preview") \
    X(kDeleteColumnAssignment, "delete column assignment") \
    X(kDeleteColumn, "Remove Column") \
    X(kCancel, "Cancel") \
    X(kRecordSelection, "record selection") \
    X(kAllRecords, "all records") \
    X(kSelectedRecords, "selected records only") \
    X(kExportSettings, "export settings") \
    X(kSingleVCard, "all rows into one vCard file") \
    X(kMultiplevCard, "each row into its own vCard") \
    X(kFormat21Hint, "Use the 2.1 format if you import the vCards into software that has problems with special characters (\"ä\", \"ç\" etc.). For the Windows Contacts app e.g. select the format 2.1 and \"Windows-1252\" as encoding.") \
    X(kCustomFields, "custom fields") \
    X(kExportCustomFieldsToNotes, "export custom fields into notes field") \
    X(kExportCustomFieldsToNotesHint, "(don't worry about this if you are not using custom fields)\t") \
    X(kTargetFolder, "target folder") \
    X(kPleaseSelectFolderToImportvCardsTo, "Please select the folder the exported vCards should be saved to.") \
    X(kSelect, "Select") \
    X(kOutlookExportSettings, "MS Outlook export settings") \
    X(kOutlookImportSettings, "MS Outlook import settings") \
    X(kCategoryAssignment, "Outlook categories") \
    X(kNoCategory, "no category") \
    X(kCreateNewCategory, "create new category...") \
    X(kDuplicateExplanation, "If Outlook finds a contact with the same first and last name, the app considers this a duplicate. You can specify whether you want to update the corresponding record in Outlook in this case to avoid duplicates. ") \
    X(kAllowDuplicates, "allow duplicates") \
    X(kUpdateMatches, "update matches") \
    X(kSearchAndReplaceSingleAmp, "Search & replace") \
    X(kSearch, "search") \
    X(kEmptyCells, "empty cells") \
    X(kSearchIn, "search in") \
    X(kAllColumns, "all columns") \
    X(kReplace, "Replace") \
    X(kReplaceAll, "Replace All") \
    X(kCaseSensitive, "Case sensitive") \
    X(kMarkHits, "Mark hits") \
    X(kContains, "Contains") \
    X(kBeginsWith, "Starts with") \
    X(kClose, "close") \
    X(kNumOfHits, "^1 hits") \
    X(kEmptyCellsHaveBeenFound, "empty cells were found") \
    X(kCSVExportSettings, "csv export settings") \
    X(kPleaseSendBugReportsTo, "Please send bug reports to:") \
    X(kYouNeedToAssignAtLeastOneColumn, "You have to assign at least one column. Just drag the column name from the left listbox onto the corresponding column on the right.") \
    X(kSuccessfullyExported, "^1 rows were exported successfully.") \
    X(kExportFailed, "The export failed: \"^1\" couldn't be written (^2).") \
    X(kExportFailedAfterFiles, "The export failed: \"^1\" couldn't be written (^2). ^3 files were written before it.") \
    X(kExportNeedsARegularFile, "An export can only be saved as a regular file: please choose another name.") \
    X(kCouldntWriteIntoFolder, "No file could be written into the folder.") \
    X(kExportFailedInFolder, "The export failed: no file could be written into the folder \"^1\" (^2).") \
    X(kExportNoCardWritten, "None of the ^1 cards could be written into the folder \"^2\".") \
    X(kExportFolderNotSynced, "The folder \"^1\" couldn't be synced to the disk (^2): after a power cut, what was written there may be missing.") \
    X(kGridTooLargeForExcel, "an Excel sheet holds at most ^1 rows and ^2 columns, and the grid has ^3 below its heading row and ^4") \
    X(kOneRow, "1 row") \
    X(kRowCount, "^1 rows") \
    X(kOneColumn, "1 column") \
    X(kColumnCount, "^1 columns") \
    X(kCellCutForExcel, "1 cell held more than an Excel cell can (32,767 characters) and keeps only its first 32,767 characters in \"^1\": ^2.") \
    X(kCellsCutForExcel, "^1 cells held more than an Excel cell can (32,767 characters) and keep only their first 32,767 characters in \"^2\": ^3.") \
    X(kCutCellPlace, "row ^1 (^2)") \
    X(kvCardCharactersLostOne, "1 contact holds characters that ^1 lacks; they were written as \"?\": ^2. UTF-8 keeps every character: choose it in the vCard settings.") \
    X(kvCardCharactersLost, "^1 contacts hold characters that ^2 lacks; they were written as \"?\": ^3. UTF-8 keeps every character: choose it in the vCard settings.") \
    X(kvCardBirthdayNotDateOne, "1 birth date is not a date and was not written, as vCard ^1 holds only dates: ^2. vCard 4.0 keeps such a birth date.") \
    X(kvCardBirthdaysNotDates, "^1 birth dates are not dates and were not written, as vCard ^2 holds only dates: ^3. vCard 4.0 keeps such birth dates.") \
    X(kvCardGenderNotWrittenOne, "1 gender was not written, as vCard ^1 has no gender: ^2. vCard 4.0 keeps the gender.") \
    X(kvCardGendersNotWritten, "^1 genders were not written, as vCard ^2 has no gender: ^3. vCard 4.0 keeps the gender.") \
    X(kContactInRow, "\"^1\" (row ^2)") \
    X(kRowNumber, "row ^1") \
    X(kOutlookIsNotInstalled, "MS Outlook is not installed") \
    X(kExportingRows, "Exporting: ^1 of ^2 rows.") \
    X(kEscapeStopsTheExport, "Press Esc to stop.") \
    X(kExportStoppedAfterRows, "Export stopped after ^1 rows.") \
    X(kExportStoppedNoFileWritten, "Export stopped after ^1 rows. No file was written.") \
    X(kNoRowExported, "No row was exported.") \
    X(kOutlookNewAndUpdated, "New contacts: ^1, updated: ^2.") \
    X(kOutlookRowsLeftAlone, "Left alone because Outlook has them already: ^1 rows.") \
    X(kOutlookExportStoppedByUser, "You stopped the export after ^1 rows.") \
    X(kOutlookExportEndedByError, "The export ended after ^1 rows because of an error.") \
    X(kOutlookColumnsNotExported, "These columns were not exported into Outlook: ^1.") \
    X(kOutlookNothingExported, "No contact was written into Outlook.") \
    X(kOutlookDeletedMeanwhile, "Not updated, changed or deleted in Outlook meanwhile: ^1 rows (^2).") \
    X(kOutlookChangedByBoth, "Changed by another program as well (this export's values were kept): ^1.") \
    X(kOutlookAndMore, "and ^1 more") \
    X(kOutlookSavedAgain, "Merged with an earlier row of this export: ^1 rows.") \
    X(kOutlookRowsNotWritten, "Not written into Outlook, lost with the store's failure: ^1 rows (^2).") \
    X(kOutlookBirthdaysNotDates, "Birth dates that are not dates were not written into Outlook: ^1 contacts (^2).") \
    X(kOutlookGendersUnspecified, "Genders other than female and male were written into Outlook as unspecified, the only other gender it holds: ^1 contacts (^2).") \
    X(kOutlookColumnOfField, "^1 (column ^2)") \
    X(kOutlookExportFailed, "The export into Outlook failed.") \
    X(kOutlookStoreUnreadable, "The Outlook store couldn't be read.") \
    X(kOutlookStoreInUse, "The Outlook store is in use by another program.") \
    X(kOutlookStoreKeptChanging, "The Outlook store kept changing while it was being written.") \
    X(kOutlookStoreFull, "The Outlook store has no entry ID left for a new contact.") \
    X(kCouldntSaveConfig, "The column configuration couldn't be saved.") \
    X(kInvalidConfigFile, "invalid config file") \
    X(kUnknownFileExtension, "Unknown file extension - needs to be .csv, .xls, .xlsm or xlsx!") \
    X(kCouldntLoadFile, "The file couldn't be read.") \
    X(kTryToRename, "Try renaming the file to something shorter like \"123.^1\". If that doesn't help make sure that the file is on your local machine, sometimes there are problems with the access privileges if it is not.") \
    X(kCouldntReadvCardFile, "Can't read the vCard file.") \
    X(kvCardLastCardReadInPart, "Last card read in part.") \
    X(kvCardCardsLeftOut, "Cards left out of the file \"^1\": ^2. They are written in another encoding than the cards around them, end before their END:VCARD line and do not read as text of that encoding, so they could not be read. The other cards were read.") \
    X(kvCardCardsWithoutEnd, "Cards of the file \"^1\" without their END:VCARD line: ^2. Each is kept as far as it goes, up to the card that begins after it; the other cards were read whole.") \
    X(kvCardCardNumber, "card ^1") \
    X(kvCardCardNumberNamed, "card ^1 (^2)") \
    X(kColumnsLeftOut, "The file \"^1\" has ^2 columns; only the first ^3 are shown, ^4 were left out.") \
    X(kCsvSeparatorUncertain, "No separator splits the rows of \"^1\" alike. Its columns are split at ^2, which gives ^3 of its first ^4 rows ^5 columns. If the columns look wrong, put the line sep=X first in the file, X being the separator it uses (for instance sep=;), and open it again.") \
    X(kCsvSeparatorAlsoFits, "Both ^2 and ^3 split the rows of \"^1\" alike. Its columns are split at ^4, which gives ^5 columns. If they should be split at ^6, put the line ^7 first in the file and open it again.") \
    X(kCsvSepLineComma, "sep=,") \
    X(kCsvSepLineSemicolon, "sep=;") \
    X(kCsvSepLineTab, "sep= followed by a tab character") \
    X(kCsvCommas, "commas") \
    X(kCsvSemicolons, "semicolons") \
    X(kCsvTabs, "tabs") \
    X(kWorkbookReadInPart, "Not everything in \"^1\" could be read; left out: ^2.") \
    X(kSheetLeftOut, "the sheet \"^1\"") \
    X(kRowsLeftOut, "the rows of the sheet \"^1\" from row ^2 on") \
    X(kCellLeftOut, "1 cell of the sheet \"^1\"") \
    X(kCellsLeftOut, "^1 cells of the sheet \"^2\"") \
    X(kAndMoreLeftOut, "^1 more") \
    X(kWorkbookFailedCheck, "Some data in \"^1\" failed the file's check and may be wrong; it is shown as it was read: ^2.") \
    X(kSheetFailedCheck, "the sheet \"^1\"") \
    X(kStringsFailedCheck, "the texts of the sheet \"^1\" kept in the shared strings") \
    X(kFormatsFailedCheck, "the number formats of the sheet \"^1\" (how its numbers and dates show)") \
    X(kDateSystemFailedCheck, "the dates of the sheet \"^1\" (the workbook's date system: a changed one moves every date by four years)") \
    X(kSheetListFailedCheck, "the names of the sheets and which cells each one shows") \
    X(kPartLinksFailedCheck, "which cells each sheet shows and where its texts and number formats come from") \
    X(kWorkbookColumnsLeftOut, "Only the first ^2 columns of each sheet of \"^1\" are shown; left out: ^3.") \
    X(kSheetColumnsLeftOut, "^1 of the ^2 columns of the sheet \"^3\"") \
    X(kNumOfReplacementsHaveBeenExecuted, "^1 substitutions were made. You can undo the action by hitting ctrl-z.") \
    X(kNoSubstitutionsMade, "No substitutions were made; there is nothing to undo.") \
    X(kCellKeptAsChanged, "1 cell was left as you changed it after the replacement.") \
    X(kCellsKeptAsChanged, "^1 cells were left as you changed them after the replacement.") \
    X(kAppName, "Tolvane") \
    X(kAppDescription, "converts excel, csv and vCards to Outlook, excel, csv or vCards") \
    X(kEncoding, "encoding") \
    X(kFileNotFound, "The file \"^1\" can't be found.") \
    X(kFileHoldsNoData, "The file \"^1\" holds no data.") \
    X(kAllSupportedFiles, "All supported files")

// clang-format on
