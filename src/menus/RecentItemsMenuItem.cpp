/*
 * Implements a recent-file menu action that stores one cleaned absolute path and re-checks it
 * through resolve whenever File is asked. EnableMenu uses that result to refresh the caption and
 * enabled state, and Action uses it to open the file. The triggered signal reaches Action only
 * through guarded.
 */
#include "menus/RecentItemsMenuItem.h"

#include "app/App.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"

#include <QDir>
#include <QFileInfo>

RecentItemsMenuItem::RecentItemsMenuItem(const QString& file, QObject* parent)
    : QAction(parent)
{
    if (file.isEmpty())
        throw NilObjectException(QStringLiteral("Nil file for a recent item"));
    // The path is made absolute here, against the current folder of this moment, so a later change
    // of folder does not alter which file the entry names.
    mAlias = referenceText(file);
    connect(this, &QAction::triggered, this,
        [this] { guarded("RecentItemsMenuItem.Action", [this] { Action(); }); });
}

RecentItemsMenuItem::~RecentItemsMenuItem() = default;

QString RecentItemsMenuItem::referenceText(const QString& file)
{
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath());
}

std::optional<QString> RecentItemsMenuItem::resolve(const QString& text)
{
    // Example: "docs/a.txt" is relative and gives none; "/tmp/x/../a.txt" cleans to "/tmp/a.txt"
    // and resolves while /tmp exists.
    if (text.isEmpty() || text.contains(QChar(u'\0')) || QDir::isRelativePath(text))
        return std::nullopt;
    const QString path = QDir::cleanPath(text);
    if (!QFileInfo(path).absoluteDir().exists())
        return std::nullopt;
    return path;
}

std::optional<QString> RecentItemsMenuItem::File() const
{
    return resolve(mAlias);
}

void RecentItemsMenuItem::EnableMenu()
{
    const auto file = File();
    if (!file) {
        setEnabled(false);
        return;
    }
    // A file name is shown as it is: an ampersand in it is no mnemonic.
    QString caption = QFileInfo(*file).fileName();
    caption.replace(QLatin1Char('&'), QLatin1String("&&"));
    setText(caption);
    setEnabled(true);
}

bool RecentItemsMenuItem::Action()
{
    const auto file = File();
    if (file)
        App::instance().OpenDocument(*file);
    return false;
}
