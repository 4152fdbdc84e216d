#include "Artwork.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <functional>

namespace
{

// Tab sizes: a tab is 22 pixels thick, the separator strip 4, so the bar is 26.
constexpr int kTabThickness = 22;
constexpr int kEndLength = 10;
constexpr int kBodyLength = 8;
constexpr int kSeparator = 4;
constexpr int kButton = 13;
constexpr double kCornerRadius = 4.0;

const QColor kBorder(0x8E, 0x8E, 0x8E);
const QColor kFarShade(0xFB, 0xFB, 0xFB); // the tab's edge away from the pages
const QColor kNearShade(0xE6, 0xE6, 0xE6); // the tab's edge next to the pages
const QColor kGlyph(0x4D, 0x4D, 0x4D);
const QColor kBadge(0x5F, 0x5F, 0x5F);

QColor mix(const QColor& a, const QColor& b, double t)
{
    return QColor(qRound(a.red() + (b.red() - a.red()) * t),
        qRound(a.green() + (b.green() - a.green()) * t),
        qRound(a.blue() + (b.blue() - a.blue()) * t));
}

QImage rgb(int w, int h, const QColor& fill)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

QImage grey(const QImage& image)
{
    return image.convertToFormat(QImage::Format_Grayscale8);
}

QImage turnedClockwise(const QImage& image)
{
    return image.transformed(QTransform().rotate(90));
}

QImage turnedCounterClockwise(const QImage& image)
{
    return image.transformed(QTransform().rotate(-90));
}

QImage mirroredAcross(const QImage& image)
{
    return image.mirrored(true, false);
}

QImage mirroredUpDown(const QImage& image)
{
    return image.mirrored(false, true);
}

// The rounded corner of the tab's left end, away from the pages (facing 0): a rounded
// rectangle that runs off the picture to the right and below, so only its top-left corner
// shows.
QPainterPath leftEndShape(double inset)
{
    QPainterPath path;
    path.addRoundedRect(
        QRectF(inset, inset, kEndLength + 2 * kCornerRadius, kTabThickness + 2 * kCornerRadius),
        kCornerRadius - inset, kCornerRadius - inset);
    return path;
}

// Black where the tab shows, white where its corner is cut away.
QImage leftTabMask()
{
    QImage image = rgb(kEndLength, kTabThickness, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(leftEndShape(0), Qt::black);
    p.end();
    return grey(image);
}

// The border colour everywhere; the mask lets only the border line show.
QImage leftTabOutline()
{
    return rgb(kEndLength, kTabThickness, kBorder);
}

QImage leftTabOutlineMask()
{
    QImage image = rgb(kEndLength, kTabThickness, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.strokePath(leftEndShape(0.5), QPen(Qt::black, 1.0));
    p.end();
    return grey(image);
}

// The body: the border line along the edge away from the pages, then a light gradient that
// ends in the shade the pages' strip has, so the front tab joins the pages.
QImage tabBackground()
{
    QImage image = rgb(kBodyLength, kTabThickness, kBorder);
    QPainter p(&image);
    for (int row = 1; row < kTabThickness; ++row) {
        const double t = double(row - 1) / double(kTabThickness - 2);
        p.setPen(mix(kFarShade, kNearShade, t));
        p.drawLine(0, row, kBodyLength - 1, row);
    }
    p.end();
    return image;
}

// The bar's separator strip for facing 0: the border line where the tabs stand on it, the
// pages' shade below.
QImage tabSeparator()
{
    QImage image = rgb(kBodyLength, kSeparator, kNearShade);
    QPainter p(&image);
    p.setPen(kBorder);
    p.drawLine(0, 0, kBodyLength - 1, 0);
    p.end();
    return image;
}

// Under the front tab the border line gives way to the body's shade.
QImage tabTopMostSeparator()
{
    return rgb(kBodyLength, kSeparator, kNearShade);
}

QPainterPath crossShape()
{
    QPainterPath path;
    path.moveTo(3.5, 3.5);
    path.lineTo(9.5, 9.5);
    path.moveTo(9.5, 3.5);
    path.lineTo(3.5, 9.5);
    return path;
}

QPainterPath chevronsShape()
{
    QPainterPath path;
    path.moveTo(2.5, 3.5);
    path.lineTo(5.5, 6.5);
    path.lineTo(2.5, 9.5);
    path.moveTo(6.5, 3.5);
    path.lineTo(9.5, 6.5);
    path.lineTo(6.5, 9.5);
    return path;
}

// A button mask: the glyph's strokes in the given grey (black shows fully) on white.
QImage buttonMask(const QPainterPath& shape, const QColor& strokeGrey, double dy)
{
    QImage image = rgb(kButton, kButton, Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0, dy);
    p.strokePath(shape, QPen(strokeGrey, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.end();
    return grey(image);
}

// An icon drawn in its scale-1 units at the given scale, with a transparent background.
QImage icon(int size, int scale, const std::function<void(QPainter&)>& draw)
{
    QImage image(size * scale, size * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    draw(p);
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

QPen pen(const QColor& color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

void drawAddField(QPainter& p)
{
    p.setPen(pen(QColor(0x6A, 0x6A, 0x6A), 1.5));
    p.setBrush(QColor(0xF7, 0xF7, 0xF7));
    p.drawRoundedRect(QRectF(2.75, 6.75, 21.5, 16.5), 2, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xA0, 0xA0, 0xA0));
    p.drawRect(QRectF(6, 11, 12, 2));
    p.drawRect(QRectF(6, 16, 8, 2));
    p.setBrush(QColor(0x2E, 0x9E, 0x44));
    p.drawEllipse(QPointF(23, 22), 7.5, 7.5);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(22, 17.5, 2, 9));
    p.drawRect(QRectF(18.5, 21, 9, 2));
}

void drawEnvelope(QPainter& p)
{
    p.setPen(pen(QColor(0x1F, 0x4F, 0x8F), 1.5));
    p.setBrush(QColor(0x2F, 0x6F, 0xBF));
    p.drawRoundedRect(QRectF(3, 7.5, 26, 17), 2, 2);
    p.setPen(pen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    QPainterPath flap;
    flap.moveTo(5, 10);
    flap.lineTo(16, 18);
    flap.lineTo(27, 10);
    p.drawPath(flap);
}

void drawSliders(QPainter& p)
{
    const QColor knobs[3]
        = { QColor(0xE0, 0x7B, 0x24), QColor(0x2F, 0x6F, 0xBF), QColor(0x2E, 0x9E, 0x44) };
    const double places[3] = { 10, 21, 14 };
    for (int i = 0; i < 3; ++i) {
        const double y = 8 + i * 8;
        p.setPen(pen(QColor(0x5A, 0x5A, 0x5A), 2.5));
        p.drawLine(QPointF(4, y), QPointF(28, y));
        p.setPen(pen(QColor(0x3A, 0x3A, 0x3A), 1));
        p.setBrush(knobs[i]);
        p.drawEllipse(QPointF(places[i], y), 3.5, 3.5);
    }
}

void drawSheet(QPainter& p, const QColor& frame)
{
    p.setPen(pen(frame, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.75, 3.75, 20.5, 24.5));
    p.setPen(QPen(frame.lighter(150), 1));
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(4.5, 4 + i * 6.0), QPointF(23.5, 4 + i * 6.0));
    p.drawLine(QPointF(11, 4.5), QPointF(11, 27.5));
    p.setPen(Qt::NoPen);
    p.setBrush(frame);
    p.drawRect(QRectF(4.5, 4.5, 19, 5.5));
}

void drawExport(QPainter& p)
{
    drawSheet(p, QColor(0x3A, 0x8F, 0x5A));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xE0, 0x7B, 0x24));
    QPainterPath arrow;
    arrow.moveTo(14, 17);
    arrow.lineTo(22, 17);
    arrow.lineTo(22, 12.5);
    arrow.lineTo(30.5, 20);
    arrow.lineTo(22, 27.5);
    arrow.lineTo(22, 23);
    arrow.lineTo(14, 23);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void drawSearch(QPainter& p)
{
    p.setPen(pen(QColor(0x3A, 0x3A, 0x3A), 4));
    p.drawLine(QPointF(20, 20), QPointF(27.5, 27.5));
    p.setPen(pen(QColor(0x3A, 0x3A, 0x3A), 2.5));
    p.setBrush(QColor(0xD8, 0xE8, 0xF8));
    p.drawEllipse(QPointF(13, 13), 8.5, 8.5);
}

void drawEye(QPainter& p)
{
    QPainterPath eye;
    eye.moveTo(2.5, 16);
    eye.quadTo(16, 2, 29.5, 16);
    eye.quadTo(16, 30, 2.5, 16);
    p.setPen(pen(QColor(0x3A, 0x3A, 0x3A), 2));
    p.setBrush(Qt::white);
    p.drawPath(eye);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2F, 0x6F, 0xBF));
    p.drawEllipse(QPointF(16, 16), 5.5, 5.5);
    p.setBrush(QColor(0x10, 0x20, 0x30));
    p.drawEllipse(QPointF(16, 16), 2.5, 2.5);
}

void drawWorkbook(QPainter& p)
{
    drawSheet(p, QColor(0x21, 0x73, 0x46));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x21, 0x73, 0x46));
    p.drawRoundedRect(QRectF(17, 15, 13, 13), 2, 2);
    p.setBrush(Qt::white);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            p.drawRect(QRectF(19 + c * 5, 17 + r * 5, 3.5, 3.5));
}

void drawCard(QPainter& p)
{
    p.setPen(pen(QColor(0x6A, 0x6A, 0x6A), 1.5));
    p.setBrush(QColor(0xF2, 0xF2, 0xF2));
    p.drawRoundedRect(QRectF(2.75, 6.75, 26.5, 18.5), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2F, 0x6F, 0xBF));
    p.drawEllipse(QPointF(10.5, 13), 3.5, 3.5);
    QPainterPath shoulders;
    shoulders.moveTo(4.5, 22);
    shoulders.quadTo(10.5, 13.5, 16.5, 22);
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.setBrush(QColor(0x90, 0x90, 0x90));
    p.drawRect(QRectF(19, 11, 8, 2));
    p.drawRect(QRectF(19, 15, 8, 2));
    p.drawRect(QRectF(19, 19, 5, 2));
}

