#include "tabs/CustomTabPanelTabs.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/PagePanel.h"
#include "tabs/CustomTabGlobalsImg.h"
#include "tabs/TabArtwork.h"
#include "tabs/graphicsStuff.h"

#include <QElapsedTimer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>

namespace
{

CustomTabPanelTabs::TickSource*& installedTicks()
{
    static CustomTabPanelTabs::TickSource* source = nullptr;
    return source;
}

} // namespace

CustomTabPanelTabs::TickSource::~TickSource() = default;

qint64 CustomTabPanelTabs::TickSource::ticks()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed() * 60 / 1000;
}

void CustomTabPanelTabs::TickSource::waitUntil(qint64 tick)
{
    while (ticks() < tick)
        QThread::msleep(2);
}

void CustomTabPanelTabs::setTickSource(TickSource* source)
{
    installedTicks() = source;
}

CustomTabPanelTabs::TickSource& CustomTabPanelTabs::tickSource()
{
    static TickSource real;
    return installedTicks() ? *installedTicks() : real;
}

CustomTabPanelTabs::CustomTabPanelTabs(QWidget* parent)
    : QWidget(parent)
{
}

CustomTabPanelTabs::~CustomTabPanelTabs() = default;
