// The sheet tab bar at workbook size: 30 and 300 tabs with close boxes appended to a shown
// 1065-pixel bar hanging below its separator (facing 1), and all of them removed but the first.
// Every append and removal lays the bar out and repaints it at once.
#include "BenchHarness.h"
#include "platform/ui/PagePanel.h"
#include "platform/ui/Picture.h"
#include "tabs/CustomTabPanelTabs.h"

#include <QWidget>

namespace
{

struct Scene {
    QWidget window;
    // Both are children of window, which is declared first, so Qt deletes them when window goes.
    PagePanel* panel = new PagePanel(&window);
    CustomTabPanelTabs* bar = new CustomTabPanelTabs(&window);

    Scene()
    {
        // Picture is pointed at the bench resources before any tab is drawn.
        Picture::setResourcesFolder(QStringLiteral(TOLVANE_BENCH_RESOURCES));
        window.resize(1105, 600);
        panel->setGeometry(20, 20, 1065, 486);
        panel->setPageCount(1);
        bar->setFacing(1);
        bar->setGeometry(20, 505, 1065, 26);
        bar->EnableTabReordering = false;
        // These are plain pointer copies for the hook below; window owns both objects for the
        // Scene's whole life.
        CustomTabPanelTabs* tabs = bar;
        PagePanel* pages = panel;
        // When the bar calls Open, it attaches this panel to itself.
        bar->Open = [tabs, pages] { tabs->attachPanel(pages); };
        window.show();
        QApplication::setActiveWindow(&window);
        // The window is shown, activated and laid out before the first round.
        QCoreApplication::processEvents();
    }

    void append(int tabs)
    {
        for (int i = 0; i < tabs; ++i)
            bar->appendTab(QStringLiteral("Sheet %1").arg(i + 1), true);
    }

    QString describe() const
    {
        // The tab count is cast to long long so it meets a matching arg overload.
        return QStringLiteral("%1 tabs, %2 pages")
            .arg(static_cast<long long>(bar->tabCount()))
            .arg(panel->PageCount());
    }
};

// The round appends the tabs, and the after step reads the counts and then removes all but the
// first, so each round starts from the same bar.
bench::Prepared appendTabs(int tabs, const QString&)
{
    auto scene = std::make_shared<Scene>();
    bench::Prepared p;
    p.items = tabs;
    p.round = [scene, tabs] { scene->append(tabs); };
    p.after = [scene] {
        const QString text = scene->describe();
        scene->bar->removeAllTabsButFirst();
        return text;
    };
    return p;
}

// The mirror of appendTabs: setup appends the tabs once, the round removes them and the after step
// appends them again.
bench::Prepared removeTabs(int tabs, const QString&)
{
    auto scene = std::make_shared<Scene>();
    scene->append(tabs);
    bench::Prepared p;
    p.items = tabs;
    p.round = [scene] { scene->bar->removeAllTabsButFirst(); };
    p.after = [scene, tabs] {
        const QString text = scene->describe();
        scene->append(tabs);
        return text;
    };
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    // Both cases run at 30 and 300 tabs.
    return bench::main(argc, argv,
        bench::Program { .widgets = true,
            .cases = {
                {
                    .key = "tabbar-append",
                    .title = "sheet tabs with close boxes appended to a shown bar",
                    .unit = "tabs",
                    .sizes = { 30, 300 },
                    .prepare = appendTabs,
                },
                {
                    .key = "tabbar-remove",
                    .title = "all sheet tabs but the first removed",
                    .unit = "tabs",
                    .sizes = { 30, 300 },
                    .prepare = removeTabs,
                },
            } });
}
