#pragma once

#include "platform/ui/ListBox.h"

class winMain;

// The class of the field lists of the main window: three columns ("1*,40,40"), rows 20
// pixels high, one row selectable, no horizontal scroll bar, row dragging off until the list
// is filled. bindTo hands its eight events to the window's LB_Headers_ handlers.
class winMainLB_Headers : public ListBox
{
    Q_OBJECT

public:
    static constexpr QRect kDesignBounds { 20, 20, 266, 486 };

    explicit winMainLB_Headers(QWidget* parent = nullptr);
    ~winMainLB_Headers() override;

    // Binds Open, DragRow, DoubleClick, CellTextPaint, CompareRows, MouseMove, MouseExit and
    // MouseEnter, one binding per event (binding again replaces them).
    void bindTo(winMain& window);
};
