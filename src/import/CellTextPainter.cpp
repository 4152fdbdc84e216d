#include "import/CellTextPainter.h"

#include "app/App.h"
#include "app/cPrefs.h"
#include "import/cEditableListbox.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/Graphics.h"

#include <QPalette>

namespace
{

// Cell texts sit on this baseline, counted from the cell's top edge.
constexpr double kBaseline = 13;

// A row is one line high: a cell shows its first line whole, never half of a second one.
// Answers whether text went on past its first line; text keeps that line only.
bool cutToFirstLine(QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            text.truncate(i);
            return true;
        }
    }
    return false;
}

} // namespace

bool paintCellText(cEditableListbox* gridPtr, Graphics* gPtr, qint64 row, qint64 column)
{
    cEditableListbox& grid = requireObject(gridPtr, "grid");
    Graphics& g = requireObject(gPtr, "graphics");
    if (row < 0 || row >= grid.ListCount() || column < 0 || column >= grid.ColumnCount())
        return false;
    if (!grid.getContact(int(row)))
        return true;

    // Selected rows too: their hit parts must stay readable on the highlight.
    g.setForeColor(grid.palette().color(QPalette::Active, QPalette::Text));

    const QVariant tag = grid.CellTag(int(row), int(column));
    if (tag.typeId() == QMetaType::QStringList && tag.toStringList().size() == 3
        && App::instance().Prefs().getBooleanValue(cEditableListbox::kMarkHitCellsPref, false)) {
        // Before the match, the match in bold, after it; side by side up to the first line end.
        const QStringList parts = tag.toStringList();
        const bool bold = g.bold();
        double x = 0;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            QString part = parts[i];
            const bool lineEnds = cutToFirstLine(part);
            g.setBold(i == 1);
            g.drawString(part, x, kBaseline);
            x += g.stringWidth(part);
            if (lineEnds)
                break;
        }
        g.setBold(bold);
        return true;
    }
    // Ends in "…" where the column is narrower than the text.
    QString scratch;
    const QString text = grid.ShownLine(int(row), int(column), scratch).toString();
    g.drawString(text, 0, kBaseline, g.width(), true);
    return true;
}
