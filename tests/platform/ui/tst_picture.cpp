/*
 * Qt Test checks of Picture and Graphics. They cover the side and depth limits of new pictures,
 * masks made on first request whose grey sets opacity, and transparency mode 1 letting the target
 * show through white. They also cover Graphics settings that persist between calls, text
 * measurement at 96 dpi, condensing or wrapping text, and scaled drawing from a clamped source
 * rectangle. The remaining tests cover choosing a stored representation by device pixel ratio,
 * loading picture sets from a resources folder, rotation about a centre, and drawing through a
 * caller's QPainter. Helpers in the anonymous namespace make solid pictures, write PNGs without
 * alpha and find the bounding box of matching pixels.
 */
#include "platform/base/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>

namespace
{

QRgb probe(const QImage& image, int x, int y)
{
    // Forcing the alpha byte to 0xFF makes comparisons with qRgb, which is always opaque, depend
    // on the colour channels only.
    return image.pixel(x, y) | 0xFF000000u;
}

// The smallest rectangle holding every pixel that matches.
QRect matchingBox(const QImage& image, const std::function<bool(QRgb)>& match)
{
    // Uniting a null QRect with the first match gives that pixel; if nothing matches the null
    // rectangle is returned, which tests compare against QRect().
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (match(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool isInk(QRgb c)
{
    // Darker than grey level 200 counts as drawn; the white background is 255, and full red or
    // blue also count (their grey levels are about 87 and 39).
    return qGray(c) < 200;
}

PicturePtr solid(int w, int h, const QColor& color)
{
    PicturePtr p = Picture::create(w, h);
    // Pictures start white, so the fill is what sets every pixel.
    p->image().fill(color);
    return p;
}

bool writePng(const QString& path, int w, int h, const QColor& color)
{
    // A PNG saved from this format has no alpha channel, which the loader test relies on to get a
    // picture without a mask.
    QImage image(w, h, QImage::Format_RGB32); // no alpha channel
    image.fill(color);
    return image.save(path, "PNG");
}

} // namespace

class tst_Picture : public QObject
{
    Q_OBJECT

private slots:
    void newPictureIsWhiteAtItsSize_data();
    void newPictureIsWhiteAtItsSize();
    void sidesOutsideTheRangeAreRefused_data();
    void sidesOutsideTheRangeAreRefused();
    void maskIsMadeBlackOnFirstRequestAndDrawingLeavesIt();
    void maskGreyGivesOpacity_data();
    void maskGreyGivesOpacity();
    void changesAfterADrawAreSeenByTheNextDraw();
    void transparencyModeOneLeavesWhiteOut();
    void graphicsKeepsItsSettings();
    void stringWidthMatchesFontMetricsAt96Dpi_data();
    void stringWidthMatchesFontMetricsAt96Dpi();
    void drawStringCondensesOrWraps();
    void scaledDrawStretchesTheClampedSource();
    void representationFollowsDevicePixelRatio_data();
    void representationFollowsDevicePixelRatio();
    void loaderReadsRepresentationsAndAlpha();
    void loaderGivesNullForAMissingOrBrokenFirstFile_data();
    void loaderGivesNullForAMissingOrBrokenFirstFile();
    void rotatedDrawTurnsAboutTheCentre_data();
    void rotatedDrawTurnsAboutTheCentre();
    void painterGraphicsLeavesThePainterAlone();
    void nullPictureRaisesTheNilObjectError();
    void ovalsStayInsideTheirRectangle();
};

void tst_Picture::newPictureIsWhiteAtItsSize_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("depth");
    QTest::addRow("one-pixel") << 1 << 1 << 32;
    QTest::addRow("wide") << 300 << 7 << 32;
    // 32767 is the largest side accepted; the next test shows 32768 is refused.
    QTest::addRow("largest-height") << 1 << 32767 << 32;
    // Depth 1 is accepted and reported by depth(), yet the image format checked below is still
    // Format_RGB32.
    QTest::addRow("one-bit-measuring") << 1 << 1 << 1;
}

void tst_Picture::newPictureIsWhiteAtItsSize()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, depth);
    Picture p(w, h, depth);
    QCOMPARE(p.width(), w);
    QCOMPARE(p.height(), h);
    QCOMPARE(p.depth(), depth);
    QCOMPARE(p.image().format(), QImage::Format_RGB32);
    QCOMPARE(p.image().logicalDpiX(), 96);
    QCOMPARE(p.image().logicalDpiY(), 96);
    // Corners and centre are sampled; for the 1 x 1 picture all three points are (0, 0).
    for (const QPoint pt : { QPoint(0, 0), QPoint(w - 1, h - 1), QPoint(w / 2, h / 2) })
        QCOMPARE(probe(p.image(), pt.x(), pt.y()), qRgb(255, 255, 255));
    QVERIFY(!p.hasMask());
    QCOMPARE(p.transparent(), 0);
    // A new picture holds only its own image as its single representation.
    QCOMPARE(p.representationCount(), 1);
}

