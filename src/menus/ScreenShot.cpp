/*
 * Moves the window onto a fixed screen rectangle and captures that rectangle, falling back to the
 * window's own rendering. It then writes the picture as a numbered PNG on the Desktop. A
 * process-wide counter in counter() carries the numbering from call to call; take advances it and
 * resetCounterForTesting returns it to zero.
 */
#include "menus/ScreenShot.h"

#include "platform/base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QStandardPaths>
#include <QWidget>

namespace ScreenShot
{

namespace
{
qint64& counter()
{
    static qint64 value = 0;
    return value;
}

const QRect kShotArea(100, 100, 1280, 800);
} // namespace

QString take(QWidget* window)
{
    requireObject(window, "window");
    // Zero marks a fresh run: the counter jumps to 100, and the increment below makes the first
    // file 101.
    if (counter() == 0)
        counter() = 100;
    ++counter();
    window->setGeometry(kShotArea);

    QPixmap picture;
    if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        picture = screen->grabWindow(
            0, kShotArea.x(), kShotArea.y(), kShotArea.width(), kShotArea.height());
    // Platforms that cannot read the screen (offscreen, some Wayland sessions) give nothing:
    // the window's own rendering stands in.
    if (picture.isNull() || picture.size() != kShotArea.size())
        picture = window->grab();
    if (picture.isNull())
        throw NilObjectException(QStringLiteral("Nil screenshot picture"));

    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    if (desktop.isEmpty() || !QDir().mkpath(desktop))
        throw NilObjectException(QStringLiteral("Nil Desktop folder"));
    QString path = QDir(desktop).filePath(QString::number(counter()) + QStringLiteral(".png"));
    // Example: with 101.png and 102.png present, the counter climbs to 103, and later calls
    // continue from there.
    while (QFile::exists(path)) {
        ++counter();
        path = QDir(desktop).filePath(QString::number(counter()) + QStringLiteral(".png"));
    }
    if (!picture.save(path, "PNG"))
        throw IOException(
            QStringLiteral("Can't save the screenshot at: ") + QDir::toNativeSeparators(path));
    return path;
}

void resetCounterForTesting()
{
    counter() = 0;
}

} // namespace ScreenShot
