/*
 * Drives CustomTab and its LittleMiscButton close box with pointer events and paints, checking
 * answers, hover, press and closing state, and the drawn pixels. pointerSequences replays scripted
 * step strings: each step moves, presses, drags or releases at the close box, the tab body or far
 * away, or else hides, disables or removes the box, and the T/F answers are collected and
 * compared. The button tests build a lone 16x16 button whose three masks pick which parts of its
 * face show at rest, hovered and pressed. Paint checks compare against the tab's own face with the
 * expected shades mixed in, within the tolerance from PixelTolerance.h.
 */
#include "platform/base/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "tabs/CustomTab.h"
#include "tabs/LittleMiscButton.h"
#include "tabs/TabArtwork.h"

#include "PixelTolerance.h"

#include <QtTest>

#include <cmath>

namespace
{

// RGB only; alpha is dropped so painted and expected colours compare directly.
QRgb rgbAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFu;
}

PicturePtr solid(int w, int h, QRgb colour)
{
    PicturePtr p = Picture::create(w, h, 32);
    p->image().fill(colour);
    return p;
}

// c mixed with s at 119/255, as a 0x888888 mask shows a shade.
QRgb mixed(QRgb c, QRgb s)
{
    // Integer mix per channel, 136 parts of c and 119 of s over 255, truncated: a channel of 255
    // under black gives 255 x 136 / 255 = 136.
    const auto channel = [](int a, int b) { return (a * 136 + b * 119) / 255; };
    return qRgb(channel(qRed(c), qRed(s)), channel(qGreen(c), qGreen(s)),
               channel(qBlue(c), qBlue(s)))
        & 0xFFFFFFu;
}

// Bar position for the pointer tests; events come in bar coordinates, so every hit depends on this
// offset.
constexpr qint64 kTabX = 100;
constexpr qint64 kTabY = 20;

// A bar point for a step target: B the close box's centre, T the tab body, O far away.
QPoint pointFor(const CustomTab& tab, QChar target, const LittleMiscButtonPtr& box)
{
    // B adds the box's own offset inside the tab; T is 15 right and 10 down from the tab's corner;
    // any other letter gives a point outside every tab.
    switch (target.unicode()) {
    case 'B':
        return QPoint(static_cast<int>(tab.x() + box->x + box->width() / 2),
            static_cast<int>(tab.y() + box->y + box->height() / 2));
    case 'T':
        return QPoint(static_cast<int>(tab.x() + 15), static_cast<int>(tab.y() + 10));
    default:
        return QPoint(-50, -50);
    }
}

} // namespace

class tst_CustomTabInteraction : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hitEdges_data();
    void hitEdges();
    void pointerSequences_data();
    void pointerSequences();
    void buttonHit_data();
    void buttonHit();
    void buttonStates();
    void hiddenButton();
    void buttonPaint();
    void paintShades_data();
    void paintShades();
    void invisibleTabPaintsNothing();
    void closeBoxIsNeverShaded();
    void separatorPiece_data();
    void separatorPiece();
};

void tst_CustomTabInteraction::initTestCase()
{
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    QVERIFY(tabBackground());
}

void tst_CustomTabInteraction::hitEdges_data()
{
    // The point is (x + dx [+ width], y + dy [+ height]).
    QTest::addColumn<int>("dx");
    QTest::addColumn<bool>("plusWidth");
    QTest::addColumn<int>("dy");
    QTest::addColumn<bool>("plusHeight");
    QTest::addColumn<bool>("hit");
    // Hits include the right and bottom edges: x + width and y + height are still inside, one
    // pixel further is not.
    QTest::addRow("top-left") << 0 << false << 0 << false << true;
    QTest::addRow("left-of") << -1 << false << 0 << false << false;
    QTest::addRow("above") << 0 << false << -1 << false << false;
    QTest::addRow("right-edge") << 0 << true << 0 << false << true;
    QTest::addRow("beyond-right") << 1 << true << 0 << false << false;
    QTest::addRow("bottom-edge") << 0 << false << 0 << true << true;
    QTest::addRow("below") << 0 << false << 1 << true << false;
    QTest::addRow("bottom-right") << 0 << true << 0 << true << true;
}

