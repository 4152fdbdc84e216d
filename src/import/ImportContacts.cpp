#include "import/ImportRoad.h"
#include "import/ImportWindow.h"

#include "contact/Contact.h"
#include "contact/eNums.h"
#include "import/ListboxExtensions.h"
#include "import/cEditableListbox.h"
#include "platform/base/Exceptions.h"

#include <vector>

namespace
{

// The column for the value at or right of start: one already headed by the field, else the
// first unassigned column, assigned to the field now.
int columnFor(ImportWindow& window, cEditableListbox& grid, const QString& heading, int start)
{
    int column = grid.findHeading(heading, start);
    if (column == -1) {
        column = grid.getFirstUnassignedColumn(true);
        window.importAssignColumn(column, heading);
    }
    return column;
}

} // namespace

namespace ImportRoad
{

void loadContacts(ImportWindow& window,
    const std::optional<QList<std::shared_ptr<Contact>>>& contacts, bool clearFirst)
{
    cEditableListbox& grid = requireObject(window.importShownGrid(), "LB_Data");
    if (clearFirst)
        grid.DeleteAllRows();
    if (contacts) {
        const QList<eNums::eFieldName>& fields = Contact::getExportableFieldNames();
        std::vector<QString> headings;
        headings.reserve(size_t(fields.size()));
        for (eNums::eFieldName field : fields)
            headings.push_back(eNums::getUserFriendlyFieldName(field));

        for (const std::shared_ptr<Contact>& contact : *contacts) {
            if (!contact)
                continue;
            const int row = grid.AddRow(QString());
            for (qsizetype f = 0; f < fields.size(); ++f) {
                const QString& heading = headings[size_t(f)];
                const FieldValue value = contact->getFieldValue(fields.at(f));
                if (const auto* list = std::get_if<QStringList>(&value)) {
                    int start = 0;
                    for (const QString& text : *list) {
                        if (text.isEmpty())
                            continue;
                        const int column = columnFor(window, grid, heading, start);
                        grid.setCell(row, column, text);
                        start = column + 1;
                    }
                } else {
                    const QString text = fieldValueToText(value);
                    if (!text.isEmpty())
                        grid.setCell(row, columnFor(window, grid, heading, 0), text);
                }
            }
            grid.setContact(contact, row);
        }
    }
    ListboxExtensions::optimizeColumnWidths(&grid, 50);
}

void assignContactsToListbox(cEditableListbox& grid)
{
    const int rows = grid.ListCount();
    if (rows <= 0)
        return;
    // One block for all rows: a large file's rows would otherwise cost one allocation each.
    // Every row still holds its own contact; the block lives while any of them is held.
    const std::shared_ptr<Contact[]> block(new Contact[size_t(rows)]);
    for (int row = 0; row < rows; ++row)
        grid.setContact(std::shared_ptr<Contact>(block, &block[size_t(row)]), row);
}

} // namespace ImportRoad