void drawInfo(QPainter& p)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x2F, 0x7F, 0xD0));
    p.drawEllipse(QRectF(1, 1, 24, 24));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(13, 7.5), 2, 2);
    p.drawRoundedRect(QRectF(11.25, 11, 3.5, 9.5), 1, 1);
}

// The badge's left cap: half of a pill as high as the picture.
void drawBadgeLeft(QPainter& p)
{
    QPainterPath cap;
    cap.addEllipse(QRectF(0, 0, 28, 28));
    QPainterPath half;
    half.addRect(QRectF(0, 0, 14, 28));
    p.fillPath(cap.intersected(half), kBadge);
}

void drawProgram(QPainter& p)
{
    QLinearGradient back(0, 0, 0, 32);
    back.setColorAt(0, QColor(0x3B, 0x82, 0xD0));
    back.setColorAt(1, QColor(0x1F, 0x55, 0x9A));
    p.setPen(Qt::NoPen);
    p.setBrush(back);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(5, 8, 16, 12), 2, 2);
    p.setBrush(QColor(0x2F, 0x6F, 0xBF));
    p.drawEllipse(QPointF(9.5, 12.5), 2, 2);
    p.drawRect(QRectF(13, 11, 6, 1.5));
    p.drawRect(QRectF(13, 14.5, 6, 1.5));
    p.setBrush(QColor(0xF5, 0xB0, 0x41));
    QPainterPath arrow;
    arrow.moveTo(14, 22);
    arrow.lineTo(21, 22);
    arrow.lineTo(21, 18.5);
    arrow.lineTo(28, 24);
    arrow.lineTo(21, 29.5);
    arrow.lineTo(21, 26);
    arrow.lineTo(14, 26);
    arrow.closeSubpath();
    p.drawPath(arrow);
}