void tst_CustomTabInteraction::hitEdges()
{
    QFETCH(int, dx);
    QFETCH(bool, plusWidth);
    QFETCH(int, dy);
    QFETCH(bool, plusHeight);
    QFETCH(bool, hit);
    CustomTab tab(QStringLiteral("Sheet1"), nullptr, false, 1);
    tab.setX(kTabX);
    tab.setY(kTabY);
    const qint64 px = kTabX + dx + (plusWidth ? tab.width() : 0);
    const qint64 py = kTabY + dy + (plusHeight ? tab.height() : 0);
    // Release answers the same as press at each point.
    QCOMPARE(tab.mouseDown(px, py), hit);
    QCOMPARE(tab.mouseUp(px, py), hit);
}

void tst_CustomTabInteraction::pointerSequences_data()
{
    // Steps: m/d/g/u (move, press, drag, release) followed by B (close box), T (body) or O (off);
    // "hide", "disable", "nobox" change the tab. results holds one T/F per pointer step.
    QTest::addColumn<bool>("closeBox");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("results");
    QTest::addColumn<bool>("closing");
    QTest::addColumn<bool>("mouseHit");
    QTest::addRow("body-click") << true << "dT uT"
                                << "TT" << false << false;
    // A drag that stays on the body leaves isMouseHit set, since no release followed.
    QTest::addRow("body-drag-shade-on") << true << "dT gT"
                                        << "TT" << false << true;
    // Dragging off the body answers F and back on answers T; a release off the tab answers F and
    // clears the hit.
    QTest::addRow("body-drag-off-back-off") << true << "dT gO gT uO"
                                            << "TFTF" << false << false;
    QTest::addRow("body-press-release-box") << true << "dT gB uB"
                                            << "TTT" << false << false;
    QTest::addRow("hover-press-release-box") << true << "mB dB uB"
                                             << "TTT" << false << false;
    // Pressing the box with no hover first answers T, but the release answers F.
    QTest::addRow("box-without-move") << true << "dB uB"
                                      << "TF" << false << false;
    QTest::addRow("box-drag-off-release-off") << true << "mB dB gO uO"
                                              << "TTTF" << false << false;
    QTest::addRow("box-off-and-back") << true << "mB dB gO gB uB"
                                      << "TTTTT" << false << false;
    // With the box pressed and dragged within it and no release, isClosing is true.
    QTest::addRow("box-drag-within") << true << "mB dB gB"
                                     << "TTF" << true << false;
    QTest::addRow("hidden-body") << true << "hide dT gT uT"
                                 << "FFF" << false << false;
    // Hiding makes press and move answer F, yet a release on the box that was hovered before
    // hiding answers T.
    QTest::addRow("hidden-box-hovered") << true << "mB hide dB mO uB"
                                        << "TTFT" << false << false;
    // Disabled: the hover answers F, the press T and the release F.
    QTest::addRow("disabled-box-unhovered") << true << "disable mB dB uB"
                                            << "FTF" << false << false;
    QTest::addRow("disabled-body") << true << "disable dT uT"
                                   << "FF" << false << false;
    // Without a box, a move over the body answers F.
    QTest::addRow("no-box-move") << false << "mT dT uT"
                                 << "FTT" << false << false;
    // Removing the box between press and release leaves isClosing set, and the release still
    // answers T.
    QTest::addRow("box-removed-in-press") << true << "mB dB nobox uB"
                                          << "TTT" << true << false;
}

