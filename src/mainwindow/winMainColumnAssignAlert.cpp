/*
 * Stores an alert as the window's column-assignment alert; null is accepted, while an alert of any
 * other type throws TypeMismatchException.
 */
#include "mainwindow/winMain.h"

#include "addressbook/ColumnAssignAlert.h"
#include "platform/base/Exceptions.h"

void winMain::setColumnAssignAlert(const std::shared_ptr<NSAlert>& alert)
{
    auto assignAlert = std::dynamic_pointer_cast<ColumnAssignAlert>(alert);
    if (alert && !assignAlert)
        throw TypeMismatchException(QStringLiteral("The alert is no ColumnAssignAlert"));
    mColumnAssignAlert = std::move(assignAlert);
}
