#pragma once

#include "platform/base/Exceptions.h"

#include <QString>

#include <memory>

class QMessageBox;
class QWidget;

namespace UIStuff
{

// The user pressed Cancel in a confirmation. Callers that offer Cancel and want to end quietly
// catch this class and let every other exception pass. Message empty, number 0.
TOLVANE_DECLARE_EXCEPTION(cUserCancelledException, RuntimeException)

// The confirmation box as gConfirm shows it: question icon, no title, no parent (so it is
// application-modal), the action button "actionButton", the alternate button "alternateButton"
// captioned "&" + alternate (its first character becomes the access key), and, only when
// showCancel is true, the button "cancelButton" captioned Language::kCancel().
std::unique_ptr<QMessageBox> newConfirmBox(const QString& message, const QString& explanation,
    bool showCancel, const QString& actionCaption, const QString& alternateCaption);

// Asks and waits: the action button answers true, the alternate button false, Cancel raises
// cUserCancelledException, and a box that ends without any of them answers false. window names
// whom the question is asked for; it takes no part in showing the box.
bool gConfirm(const QString& message, const QString& explanation, bool showCancel,
    const QString& actionCaption, const QString& alternateCaption, QWidget* window = nullptr);

// Moves a window so that its centre lies on the centre of over; a null over leaves it where
// it is.
void centreOver(QWidget& window, const QWidget* over);

} // namespace UIStuff
