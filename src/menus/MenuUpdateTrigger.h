#pragma once

#include <QObject>

#include <functional>

class QMenuBar;

// Runs the main window's menu update at the moments Qt needs fresh enabled states: before
// any menu of the bar shows, and before a key press is matched against the shortcuts (Qt
// sends ShortcutOverride first, so a disabled command's shortcut never fires). The update
// runs guarded and never re-enters itself.
class MenuUpdateTrigger : public QObject
{
    Q_OBJECT

public:
    MenuUpdateTrigger(QMenuBar* bar, std::function<void()> update, QObject* parent = nullptr);
    ~MenuUpdateTrigger() override;

    // Times the update ran (tests read it).
    int runs() const { return mRuns; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run();

    std::function<void()> mUpdate;
    bool mRunning = false;
    int mRuns = 0;
};