void tst_CustomTabInteraction::pointerSequences()
{
    QFETCH(bool, closeBox);
    QFETCH(QString, steps);
    QFETCH(QString, results);
    QFETCH(bool, closing);
    QFETCH(bool, mouseHit);
    CustomTab tab(QStringLiteral("Sheet1"), nullptr, closeBox, 1);
    tab.setX(kTabX);
    tab.setY(kTabY);
    const LittleMiscButtonPtr box = tab.closeBoxButton();
    QString got;
    // Steps are space-separated; hide, disable and nobox change the tab and add no answer.
    for (const QString& step : steps.split(QLatin1Char(' '))) {
        if (step == QLatin1String("hide")) {
            tab.visible = false;
            continue;
        }
        if (step == QLatin1String("disable")) {
            tab.enabled = false;
            continue;
        }
        if (step == QLatin1String("nobox")) {
            tab.setCloseBox(false);
            continue;
        }
        // The second letter picks the target; the point is taken at each step from the tab's
        // current position.
        const QPoint p = pointFor(tab, step.at(1), box);
        bool answer = false;
        // The first letter picks the event; anything other than m, d or g is a release.
        switch (step.at(0).unicode()) {
        case 'm':
            answer = tab.mouseMove(p.x(), p.y());
            break;
        case 'd':
            answer = tab.mouseDown(p.x(), p.y());
            break;
        case 'g':
            answer = tab.mouseDrag(p.x(), p.y());
            break;
        default:
            answer = tab.mouseUp(p.x(), p.y());
            break;
        }
        got += answer ? QLatin1Char('T') : QLatin1Char('F');
    }
    QCOMPARE(got, results);
    QCOMPARE(tab.isClosing(), closing);
    QCOMPARE(tab.isMouseHit(), mouseHit);
    // After a final release no hit or hover is left on the tab; unless closing, the box is not
    // pressed, and its hover may remain only when the release was on it.
    if (steps.endsWith(QLatin1String("uB")) || steps.endsWith(QLatin1String("uO"))
        || steps.endsWith(QLatin1String("uT"))) {
        QVERIFY(!tab.isMouseHit());
        QVERIFY(!tab.isMouseOver());
        // box was fetched before any nobox step, so it still refers to the first button.
        if (box && !closing) {
            QVERIFY(!box->isClicked());
            if (tab.visible && tab.enabled)
                QVERIFY(!box->isHovered() || steps.endsWith(QLatin1String("uB")));
        }
    }
}

void tst_CustomTabInteraction::buttonHit_data()
{
    QTest::addColumn<int>("px");
    QTest::addColumn<int>("py");
    QTest::addColumn<bool>("hit");
    // A button at (10,20) with a 16-pixel face covers x 10..26 and y 20..36 inclusive: 26 hits, 27
    // and 37 miss.
    QTest::addRow("top-left") << 10 << 20 << true;
    QTest::addRow("bottom-right") << 26 << 36 << true;
    QTest::addRow("top-right") << 26 << 20 << true;
    QTest::addRow("left-of") << 9 << 20 << false;
    QTest::addRow("right-of") << 27 << 20 << false;
    QTest::addRow("below") << 10 << 37 << false;
}

void tst_CustomTabInteraction::buttonHit()
{
    QFETCH(int, px);
    QFETCH(int, py);
    QFETCH(bool, hit);
    const PicturePtr mask = solid(16, 16, 0xFFFFFF);
    LittleMiscButton button(solid(16, 16, 0x336699), mask, mask, mask);
    button.x = 10;
    button.y = 20;
    QCOMPARE(button.width(), 16);
    QCOMPARE(button.hit(px, py), hit);
    // A hidden button never hits, even inside its area.
    button.visible = false;
    QVERIFY(!button.hit(px, py));
}

void tst_CustomTabInteraction::buttonStates()
{
    const PicturePtr mask = solid(16, 16, 0xFFFFFF);
    LittleMiscButton button(solid(16, 16, 0x336699), mask, mask, mask);
    button.x = 10;
    button.y = 20;
    // Moving in hovers, pressing adds a click, moving out clears both.
    QVERIFY(button.mouseMove(12, 22));
    QVERIFY(button.isHovered() && !button.isClicked());
    QVERIFY(button.mouseDown(12, 22));
    QVERIFY(button.isHovered() && button.isClicked());
    QVERIFY(button.mouseMove(50, 50));
    QVERIFY(!button.isHovered() && !button.isClicked());
    QVERIFY(button.mouseMove(12, 22));
    QVERIFY(button.isHovered() && !button.isClicked());
    // A drag outside answers F; a drag back inside answers T and presses the button again.
    QVERIFY(!button.mouseDrag(50, 50));
    QVERIFY(button.mouseDrag(12, 22));
    QVERIFY(button.isClicked());
    // Release anywhere answers T while pressed and clears both states; a second release answers F.
    QVERIFY(button.mouseUp(-1, -1));
    QVERIFY(!button.isHovered() && !button.isClicked());
    QVERIFY(!button.mouseUp(-1, -1));
}

