/*
 * Builds a confirm box with an action button, an optional Cancel button and an alternate button,
 * each named so it can be found again. gConfirm runs the box and turns the pressed button into
 * true, false or a thrown cancel. centreOver moves a window so its centre sits over another
 * widget's centre.
 */
#include "tabs/UIStuff.h"

#include "app/Language.h"
#include "platform/base/UiServices.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace UIStuff
{

namespace
{

// These object names let gConfirm tell the pressed button apart after the box has run.
const QString kActionName = QStringLiteral("actionButton");
const QString kAlternateName = QStringLiteral("alternateButton");
const QString kCancelName = QStringLiteral("cancelButton");

QAbstractButton* button(QMessageBox* box, const QString& name)
{
    // findChild searches the box's children by object name and answers null when none has it.
    return box->findChild<QAbstractButton*>(name);
}

} // namespace

std::unique_ptr<QMessageBox> newConfirmBox(const QString& message, const QString& explanation,
    bool showCancel, const QString& actionCaption, const QString& alternateCaption)
{
    auto box = std::make_unique<QMessageBox>();
    box->setIcon(QMessageBox::Question);
    box->setWindowTitle(QString());
    box->setText(message);
    box->setInformativeText(explanation);

    QPushButton* action = box->addButton(actionCaption, QMessageBox::AcceptRole);
    action->setObjectName(kActionName);
    // A hidden Cancel button would still answer Escape, so it is added only when offered.
    if (showCancel) {
        QPushButton* cancel = box->addButton(Language::kCancel(), QMessageBox::RejectRole);
        cancel->setObjectName(kCancelName);
    }
    // The leading ampersand makes the alternate caption's first letter its keyboard mnemonic.
    QPushButton* alternate
        = box->addButton(QStringLiteral("&") + alternateCaption, QMessageBox::DestructiveRole);
    alternate->setObjectName(kAlternateName);
    return box;
}

bool gConfirm(const QString& message, const QString& explanation, bool showCancel,
    const QString& actionCaption, const QString& alternateCaption, QWidget*)
{
    const std::unique_ptr<QMessageBox> box
        = newConfirmBox(message, explanation, showCancel, actionCaption, alternateCaption);
    QAbstractButton* pressed = UiServices::instance().runMessageBox(box.get());
    if (!pressed)
        return false;
    if (pressed == button(box.get(), kActionName))
        return true;
    if (pressed == button(box.get(), kAlternateName))
        return false;
    // Cancel throws instead of answering, so callers can tell it apart from the alternate button,
    // which also gives false.
    if (showCancel && pressed == button(box.get(), kCancelName))
        throw cUserCancelledException();
    // Any other button answers false.
    return false;
}

void centreOver(QWidget& window, const QWidget* over)
{
    if (!over)
        return;
    // In screen coordinates whether over is a window or a control inside one.
    const QPoint centre = over->mapToGlobal(over->rect().center());
    // The top-left is the target centre minus the window's own centre; a 200 by 100 window, whose
    // rect centre is (99, 49), over centre (500, 400) goes to (401, 351).
    const QPoint topLeft = centre - window.rect().center();
    // A top-level window moves in screen coordinates; a child is moved in its parent's coordinates
    // instead.
    window.move(window.isWindow() ? topLeft : window.parentWidget()->mapFromGlobal(topLeft));
}

} // namespace UIStuff
