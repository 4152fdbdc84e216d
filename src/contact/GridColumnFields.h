#pragma once

#include "contact/GridRowView.h"
#include "contact/eNums.h"

#include <QString>
#include <optional>
#include <vector>

// What each column of a grid stands for when contacts are filled from its rows: a standard
// field, a custom field the field list holds, or nothing. Worked out from the headings once
// and kept while the grid's headings stay as they were, so filling many rows maps every
// heading once instead of once per row. The field list's answers are taken at that moment.
class GridColumnFields
{
public:
    // Which of the contact's lists a column adds to.
    enum class List : quint8 { none, phones, eMails };

    // A column that gives the contact something.
    struct Column {
        qint64 index = 0;
        eNums::eFieldName field = eNums::eFieldName::unassigned; // unassigned: a custom field
        List list = List::none;
        QString customKey; // the heading as the grid shows it
        // The text last handed on from this column. Neighbouring rows often repeat a value
        // (company, city, country): the contacts then share one copy of it.
        QString lastValue;

        const QString& share(QStringView cell);
    };

    // The list a column of field adds to.
    static List listOf(eNums::eFieldName field);

    // fieldList may be nullptr: headings that are no field then count for nothing. It must
    // outlive this object.
    explicit GridColumnFields(const FieldListLookup* fieldList);

    // Maps grid's headings again unless they are the ones of the same grid mapped last.
    void update(const GridRowView& grid);

    // The columns that give something, left to right.
    std::vector<Column>& columns() { return mColumns; }
    const std::vector<Column>& columns() const { return mColumns; }
    // Whether any of them adds to the phone or e-mail list.
    bool hasListColumns() const { return mHasListColumns; }

private:
    const FieldListLookup* mFieldList;
    std::vector<Column> mColumns;
    bool mHasListColumns = false;
    const GridRowView* mMapped = nullptr; // the grid mapped last; only compared
    std::optional<quint64> mRevision;
    qint64 mColumnCount = 0;
};
