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
        const QStringList parts = tag.toStringList();
        const bool bold = g.bold();
        g.setBold(false);
        g.drawString(parts[0], 0, kBaseline);
        const double beforeWidth = g.stringWidth(parts[0]);
        g.setBold(true);
        g.drawString(parts[1], beforeWidth, kBaseline);
        const double hitWidth = g.stringWidth(parts[1]);
        g.setBold(false);
        g.drawString(parts[2], beforeWidth + hitWidth, kBaseline);
        g.setBold(bold);
        return true;
    }
    g.drawString(grid.Cell(int(row), int(column)), 0, kBaseline);
    return true;
}
