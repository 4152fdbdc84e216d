/*
 * Builds the program's menu bar and lets the rest of the program find its parts again by name. A
 * single shared pointer holds the bar; it is created on first request, and the four builder
 * methods run in a fixed order to fill it with named menus, items and separators. The objectName
 * given to each part is its lookup key and is compared ignoring letter case. Building uses the
 * bar's top-level menus only, while findItem and findMenu search at any depth. Cut, Copy and Paste
 * are bound here to whichever text entry has the focus, and the free accessors at the end reach
 * the current bar without ever creating one.
 */
#include "menus/MainMenuBar.h"

#include "app/Language.h"
#include "menus/MenuCaption.h"
#include "menus/RecentItemsStuff.h"
#include "platform/base/Exceptions.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace
{
// A QPointer clears itself when the owner deletes the bar, so instance() then builds a new one and
// current() answers null instead of a dangling pointer.
QPointer<MainMenuBar>& theBar()
{
    static QPointer<MainMenuBar> bar;
    return bar;
}

bool sameName(const QObject* object, const QString& name)
{
    return object->objectName().compare(name, Qt::CaseInsensitive) == 0;
}
} // namespace

MainMenuBar::MainMenuBar()
{
    // The call order is the menus' left-to-right order on the bar. bindClipboardCommands must
    // follow Untitled1, since it looks up EditCut, EditCopy and EditPaste, which exist only once
    // the Edit menu is built.
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    bindClipboardCommands();
}

MainMenuBar::~MainMenuBar() = default;

MainMenuBar* MainMenuBar::instance()
{
    if (!theBar())
        theBar() = new MainMenuBar();
    return theBar();
}

MainMenuBar* MainMenuBar::current()
{
    return theBar();
}

QMenu* MainMenuBar::appendMenu(const QString& name, const QString& caption)
{
    // Parented to the bar, which is what lets findChildren find it later. Giving menuAction() the
    // same name makes the menu findable through findItem as well.
    auto* menu = new QMenu(MenuCaption::forAction(caption), this);
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    addMenu(menu);
    return menu;
}

QMenu* MainMenuBar::menuNamed(const QString& name) const
{
    // Direct children only, so a submenu such as FileOpenRecent, whose parent is the File menu, is
    // never matched here. A missing menu throws rather than returning null, so a builder cannot go
    // on adding items to nothing.
    const QList<QMenu*> menus = findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly);
    for (QMenu* menu : menus) {
        if (sameName(menu, name))
            return menu;
    }
    throw NilObjectException(QStringLiteral("Nil menu %1").arg(name));
}

QAction* MainMenuBar::appendItem(
    QMenu* parent, const QString& name, const QString& caption, const QString& shortcut)
{
    auto* action = new QAction(MenuCaption::forAction(caption), parent);
    action->setObjectName(name);
    // NoRole keeps the platform from moving items into the application menu because of how their
    // text reads. Only the About and Quit items, which are given their roles explicitly, are
    // moved.
    action->setMenuRole(QAction::NoRole);
    if (!shortcut.isEmpty())
        action->setShortcut(QKeySequence::fromString(shortcut, QKeySequence::PortableText));
    parent->addAction(action);
    return action;
}

QAction* MainMenuBar::appendSeparator(QMenu* parent, const QString& name)
{
    // Separators are named actions, so findItem can reach them like any other item.
    auto* action = new QAction(parent);
    action->setObjectName(name);
    action->setSeparator(true);
    parent->addAction(action);
    return action;
}

