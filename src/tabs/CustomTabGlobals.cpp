/*
 * Two helpers for tab artwork. scaleToFit copies a picture into a new box-sized picture, centred
 * and, when it is too big, shrunk with its aspect ratio kept. stringWidth measures text at a given
 * size and font on a throwaway 2 x 2 picture.
 */
#include "tabs/CustomTabGlobals.h"

#include "platform/ui/Graphics.h"
#include "tabs/graphicsStuff.h"

#include <algorithm>
#include <cmath>

namespace CustomTabGlobals
{

PicturePtr scaleToFit(const PicturePtr& source, qint64 boxWidth, qint64 boxHeight, qint64 mode,
    const QColor& background)
{
    // A null source gives null, and no box is made.
    if (!source)
        return nullptr;
    PicturePtr result = graphicsStuff::newPicture(boxWidth, boxHeight, 32);
    Graphics& g = result->graphics();
    const qint64 w = source->width();
    const qint64 h = source->height();
    // Pictures are only shrunk: one that already fits is centred at its own size.
    if (w > boxWidth || h > boxHeight) {
        // The ratio is held in single precision, which can leave the copy a pixel short
        // (25 into 16 gives 15).
        const float ratio = static_cast<float>(
            std::min(static_cast<double>(boxWidth) / w, static_cast<double>(boxHeight) / h));
        // Only mode 0 fills the box with the background; other modes leave it as newPicture made
        // it.
        if (mode == 0) {
            g.setForeColor(background);
            g.fillRect(0, 0, static_cast<double>(boxWidth), static_cast<double>(boxHeight));
        }
        const qint64 scaledW = static_cast<qint64>(std::trunc(w * static_cast<double>(ratio)));
        const qint64 scaledH = static_cast<qint64>(std::trunc(h * static_cast<double>(ratio)));
        // Example: 32 x 20 into 16 x 16 gives ratio 0.5, a copy 16 x 10 and an offset of (0, 3).
        const qint64 x = static_cast<qint64>(std::trunc((boxWidth - scaledW) * 0.5));
        const qint64 y = static_cast<qint64>(std::trunc((boxHeight - scaledH) * 0.5));
        g.drawPicture(source, static_cast<double>(x), static_cast<double>(y),
            static_cast<double>(scaledW), static_cast<double>(scaledH), 0, 0,
            static_cast<double>(w), static_cast<double>(h));
    } else {
        g.drawPicture(source, (boxWidth - w) * 0.5, (boxHeight - h) * 0.5);
    }
    // The mode also sets the result's transparency.
    result->setTransparent(static_cast<int>(mode));
    return result;
}

qint64 stringWidth(const QString& text, qint64 size, const QString& fontName)
{
    // Empty text measures 0 with no picture made.
    if (text.isEmpty())
        return 0;
    PicturePtr measure = graphicsStuff::newPicture(2, 2, 32);
    Graphics& g = measure->graphics();
    g.setTextSize(static_cast<float>(size));
    g.setTextFont(fontName);
    // Fractional widths are truncated, so 50.9 gives 50.
    return static_cast<qint64>(std::trunc(g.stringWidth(text)));
}

} // namespace CustomTabGlobals