void tst_CustomTabInteraction::hiddenButton()
{
    const PicturePtr mask = solid(16, 16, 0xFFFFFF);
    LittleMiscButton button(solid(16, 16, 0x336699), mask, mask, mask);
    // (5,5) is inside the unplaced button.
    QVERIFY(button.mouseMove(5, 5));
    QVERIFY(button.mouseDown(5, 5));
    // Once hidden, move, press and drag answer F and leave the state as it was.
    button.visible = false;
    QVERIFY(!button.mouseMove(50, 50));
    QVERIFY(!button.mouseDown(50, 50));
    QVERIFY(!button.mouseDrag(50, 50));
    QVERIFY(button.isClicked() && button.isHovered());
    // The release answers F but still clears the click; the hover stays.
    QVERIFY(!button.mouseUp(50, 50));
    QVERIFY(!button.isClicked());
    QVERIFY(button.isHovered());
    PicturePtr target = solid(40, 40, 0x00FF00);
    const QImage before = target->image();
    // A hidden button paints nothing.
    button.paint(&target->graphics(), 0, 0);
    QCOMPARE(target->image(), before);
}

void tst_CustomTabInteraction::buttonPaint()
{
    // Rest: the left half of the face shows; hover: the top half; pressed: the bottom half.
    const PicturePtr rest = solid(16, 16, 0xFFFFFF);
    // Black in a mask lets the face colour show and white leaves the oval, so each mask selects
    // one half.
    rest->graphics().setForeColor(Qt::black);
    rest->graphics().fillRect(0, 0, 8, 16);
    const PicturePtr over = solid(16, 16, 0xFFFFFF);
    over->graphics().setForeColor(Qt::black);
    over->graphics().fillRect(0, 0, 16, 8);
    const PicturePtr down = solid(16, 16, 0xFFFFFF);
    down->graphics().setForeColor(Qt::black);
    down->graphics().fillRect(0, 8, 16, 8);
    LittleMiscButton button(solid(16, 16, 0x336699), rest, over, down);
    button.x = 10;
    button.y = 20;

    // Paints into a fresh white 80x80 target and returns a null image when the caller's fore
    // colour was not restored, which fails the isNull check.
    const auto paintAt = [&](qint64 ox, qint64 oy) {
        PicturePtr target = solid(80, 80, 0xFFFFFF);
        Graphics& g = target->graphics();
        g.setForeColor(QColor(0x12, 0x34, 0x56));
        button.paint(&g, ox, oy);
        // The caller's colour is restored.
        if (g.foreColor() != QColor(0x12, 0x34, 0x56))
            return QImage();
        return target->image();
    };
    const auto faceShows = [](const QImage& image, int left, int top, int fx, int fy) {
        return rgbAt(image, left + fx, top + fy) == 0x336699u;
    };
    const auto ovalShows = [](const QImage& image, int left, int top, int fx, int fy) {
        return rgbAt(image, left + fx, top + fy) == 0xEEEEEEu;
    };
    // Inner points (away from the oval's outline), one per quarter.
    const int a = 5;
    const int b = 11;

    QImage image = paintAt(0, 0);
    QVERIFY(!image.isNull());
    QVERIFY(faceShows(image, 10, 20, a, a) && faceShows(image, 10, 20, a, b));
    QVERIFY(ovalShows(image, 10, 20, b, a) && ovalShows(image, 10, 20, b, b));
    // The outline: the oval's top middle is grey 0xBBBBBB blended with what lies under it.
    const QRgb rim = rgbAt(image, 18, 20);
    QVERIFY2(qRed(rim) >= 0xB0 && qRed(rim) < 0xEE, qPrintable(QString::number(rim, 16)));
    // Just outside two opposite corners the target stays white.
    QCOMPARE(rgbAt(image, 9, 19), 0xFFFFFFu);
    QCOMPARE(rgbAt(image, 27, 37), 0xFFFFFFu);

    button.mouseMove(12, 22); // hover
    image = paintAt(0, 0);
    QVERIFY(faceShows(image, 10, 20, a, a) && faceShows(image, 10, 20, b, a));
    QVERIFY(ovalShows(image, 10, 20, a, b) && ovalShows(image, 10, 20, b, b));

    button.mouseDown(12, 22); // pressed and hovered: pressed wins
    image = paintAt(0, 0);
    QVERIFY(faceShows(image, 10, 20, a, b) && faceShows(image, 10, 20, b, b));
    QVERIFY(ovalShows(image, 10, 20, a, a) && ovalShows(image, 10, 20, b, a));

    // Painting at another offset draws there and moves nothing.
    image = paintAt(30, 40);
    // At offset (30,40) the face starts at (40,60); the old spot stays white, and the hit area
    // stays at (10,20).
    QVERIFY(faceShows(image, 40, 60, b, b));
    QCOMPARE(rgbAt(image, 10 + b, 20 + b), 0xFFFFFFu);
    QCOMPARE(button.x, 10);
    QCOMPARE(button.y, 20);
    QVERIFY(button.hit(10, 20));
    QVERIFY(!button.hit(45, 65));
}

