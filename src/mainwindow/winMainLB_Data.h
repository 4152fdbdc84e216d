#pragma once

#include "import/cEditableListbox.h"

class winMain;

// The class of the data grids of the main window: an editable grid with the design settings
// of the grid of page 0 (ten columns, several rows selectable, resizable columns, drops
// shown). bindTo hands its six window events to the window's LB_Data_ handlers.
class winMainLB_Data : public cEditableListbox
{
    Q_OBJECT

public:
    static constexpr QRect kDesignBounds { 295, 20, 778, 486 };

    explicit winMainLB_Data(QWidget* parent = nullptr);
    ~winMainLB_Data() override;

    // Binds DropObject, Open, MouseDown, Change, CellTextPaint and CellTextChange, one
    // binding per event (binding again replaces them).
    void bindTo(winMain& window);
};
