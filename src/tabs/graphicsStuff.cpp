/*
 * Drawing routines that measure a Graphics context and the text, then truncate positions and
 * colour channels before drawing. drawBadge builds on drawStringCentered, which picks a centred x,
 * a wrap width and a baseline for any argument left at -1.
 */
#include "tabs/graphicsStuff.h"

#include "platform/base/Exceptions.h"
#include "tabs/Icons.h"

#include <algorithm>
#include <cmath>

namespace graphicsStuff
{

namespace
{

// Toward zero: -0.5 gives 0, 2.9 gives 2.
qint64 truncated(double value)
{
    return static_cast<qint64>(std::trunc(value));
}

// Keeps a weighted channel sum inside 0..255 after truncation.
int channel(double value)
{
    return std::clamp(static_cast<int>(std::trunc(value)), 0, 255);
}

} // namespace

void drawGradientBackgound(
    Graphics* g, const QColor& lineColor, const QColor& top, const QColor& bottom)
{
    requireObject(g, "graphics");
    const double height = g->height();
    const double width = g->width();
    const qint64 rows = truncated(height);
    // Below one pixel there is nothing to spread over (and no divisor): only the line.
    if (rows > 0) {
        for (qint64 i = 0; i <= rows; ++i) {
            const double wA = static_cast<double>(rows - i) / static_cast<double>(rows);
            const double wB = static_cast<double>(i) / height;
            g->setForeColor(QColor(channel(wA * top.red() + wB * bottom.red()),
                channel(wA * top.green() + wB * bottom.green()),
                channel(wA * top.blue() + wB * bottom.blue())));
            g->drawLine(0, static_cast<double>(i), width, static_cast<double>(i));
        }
    }
    g->setForeColor(lineColor);
    // The line is drawn last so that it covers gradient row 0.
    g->drawLine(0, 0, width, 0);
}

void drawStringCentered(Graphics* g, const QString& text, qint64 x, qint64 y, qint64 wrapWidth,
    bool condense, bool shadow)
{
    requireObject(g, "graphics");
    const double textWidth = g->stringWidth(text);
    const double width = g->width();
    const double height = g->height();
    if (x == -1) {
        const double whole = static_cast<double>(truncated(textWidth));
        // With width 1085 and text 200.7 wide, x = trunc((1085 - 200) * 0.5) = 442; text wider
        // than the context still gives at least -1.
        x = truncated(std::max(-1.0, (width - whole) * 0.5));
    }
    if (wrapWidth == -1)
        wrapWidth = truncated(width - static_cast<double>(x) - 3.0);
    if (y == -1) {
        const qint64 k = truncated(g->textAscent() - 4.0);
        // With height 48 and ascent 13, k = 9 and y = floor(48 - 19.5) = 28.
        y = truncated(std::floor(height + (height - static_cast<double>(k)) * -0.5));
    }
    if (shadow) {
        const QColor previous = g->foreColor();
        g->setForeColor(QColor(0xFF, 0xFF, 0xFF));
        g->drawString(text, static_cast<double>(x), static_cast<double>(y + 1),
            static_cast<double>(wrapWidth), condense);
        g->setForeColor(previous);
    }
    g->drawString(text, static_cast<double>(x), static_cast<double>(y),
        static_cast<double>(wrapWidth), condense);
}

void drawBadge(Graphics* g, const QString& text, const QColor&, const QColor&)
{
    requireObject(g, "graphics");
    const bool wasBold = g->bold();
    const double height = g->height();
    const double textWidth = g->stringWidth(text);
    const double width = g->width();
    // With width 200 and text 20.5 wide, the badge is 36 wide from x 160: caps 8 wide at 160 and
    // 188, the middle 20 wide at 168.
    const qint64 badgeWidth = truncated(textWidth + 16.0);
    const qint64 badgeLeft = truncated(width - 4.0 - static_cast<double>(badgeWidth));
    const double pieceHeight = static_cast<double>(truncated(height));

    // Each piece is fetched just before it is drawn: a missing one ends the badge there.
    const PicturePtr left = pic_badge_left_1428();
    const Picture& leftPic = requireObject(left.get(), "pic_badge_left_1428");
    // Each piece is drawn from y -1 across the whole height, its source taken one row taller than
    // the picture.
    g->drawPicture(leftPic, static_cast<double>(badgeLeft), -1, 8, pieceHeight, 0, 0,
        leftPic.width(), leftPic.height() + 1);

    const PicturePtr middle = pic_badge_middle_128();
    const Picture& middlePic = requireObject(middle.get(), "pic_badge_middle_128");
    g->drawPicture(middlePic, static_cast<double>(badgeLeft + 8), -1,
        static_cast<double>(badgeWidth - 16), pieceHeight, 0, 0, middlePic.width(),
        middlePic.height() + 1);

    const PicturePtr right = pic_badge_right_1428();
    const Picture& rightPic = requireObject(right.get(), "pic_badge_right_1428");
    g->drawPicture(rightPic, static_cast<double>(badgeLeft + badgeWidth - 8), -1, 8, pieceHeight, 0,
        0, rightPic.width(), rightPic.height() + 1);

    g->setForeColor(QColor(0xFF, 0xFF, 0xFF));
    g->setBold(true);
    // The text starts 7 pixels into the badge, wraps at 100 and is placed vertically by the -1.
    drawStringCentered(g, text, badgeLeft + 7, -1, 100, false, false);
    g->setBold(wasBold);
}

PicturePtr newPicture(qint64 width, qint64 height, qint64 depth)
{
    return Picture::create(width, height, depth);
}

} // namespace graphicsStuff
