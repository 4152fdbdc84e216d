// Cost of painting one 150-pixel sheet tab (front and back) and of a forced rebuild of it, 5,000
// times each. Painting only composes the pictures the build made; the rebuild draws the caption.
#include "BenchHarness.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"
#include "tabs/CustomTab.h"

namespace
{

struct Scene {
    CustomTab tab { QStringLiteral("A sheet caption that is long enough"), nullptr, true, 1 };
    PicturePtr target = Picture::create(1065, 26, 32);

    Scene()
    {
        tab.setWidth(150);
        tab.setX(30);
    }
};

bench::Prepared calls(int count, std::function<void(Scene&, int)> call)
{
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_BENCH_RESOURCES));
    auto scene = std::make_shared<Scene>();
    bench::Prepared p;
    p.items = count;
    p.round = [scene, count, call] {
        for (int i = 0; i < count; ++i)
            call(*scene, i);
    };
    p.after = [scene] { return QStringLiteral("tab %1 px").arg(scene->tab.width()); };
    return p;
}

bench::Case tabCase(const char* key, const char* title, std::function<void(Scene&, int)> call)
{
    return {
        .key = key,
        .title = title,
        .unit = "calls",
        .sizes = { 5000 },
        .prepare = [call](int count, const QString&) { return calls(count, call); },
    };
}

} // namespace

int main(int argc, char** argv)
{
    return bench::main(argc, argv,
        bench::Program { .widgets = true,
            .cases = {
                tabCase("tab-paint-front", "a front tab painted",
                    [](Scene& s, int) { s.tab.paint(&s.target->graphics(), true); }),
                tabCase("tab-paint-back", "a back tab painted",
                    [](Scene& s, int) { s.tab.paint(&s.target->graphics(), false); }),
                // Two captions of one length class, so every call rebuilds.
                tabCase("tab-rebuild", "a caption change forcing a rebuild",
                    [](Scene& s, int i) {
                        s.tab.setCaption(
                            i % 2 ? QStringLiteral("Caption one") : QStringLiteral("Caption two"));
                    }),
            } });
}