void MainMenuBar::Untitled0()
{
    appendMenu(QStringLiteral("FileMenu"), QStringLiteral("&File"));
    QMenu* file = menuNamed(QStringLiteral("FileMenu"));
    appendItem(file, QStringLiteral("AboutItem"), Language::kAboutTolvane())
        ->setMenuRole(QAction::AboutRole);
    appendSeparator(file, QStringLiteral("UntitledSeparator"));
    appendItem(file, QStringLiteral("MI_Open"), Language::kOpen(), QStringLiteral("Ctrl+o"));

    // Built by hand because appendMenu always adds to the bar. Its parent is the File menu, so
    // menuNamed cannot find it and only findMenu can.
    auto* recent = new QMenu(MenuCaption::forAction(Language::kOpenRecent()), file);
    recent->setObjectName(QStringLiteral("FileOpenRecent"));
    recent->menuAction()->setObjectName(QStringLiteral("FileOpenRecent"));
    file->addMenu(recent);
    // The separator and the Clear item go in first; the recent entries are later inserted above
    // them at the top of the submenu.
    appendSeparator(recent, QStringLiteral("UntitledItem1"));
    appendItem(recent, QStringLiteral("MI_clearRecentItems"), Language::kClear());
    RecentItemsStuff::showIn(recent);

    QAction* quit = appendItem(file, QStringLiteral("FileQuit"), QStringLiteral("&Quit"));
    quit->setMenuRole(QAction::QuitRole);
    // Quitting through the application runs its normal close handling (the recent files
    // are saved there).
    connect(quit, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

void MainMenuBar::Untitled1()
{
    appendMenu(QStringLiteral("EditMenu"), QStringLiteral("&Edit"));
    QMenu* edit = menuNamed(QStringLiteral("EditMenu"));
    appendItem(edit, QStringLiteral("EditUndo"), QStringLiteral("&Undo"), QStringLiteral("Ctrl+Z"));
    appendItem(edit, QStringLiteral("MI_Redo"), Language::kRedo(), QStringLiteral("Ctrl+Shift+Z"));
    appendSeparator(edit, QStringLiteral("EditSeparator1"));
    appendItem(edit, QStringLiteral("EditCut"), QStringLiteral("Cu&t"), QStringLiteral("Ctrl+X"));
    appendItem(edit, QStringLiteral("EditCopy"), QStringLiteral("&Copy"), QStringLiteral("Ctrl+C"));
    appendItem(
        edit, QStringLiteral("EditPaste"), QStringLiteral("&Paste"), QStringLiteral("Ctrl+V"));
    appendSeparator(edit, QStringLiteral("UntitledSeparator1"));
    appendItem(edit, QStringLiteral("EditDeleteRows"), Language::kDeleteRow(),
        QStringLiteral("Ctrl+backspace"));
    appendItem(edit, QStringLiteral("EditSearchAndReplace"), Language::kSearchAndReplace(),
        QStringLiteral("Ctrl+F"));
    appendItem(edit, QStringLiteral("EditScreenShot"), QStringLiteral("ScreenShot"),
        QStringLiteral("Ctrl+Shift+S"));
}

void MainMenuBar::Untitled2()
{
    appendMenu(QStringLiteral("languagekHelpMenu"), Language::kHelp());
    QMenu* help = menuNamed(QStringLiteral("languagekHelpMenu"));
    appendItem(help, QStringLiteral("MI_EMailtoSupport"), Language::kEMailToSupport());
    appendItem(help, QStringLiteral("MI_WebSite"), Language::kWebsite());
}

void MainMenuBar::Untitled3()
{
    appendMenu(QStringLiteral("Menu"), Language::kExport());
    QMenu* exportMenu = menuNamed(QStringLiteral("Menu"));
    appendItem(exportMenu, QStringLiteral("MI_ExportTovCard"), Language::kExportToVCard(),
        QStringLiteral("Ctrl+Shift+V"));
    appendItem(exportMenu, QStringLiteral("MI_ExportToExcel"), Language::kExportToExcel(),
        QStringLiteral("Ctrl+Shift+E"));
    appendItem(exportMenu, QStringLiteral("MI_ExportToOutlook"), Language::kExportToOutlook(),
        QStringLiteral("Ctrl+Shift+O"));
}

// Only these three widget kinds count. Any other focused widget yields null, and Cut, Copy and
// Paste then do nothing.
QWidget* MainMenuBar::focusedTextEntry()
{
    QWidget* focus = QApplication::focusWidget();
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus)
        || qobject_cast<QPlainTextEdit*>(focus))
        return focus;
    return nullptr;
}

namespace
{
// Runs the clipboard command on whichever kind of text entry has the focus.
template <typename Command> void onFocusedTextEntry(Command command)
{
    // The three types share no base class that declares cut, copy and paste, so the generic
    // command is instantiated once for each concrete type.
    QWidget* focus = MainMenuBar::focusedTextEntry();
    if (auto* line = qobject_cast<QLineEdit*>(focus))
        command(line);
    else if (auto* text = qobject_cast<QTextEdit*>(focus))
        command(text);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus))
        command(plain);
}
} // namespace

// The clipboard items have no handler of the program's: like the platform's own, they act
// on the focused text entry.
void MainMenuBar::bindClipboardCommands()
{
    // findItem answers null if no item of that name exists yet, which is why this runs only after
    // the Edit menu is built.
    connect(findItem(QStringLiteral("EditCut")), &QAction::triggered, this,
        [] { onFocusedTextEntry([](auto* entry) { entry->cut(); }); });
    connect(findItem(QStringLiteral("EditCopy")), &QAction::triggered, this,
        [] { onFocusedTextEntry([](auto* entry) { entry->copy(); }); });
    connect(findItem(QStringLiteral("EditPaste")), &QAction::triggered, this,
        [] { onFocusedTextEntry([](auto* entry) { entry->paste(); }); });
}

QAction* MainMenuBar::findItem(const QString& name) const
{
    // findChildren searches recursively, so items inside submenus are found too. If two names
    // differ only in case, the first one in findChildren's order wins.
    const QList<QAction*> actions = findChildren<QAction*>();
    for (QAction* action : actions) {
        if (sameName(action, name))
            return action;
    }
    return nullptr;
}

QMenu* MainMenuBar::findMenu(const QString& name) const
{
    const QList<QMenu*> menus = findChildren<QMenu*>();
    for (QMenu* menu : menus) {
        if (sameName(menu, name))
            return menu;
    }
    return nullptr;
}

namespace
{
MainMenuBar& requireBar()
{
    // Raises the nil-object error when no bar exists. current() never creates a bar, so these
    // accessors never build one either.
    return requireObject(MainMenuBar::current(), "menu bar");
}
} // namespace

QMenu* FileOpenRecent()
{
    return requireBar().findMenu(QStringLiteral("FileOpenRecent"));
}

QAction* EditCut()
{
    return requireBar().findItem(QStringLiteral("EditCut"));
}

QAction* EditCopy()
{
    return requireBar().findItem(QStringLiteral("EditCopy"));
}

QAction* EditPaste()
{
    return requireBar().findItem(QStringLiteral("EditPaste"));
}
