#pragma once

#include <QString>
#include <QStringList>
#include <memory>

// Desktop notifications ("toasts") after finished commands. The program installs the desktop
// implementation at start; tests install a recorder. Without an installed one, notifications
// count as unavailable and nothing is shown.
class Notifier
{
public:
    virtual ~Notifier();

    // Whether a notification can be shown now.
    virtual bool available() = 0;
    // Shows a notification without waiting for it: lines[0] is its summary, lines[1] its body;
    // imagePath (may be empty) names its picture. Answers whether it was handed over.
    virtual bool show(const QString& appName, const QString& identifier, const QStringList& lines,
        const QString& imagePath)
        = 0;

    // The application identifier a notification is shown under, in the
    // Company.Name.SubName.Version form that desktops group notifications by.
    static QString configureAUMI(const QString& company, const QString& name,
        const QString& surname, const QString& version);

    static Notifier& instance();
    // Installs a notifier; answers the one it replaces (nullptr for the built-in default).
    static std::unique_ptr<Notifier> install(std::unique_ptr<Notifier> notifier);
};

// Installs a notifier for the lifetime of this object and restores the previous one after it.
class ScopedNotifier
{
public:
    explicit ScopedNotifier(std::unique_ptr<Notifier> notifier);
    ~ScopedNotifier();
    ScopedNotifier(const ScopedNotifier&) = delete;
    ScopedNotifier& operator=(const ScopedNotifier&) = delete;

private:
    std::unique_ptr<Notifier> mPrevious;
};
