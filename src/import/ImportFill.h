#pragma once

#include <QPointer>
#include <QWidget>

// Hides a grid while it is filled so it is not redrawn per row, and shows it again however
// the fill ends; a wait cursor meanwhile.
class ImportFill
{
public:
    explicit ImportFill(QWidget* grid);
    ~ImportFill();
    ImportFill(const ImportFill&) = delete;
    ImportFill& operator=(const ImportFill&) = delete;

private:
    QPointer<QWidget> mGrid;
    bool mCursor = false;
};
