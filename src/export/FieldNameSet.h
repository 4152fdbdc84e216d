#pragma once

#include "contact/GridRowView.h"

#include <QSet>
#include <QString>

class ListBox;

// The names of a field list as the contact record asks for them, taken once per export: the
// record asks for every cell under a custom heading, and a walk of the list each time would
// make large exports quadratic.
class FieldNameSet : public FieldListLookup
{
public:
    // An empty set for no list.
    explicit FieldNameSet(const ListBox* fieldList);

    bool containsFieldName(const QString& name) const override;

private:
    QSet<QString> mNames;
};
