#pragma once

#include <QString>
#include <QtGlobal>

#include "platform/contacts/NSAlert.h"

// The alert that explains column assignment. Ticking its suppression box and dismissing it
// switches the preference "ShowAssignColumnsDialog" off.
class ColumnAssignAlert : public NSAlert
{
public:
    // Writes the preference False when the suppression box is ticked, whichever button
    // closed the alert.
    void Event_SheetDidEnd(qint64 returnCode) override;
    // The request counts as dealt with; no help is shown.
    bool Event_ShowHelp() override;
    // The title of this alert's button for returnCode; "?" for a code of no button.
    // OutOfBoundsException when the alert has fewer buttons than the code needs.
    virtual QString buttonText(qint64 returnCode);

    // The fixed name of the button a return code stands for ("First Button" ...), else "?".
    static QString TextForReturnCode(qint64 returnCode);
};
