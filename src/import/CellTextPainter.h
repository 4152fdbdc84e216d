#pragma once

#include <QtGlobal>

class Graphics;
class cEditableListbox;

// Draws the text of one data-grid cell for the window's cell-text paint hook: a search hit in
// three parts with the hit in bold while hits are marked, otherwise the plain text; a row
// without a contact shows nothing. Answers false for a row or column outside the grid (the
// list then draws the text itself), true otherwise.
bool paintCellText(cEditableListbox* grid, Graphics* g, qint64 row, qint64 column);
