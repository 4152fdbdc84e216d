/*
 * Case-folds the first column of a field list into a set, so each lookup ignores case.
 */
#include "export/FieldNameSet.h"

#include "platform/ui/ListBox.h"

FieldNameSet::FieldNameSet(const ListBox* fieldList)
{
    if (!fieldList)
        return;
    const int rows = fieldList->ListCount();
    mNames.reserve(rows);
    for (int row = 0; row < rows; ++row)
        mNames.insert(fieldList->Cell(row, 0).toCaseFolded());
}

bool FieldNameSet::containsFieldName(const QString& name) const
{
    return mNames.contains(name.toCaseFolded());
}
