#include "menus/RecentItemsStuff.h"

#include "app/App.h"
#include "menus/MainMenuBar.h"
#include "menus/RecentItemsManager.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/base/UiServices.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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

void couldNotSave()
{
    if (saveFailureTold())
        return;
    saveFailureTold() = true;
    UiServices::instance().showMessage(QStringLiteral("I couldn't save the Recent Items menu."));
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

    // QSaveFile writes beside the target and renames over it only when everything was
    // written; on failure it removes its temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        couldNotSave();
        return;
    }
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        file.commit();
        couldNotSave();
        return;
    }
    if (!file.commit()) {
        couldNotSave();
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
