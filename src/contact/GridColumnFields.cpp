#include "contact/GridColumnFields.h"

#include <algorithm>

using eNums::eFieldName;

GridColumnFields::List GridColumnFields::listOf(eFieldName field)
{
    switch (field) {
    case eFieldName::businessFax:
    case eFieldName::businessPhone:
    case eFieldName::homeFax:
    case eFieldName::homePhone:
    case eFieldName::mobile:
    case eFieldName::otherPhone:
        return List::phones;
    case eFieldName::businessEmail:
    case eFieldName::homeEmail:
    case eFieldName::otherEmail:
        return List::eMails;
    default:
        return List::none;
    }
}

const QString& GridColumnFields::Column::share(QStringView cell)
{
    if (cell == lastValue)
        return lastValue;
    // Once the contact that took the last value is gone (an export makes one per row), its
    // room takes the next value: no allocation and release per cell.
    if (lastValue.isDetached() && lastValue.capacity() >= cell.size()) {
        lastValue.resize(cell.size());
        std::copy(cell.begin(), cell.end(), lastValue.begin());
    } else {
        lastValue = cell.toString();
    }
    return lastValue;
}

GridColumnFields::GridColumnFields(const FieldListLookup* fieldList)
    : mFieldList(fieldList)
{
}

void GridColumnFields::update(const GridRowView& grid)
{
    const std::optional<quint64> revision = grid.headingsRevision();
    const qint64 count = grid.columnCount();
    if (mMapped == &grid && revision && revision == mRevision && count == mColumnCount)
        return;
    mMapped = &grid;
    mRevision = revision;
    mColumnCount = count;
    mColumns.clear();
    mHasListColumns = false;

    const eNums::FieldNameLookup fieldFor;
    for (qint64 c = 0; c < count; ++c) {
        const QString heading = grid.heading(c);
        const eFieldName field = fieldFor(heading);
        Column column;
        column.index = c;
        column.field = field;
        column.list = listOf(field);
        if (field == eFieldName::unassigned) {
            // A heading that is no field counts only when the user made it a custom field.
            if (!mFieldList || !mFieldList->containsFieldName(heading))
                continue;
            column.customKey = heading;
        }
        mHasListColumns = mHasListColumns || column.list != List::none;
        mColumns.push_back(std::move(column));
    }
}
