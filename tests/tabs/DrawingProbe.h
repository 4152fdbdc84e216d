#pragma once

#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QRectF>

#include <functional>

// Pixel probes and a recording drawing context for the drawing tests.
namespace DrawingProbe
{

inline QRgb probe(const QImage& image, int x, int y)
{
    return image.pixel(x, y) | 0xFF000000u;
}

// The smallest rectangle that holds every matching pixel (empty when none matches).
inline QRect matchingBox(const QImage& image, const std::function<bool(QRgb)>& match)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

inline bool sameRgb(QRgb a, QRgb b)
{
    return (a & 0xFFFFFFu) == (b & 0xFFFFFFu);
}

// Records what a helper draws instead of drawing it, with a text width and ascent chosen by
// the test. Any call it does not record raises the nil-object error (there is no surface).
class RecordingGraphics : public Graphics
{
public:
    struct PictureDraw {
        const Picture* picture;
        QRectF target;
        QRectF source;
    };
    struct StringDraw {
        QString text;
        double x, y, wrap;
        bool condense;
        QColor color;
        bool bold;
    };
    struct LineDraw {
        QPointF from, to;
        QColor color;
    };

    RecordingGraphics(double width, double height, double textWidth = 0, double ascent = 0)
        : Graphics(static_cast<QPainter*>(nullptr), width, height)
        , mTextWidth(textWidth)
        , mAscent(ascent)
    {
    }

    using Graphics::drawPicture;
    void drawPicture(const Picture& picture, double dx, double dy, double dw, double dh, double sx,
        double sy, double sw, double sh) override
    {
        pictures.append({ &picture, QRectF(dx, dy, dw, dh), QRectF(sx, sy, sw, sh) });
    }
    void drawPicture(const Picture& picture, double x, double y) override
    {
        pictures.append({ &picture, QRectF(x, y, picture.width(), picture.height()),
            QRectF(0, 0, picture.width(), picture.height()) });
    }
    void drawLine(double x1, double y1, double x2, double y2) override
    {
        lines.append({ QPointF(x1, y1), QPointF(x2, y2), foreColor() });
    }
    void drawString(
        const QString& text, double x, double baseline, double wrapWidth, bool condense) override
    {
        strings.append({ text, x, baseline, wrapWidth, condense, foreColor(), bold() });
    }
    double stringWidth(const QString&) const override { return mTextWidth; }
    double textAscent() const override { return mAscent; }

    QList<PictureDraw> pictures;
    QList<StringDraw> strings;
    QList<LineDraw> lines;

private:
    double mTextWidth;
    double mAscent;
};

} // namespace DrawingProbe
