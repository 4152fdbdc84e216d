#pragma once

#include <QObject>

// Qt has no "is this key down" query: an application-wide filter notes Escape presses as the
// event loop delivers them, and a long loop takes the note when it checks.
class EscapeWatcher : public QObject
{
public:
    EscapeWatcher();
    ~EscapeWatcher() override;

    // True once for every run of presses since the last take or forget.
    bool take();
    // Drops presses noted so far (closing a menu, a popup or a dialog), so that only a press
    // made after this counts.
    void forget();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool mSeen = false;
};
