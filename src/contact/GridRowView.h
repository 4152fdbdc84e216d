#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>
#include <memory>
#include <optional>

class Contact;

// What the contact record needs to see of a data grid: its size, its column headings, its
// cell texts and the contact each row holds. The window side implements it over the real
// grid; the core never reaches the widgets.
class GridRowView
{
public:
    virtual ~GridRowView() = default;

    virtual qint64 rowCount() const = 0;
    virtual qint64 columnCount() const = 0;
    // The heading a column shows: a field heading, a custom heading or its letter heading.
    virtual QString heading(qint64 column) const = 0;
    virtual QString cellText(qint64 row, qint64 column) const = 0;
    // The cell's text without a copy where the grid keeps it in one piece, valid until the
    // grid changes; otherwise the text is put into scratch and a view of it answered.
    virtual QStringView cellView(qint64 row, qint64 column, QString& scratch) const
    {
        scratch = cellText(row, column);
        return scratch;
    }
    // A number that changes whenever a heading or the column count may have changed, so what
    // was worked out from the headings can be kept while it stays the same; nothing when the
    // grid cannot tell, and then nothing is kept.
    virtual std::optional<quint64> headingsRevision() const { return std::nullopt; }
    // The contact held by the row, or nullptr for a row without one (or row -1).
    virtual std::shared_ptr<Contact> rowContact(qint64 row) const = 0;
};

// The field list of the page on show: the standard headings plus the user's own custom
// fields. The contact record asks it whether a heading that names no standard field is one
// of the user's custom fields.
class FieldListLookup
{
public:
    virtual ~FieldListLookup() = default;

    // True when the list's first column holds name, letter case ignored.
    virtual bool containsFieldName(const QString& name) const = 0;
};
