/*
 * Application object that turns shell and command-line file requests into document windows and
 * owns the preference store. The constructor registers it for instance(), filters the
 * application's QFileOpenEvent into OpenDocument and ties aboutToQuit to Close. Init must run
 * before Close can save recent files, because it sets the flag both recent-item methods depend on.
 * The window and recent-files behaviour come from hooks that the layers above set.
 */
#include "app/App.h"

#include "app/DocumentWindow.h"
#include "app/Language.h"
#include "app/cPrefs.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/base/UiServices.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QStandardPaths>

namespace
{
App* gApp = nullptr;
}

App::App()
{
    gApp = this;
    // Without a running QCoreApplication nothing is watched, and Close is never run on quit.
    if (QCoreApplication* application = QCoreApplication::instance()) {
        application->installEventFilter(this);
        connect(application, &QCoreApplication::aboutToQuit, this,
            [this] { guarded("App::Close", [this] { Close(); }); });
    }
}

App::~App()
{
    // Only the registered object clears the pointer, so destroying an earlier App leaves a later
    // one reachable.
    if (gApp == this)
        gApp = nullptr;
}

App& App::instance()
{
    if (!gApp) {
        // Made only when no App is registered, and lives until the program exits.
        static App fallback;
        return fallback;
    }
    return *gApp;
}

void App::applyVersionData()
{
    QCoreApplication::setApplicationName(QStringLiteral("Tolvane"));
    QCoreApplication::setApplicationVersion(shortVersion());
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
}

QDateTime App::BuildDate()
{
    // 3702619492 seconds after 1 January 1904 00:00, counted in local time, so the
    // reading is the same wall-clock moment whatever the time zone.
    return QDateTime(QDate(2021, 4, 30), QTime(9, 24, 52), Qt::LocalTime);
}

// --- events -------------------------------------------------------------------------------

void App::Open()
{
    Init();
}

void App::OpenDocument(const QString& path)
{
    const QFileInfo info(path);
    if (path.isEmpty())
        return;
    // A file named on the command line, or a recent entry whose file went: the user asked
    // for it and must learn why nothing opens. Anything else that is there but no file to
    // read (a folder, a pipe) is explained by checkFile.
    if (!info.exists() && !info.isSymLink() && !path.contains(QChar::ReplacementCharacter)) {
        // A dangling symlink or a name holding U+FFFD is not stopped here; it goes on to
        // checkFile.
        UiServices::instance().showMessage(
            Language::LoadString(Language::kFileNotFound(), { QDir::toNativeSeparators(path) }));
        return;
    }
    // Init runs again on every opened document, re-running the recent-items set-up hook each time.
    Init();
    // With no accessor set, or none answering a window, the request is dropped without a message.
    DocumentWindow* window = mWindowAccess ? mWindowAccess() : nullptr;
    if (!window)
        return;
    // A relative path is made absolute against the current directory before the window sees it.
    const QString file = info.absoluteFilePath();
    if (!window->checkFile(file))
        return;
    // Anything checkFile accepts that is neither CSV nor vCard only brings the data window
    // forward.
    if (isCSVFileName(file))
        window->openCSVFile(file);
    else if (isvCardFileName(file))
        window->openvCardFile(file);
    else
        window->showData();
}

bool App::UnhandledException(const std::exception&)
{
    return true;
}

void App::Close()
{
    // Before Init has run the flag is false, so quitting then saves nothing.
    if (RecentItemsAreSupported())
        SaveRecentItemsStuff();
}

