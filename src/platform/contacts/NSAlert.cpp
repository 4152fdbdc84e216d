/*
 * Keeps an alert's buttons locally and sends every showing through one process-wide run slot:
 * runModal and beginSheetModalForWindow both end in run(), which throws while no Run is stored,
 * and the sheet form then passes the returned code straight to Event_SheetDidEnd.
 */
#include "platform/contacts/NSAlert.h"

#include "platform/base/Exceptions.h"

namespace
{
NSAlert::Run& testRun()
{
    static NSAlert::Run run;
    return run;
}
} // namespace

NSAlert::NSAlert()
    : mSuppressionButton(std::make_shared<NSButton>())
{
}

NSAlert::~NSAlert() = default;

std::shared_ptr<NSButton> NSAlert::addButtonWithTitle(const QString& title)
{
    auto button = std::make_shared<NSButton>(title);
    mButtons.append(button);
    return button;
}

qint64 NSAlert::run()
{
    if (!testRun())
        throw UnsupportedOperationException(QStringLiteral("requires macOS"));
    // A copy: the run may replace the installed one while it runs.
    const Run current = testRun();
    return current(*this);
}

qint64 NSAlert::runModal()
{
    return run();
}

void NSAlert::beginSheetModalForWindow(QWidget*)
{
    // The sheet is answered synchronously: Event_SheetDidEnd runs before this call returns, and
    // the window is ignored.
    Event_SheetDidEnd(run());
}

void NSAlert::layout()
{
    if (!testRun())
        throw UnsupportedOperationException(QStringLiteral("requires macOS"));
}

void NSAlert::close() { }

void NSAlert::Event_SheetDidEnd(qint64) { }

bool NSAlert::Event_ShowHelp()
{
    return false;
}

void NSAlert::setTestRun(Run run)
{
    testRun() = std::move(run);
}