void tst_Picture::sidesOutsideTheRangeAreRefused_data()
{
    // 64-bit columns let the test data hold 2^33 without overflowing.
    QTest::addColumn<qint64>("w");
    QTest::addColumn<qint64>("h");
    QTest::addColumn<qint64>("depth");
    QTest::addColumn<bool>("outOfBounds");
    QTest::addRow("zero-width") << qint64(0) << qint64(5) << qint64(32) << true;
    QTest::addRow("zero-height") << qint64(5) << qint64(0) << qint64(32) << true;
    QTest::addRow("width-32768") << qint64(32768) << qint64(1) << qint64(32) << true;
    QTest::addRow("height-32768") << qint64(1) << qint64(32768) << qint64(32) << true;
    QTest::addRow("negative") << qint64(-3) << qint64(4) << qint64(32) << true;
    QTest::addRow("beyond-32-bits") << qint64(1) << (qint64(1) << 33) << qint64(32) << true;
    // Sides are in range here, so depth 8 raises InvalidArgumentException rather than the
    // out-of-bounds error.
    QTest::addRow("depth-8") << qint64(4) << qint64(4) << qint64(8) << false;
}

void tst_Picture::sidesOutsideTheRangeAreRefused()
{
    QFETCH(qint64, w);
    QFETCH(qint64, h);
    QFETCH(qint64, depth);
    QFETCH(bool, outOfBounds);
    if (outOfBounds)
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, Picture(w, h, depth));
    else
        QVERIFY_THROWS_EXCEPTION(InvalidArgumentException, Picture(w, h, depth));
}

void tst_Picture::maskIsMadeBlackOnFirstRequestAndDrawingLeavesIt()
{
    Picture p(6, 4);
    // The first call makes the mask; the comparison below shows later calls return the same
    // object.
    const PicturePtr mask = p.mask();
    QVERIFY(mask);
    QVERIFY(p.hasMask());
    QCOMPARE(mask->width(), 6);
    QCOMPARE(mask->height(), 4);
    QCOMPARE(p.mask().get(), mask.get());
    // Every mask pixel starts black, which maskGreyGivesOpacity shows means fully shown.
    QCOMPARE(matchingBox(mask->image(), [](QRgb c) { return (c & 0xFFFFFF) != 0; }), QRect());

    // Fill, line and text go to the picture's image only; the mask stays all black.
    p.graphics().setForeColor(QColor(200, 10, 10));
    p.graphics().fillRect(0, 0, 6, 4);
    p.graphics().drawLine(0, 0, 6, 4);
    p.graphics().drawString(QStringLiteral("Wg"), 0, 3);
    QCOMPARE(probe(p.image(), 5, 0), qRgb(200, 10, 10));
    QCOMPARE(matchingBox(mask->image(), [](QRgb c) { return (c & 0xFFFFFF) != 0; }), QRect());

    // A 5 x 4 mask for a 6 x 4 picture is refused; passing nullptr removes the mask.
    QVERIFY_THROWS_EXCEPTION(InvalidArgumentException, p.setMask(Picture::create(5, 4)));
    p.setMask(nullptr);
    QVERIFY(!p.hasMask());
}

