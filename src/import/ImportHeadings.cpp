/*
 * Guesses column assignments from the grid's first row: each cell, after its synonyms are mapped,
 * is looked up in the field list ignoring case, and a match assigns that field to its column. The
 * row is dropped as a heading row only when every column matched.
 */
#include "import/ImportRoad.h"
#include "import/ImportWindow.h"

#include "app/Language.h"
#include "import/cEditableListbox.h"

namespace
{

bool sameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Headings some producers write for fields whose display names differ. Not trimmed: a
// heading with a stray blank is no heading.
QString applySynonyms(const QString& text)
{
    for (const char* name : { "Email Address", "E-Mail", "email" })
        if (sameText(text, QLatin1String(name)))
            return Language::kBusinessEmail();
    if (sameText(text, QLatin1String("Position")))
        return Language::kJobtitle();
    for (const char* name : { "surname", "family name" })
        if (sameText(text, QLatin1String(name)))
            return Language::kLastName();
    return text;
}

} // namespace

namespace ImportRoad
{

void guessHeaders(ImportWindow& window)
{
    cEditableListbox* grid = window.importShownGrid();
    ListBox* fieldList = window.importShownFieldList();
    if (!grid || !fieldList || grid->ListCount() == 0 || grid->ColumnCount() == 0)
        return;

    bool allRecognised = true;
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        const QString text = applySynonyms(grid->Cell(0, c));
        const int row = fieldList->FindRowIgnoringCase(0, text);
        // The field list's own text is assigned, not the cell's, so letter case follows the list.
        const QString field = row >= 0 ? fieldList->Cell(row, 0) : QString();
        if (field.isEmpty()) {
            allRecognised = false;
            continue;
        }
        window.importAssignColumn(c, field);
    }
    // A single unmatched cell keeps row 0 among the data, though the matched columns stay
    // assigned.
    if (allRecognised)
        grid->RemoveRow(0);
}

} // namespace ImportRoad
