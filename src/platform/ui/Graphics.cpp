/*
 * Draws onto a picture's image or onto a caller's active painter. Each drawing call opens a Scope,
 * which supplies a painter with antialiasing and smooth scaling off and, over a caller's painter,
 * puts its state back afterwards. Colour and font settings are read from the fields at each call,
 * and text is measured against the current paint device, so its resolution counts. Pictures go
 * through drawPictureRect, which clamps the source rectangle, maps it onto the picture's drawable
 * image and smooths only when the picture is stretched.
 */
#include "platform/ui/Graphics.h"

#include "platform/base/Exceptions.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <optional>

// One painting step: over a picture a painter of its own, over a caller's painter that
// painter with its state saved and restored, so nothing leaks either way.
class Graphics::Scope
{
public:
    // Without a caller's painter, a QPainter of the scope's own is begun on the target picture's
    // image and ends when mOwn is destroyed with the scope. The caller's painter is saved first
    // and restored in the destructor.
    explicit Scope(const Graphics& g)
    {
        if (g.mPainter) {
            painter = g.mPainter;
            painter->save();
            mSaved = true;
        } else {
            mOwn.emplace(&requireObject(g.mTarget, "picture").image());
            painter = &*mOwn;
        }
        // Both hints start off for every step, so whole-pixel coordinates give whole pixels; a
        // step that needs smoothing (ovals, stretched pictures) turns it back on for itself.
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    }
    ~Scope()
    {
        if (mSaved)
            painter->restore();
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

    QPainter* painter = nullptr;

private:
    std::optional<QPainter> mOwn;
    bool mSaved = false;
};

namespace
{

// Within 1e-9 counts as equal, so floating noise does not turn a one-to-one copy into a smoothed
// stretch.
bool sameSize(const QSizeF& a, const QSizeF& b)
{
    return std::abs(a.width() - b.width()) < 1e-9 && std::abs(a.height() - b.height()) < 1e-9;
}

} // namespace

Graphics::Graphics(Picture* target)
    : mTarget(target)
    , mWidth(target ? target->width() : 0)
    , mHeight(target ? target->height() : 0)
{
}

Graphics::Graphics(QPainter* painter, double width, double height)
    : mPainter(painter)
    , mWidth(width)
    , mHeight(height)
{
}

Graphics::~Graphics() = default;

QPaintDevice* Graphics::device() const
{
    if (mPainter)
        return mPainter->device();
    return &requireObject(mTarget, "picture").image();
}

QFont Graphics::font() const
{
    // Starts from the application font. The family is replaced unless the name is "System" in any
    // case, and a size of 0 or less keeps the application's point size.
    QFont f = QGuiApplication::font();
    if (mTextFont.compare(QLatin1String("System"), Qt::CaseInsensitive) != 0)
        f.setFamilies({ mTextFont });
    if (mTextSize > 0)
        f.setPointSizeF(mTextSize);
    f.setBold(mBold);
    return f;
}

void Graphics::fillRect(double x, double y, double w, double h)
{
    Scope s(*this);
    s.painter->fillRect(QRectF(x, y, w, h), mForeColor);
}

void Graphics::fillOval(double x, double y, double w, double h)
{
    Scope s(*this);
    s.painter->setRenderHint(QPainter::Antialiasing, true);
    s.painter->setPen(Qt::NoPen);
    s.painter->setBrush(mForeColor);
    s.painter->drawEllipse(QRectF(x, y, w, h));
}

void Graphics::drawOval(double x, double y, double w, double h)
{
    Scope s(*this);
    s.painter->setRenderHint(QPainter::Antialiasing, true);
    s.painter->setPen(QPen(mForeColor, 1.0));
    s.painter->setBrush(Qt::NoBrush);
    // The one-pixel outline stays inside the rectangle, as a fill of the same rectangle.
    s.painter->drawEllipse(QRectF(x + 0.5, y + 0.5, w - 1.0, h - 1.0));
}

void Graphics::drawLine(double x1, double y1, double x2, double y2)
{
    Scope s(*this);
    // SquareCap carries the one-pixel pen half a pixel past each end, so both end points are
    // covered rather than the line stopping at them.
    s.painter->setPen(QPen(mForeColor, 1.0, Qt::SolidLine, Qt::SquareCap));
    s.painter->drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void Graphics::drawPicture(const PicturePtr& picture, double x, double y)
{
    drawPicture(requireObject(picture.get(), "picture"), x, y);
}

void Graphics::drawPicture(const Picture& picture, double x, double y)
{
    const QRectF whole(0, 0, picture.width(), picture.height());
    drawPictureRect(picture, QRectF(x, y, picture.width(), picture.height()), whole);
}

void Graphics::drawPicture(const PicturePtr& picture, double dx, double dy, double dw, double dh,
    double sx, double sy, double sw, double sh)
{
    drawPicture(requireObject(picture.get(), "picture"), dx, dy, dw, dh, sx, sy, sw, sh);
}

void Graphics::drawPicture(const Picture& picture, double dx, double dy, double dw, double dh,
    double sx, double sy, double sw, double sh)
{
    drawPictureRect(picture, QRectF(dx, dy, dw, dh), QRectF(sx, sy, sw, sh));
}

void Graphics::drawPictureRect(const Picture& picture, const QRectF& target, const QRectF& source)
{
    // Callers may ask for more than the picture holds (the badge asks one row more): the
    // part that exists is stretched over the whole destination.
    const QRectF src = source.intersected(QRectF(0, 0, picture.width(), picture.height()));
    // If nothing is left after clamping, or the destination is empty, nothing is drawn. For
    // example, a source at x 10, width 5, on a picture 8 wide has no overlap and returns here.
    if (src.width() <= 0 || src.height() <= 0 || target.width() <= 0 || target.height() <= 0)
        return;
    Scope s(*this);
    qreal scale = 1.0;
    // The source is given in the picture's scale-1 pixels, but the drawable image may be larger
    // for the device's pixel ratio. With a scale of 2, a source (1, 1, 4, 4) becomes (2, 2, 8, 8)
    // in the image.
    const QImage image = picture.drawableImage(s.painter->device()->devicePixelRatioF(), &scale);
    const QRectF scaledSource(
        src.x() * scale, src.y() * scale, src.width() * scale, src.height() * scale);
    // Smooth scaling is used only when the destination size differs from the clamped source size.
    s.painter->setRenderHint(QPainter::SmoothPixmapTransform, !sameSize(target.size(), src.size()));
    s.painter->drawImage(target, image, scaledSource);
}

void Graphics::drawRotatedPicture(
    const PicturePtr& picture, double angle, double centerX, double centerY, double dx, double dy)
{
    const Picture& pic = requireObject(picture.get(), "picture");
    Scope s(*this);
    qreal scale = 1.0;
    const QImage image = pic.drawableImage(s.painter->device()->devicePixelRatioF(), &scale);
    // Converts radians to degrees for QPainter::rotate. Because y grows downward, a positive angle
    // turns clockwise on screen.
    double degrees = angle * 180.0 / M_PI;
    // Quarter turns stay exact, pixel for pixel.
    const double quarters = std::round(degrees / 90.0);
    // For example, π/2 gives about 90.0000000001 degrees: quarters is 1, the difference is under
    // 1e-7, and the angle snaps to exactly 90, drawn without smoothing.
    const bool quarterTurn = std::abs(degrees - quarters * 90.0) < 1e-7;
    if (quarterTurn)
        degrees = quarters * 90.0;
    s.painter->setRenderHint(QPainter::SmoothPixmapTransform, !quarterTurn);
    // The origin moves to the requested centre and the picture is drawn centred on it, so the
    // rotation turns about the picture's own centre. The whole image is fitted into the picture's
    // logical size, whatever its pixel scale.
    s.painter->translate(centerX + dx, centerY + dy);
    s.painter->rotate(degrees);
    const double w = pic.width();
    const double h = pic.height();
    s.painter->drawImage(
        QRectF(-w / 2.0, -h / 2.0, w, h), image, QRectF(0, 0, image.width(), image.height()));
}

double Graphics::stringWidth(const QString& text) const
{
    // Measured on device(), so the result matches the resolution that drawing on this context
    // would use.
    return QFontMetricsF(font(), device()).horizontalAdvance(text);
}

double Graphics::textAscent() const
{
    return QFontMetricsF(font(), device()).ascent();
}

double Graphics::textHeight() const
{
    return QFontMetricsF(font(), device()).height();
}

void Graphics::drawString(
    const QString& text, double x, double baseline, double wrapWidth, bool condense)
{
    // Empty text draws nothing and opens no Scope.
    if (text.isEmpty())
        return;
    Scope s(*this);
    const QFont f = font();
    s.painter->setFont(f);
    s.painter->setPen(mForeColor);
    QString shown = text;
    // A CR LF pair is made one LF first, so it gives one line break, not two.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Condensed text becomes a single line: line breaks turn into spaces, the text is elided to
    // wrapWidth when that is positive, and it is drawn straight at the baseline.
    if (condense) {
        shown.replace(QLatin1Char('\r'), QLatin1Char(' '));
        shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
        if (wrapWidth > 0)
            shown = QFontMetricsF(f, s.painter->device())
                        .elidedText(shown, Qt::ElideRight, wrapWidth);
        s.painter->drawText(QPointF(x, baseline), shown);
        return;
    }
    // Without condense, both break characters become QChar::LineSeparator, which QTextLayout
    // treats as a forced line break inside one paragraph.
    shown.replace(QLatin1Char('\r'), QChar::LineSeparator);
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, f, s.painter->device());
    QTextOption option;
    option.setWrapMode(
        wrapWidth > 0 ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double top = 0;
    bool first = true;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // 1.0e6 stands in for no width limit, so only forced breaks end a line.
        line.setLineWidth(wrapWidth > 0 ? wrapWidth : 1.0e6);
        if (first) {
            // The first line's top is placed so that its baseline lands on the requested baseline,
            // and each later line goes directly below the one before. With baseline 20, ascent 12
            // and line height 15, the tops are 8, then 23.
            top = baseline - line.ascent();
            first = false;
        }
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();
    // Line positions already carry their y values, so the layout is drawn at y 0 and shifted by x
    // only.
    layout.draw(s.painter, QPointF(x, 0));
}