void tst_Picture::maskGreyGivesOpacity_data()
{
    QTest::addColumn<int>("maskGrey");
    QTest::addColumn<int>("expected");
    QTest::addRow("black-shows") << 0x00 << 0;
    // A black source with mask grey 0x88 over a white target gives 136: white weighted by 136/255
    // plus black, so the source shows with 255 - 136 = 119 of 255 opacity.
    QTest::addRow("grey-88-shows-119-of-255") << 0x88 << 136;
    QTest::addRow("white-hides") << 0xFF << 255;
}

void tst_Picture::maskGreyGivesOpacity()
{
    QFETCH(int, maskGrey);
    QFETCH(int, expected);
    PicturePtr black = solid(8, 8, Qt::black);
    black->mask()->image().fill(QColor(maskGrey, maskGrey, maskGrey));
    Picture target(8, 8);
    target.graphics().drawPicture(black, 0, 0);
    const QRgb c = probe(target.image(), 4, 4);
    // One level of tolerance allows for rounding in the composite.
    QVERIFY2(std::abs(qRed(c) - expected) <= 1, qPrintable(QString::number(qRed(c))));
    QVERIFY(std::abs(qGreen(c) - expected) <= 1);
    QVERIFY(std::abs(qBlue(c) - expected) <= 1);
}

void tst_Picture::changesAfterADrawAreSeenByTheNextDraw()
{
    // The source is drawn once so that any composite of picture and mask has been made before the
    // changes below.
    PicturePtr source = solid(4, 4, Qt::black);
    source->mask()->image().fill(QColor(0x88, 0x88, 0x88));
    Picture target(4, 4);
    target.graphics().drawPicture(source, 0, 0);
    QVERIFY(std::abs(qRed(probe(target.image(), 1, 1)) - 136) <= 1);

    // New colours and a new mask must not be hidden behind an earlier composite.
    source->graphics().setForeColor(QColor(255, 0, 0));
    source->graphics().fillRect(0, 0, 4, 4);
    source->mask()->graphics().setForeColor(Qt::black);
    source->mask()->graphics().fillRect(0, 0, 4, 4);
    target.graphics().drawPicture(source, 0, 0);
    // A black mask is fully opaque, so the new red replaces the target exactly.
    QCOMPARE(probe(target.image(), 1, 1), qRgb(255, 0, 0));
}

void tst_Picture::transparencyModeOneLeavesWhiteOut()
{
    PicturePtr source = Picture::create(4, 2); // white
    source->graphics().setForeColor(QColor(255, 0, 0));
    source->graphics().fillRect(2, 0, 2, 2);

    // Red draws in both modes; where the source is white, mode 0 draws white and mode 1 lets the
    // blue target show through.
    for (int mode : { 0, 1 }) {
        source->setTransparent(mode);
        Picture target(4, 2);
        target.graphics().setForeColor(QColor(0, 0, 255));
        target.graphics().fillRect(0, 0, 4, 2);
        target.graphics().drawPicture(source, 0, 0);
        QCOMPARE(probe(target.image(), 3, 1), qRgb(255, 0, 0));
        QCOMPARE(probe(target.image(), 0, 0), mode == 1 ? qRgb(0, 0, 255) : qRgb(255, 255, 255));
    }
}