bool App::eventFilter(QObject* watched, QEvent* event)
{
    // Only file-open events sent to the application object are taken and marked handled; an
    // exception from OpenDocument stays inside guarded.
    if (event->type() == QEvent::FileOpen && watched == QCoreApplication::instance()) {
        const QString file = static_cast<QFileOpenEvent*>(event)->file();
        guarded("App::OpenDocument", [&] { OpenDocument(file); });
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- start-up -----------------------------------------------------------------------------

void App::Init()
{
    registerLibXL();
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        gui->setQuitOnLastWindowClosed(true);
    // Set before the call below, which checks the flag once more.
    mRecentItemsSupported = true;
    if (RecentItemsAreSupported())
        InitRecentItemsStuff();
}

void App::registerLibXL() { }

void App::setRecentItemsHooks(std::function<void()> init, std::function<void()> save)
{
    mInitRecentItems = std::move(init);
    mSaveRecentItems = std::move(save);
}

void App::InitRecentItemsStuff()
{
    // Either hook may be empty; each call site checks before calling.
    if (RecentItemsAreSupported() && mInitRecentItems)
        mInitRecentItems();
}

void App::SaveRecentItemsStuff()
{
    if (mSaveRecentItems)
        mSaveRecentItems();
}

QString App::RecentItemsFile()
{
    const QString folder = AppSupportFolder(true);
    // Only an unknown base location gives a null string; a folder that could not be created still
    // yields a file path.
    if (folder.isNull())
        throw IOException(QStringLiteral("Can't locate app data folder"));
    return QDir(folder).filePath(QStringLiteral("RecentItems2"));
}

QString App::AppSupportFolder(bool create)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Can't locate app data folder");
        return {};
    }
    const QString item = QDir(base).filePath(QStringLiteral("Tolvane"));
    const QFileInfo info(item);
    // A dangling symlink counts as present, so nothing is created and the isDir check below logs
    // it.
    if (!info.exists() && !info.isSymLink()) {
        if (!create)
            return item;
        // A new account may not have its data folder (~/.local/share) yet: make it too.
        QDir().mkpath(item);
        // mkpath's result is not used; existence is checked again and a failure is only logged.
        if (!QFileInfo(item).exists())
            qDebug().noquote() << QStringLiteral("Can't create App data folder at: ")
                    + QDir::toNativeSeparators(item);
        return item;
    }
    if (!info.isDir())
        qDebug().noquote() << QStringLiteral("App data folder not a dir at: ")
                + QDir::toNativeSeparators(item);
    return item;
}

bool App::languageIsGerman()
{
    return QLocale().name().startsWith(QLatin1String("de"), Qt::CaseInsensitive);
}

cPrefs& App::Prefs()
{
    // If the constructor throws, mPrefs stays empty and the next call builds it again.
    if (!mPrefs)
        mPrefs = std::make_unique<cPrefs>(QStringLiteral("Tolvane"));
    return *mPrefs;
}

// --- export preferences -------------------------------------------------------------------

bool App::getIsSingleFileExportPreferred()
{
    return Prefs().getBooleanValue(QStringLiteral("exportToSingleFile"), true);
}

SystemInformation::evCardFormatVersion App::getPreferredExportFormat()
{
    using V = SystemInformation::evCardFormatVersion;
    const QString text
        = Prefs().getStringValue(QStringLiteral("exportFormat"), QStringLiteral("3.0"));
    // Only "2.1" and "4.0" are told apart; any other text, such as "3" or "", gives version 3.0.
    if (text == QLatin1String("2.1"))
        return V::version21;
    if (text == QLatin1String("4.0"))
        return V::version40;
    return V::version30;
}

bool App::getUserWantsCustomFieldsExportedToNotesField()
{
    return Prefs().getBooleanValue(
        QStringLiteral("UserWantsCustomFieldsExportedToNotesField"), true);
}

// --- file kinds ---------------------------------------------------------------------------

bool App::isCSVFileName(const QString& name)
{
    // The suffix is the text after the last dot, so "list.backup.CSV" counts and "list.csv.bak"
    // does not.
    return QFileInfo(name).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0;
}

bool App::isvCardFileName(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix();
    return suffix.compare(QLatin1String("vcf"), Qt::CaseInsensitive) == 0
        || suffix.compare(QLatin1String("vcard"), Qt::CaseInsensitive) == 0;
}
