#pragma once

// Shared by the tab bar tests: a host window with a bar and a page panel, an event log, a fake
// tick clock and pixel helpers.
#include "platform/ui/Graphics.h"
#include "platform/ui/PagePanel.h"
#include "tabs/CustomTabPanelTabs.h"
#include "tabs/TabArtwork.h"

#include "PixelTolerance.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <memory>

namespace TabPanelTest
{

class FakeTicks : public CustomTabPanelTabs::TickSource
{
public:
    qint64 ticks() override { return now; }
    void waitUntil(qint64 tick) override
    {
        if (now < tick)
            now = tick; // advances instead of sleeping
    }
    qint64 now = 1000;
};

// Counts paints and notes the fake tick of each.
class CountingBar : public CustomTabPanelTabs
{
public:
    using CustomTabPanelTabs::CustomTabPanelTabs;
    int paints = 0;
    QList<qint64> paintTicks;
    FakeTicks* clock = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        if (clock)
            paintTicks.append(clock->now);
        CustomTabPanelTabs::paintEvent(event);
    }
};

struct Host {
    explicit Host(int barWidth = 600, qint64 facing = 1, bool withPanel = true, bool show = true)
    {
        window.resize(barWidth + 40, 200);
        if (withPanel) {
            panel = new PagePanel(&window);
            panel->setGeometry(0, 0, barWidth, 100);
            panel->setPageCount(1);
            panel->Page(0)->setObjectName(QStringLiteral("page-0"));
        }
        bar = new CountingBar(&window);
        bar->setFacing(facing);
        bar->move(0, 100);
        bar->resize(barWidth, bar->height());
        bar->Open = [this] {
            log << QStringLiteral("Open");
            if (panel)
                bar->attachPanel(panel);
        };
        bar->TabChanged = [this](qint64 i) { log << QStringLiteral("TabChanged %1").arg(i); };
        bar->TabRemoved = [this](qint64 i) { log << QStringLiteral("TabRemoved %1").arg(i); };
        bar->CancelRemoveTab = [this](qint64 i) {
            log << QStringLiteral("CancelRemoveTab %1").arg(i);
            return veto;
        };
        bar->PanelPageAdded = [this](PagePanel* p, qint64 v) {
            log << QStringLiteral("PanelPageAdded %1").arg(v);
            // Name the new page after the tab that asked for it.
            p->Page(p->PageCount() - 1)->setObjectName(QStringLiteral("page-%1").arg(v));
        };
        if (show) {
            window.show();
            window.activateWindow();
            QApplication::setActiveWindow(&window);
            (void)QTest::qWaitForWindowActive(&window);
        }
    }

    // Appends count tabs "Sheet k" (with close boxes) and empties the log.
    void appendSheets(
        int count, bool closeBox = true, const QString& stem = QStringLiteral("Sheet "))
    {
        for (int k = 0; k < count; ++k)
            bar->appendTab(stem + QString::number(bar->tabCount()), closeBox);
        log.clear();
    }

    QImage image() { return bar->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    QWidget window;
    PagePanel* panel = nullptr;
    CountingBar* bar = nullptr;
    QStringList log;
    bool veto = false;
};

inline void sendMouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButtons buttons,
    Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent event(
        type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
inline void press(QWidget* w, QPoint p)
{
    sendMouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton);
}
inline void drag(QWidget* w, QPoint p)
{
    sendMouse(w, QEvent::MouseMove, p, Qt::LeftButton, Qt::NoButton);
}
inline void hover(QWidget* w, QPoint p)
{
    sendMouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
}
inline void release(QWidget* w, QPoint p)
{
    sendMouse(w, QEvent::MouseButtonRelease, p, Qt::NoButton);
}

inline QRgb rgbAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFu;
}

// c mixed with s at 119/255, as a 0x888888 mask shows it.
inline QRgb mixed(QRgb c, QRgb s)
{
    const auto channel = [](int a, int b) { return (a * 136 + b * 119) / 255; };
    return qRgb(channel(qRed(c), qRed(s)), channel(qGreen(c), qGreen(s)),
               channel(qBlue(c), qBlue(s)))
        & 0xFFFFFFu;
}

// A point in the middle of a tab's body, left of its close box.
inline QPoint bodyOf(const CustomTab& tab)
{
    return QPoint(static_cast<int>(tab.x() + 16), static_cast<int>(tab.y() + tab.height() / 2));
}

inline QPoint closeBoxOf(const CustomTab& tab)
{
    const LittleMiscButtonPtr& box = tab.closeBoxButton();
    return QPoint(static_cast<int>(tab.x() + box->x + box->width() / 2),
        static_cast<int>(tab.y() + box->y + box->height() / 2));
}

} // namespace TabPanelTest
