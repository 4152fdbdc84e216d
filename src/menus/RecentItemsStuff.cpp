#include "menus/RecentItemsStuff.h"

#include "app/App.h"
#include "menus/MainMenuBar.h"
#include "menus/RecentItemsManager.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileCommit.h"
#include "platform/base/Guarded.h"
#include "platform/base/LineEnd.h"
#include "platform/base/UiServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace RecentItemsStuff
{

namespace
{
constexpr qint64 kRecentItemsLimit = 5;
// The list is a few paths; anything far larger is not ours and is not read into memory.
constexpr qint64 kMaximumFileSize = 16 * 1024 * 1024;

std::unique_ptr<RecentItemsManager>& theList()
{
    static std::unique_ptr<RecentItemsManager> list;
    return list;
}

void couldNotBuild()
{
    UiServices::instance().showMessage(QStringLiteral("I couldn't build the Recent Items menu."));
}

// Told once: the list is written at every change, and a folder that cannot be written stays
// so for the rest of the run.
bool& saveFailureTold()
{
    static bool told = false;
    return told;
}

// The explanation names the file and the system's reason.
void couldNotSave(const QString& path, const QString& reason)
{
    if (saveFailureTold())
        return;
    saveFailureTold() = true;
    UiServices::instance().showMessage(QStringLiteral("I couldn't save the Recent Items menu."),
        QDir::toNativeSeparators(path) + LineEnd::text() + reason);
}

void saveAfterChange()
{
    guarded("RecentItemsStuff::SaveRecentItemsStuff", [] { SaveRecentItemsStuff(); });
}
} // namespace

RecentItemsManager* RecentItems()
{
    return theList().get();
}

void InitRecentItemsStuff()
{
    if (theList())
        return;
    theList() = std::make_unique<RecentItemsManager>(FileOpenRecent());
    theList()->setLimit(kRecentItemsLimit);
    theList()->Changed = &saveAfterChange;

    const QString path = App::instance().RecentItemsFile();
    const QFileInfo info(path);
    if (!info.exists())
        return;
    QFile file(path);
    if (info.isDir() || info.size() > kMaximumFileSize || !file.open(QIODevice::ReadOnly)) {
        couldNotBuild();
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    theList()->setData(bytes);
}

void SaveRecentItemsStuff()
{
    const RecentItemsManager& list = requireObject(theList().get(), "recent items list");
    const QByteArray bytes = list.Data();
    const QString path = App::instance().RecentItemsFile();

    // Written beside the list and moved over it only when every byte is there: a full disk
    // leaves the old list as it was.
    const FileCommit::Result written = FileCommit::replaceFile(path, bytes);
    if (!written.ok) {
        couldNotSave(path, written.error);
        return;
    }
    saveFailureTold() = false;
}

void showIn(QMenu* submenu)
{
    if (!submenu)
        return;
    // Entries take their captions and enabled states whenever the submenu opens.
    QObject::connect(submenu, &QMenu::aboutToShow, submenu, [] {
        guarded("FileOpenRecent.aboutToShow", [] {
            if (RecentItems())
                RecentItems()->EnableMenus();
        });
    });
    if (theList())
        theList()->setMenu(submenu);
}

void installHooks()
{
    App::instance().setRecentItemsHooks(&InitRecentItemsStuff, &SaveRecentItemsStuff);
}

void resetForTesting()
{
    theList().reset();
    saveFailureTold() = false;
}

} // namespace RecentItemsStuff
