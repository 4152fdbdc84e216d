/*
 * Explains column assignment to the user and reports the alert's button titles. A return code is
 * turned into a zero-based button index by buttonIndex, which both buttonText and
 * TextForReturnCode share, so a code of no button gives "?" either way. Closing the alert reads
 * the suppression box and, when it is ticked, writes the "ShowAssignColumnsDialog" preference
 * through the application object.
 */
#include "addressbook/ColumnAssignAlert.h"

#include "app/App.h"
#include "app/cPrefs.h"
#include "platform/base/Exceptions.h"

namespace
{
// Index of the button a return code stands for, -1 for a code of no button.
qint64 buttonIndex(qint64 returnCode)
{
    // The index is the code's distance from NSAlertFirstButtonReturn, for codes from the first to
    // the third button return.
    if (returnCode >= NSAlert::NSAlertFirstButtonReturn
        && returnCode <= NSAlert::NSAlertThirdButtonReturn)
        return returnCode - NSAlert::NSAlertFirstButtonReturn;
    return -1;
}
} // namespace

void ColumnAssignAlert::Event_SheetDidEnd(qint64)
{
    // The box is read whatever returnCode closed the alert.
    const std::shared_ptr<NSButton> box = suppressionButton();
    if (requireObject(box.get(), "suppression button").state == NSButton::NSControlStateValueOn)
        App::instance().Prefs().setBooleanValue(QStringLiteral("ShowAssignColumnsDialog"), false);
}

bool ColumnAssignAlert::Event_ShowHelp()
{
    return true;
}

QString ColumnAssignAlert::buttonText(qint64 returnCode)
{
    const QList<std::shared_ptr<NSButton>> list = buttons();
    const qint64 index = buttonIndex(returnCode);
    // A code outside the button range never indexes the list: it falls to TextForReturnCode, which
    // answers "?".
    if (index < 0)
        return TextForReturnCode(returnCode);
    if (index >= list.size())
        throw OutOfBoundsException(
            QStringLiteral("The alert has no button %1 of %2").arg(index).arg(list.size()));
    return requireObject(list.at(index).get(), "button").title;
}

QString ColumnAssignAlert::TextForReturnCode(qint64 returnCode)
{
    switch (buttonIndex(returnCode)) {
    case 0:
        return QStringLiteral("First Button");
    case 1:
        return QStringLiteral("Second Button");
    case 2:
        return QStringLiteral("Third Button");
    default:
        return QStringLiteral("?");
    }
}
