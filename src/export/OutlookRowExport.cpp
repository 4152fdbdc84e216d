#include "export/OutlookRowExport.h"

#include "contact/Contact.h"
#include "contact/eNums.h"
#include "import/cEditableListbox.h"
#include "platform/base/UiServices.h"
#include "platform/base/Yield.h"
#include "platform/net/DownloadScope.h"

namespace OutlookRowExport
{

namespace
{

bool rowStillThere(const QPointer<cEditableListbox>& grid, int row)
{
    return grid && row < grid->ListCount();
}

} // namespace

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

Outcome exportRows(
    const QPointer<cEditableListbox>& grid, bool selectedOnly, const ExportRow& exportRow)
{
    Outcome outcome;
    // An Escape that closed a menu or the settings dialog before the run does not stop it.
    UiServices::instance().forgetEscape();
    // A picture download keeps the window live and is stopped by Escape like the rows.
    const net::DownloadScope downloads([] {
        yield();
        return !UiServices::instance().escapePressed();
    });
    for (int row = 0;; ++row) {
        if (!grid) {
            outcome.stopped = true;
            return outcome;
        }
        if (row > grid->ListCount() - 1)
            break;
        // Asking for Escape may let events through, and one of them may close the grid.
        if (UiServices::instance().escapePressed() || !grid) {
            outcome.stopped = true;
            return outcome;
        }
        if (row > grid->ListCount() - 1)
            break;
        if (!selectedOnly || grid->Selected(row)) {
            // Held here, so the contact lives on should its row be removed meanwhile.
            const std::shared_ptr<Contact> contact = grid->getContact(row);
            // A row removed while its cells were read is passed over like a row without a
            // contact; the next row is read from the grid as it is now.
            const bool filled = contact && fillContactFromRow(*contact, grid, row);
            if (downloads.stopped()) {
                outcome.stopped = true;
                return outcome;
            }
            if (filled) {
                exportRow(*contact);
                ++outcome.handed;
            }
        }
        yield();
    }
    outcome.inScope = selectedOnly ? grid->SelCount() : grid->ListCount();
    return outcome;
}

} // namespace OutlookRowExport
