/*
 * Hides the grid and sets a wait cursor; the destructor undoes only what was done.
 */
#include "import/ImportFill.h"

#include <QGuiApplication>

ImportFill::ImportFill(QWidget* grid)
    : mGrid(grid)
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        mCursor = true;
    }
    if (mGrid)
        mGrid->hide();
}

ImportFill::~ImportFill()
{
    if (mGrid)
        mGrid->show();
    // mCursor pairs the restore with a set, which happens only under a GUI application.
    if (mCursor)
        QGuiApplication::restoreOverrideCursor();
}
