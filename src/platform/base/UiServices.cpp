/*
 * Holds the one UiServices in use and swaps it. A headless default logs each message to the debug
 * log, answers every question as cancelled or empty, and reports no Escape and no modifiers.
 * install puts new services in a single static slot and hands back the ones it replaces.
 * ScopedUiServices pairs two installs, so the previous services return when it goes out of scope.
 */
#include "UiServices.h"

#include <QDebug>

namespace
{

// Used until the program installs its own: nothing is shown, every question is cancelled.
class HeadlessUiServices final : public UiServices
{
public:
    void showMessage(const QString& text, const QString& explanation, MessageIcon) override
    {
        qDebug().noquote() << "Message:" << text << explanation;
    }
    QAbstractButton* runMessageBox(QMessageBox*) override { return nullptr; }
    int runDialog(QDialog*) override { return 0; }
    QString popupMenu(QMenu*, const QPoint&) override { return {}; }
    QStringList chooseFilesToOpen(const QString&, const QString&, bool) override { return {}; }
    QString chooseSaveFile(const QString&, const QString&, const QString&) override { return {}; }
    QString chooseFolder(const QString&, const QString&, const QString&, const QString&) override
    {
        return {};
    }
    bool openUrl(const QUrl&) override { return false; }
    bool escapePressed() override { return false; }
    Qt::KeyboardModifiers keyboardModifiers() override { return Qt::NoModifier; }
};

// Made on first use, so instance() finds services even before the program installs any.
std::unique_ptr<UiServices>& current()
{
    static std::unique_ptr<UiServices> services = std::make_unique<HeadlessUiServices>();
    return services;
}

} // namespace

UiServices::~UiServices() = default;

UiServices& UiServices::instance()
{
    return *current();
}

std::unique_ptr<UiServices> UiServices::install(std::unique_ptr<UiServices> services)
{
    // A null argument would leave instance() nothing to dereference, so the headless default takes
    // its place.
    if (!services)
        services = std::make_unique<HeadlessUiServices>();
    std::unique_ptr<UiServices> previous = std::move(current());
    current() = std::move(services);
    return previous;
}

ScopedUiServices::ScopedUiServices(std::unique_ptr<UiServices> services)
    : mPrevious(UiServices::install(std::move(services)))
{
}

ScopedUiServices::~ScopedUiServices()
{
    UiServices::install(std::move(mPrevious));
}
