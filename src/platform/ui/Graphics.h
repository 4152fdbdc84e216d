#pragma once

#include "platform/ui/Picture.h"

#include <QColor>
#include <QFont>
#include <QString>

class QPainter;
class QPaintDevice;

// A drawing context, either over a picture (its persistent graphics()) or over a painter
// that is active in a widget's paint event (tab bar, status bar, list cells). The colour,
// text size, font and bold set on it stay set between calls. Coordinates, sizes and text
// measures are floating point; the origin is the top left, y grows downward.
//
// The drawing and measuring calls are virtual so that a test can record what a helper draws.
//
// Shapes and pictures are drawn without anti-aliasing, so whole-pixel coordinates give whole
// pixels; ovals and text are smoothed.
class Graphics
{
public:
    // Over a picture; normally reached through Picture::graphics().
    explicit Graphics(Picture* target);
    // Over an active painter of the given logical size. The painter's state is saved and
    // restored around each call, so the caller's pen, brush and font are left alone.
    Graphics(QPainter* painter, double width, double height);
    virtual ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    double width() const { return mWidth; }
    double height() const { return mHeight; }

    QColor foreColor() const { return mForeColor; }
    void setForeColor(const QColor& color) { mForeColor = color; }
    // Points; 0 is the system's text size.
    double textSize() const { return mTextSize; }
    void setTextSize(double points) { mTextSize = points; }
    // A family name; "System" is the application's user-interface font.
    QString textFont() const { return mTextFont; }
    void setTextFont(const QString& name) { mTextFont = name; }
    bool bold() const { return mBold; }
    void setBold(bool bold) { mBold = bold; }
    // The font the settings above describe.
    QFont font() const;

    virtual void fillRect(double x, double y, double w, double h);
    virtual void fillOval(double x, double y, double w, double h);
    virtual void drawOval(double x, double y, double w, double h);
    virtual void drawLine(double x1, double y1, double x2, double y2);

    // The whole picture at its own size, through its mask and transparency mode. A null
    // picture raises the nil-object error.
    void drawPicture(const PicturePtr& picture, double x, double y);
    virtual void drawPicture(const Picture& picture, double x, double y);
    // A source rectangle of the picture (in its scale-1 pixels, clamped to the picture) scaled
    // into a destination rectangle.
    void drawPicture(const PicturePtr& picture, double dx, double dy, double dw, double dh,
        double sx, double sy, double sw, double sh);
    virtual void drawPicture(const Picture& picture, double dx, double dy, double dw, double dh,
        double sx, double sy, double sw, double sh);
    // The picture turned by angle radians (positive turns clockwise on screen) about its own
    // centre, with that centre placed at (centerX, centerY), the whole moved by (dx, dy).
    void drawRotatedPicture(const PicturePtr& picture, double angle, double centerX, double centerY,
        double dx = 0, double dy = 0);

    // Measures in the current font.
    virtual double stringWidth(const QString& text) const;
    virtual double textAscent() const;
    virtual double textHeight() const;

    // Text in the foreground colour with its first baseline at (x, baseline). With condense
    // it stays on one line and ends in "…" when wider than wrapWidth; otherwise it wraps at
    // word breaks to wrapWidth. A wrap width of 0 or less means no limit.
    virtual void drawString(const QString& text, double x, double baseline, double wrapWidth = 0,
        bool condense = false);

private:
    class Scope;
    QPaintDevice* device() const;
    void drawPictureRect(const Picture& picture, const QRectF& target, const QRectF& source);

    Picture* mTarget = nullptr;
    QPainter* mPainter = nullptr;
    double mWidth = 0;
    double mHeight = 0;
    QColor mForeColor = Qt::black;
    double mTextSize = 0;
    QString mTextFont = QStringLiteral("System");
    bool mBold = false;
};