void tst_Picture::graphicsKeepsItsSettings()
{
    Picture p(10, 10);
    // graphics() hands back the same object each time, so settings made through one reference are
    // seen through the next.
    Graphics* first = &p.graphics();
    first->setForeColor(QColor(1, 2, 3));
    first->setTextSize(17);
    first->setTextFont(QStringLiteral("DejaVu Serif"));
    first->setBold(true);

    Graphics& again = p.graphics();
    QCOMPARE(&again, first);
    QCOMPARE(again.foreColor(), QColor(1, 2, 3));
    QCOMPARE(again.textSize(), 17.0);
    QCOMPARE(again.textFont(), QStringLiteral("DejaVu Serif"));
    QVERIFY(again.bold());
    // font() follows textSize and bold.
    QCOMPARE(again.font().pointSizeF(), 17.0);
    QVERIFY(again.font().bold());
    // width and height are the picture's pixel size as doubles.
    QCOMPARE(again.width(), 10.0);
    QCOMPARE(again.height(), 10.0);
    // Drawing in between changes none of them.
    again.fillRect(0, 0, 3, 3);
    again.drawString(QStringLiteral("x"), 1, 8);
    QCOMPARE(p.graphics().foreColor(), QColor(1, 2, 3));
    QVERIFY(p.graphics().bold());
}

void tst_Picture::stringWidthMatchesFontMetricsAt96Dpi_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("bold");
    // The empty string must measure zero, as checked at the end.
    QTest::addRow("empty") << QString() << 11.0 << false;
    QTest::addRow("caption-11") << QStringLiteral("Sheet 1") << 11.0 << false;
    QTest::addRow("bold-badge") << QStringLiteral("12") << 11.0 << true;
    // Size 0 keeps the application font's own size, which is why the expected font is resized only
    // when size > 0.
    QTest::addRow("system-size") << QStringLiteral("Kontakte für Tolvane") << 0.0 << false;
}

void tst_Picture::stringWidthMatchesFontMetricsAt96Dpi()
{
    QFETCH(QString, text);
    QFETCH(double, size);
    QFETCH(bool, bold);
    Picture p(2, 2);
    Graphics& g = p.graphics();
    g.setTextSize(size);
    g.setBold(bold);

    QFont expected = QGuiApplication::font();
    if (size > 0)
        expected.setPointSizeF(size);
    expected.setBold(bold);
    QImage reference(1, 1, QImage::Format_RGB32);
    // 3780 dots per metre is 96 dpi (3780 x 0.0254 is about 96.01), matching the picture's logical
    // dpi.
    reference.setDotsPerMeterX(3780);
    reference.setDotsPerMeterY(3780);
    const QFontMetricsF metrics(expected, &reference);

    QCOMPARE(g.stringWidth(text), metrics.horizontalAdvance(text));
    // Measuring the same text again gives the same width.
    QCOMPARE(g.stringWidth(text), g.stringWidth(text));
    QCOMPARE(g.textAscent(), metrics.ascent());
    QCOMPARE(g.textHeight(), metrics.height());
    if (text.isEmpty())
        QCOMPARE(g.stringWidth(text), 0.0);
    else
        QVERIFY(g.stringWidth(text) > 0);
}

void tst_Picture::drawStringCondensesOrWraps()
{
    const QString text = QStringLiteral("alpha beta gamma delta epsilon");
    Picture condensed(300, 60);
    Graphics& g = condensed.graphics();
    g.setTextSize(11);
    const double full = g.stringWidth(text);
    QVERIFY(full > 80);
    // Placing the baseline two pixels below the ascent keeps the top of the first line inside the
    // picture.
    const double baseline = g.textAscent() + 2;
    // With width 60 and condensing on, the text is squeezed onto one line, so ink ends by x 66 (5
    // + 60, plus 1 for anti-aliasing) and stays above the next line.
    g.drawString(text, 5, baseline, 60, true);
    const QRect one = matchingBox(condensed.image(), isInk);
    QVERIFY(one.isValid());
    QVERIFY2(one.right() <= 5 + 60 + 1, qPrintable(QString::number(one.right())));
    QVERIFY(one.bottom() < baseline + g.textHeight());

    Picture wrapped(300, 60);
    Graphics& w = wrapped.graphics();
    w.setTextSize(11);
    // The same width without condensing wraps, so ink reaches more than half a line below the
    // baseline.
    w.drawString(text, 5, baseline, 60, false);
    const QRect many = matchingBox(wrapped.image(), isInk);
    QVERIFY(many.right() <= 5 + 60 + 1);
    QVERIFY2(many.bottom() > baseline + w.textHeight() / 2, "the text wraps onto further lines");

    Picture unlimited(300, 60);
    unlimited.graphics().setTextSize(11);
    // Without a width the line is drawn whole, reaching within 10 pixels of its measured end.
    unlimited.graphics().drawString(text, 5, baseline);
    const QRect line = matchingBox(unlimited.image(), isInk);
    QVERIFY(line.right() > 5 + full - 10);
    QVERIFY(line.bottom() < baseline + g.textHeight());
}

