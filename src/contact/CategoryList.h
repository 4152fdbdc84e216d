#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The categories of a contact as one cell text, the form the user sees and edits in the grid
// and every export takes from it: the categories separated by commas, blanks around each
// no part of it. A category that holds a comma, or begins with a double quote, stands in double
// quotes, a quote inside it doubled: "Smith, Jones",Work. A quote that is never closed is a
// character of the text like any other.
namespace CategoryList
{

// Where the category that begins at or after from ends, and its text: a view into text for
// an unquoted one, made in scratch for a quoted one. from: where the scan goes on after it
// (past its comma). False when no category is left.
bool next(QStringView text, qsizetype& from, QStringView& category, QString& scratch);

// Calls take(QStringView) with each category of the text in order; empty ones (",," or a text
// of blanks) are none.
template <typename Take> void forEach(QStringView text, Take&& take)
{
    qsizetype from = 0;
    QStringView category;
    QString scratch;
    while (next(text, from, category, scratch))
        take(category);
}

// Each category of the text, in order.
QStringList split(QStringView text);

// The categories as one text, each quoted where it needs to be; empty ones are left out.
QString join(const QStringList& categories);

// Adds the categories of more to those of text, leaving out any that text names already (letter
// case and blanks aside).
void append(QString& text, QStringView more);

} // namespace CategoryList