void addIcon(QList<ArtworkFile>& files, const QString& name, int size, int scales,
    const std::function<void(QPainter&)>& draw)
{
    files.append({ name + QStringLiteral(".png"), icon(size, 1, draw) });
    for (int scale = 2; scale <= scales; ++scale)
        files.append({ name + QStringLiteral("@%1x.png").arg(scale), icon(size, scale, draw) });
}

} // namespace

QList<ArtworkFile> drawAllArtwork()
{
    QList<ArtworkFile> files;
    auto add = [&files](const char* name, const QImage& image) {
        files.append({ QString::fromLatin1(name) + QStringLiteral(".png"), image });
    };

    // Tab bodies and the masks that cut their ends. Facing 1 is facing 0 upside down; the
    // upright masks of facings 2 and 3 are the plain ones turned the way those tabs turn.
    add("tabBackground", tabBackground());
    add("tabBackgroundS", mirroredUpDown(tabBackground()));
    const QImage leftMask = leftTabMask();
    const QImage rightMask = mirroredAcross(leftMask);
    add("leftTabMask", leftMask);
    add("rightTabMask", rightMask);
    add("leftTabMaskS", mirroredUpDown(leftMask));
    add("rightTabMaskS", mirroredUpDown(rightMask));
    add("leftTabMaskE", turnedClockwise(leftMask));
    add("rightTabMaskE", turnedClockwise(rightMask));
    add("rightTabMaskW", turnedCounterClockwise(rightMask));
    add("leftTabMaskW", turnedCounterClockwise(leftMask));

    // Tab ends: the border line around the rounded corner.
    const QImage outline = leftTabOutline();
    const QImage outlineMask = leftTabOutlineMask();
    add("leftTabOutline", outline);
    add("leftTabOutlineMask", outlineMask);
    add("rightTabOutline", mirroredAcross(outline));
    add("rightTabOutlineMask", mirroredAcross(outlineMask));
    add("leftTabOutlineS", mirroredUpDown(outline));
    add("leftTabOutlineMaskS", mirroredUpDown(outlineMask));
    add("rightTabOutlineS", mirroredUpDown(mirroredAcross(outline)));
    add("rightTabOutlineMaskS", mirroredUpDown(mirroredAcross(outlineMask)));

    // The bar's separator strip and the piece that joins the front tab to the pages.
    add("tabSeparator", tabSeparator());
    add("tabSeparatorS", mirroredUpDown(tabSeparator()));
    add("tabSeparatorE", turnedClockwise(tabSeparator()));
    add("tabSeparatorW", turnedCounterClockwise(tabSeparator()));
    add("tabTopMostSeparator", tabTopMostSeparator());
    add("tabTopMostSeparatorS", mirroredUpDown(tabTopMostSeparator()));
    add("tabTopMostSeparatorE", turnedClockwise(tabTopMostSeparator()));
    add("tabTopMostSeparatorW", turnedCounterClockwise(tabTopMostSeparator()));

    // Buttons: the glyph is one colour; the masks draw its shape per state.
    add("closeBoxData", rgb(kButton, kButton, kGlyph));
    add("closeBoxMask", buttonMask(crossShape(), QColor(0xAA, 0xAA, 0xAA), 0));
    add("closeBoxMaskOver", buttonMask(crossShape(), Qt::black, 0));
    add("closeBoxMaskClicked", buttonMask(crossShape(), Qt::black, 1));
    add("moreTabsData", rgb(kButton, kButton, kGlyph));
    add("moreTabsMask", buttonMask(chevronsShape(), QColor(0x55, 0x55, 0x55), 0));
    add("moreTabsMaskOver", buttonMask(chevronsShape(), Qt::black, 0));
    add("moreTabsMaskClicked", buttonMask(chevronsShape(), Qt::black, 1));

    // Icons keep their alpha.
    addIcon(files, QStringLiteral("pic_addField"), 32, 2, drawAddField);
    addIcon(files, QStringLiteral("pic_outlook32"), 32, 2, drawEnvelope);
    addIcon(files, QStringLiteral("pic_Importconfig"), 32, 2, drawSliders);
    addIcon(files, QStringLiteral("pic_export32"), 32, 2, drawExport);
    addIcon(files, QStringLiteral("pic_search32"), 32, 2, drawSearch);
    addIcon(files, QStringLiteral("pic_preview32"), 32, 2, drawEye);
    addIcon(files, QStringLiteral("pic_excel32"), 32, 2, drawWorkbook);
    addIcon(files, QStringLiteral("pic_vCard32"), 32, 3, drawCard);
    addIcon(files, QStringLiteral("pic_info26"), 26, 2, drawInfo);

    QImage badgeLeft(14, 28, QImage::Format_ARGB32_Premultiplied);
    badgeLeft.fill(Qt::transparent);
    {
        QPainter p(&badgeLeft);
        p.setRenderHint(QPainter::Antialiasing);
        drawBadgeLeft(p);
    }
    badgeLeft = badgeLeft.convertToFormat(QImage::Format_ARGB32);
    add("pic_badge_left_1428", badgeLeft);
    QImage badgeMiddle(1, 28, QImage::Format_ARGB32);
    badgeMiddle.fill(kBadge);
    add("pic_badge_middle_128", badgeMiddle);
    add("pic_badge_right_1428", mirroredAcross(badgeLeft));

    files.append({ QStringLiteral("Tolvane_32.png"), icon(32, 1, drawProgram) });
    return files;
}

QByteArray encodePng(const QImage& image)
{
    // No metadata that could vary between runs: only the pixels and their format.
    QImage plain = image;
    plain.setDotsPerMeterX(3780);
    plain.setDotsPerMeterY(3780);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.write(plain);
    return bytes;
}
