/*
 * Keeps the process-wide notifier in a function-local slot: instance() answers the installed one
 * or a silent fallback, install() swaps the slot, and ScopedNotifier swaps back when destroyed, so
 * nested scopes must end in reverse order.
 */
#include "platform/notify/Notifier.h"

namespace
{

// Stands in while nothing is installed: never available, shows nothing.
class SilentNotifier final : public Notifier
{
public:
    bool available() override { return false; }
    bool show(const QString&, const QString&, const QStringList&, const QString&) override
    {
        return false;
    }
};

std::unique_ptr<Notifier>& installed()
{
    static std::unique_ptr<Notifier> notifier;
    return notifier;
}

} // namespace

Notifier::~Notifier() = default;

QString Notifier::configureAUMI(
    const QString& company, const QString& name, const QString& surname, const QString& version)
{
    // Empty parts stay as empty segments: ("A", "B", "", "1") gives "A.B..1".
    return QStringList { company, name, surname, version }.join(QLatin1Char('.'));
}

Notifier& Notifier::instance()
{
    static SilentNotifier silent;
    // The reference lasts only until the next install() hands that notifier back to its caller.
    return installed() ? *installed() : static_cast<Notifier&>(silent);
}

std::unique_ptr<Notifier> Notifier::install(std::unique_ptr<Notifier> notifier)
{
    std::unique_ptr<Notifier> previous = std::move(installed());
    installed() = std::move(notifier);
    return previous;
}

ScopedNotifier::ScopedNotifier(std::unique_ptr<Notifier> notifier)
    : mPrevious(Notifier::install(std::move(notifier)))
{
}

ScopedNotifier::~ScopedNotifier()
{
    Notifier::install(std::move(mPrevious));
}
