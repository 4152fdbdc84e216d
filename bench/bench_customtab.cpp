// Cost of painting one 150-pixel sheet tab (front and back) and of a forced rebuild of it.
// Painting only composes the pictures the build made; the rebuild draws the caption.
#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"
#include "tabs/CustomTab.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cstdio>
#include <functional>

namespace
{

double perCall(int rounds, const std::function<void()>& body)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rounds; ++i)
        body();
    return timer.nsecsElapsed() / 1e3 / rounds;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The artwork of the source tree this program was built from.
    Picture::setResourcesFolder(
        QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../resources")));
    CustomTab tab(QStringLiteral("A sheet caption that is long enough"), nullptr, true, 1);
    tab.setWidth(150);
    const long long painted = static_cast<long long>(tab.width());
    tab.setX(30);
    PicturePtr target = Picture::create(1065, 26, 32);
    Graphics& g = target->graphics();
    constexpr int kRounds = 5000;
    const double front = perCall(kRounds, [&] { tab.paint(&g, true); });
    const double back = perCall(kRounds, [&] { tab.paint(&g, false); });
    // A caption change forces a rebuild; alternate two captions of one length class.
    int flip = 0;
    const double rebuild = perCall(kRounds / 5, [&] {
        tab.setCaption(flip++ % 2 ? QStringLiteral("Caption one") : QStringLiteral("Caption two"));
    });
    std::printf("tab %lld px: paint front %.1f us, paint back %.1f us, forced rebuild %.1f us\n",
        painted, front, back, rebuild);
    return 0;
}