void tst_Picture::scaledDrawStretchesTheClampedSource()
{
    PicturePtr source = solid(10, 10, QColor(255, 0, 0));
    source->graphics().setForeColor(QColor(0, 0, 255));
    source->graphics().fillRect(0, 5, 10, 5); // lower half blue
    Picture target(20, 20);
    // One row more than the picture holds: the rows that exist fill the destination.
    target.graphics().drawPicture(source, 0, 0, 20, 20, 0, 0, 10, 11);
    // Source rows 0-4 are red and 5-9 blue; stretched over 20 rows, target row 5 samples source
    // row 2.5 (red) and row 19 samples row 9.5 (blue).
    QCOMPARE(probe(target.image(), 10, 0), qRgb(255, 0, 0));
    QCOMPARE(probe(target.image(), 10, 19), qRgb(0, 0, 255));
    QCOMPARE(probe(target.image(), 10, 5), qRgb(255, 0, 0));

    // Only the lower half, doubled.
    Picture half(20, 20);
    // Source y 5, height 5 is the all-blue half, stretched over 20 rows.
    half.graphics().drawPicture(source, 0, 0, 20, 20, 0, 5, 10, 5);
    QCOMPARE(probe(half.image(), 10, 1), qRgb(0, 0, 255));

    // A rectangle entirely outside the picture, or an empty destination, draws nothing.
    Picture none(20, 20);
    none.graphics().drawPicture(source, 0, 0, 20, 20, 30, 30, 5, 5);
    none.graphics().drawPicture(source, 0, 0, 0, 20, 0, 0, 10, 10);
    // isInk catches red and blue too, so an empty box means nothing at all was drawn.
    QCOMPARE(matchingBox(none.image(), isInk), QRect());
}

void tst_Picture::representationFollowsDevicePixelRatio_data()
{
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<bool>("withThird");
    QTest::addColumn<QRgb>("expected");
    QTest::addRow("scale-1") << qreal(1) << true << qRgb(255, 0, 0);
    QTest::addRow("scale-2") << qreal(2) << true << qRgb(0, 255, 0);
    // A ratio of 1.5 picks the 2x representation, and ratio 3 falls back to 2x when no 3x was
    // added.
    QTest::addRow("scale-1.5-takes-2") << qreal(1.5) << true << qRgb(0, 255, 0);
    QTest::addRow("scale-3") << qreal(3) << true << qRgb(0, 0, 255);
    QTest::addRow("scale-3-without-third") << qreal(3) << false << qRgb(0, 255, 0);
}

