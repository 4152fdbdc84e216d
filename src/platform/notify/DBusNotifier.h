#pragma once

#include "platform/notify/Notifier.h"

// Notifications through the desktop's org.freedesktop.Notifications service on the session
// bus. Unavailable where no session bus answers or no such service is running or can be
// started, as on build machines.
class DBusNotifier final : public Notifier
{
public:
    bool available() override;
    bool show(const QString& appName, const QString& identifier, const QStringList& lines,
        const QString& imagePath) override;
};
