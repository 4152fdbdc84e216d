#include "export/OutlookRowExport.h"

#include "contact/Contact.h"
#include "contact/eNums.h"
#include "export/ExportProgress.h"
#include "import/cEditableListbox.h"
#include "platform/base/Yield.h"

namespace OutlookRowExport
{

namespace
{

bool rowStillThere(const QPointer<cEditableListbox>& grid, int row)
{
    return grid && row < grid->ListCount();
}

} // namespace

void Outcome::count(RowResult result)
{
    ++handed;
    switch (result) {
    case RowResult::Created:
        ++created;
        break;
    case RowResult::Updated:
        ++updated;
        break;
    case RowResult::LeftAlone:
        ++leftAlone;
        break;
    case RowResult::NotWritten:
        break;
    }
}

qint64 rowsInScope(const cEditableListbox& grid, bool selectedOnly)
{
    return selectedOnly ? grid.SelCount() : grid.ListCount();
}

bool fillContactFromRow(Contact& contact, const QPointer<cEditableListbox>& grid, int row)
{
    contact.phoneNumbers.clear();
    contact.eMailAddresses.clear();
    for (int c = 0; rowStillThere(grid, row) && c < grid->ColumnCount(); ++c) {
        const QString heading = grid->Heading(c);
        const eNums::eFieldName field = eNums::geteFieldNameForUserFriendlyString(heading);
        if (field != eNums::eFieldName::unassigned) {
            contact.setFieldValue(field, grid->Cell(row, c));
        } else if (heading.compare(
                       cEditableListbox::getExcelLikeHeaderForColumnIndex(c), Qt::CaseInsensitive)
            != 0) {
            contact.customFieldValues().setValue(heading, grid->Cell(row, c));
        }
        yield();
    }
    return rowStillThere(grid, row);
}

void exportRows(const QPointer<cEditableListbox>& grid, bool selectedOnly,
    const ExportRow& exportRow, ExportProgress& progress, Outcome& outcome,
    const std::function<void()>& afterRow)
{
    const eNums::FieldNameLookup kindFields;
    for (int row = 0;; ++row) {
        if (!grid) {
            outcome.stopped = true;
            return;
        }
        if (row > grid->ListCount() - 1)
            break;
        // Asking for Escape lets events through, and one of them may close the grid.
        if (!progress.step(outcome.handed) || !grid) {
            outcome.stopped = true;
            return;
        }
        if (row > grid->ListCount() - 1)
            break;
        if (selectedOnly && !grid->Selected(row))
            continue;
        // What goes out is the row as the grid shows it: a contact made afresh from its cells,
        // given only what no column shows from the contact the row holds (the one read from a
        // file), which stays as it was read for every later export. Held here, so the contact
        // lives on should its row be removed meanwhile.
        std::shared_ptr<Contact> read;
        if (!grid->hasContact(row, read))
            continue;
        Contact contact;
        // A row removed while its cells were read is passed over like a row without a
        // contact; the next row is read from the grid as it is now.
        const bool filled = fillContactFromRow(contact, grid, row);
        if (filled && read)
            contact.takeWhatNoColumnShows(*read, kindFields);
        // A picture download Escape stopped ends the run before its row goes out.
        if (progress.stopped()) {
            outcome.stopped = true;
            return;
        }
        if (filled) {
            outcome.row = row;
            outcome.count(exportRow(contact));
            if (afterRow)
                afterRow();
        }
    }
    outcome.inScope = rowsInScope(*grid, selectedOnly);
}

} // namespace OutlookRowExport