void tst_Picture::representationFollowsDevicePixelRatio()
{
    QFETCH(qreal, ratio);
    QFETCH(bool, withThird);
    QFETCH(QRgb, expected);
    PicturePtr p = solid(4, 4, QColor(255, 0, 0));
    QImage two(8, 8, QImage::Format_ARGB32);
    two.fill(QColor(0, 255, 0));
    // Representations are added with their scale, the 8 x 8 image being 2x of the 4 x 4 base.
    p->addRepresentation(2, two);
    if (withThird) {
        QImage three(12, 12, QImage::Format_ARGB32);
        three.fill(QColor(0, 0, 255));
        p->addRepresentation(3, three);
    }
    // The count includes the base image.
    QCOMPARE(p->representationCount(), withThird ? 3 : 2);
    // Adding representations leaves the logical width at 4.
    QCOMPARE(p->width(), 4);

    // The screen holds 8 logical pixels at the given ratio; for 1.5 that is 12 device pixels.
    const int side = static_cast<int>(std::ceil(8 * ratio));
    QImage screen(side, side, QImage::Format_RGB32);
    screen.fill(Qt::white);
    screen.setDevicePixelRatio(ratio);
    QPainter painter(&screen);
    // This Graphics draws through an outside painter with an 8 x 8 logical size.
    Graphics g(&painter, 8, 8);
    g.drawPicture(p, 0, 0);
    painter.end();
    QCOMPARE(probe(screen, 1, 1), expected);
    // The picture covers 4 x 4 logical pixels whatever the representation.
    const int inside = static_cast<int>(std::floor(4 * ratio)) - 1;
    // For ratio 1.5, floor(6) - 1 = 5 is the last device pixel the 4-pixel picture covers.
    QCOMPARE(probe(screen, inside, inside), expected);
    // The far corner lies outside the picture and stays white.
    QCOMPARE(probe(screen, side - 1, side - 1), qRgb(255, 255, 255));
}

void tst_Picture::loaderReadsRepresentationsAndAlpha()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(writePng(dir.filePath("icon.png"), 16, 16, QColor(255, 0, 0)));
    QVERIFY(writePng(dir.filePath("icon@3x.png"), 48, 48, QColor(0, 0, 255)));
    // Left half transparent, right half opaque green.
    QImage alpha(8, 8, QImage::Format_ARGB32);
    alpha.fill(Qt::transparent);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            alpha.setPixel(x, y, qRgba(0, 200, 0, 255));
    // One pixel at alpha 0x40 checks that partial opacity reaches the mask as 255 - 0x40.
    alpha.setPixel(0, 0, qRgba(0, 200, 0, 0x40));
    QVERIFY(alpha.save(dir.filePath("alpha.png")));

    Picture::setResourcesFolder(dir.path());
    Picture::clearOpenedFiles();
    // The missing @2x file adds no representation, so the scales end up 1 and 3.
    PicturePtr icon = Picture::openFilesFromApp({ QStringLiteral("icon.png"),
        QStringLiteral("icon@2x.png"), QStringLiteral("icon@3x.png") });
    QVERIFY(icon);
    // Every name tried is recorded in order, the missing one included.
    QCOMPARE(Picture::openedFiles(),
        QStringList({ QStringLiteral("icon.png"), QStringLiteral("icon@2x.png"),
            QStringLiteral("icon@3x.png") }));
    QCOMPARE(icon->width(), 16);
    QCOMPARE(icon->height(), 16);
    QCOMPARE(icon->representationScales(), QList<int>({ 1, 3 }));
    QVERIFY(!icon->hasMask()); // no alpha channel in the file

    PicturePtr masked = Picture::openFilesFromApp({ QStringLiteral("alpha.png") });
    QVERIFY(masked);
    QVERIFY(masked->hasMask());
    // The mask is the inverse of alpha: transparent gives white, opaque gives black.
    QCOMPARE(probe(masked->mask()->image(), 1, 1), qRgb(255, 255, 255));
    QCOMPARE(probe(masked->mask()->image(), 6, 6), qRgb(0, 0, 0));
    QCOMPARE(qRed(probe(masked->mask()->image(), 0, 0)), 255 - 0x40);
    QCOMPARE(probe(masked->image(), 6, 6), qRgb(0, 200, 0));
    Picture target(8, 8);
    target.graphics().setForeColor(QColor(0, 0, 255));
    target.graphics().fillRect(0, 0, 8, 8);
    target.graphics().drawPicture(masked, 0, 0);
    // Over blue, the transparent left half shows blue and the opaque right half green.
    QCOMPARE(probe(target.image(), 1, 1), qRgb(0, 0, 255));
    QCOMPARE(probe(target.image(), 6, 6), qRgb(0, 200, 0));
    // The folder is static state, so it is cleared before other tests run.
    Picture::setResourcesFolder(QString());
}

