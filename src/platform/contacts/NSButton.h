#pragma once

#include <QString>
#include <QtGlobal>

// A button of an alert: a push button or the suppression check box.
class NSButton
{
public:
    NSButton() = default;
    explicit NSButton(const QString& title)
        : title(title)
    {
    }

    // Check-box states.
    static constexpr qint64 NSControlStateValueOff = 0;
    static constexpr qint64 NSControlStateValueOn = 1;
    static constexpr qint64 NSControlStateValueMixed = -1;

    qint64 state = NSControlStateValueOff;
    QString title;
};
