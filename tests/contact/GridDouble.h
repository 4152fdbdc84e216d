/*
 * Test doubles that answer grid and field-list queries from public lists a test fills directly:
 * GridDouble reads headings, cells and row contacts by index, and FieldListDouble checks names
 * case-insensitively while recording every name asked.
 */
#pragma once

#include <QList>
#include <QStringList>

#include "contact/Contact.h"

// A data grid and a field list as plain tables, standing in for the window's widgets.
class GridDouble : public GridRowView
{
public:
    QStringList headings;
    QList<QStringList> rows;
    QList<std::shared_ptr<Contact>> contacts;

    qint64 rowCount() const override { return rows.size(); }
    qint64 columnCount() const override { return headings.size(); }
    QString heading(qint64 column) const override { return headings.value(column); }
    QString cellText(qint64 row, qint64 column) const override
    {
        return rows.value(row).value(column);
    }
    std::shared_ptr<Contact> rowContact(qint64 row) const override
    {
        if (row < 0 || row >= contacts.size())
            return nullptr;
        return contacts.at(row);
    }
};

class FieldListDouble : public FieldListLookup
{
public:
    QStringList names;
    // Mutable so the const lookup can log each query in call order, duplicates included.
    mutable QStringList asked;

    bool containsFieldName(const QString& name) const override
    {
        asked.append(name);
        return names.contains(name, Qt::CaseInsensitive);
    }
};
