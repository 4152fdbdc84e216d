#pragma once

#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"

#include <QColor>
#include <QString>

// Drawing helpers shared by the tab bar, the status bar, the data grid and the field list.
// Every conversion from floating point to a whole number truncates toward zero.
namespace graphicsStuff
{

// A vertical gradient from top to bottom under a one-pixel line in lineColor, which stays the
// context's colour afterwards. Only the colour channels of top and bottom are read.
void drawGradientBackgound(
    Graphics* g, const QColor& lineColor, const QColor& top, const QColor& bottom);

// Draws text at (x, y) with a wrap width; -1 in any of the three lets the helper centre the
// text across, put the baseline halfway down, or fill the width to the right edge. With
// shadow, the text is first drawn white one pixel lower.
void drawStringCentered(Graphics* g, const QString& text, qint64 x, qint64 y, qint64 wrapWidth,
    bool condense = false, bool shadow = false);

// A badge against the right edge of the context: two caps and a stretched middle piece with
// the text in bold white. The two colours do not change the look (the pictures decide it).
// Bold is restored afterwards; the colour stays white.
void drawBadge(Graphics* g, const QString& text, const QColor& color1 = QColor(),
    const QColor& color2 = QColor());

// A new picture; each side must lie in 1..32767 (the out-of-bounds error otherwise).
PicturePtr newPicture(qint64 width, qint64 height, qint64 depth);

} // namespace graphicsStuff