void tst_Picture::loaderGivesNullForAMissingOrBrokenFirstFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    // No file is written for this row.
    QTest::addRow("missing") << QByteArray() << false;
    QTest::addRow("not-a-picture") << QByteArray("this is no PNG") << true;
    // The explicit length 16 keeps the embedded zero bytes, which would otherwise end the literal.
    QTest::addRow("truncated-png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << true;
    QTest::addRow("empty-file") << QByteArray() << true;
    // A valid PNG wider than the 32767 limit must also give null.
    QImage tooWide(40000, 1, QImage::Format_RGB32);
    tooWide.fill(Qt::red);
    QByteArray wideBytes;
    QBuffer buffer(&wideBytes);
    buffer.open(QIODevice::WriteOnly);
    tooWide.save(&buffer, "PNG");
    QTest::addRow("wider-than-32767") << wideBytes << true;
}

void tst_Picture::loaderGivesNullForAMissingOrBrokenFirstFile()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QTemporaryDir dir;
    if (present) {
        QFile f(dir.filePath("broken.png"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A valid second file does not rescue the set when the first fails.
    QVERIFY(writePng(dir.filePath("broken@2x.png"), 4, 4, Qt::red));
    Picture::setResourcesFolder(dir.path());
    Picture::clearOpenedFiles();
    QVERIFY(!Picture::openFilesFromApp(
        { QStringLiteral("broken.png"), QStringLiteral("broken@2x.png") }));
    // Loading stops at the failed first file, so only that name is recorded.
    QCOMPARE(Picture::openedFiles(), QStringList({ QStringLiteral("broken.png") }));
    // An empty list also gives null.
    QVERIFY(!Picture::openFilesFromApp({}));
    Picture::setResourcesFolder(QString());
}

void tst_Picture::rotatedDrawTurnsAboutTheCentre_data()
{
    QTest::addColumn<double>("angle");
    QTest::addColumn<QRect>("markerRegion");
    // A 30 x 10 picture turned upright into 10 x 30: its top-left corner goes to the top
    // right when turned clockwise, to the bottom left when turned the other way.
    QTest::addRow("clockwise") << M_PI / 2 << QRect(7, 0, 3, 3);
    QTest::addRow("counter-clockwise") << -M_PI / 2 << QRect(0, 27, 3, 3);
}

void tst_Picture::rotatedDrawTurnsAboutTheCentre()
{
    QFETCH(double, angle);
    QFETCH(QRect, markerRegion);
    PicturePtr lying = solid(30, 10, QColor(0, 0, 255));
    lying->graphics().setForeColor(QColor(255, 0, 0));
    lying->graphics().fillRect(0, 0, 2, 2);
    Picture upright(10, 30);
    // Centre (5, 15) is the middle of the 10 x 30 target, so the 30 x 10 picture turned a quarter
    // turn covers it exactly.
    upright.graphics().drawRotatedPicture(lying, angle, 5, 15);
    const QRect marker
        = matchingBox(upright.image(), [](QRgb c) { return qRed(c) > 200 && qBlue(c) < 50; });
    QVERIFY(marker.isValid());
    QVERIFY2(markerRegion.contains(marker),
        qPrintable(QStringLiteral("%1,%2 %3x%4")
                       .arg(marker.x())
                       .arg(marker.y())
                       .arg(marker.width())
                       .arg(marker.height())));
    // Every pixel is covered by the turned picture.
    QCOMPARE(
        matchingBox(upright.image(), [](QRgb c) { return (c & 0xFFFFFF) == 0xFFFFFF; }), QRect());
    // An offset moves the whole shape.
    Picture moved(10, 30);
    // The last two arguments shift the drawing; with 5 as the second, the top rows are left
    // uncovered and (5, 2) stays white.
    moved.graphics().drawRotatedPicture(lying, angle, 5, 15, 0, 5);
    QCOMPARE(probe(moved.image(), 5, 2), qRgb(255, 255, 255));
}

void tst_Picture::painterGraphicsLeavesThePainterAlone()
{
    QImage screen(20, 20, QImage::Format_RGB32);
    screen.fill(Qt::white);
    QPainter painter(&screen);
    const QPen pen(QColor(9, 9, 9), 3);
    painter.setPen(pen);
    painter.setBrush(QColor(1, 1, 1));
    // Graphics draws through the caller's painter; afterwards the pen and brush must be as the
    // caller set them.
    Graphics g(&painter, 20, 20);
    QCOMPARE(g.width(), 20.0);
    g.setForeColor(QColor(0, 128, 0));
    g.fillRect(0, 0, 10, 10);
    g.drawLine(0, 15, 19, 15);
    g.fillOval(10, 10, 10, 10);
    g.setTextSize(20);
    g.drawString(QStringLiteral("x"), 0, 19);
    QCOMPARE(painter.pen(), pen);
    QCOMPARE(painter.brush().color(), QColor(1, 1, 1));
    painter.end();
    QCOMPARE(probe(screen, 5, 5), qRgb(0, 128, 0));
    // The line is drawn in the green fore colour, not in the painter's dark 3-pixel pen.
    QCOMPARE(probe(screen, 12, 15), qRgb(0, 128, 0));
}

void tst_Picture::nullPictureRaisesTheNilObjectError()
{
    Picture target(4, 4);
    // Each drawing form refuses a null picture with NilObjectException.
    QVERIFY_THROWS_EXCEPTION(NilObjectException, target.graphics().drawPicture(PicturePtr(), 0, 0));
    QVERIFY_THROWS_EXCEPTION(
        NilObjectException, target.graphics().drawPicture(PicturePtr(), 0, 0, 4, 4, 0, 0, 4, 4));
    QVERIFY_THROWS_EXCEPTION(
        NilObjectException, target.graphics().drawRotatedPicture(PicturePtr(), 1.0, 2, 2));
}

void tst_Picture::ovalsStayInsideTheirRectangle()
{
    Picture p(20, 20);
    p.graphics().setForeColor(QColor(0, 0, 0));
    // fillOval takes x, y, width and height; the 13 x 13 circle from (2, 2) leaves its corner
    // pixel outside.
    p.graphics().fillOval(2, 2, 13, 13);
    QCOMPARE(probe(p.image(), 8, 8), qRgb(0, 0, 0));
    QCOMPARE(probe(p.image(), 2, 2), qRgb(255, 255, 255)); // the corner is outside the circle
    // Anti-aliased edge pixels (grey below 250) must still lie inside the rectangle.
    QVERIFY(QRect(2, 2, 13, 13).contains(matchingBox(p.image(), [](QRgb c) {
        return qGray(c) < 250;
    })));

    Picture ring(20, 20);
    ring.graphics().setForeColor(QColor(0, 0, 0));
    ring.graphics().drawOval(2, 2, 13, 13);
    QCOMPARE(probe(ring.image(), 8, 8), qRgb(255, 255, 255)); // outline only
    // (2, 8) is on the left side of the outline at about mid-height.
    QVERIFY(qGray(probe(ring.image(), 2, 8)) < 128);
    QVERIFY(QRect(2, 2, 13, 13).contains(matchingBox(ring.image(), [](QRgb c) {
        return qGray(c) < 250;
    })));
}

QTEST_MAIN(tst_Picture)
#include "tst_picture.moc"
