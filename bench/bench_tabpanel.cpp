// Cost of the sheet tab bar at workbook size: 300 tabs with close boxes appended to a shown
// 1065-pixel bar hanging below its separator (facing 1), then all removed but the first. Every
// append and removal lays the bar out and repaints it at once.
#include "platform/ui/PagePanel.h"
#include "platform/ui/Picture.h"
#include "tabs/CustomTabPanelTabs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The artwork of the source tree this program was built from.
    Picture::setResourcesFolder(
        QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../resources")));
    QWidget window;
    window.resize(1105, 600);
    auto* panel = new PagePanel(&window);
    panel->setGeometry(20, 20, 1065, 486);
    panel->setPageCount(1);
    auto* bar = new CustomTabPanelTabs(&window);
    bar->setFacing(1);
    bar->setGeometry(20, 505, 1065, 26);
    bar->EnableTabReordering = false;
    bar->Open = [&] { bar->attachPanel(panel); };
    window.show();
    QApplication::setActiveWindow(&window);
    QCoreApplication::processEvents();

    constexpr int kTabs = 300;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kTabs; ++i)
        bar->appendTab(QStringLiteral("Sheet %1").arg(i + 1), true);
    const double appendUs = timer.nsecsElapsed() / 1e3 / kTabs;
    const double appendTotal = timer.nsecsElapsed() / 1e6;

    timer.restart();
    bar->removeAllTabsButFirst();
    const double removeUs = timer.nsecsElapsed() / 1e3 / (kTabs - 1);
    const double removeTotal = timer.nsecsElapsed() / 1e6;

    std::printf("tab bar, %d tabs: append %.1f us each (%.0f ms), removal %.1f us each (%.0f ms), "
                "%lld tab and %d pages left\n",
        kTabs, appendUs, appendTotal, removeUs, removeTotal,
        static_cast<long long>(bar->tabCount()), panel->PageCount());
    return 0;
}
