#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class AssignmentWindow;

// Column configurations: which column of the page on show carries which field, saved as a
// small XML file and applied again to a page of the same layout. The window's saveConfig and
// loadConfig forward here.
namespace ColumnConfig
{

// A configuration as read: one entry per column in order; an entry without content is none.
struct Entries {
    // The document element had a first child (the entry list).
    bool hasEntryList = false;
    std::vector<std::optional<QString>> entries;
};

// The page's configuration as compact XML: <root><fieldlist><fieldname>... one per column,
// the heading of an assigned column, otherwise "$§" and the heading.
QByteArray configDocument(AssignmentWindow& window, qint64 page);
// Reads entries by position, without looking at element names; none when the bytes are not
// well-formed XML.
std::optional<Entries> readConfig(const QByteArray& xml);

// Asks for a file name and writes the configuration of the page on show.
void saveConfig(AssignmentWindow& window);
// Asks for a file and applies it to the page on show, one undoable assignment per column.
void loadConfig(AssignmentWindow& window);

} // namespace ColumnConfig
