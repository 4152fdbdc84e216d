/*
 * Stops an export request before its dialog and shows one message for the first check that fails.
 */
#include "export/ExportWindow.h"

#include "app/Language.h"
#include "platform/base/UiServices.h"

bool exportRequestCanStart(ExportWindow& window)
{
    UiServices& ui = UiServices::instance();
    if (!window.exportIsDataLoaded()) {
        ui.showMessage(Language::kOpenAFile());
        return false;
    }
    // Loading is checked first, so an empty window shows only the open-a-file message.
    if (window.exportIsNoColumnAssigned()) {
        ui.showMessage(Language::kYouNeedToAssignAtLeastOneColumn());
        return false;
    }
    return true;
}
