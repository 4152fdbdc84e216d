#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

#include "platform/contacts/NSButton.h"

class QWidget;

// A macOS alert with its buttons and suppression check box. The buttons and the box can be
// set up anywhere; showing the alert needs macOS, so runModal, beginSheetModalForWindow and
// layout raise UnsupportedOperationException "requires macOS" unless a test has put a run in
// their place.
class NSAlert
{
public:
    // Return codes of the first three buttons.
    static constexpr qint64 NSAlertFirstButtonReturn = 1000;
    static constexpr qint64 NSAlertSecondButtonReturn = 1001;
    static constexpr qint64 NSAlertThirdButtonReturn = 1002;

    // Tests: a run that stands in for the user; it answers the return code the alert ends with.
    using Run = std::function<qint64(NSAlert& alert)>;

    NSAlert();
    virtual ~NSAlert();
    NSAlert(const NSAlert&) = delete;
    NSAlert& operator=(const NSAlert&) = delete;

    // Appends a button; the first added answers NSAlertFirstButtonReturn, and so on.
    std::shared_ptr<NSButton> addButtonWithTitle(const QString& title);
    QList<std::shared_ptr<NSButton>> buttons() const { return mButtons; }
    // The check box "do not show again"; always there, shown or not.
    std::shared_ptr<NSButton> suppressionButton() const { return mSuppressionButton; }

    // Shows the alert and answers the return code of the button that closed it.
    qint64 runModal();
    // Shows the alert as a sheet on window; Event_SheetDidEnd follows once it is dismissed.
    void beginSheetModalForWindow(QWidget* window);
    void layout();
    void close();

    // The sheet was dismissed with returnCode.
    virtual void Event_SheetDidEnd(qint64 returnCode);
    // Help was asked for; true when the request was dealt with.
    virtual bool Event_ShowHelp();

    static void setTestRun(Run run);

    QString messageText;
    QString informativeText;
    bool showsSuppressionButton = false;
    bool showsHelp = false;

private:
    qint64 run();

    QList<std::shared_ptr<NSButton>> mButtons;
    std::shared_ptr<NSButton> mSuppressionButton;
};