void tst_CustomTabInteraction::paintShades_data()
{
    QTest::addColumn<bool>("front");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("pressed");
    // The shades laid on the face, in order: g grey, b black, w white.
    QTest::addColumn<QString>("shades");
    // Front enabled gets no shade and front disabled a white wash; back gets grey, or black while
    // pressed, then white if disabled; mixed applies them in this order.
    QTest::addRow("front") << true << true << false << "";
    QTest::addRow("front-pressed") << true << true << true << "";
    QTest::addRow("front-disabled") << true << false << false << "w";
    QTest::addRow("back") << false << true << false << "g";
    QTest::addRow("back-pressed") << false << true << true << "b";
    QTest::addRow("back-disabled") << false << false << false << "gw";
    QTest::addRow("back-disabled-pressed") << false << false << true << "bw";
}

void tst_CustomTabInteraction::paintShades()
{
    QFETCH(bool, front);
    QFETCH(bool, enabled);
    QFETCH(bool, pressed);
    QFETCH(QString, shades);
    CustomTab tab(QStringLiteral("Sheet1"), nullptr, true, 1);
    tab.setX(10);
    tab.setY(4);
    // A body point 12 right of the tab's left edge, at mid-height.
    const int mx = 10 + 12;
    const int my = 4 + static_cast<int>(tab.height()) / 2;
    // Press and drag on the body set the pressed state.
    if (pressed) {
        QVERIFY(tab.mouseDown(mx, my));
        QVERIFY(tab.mouseDrag(mx, my));
    }
    tab.enabled = enabled;
    PicturePtr target = solid(300, 40, 0xFF00FF);
    tab.paint(&target->graphics(), front);

    // Starts from the face pixel under the sample point, in tab coordinates, and mixes in each
    // shade in turn.
    QRgb expected = rgbAt(tab.tabData()->image(), 12, my - 4);
    for (const QChar shade : shades)
        expected = mixed(expected,
            shade == QLatin1Char('g') ? 0x888888u : (shade == QLatin1Char('b') ? 0u : 0xFFFFFFu));
    const QRgb got = rgbAt(target->image(), mx, my);
    // The tolerance grows by one level per shade, as each mix truncates.
    QVERIFY2(nearRgb(got, expected, kRoundingLevels + int(shades.size())),
        qPrintable(QStringLiteral("%1 vs %2").arg(got, 6, 16).arg(expected, 6, 16)));
    const QColor overlayColour = tab.hitOverlay()->graphics().foreColor();
    // The overlay's fore colour is black for an enabled tab and white for a disabled one.
    QCOMPARE(overlayColour.rgb() & 0xFFFFFFu, enabled ? 0u : 0xFFFFFFu);
}

void tst_CustomTabInteraction::invisibleTabPaintsNothing()
{
    CustomTab tab(QStringLiteral("Sheet1"), nullptr, true, 0);
    tab.enabled = false;
    PicturePtr target = solid(200, 40, 0xFF00FF);
    tab.paint(&target->graphics(), false); // leaves the overlay white
    tab.visible = false;
    target->image().fill(0xFF00FF);
    const QImage before = target->image();
    const QImage tabBefore = tab.tabPicture()->image();
    const QImage overlayBefore = tab.hitOverlay()->image();
    // Hidden: paint changes neither the target nor the tab's pictures, and the overlay colour
    // stays white.
    tab.paint(&target->graphics(), true);
    QCOMPARE(target->image(), before);
    QCOMPARE(tab.tabPicture()->image(), tabBefore);
    QCOMPARE(tab.hitOverlay()->image(), overlayBefore);
    QCOMPARE(tab.hitOverlay()->graphics().foreColor().rgb() & 0xFFFFFFu, 0xFFFFFFu);
}

void tst_CustomTabInteraction::closeBoxIsNeverShaded()
{
    CustomTab tab(QStringLiteral("Sheet1"), nullptr, true, 0);
    tab.setX(5);
    const LittleMiscButtonPtr box = tab.closeBoxButton();
    PicturePtr frontImage = solid(200, 40, 0xFF00FF);
    tab.paint(&frontImage->graphics(), true);
    tab.enabled = false;
    PicturePtr backImage = solid(200, 40, 0xFF00FF);
    tab.paint(&backImage->graphics(), false);
    const int left = static_cast<int>(5 + box->x);
    const int top = static_cast<int>(box->y);
    // Only pixels within a circle 1.5 inside the box's half-width are compared, leaving out the
    // rim; more than 50 must be checked.
    const double r = box->width() / 2.0 - 1.5;
    int compared = 0;
    for (int y = 0; y < box->height(); ++y)
        for (int x = 0; x < box->width(); ++x) {
            const double dx = x + 0.5 - box->width() / 2.0;
            const double dy = y + 0.5 - box->height() / 2.0;
            if (dx * dx + dy * dy > r * r)
                continue;
            QCOMPARE(rgbAt(backImage->image(), left + x, top + y),
                rgbAt(frontImage->image(), left + x, top + y));
            ++compared;
        }
    QVERIFY(compared > 50);
    // Outside the box the two differ: the back tab is shaded and washed.
    QVERIFY(rgbAt(backImage->image(), 5 + 12, 11) != rgbAt(frontImage->image(), 5 + 12, 11));
}

void tst_CustomTabInteraction::separatorPiece_data()
{
    QTest::addColumn<qint64>("facing");
    QTest::addColumn<qint64>("tabX");
    QTest::addColumn<qint64>("tabY");
    // The facing-0 piece stays at the target's bottom whatever the tab's y.
    QTest::addRow("facing-0-top") << qint64(0) << qint64(20) << qint64(0);
    QTest::addRow("facing-0-lower") << qint64(0) << qint64(20) << qint64(7);
    QTest::addRow("facing-1") << qint64(1) << qint64(20) << qint64(4);
    QTest::addRow("facing-2") << qint64(2) << qint64(4) << qint64(30);
    QTest::addRow("facing-3-left") << qint64(3) << qint64(0) << qint64(30);
    QTest::addRow("facing-3-right") << qint64(3) << qint64(9) << qint64(30);
}

void tst_CustomTabInteraction::separatorPiece()
{
    QFETCH(qint64, facing);
    QFETCH(qint64, tabX);
    QFETCH(qint64, tabY);
    // No close box, so only the tab and its separator are drawn.
    CustomTab tab(QStringLiteral("Sheet1"), nullptr, false, facing);
    tab.setX(tabX);
    tab.setY(tabY);
    const int gw = 200;
    const int gh = 200;
    const QRgb backdrop = 0xFF00FF;
    PicturePtr front = solid(gw, gh, backdrop);
    PicturePtr back = solid(gw, gh, backdrop);
    tab.paint(&front->graphics(), true);
    tab.paint(&back->graphics(), false);
    // Pixels the front paint covers and the back paint does not: the separator piece.
    QRect piece;
    for (int y = 0; y < gh; ++y)
        for (int x = 0; x < gw; ++x) {
            const bool frontCovers = rgbAt(front->image(), x, y) != backdrop;
            const bool backCovers = rgbAt(back->image(), x, y) != backdrop;
            if (frontCovers && !backCovers)
                piece |= QRect(x, y, 1, 1);
        }
    const int tx = static_cast<int>(tabX);
    const int ty = static_cast<int>(tabY);
    const int w = static_cast<int>(tab.width());
    const int h = static_cast<int>(tab.height());
    // Facing 0: a strip of the separator's height at the target's bottom, one pixel in from each
    // end of the tab; facing 1 starts at the top edge, facing 2 at the left edge, one in from top
    // and bottom; facing 3 is the W separator's width at the right edge.
    switch (facing) {
    case 0:
        QCOMPARE(piece,
            QRect(tx + 1, gh - tabTopMostSeparator()->height(), w - 2,
                tabTopMostSeparator()->height()));
        break;
    case 1:
        QCOMPARE(piece.top(), 0);
        QCOMPARE(piece.left(), tx + 1);
        QCOMPARE(piece.right(), tx + w - 2);
        break;
    case 2:
        QCOMPARE(piece.left(), 0);
        QCOMPARE(piece.top(), ty + 1);
        QCOMPARE(piece.bottom(), ty + h - 2);
        break;
    default:
        QCOMPARE(piece,
            QRect(gw - tabTopMostSeparatorW()->width(), ty + 1, tabTopMostSeparatorW()->width(),
                h - 2));
        break;
    }
}

QTEST_MAIN(tst_CustomTabInteraction)
#include "tst_customtab_interaction.moc"
