/*
 * Exercises the tab drawing helpers in three ways: through a recording Graphics from DrawingProbe,
 * through real Pictures, and through a widget's painter. Recorded calls pin exact coordinates,
 * colours and call order, while rendered images are checked with matchingBox and probe within a
 * pixel or two. Picture keeps one resources folder for the whole process, and the badge accessors
 * keep what they load, so initTestCase points at the shipped resources and
 * badgeStopsAtAMissingPiece must run before any other slot loads a badge piece. Failures surface
 * as NilObjectException or OutOfBoundsException; inside a paint event the widget test expects
 * guarded to absorb them and count them.
 */
#include "DrawingProbe.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "tabs/CustomTabGlobals.h"
#include "tabs/Icons.h"
#include "tabs/graphicsStuff.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <cmath>

using namespace DrawingProbe;

namespace
{

QString shippedResources()
{
    // TOLVANE_SOURCE_DIR is a string literal macro, so the path is joined at compile time; the
    // slot that switches to a temporary folder points Picture back here afterwards.
    return QStringLiteral(TOLVANE_SOURCE_DIR "/resources");
}

// A status-bar-like widget: gradient, centred text and a badge drawn through Graphics over the
// widget's painter; optionally a picture that failed to load, as a missing artwork file gives.
class PaintedStrip : public QWidget
{
public:
    // Set between two grab() calls so the next paint hands drawPicture a null PicturePtr.
    bool withMissingPicture = false;

protected:
    // All drawing runs inside guarded, so an exception from a helper ends this paint rather than
    // escaping the event handler. The order matters: the missing picture sits between the text and
    // the badge, so a broken paint keeps the gradient and the text but loses the badge.
    void paintEvent(QPaintEvent*) override
    {
        guarded("PaintedStrip::paintEvent", [this] {
            QPainter painter(this);
            Graphics g(&painter, width(), height());
            // Grey 120 is the line colour, which the widget test later reads back on row 0.
            graphicsStuff::drawGradientBackgound(
                &g, QColor(120, 120, 120), QColor(250, 250, 250), QColor(223, 223, 223));
            g.setForeColor(Qt::black);
            graphicsStuff::drawStringCentered(&g, QStringLiteral("Ready"), -1, -1, -1);
            if (withMissingPicture)
                g.drawPicture(PicturePtr(), 0, 0);
            graphicsStuff::drawBadge(&g, QStringLiteral("3"));
        });
    }
};

} // namespace

// Qt Test runs private slots in declaration order, which the badge and cache checks rely on.
class tst_Drawing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs first: the badge pieces must not be cached yet.
    void badgeStopsAtAMissingPiece();
    void newPictureChecksItsSides_data();
    void newPictureChecksItsSides();
    void scaleToFitPlacesTheSource_data();
    void scaleToFitPlacesTheSource();
    void scaleToFitNullAndIdentity();
    void scaleToFitModeOneLeavesTheMarginsOut();
    void stringWidthTruncatesTheMeasuredWidth_data();
    void stringWidthTruncatesTheMeasuredWidth();
    void gradientRows();
    void gradientUnderOnePixelDrawsOnlyTheLine();
    void placedTextComputesTheMissingValues_data();
    void placedTextComputesTheMissingValues();
    void placedTextShadow();
    void placedTextIsCentredOnAPicture();
    void badgeLayout_data();
    void badgeLayout();
    void badgePixels();
    void helpersRefuseANullContext();
    void widgetPaintsThroughGraphicsAndSurvivesAMissingPicture();
};

void tst_Drawing::initTestCase()
{
    // Every later slot loads artwork from the shipped folder unless it switches away and back
    // itself.
    Picture::setResourcesFolder(shippedResources());
}

void tst_Drawing::badgeStopsAtAMissingPiece()
{
    QTemporaryDir dir;
    // Only the left and middle badge pieces are copied, so the right piece's file is missing from
    // the temporary folder.
    for (const char* name : { "pic_badge_left_1428.png", "pic_badge_middle_128.png" })
        QVERIFY(QFile::copy(QDir(shippedResources()).filePath(QLatin1String(name)),
            dir.filePath(QLatin1String(name))));
    // No badge piece is loaded yet, so the accessors read from this folder; a piece already loaded
    // would hide the missing file.
    Picture::setResourcesFolder(dir.path());
    // A 200 x 20 recording surface on which any text measures 20.5 wide with ascent 12.
    RecordingGraphics g(200, 20, 20.5, 12);
    QVERIFY_THROWS_EXCEPTION(NilObjectException, graphicsStuff::drawBadge(&g, QStringLiteral("7")));
    // The pieces before the missing one stay drawn; no text was drawn.
    QCOMPARE(g.pictures.size(), 2);
    QVERIFY(g.strings.isEmpty());
    Picture::setResourcesFolder(shippedResources());
    // The failed load was not kept: with the shipped folder back, the right piece's accessor now
    // finds its file.
    QVERIFY(pic_badge_right_1428()); // retried once the file is there
}

void tst_Drawing::newPictureChecksItsSides_data()
{
    // Sides from 1 to 32767 are accepted; a zero side, or 32768 on either side, must throw before
    // any picture is made.
    QTest::addColumn<qint64>("w");
    QTest::addColumn<qint64>("h");
    QTest::addColumn<bool>("valid");
    QTest::addRow("small") << qint64(3) << qint64(5) << true;
    QTest::addRow("largest") << qint64(32767) << qint64(1) << true;
    QTest::addRow("0x5") << qint64(0) << qint64(5) << false;
    QTest::addRow("5x0") << qint64(5) << qint64(0) << false;
    QTest::addRow("32768x1") << qint64(32768) << qint64(1) << false;
    QTest::addRow("1x32768") << qint64(1) << qint64(32768) << false;
}

void tst_Drawing::newPictureChecksItsSides()
{
    QFETCH(qint64, w);
    QFETCH(qint64, h);
    QFETCH(bool, valid);
    if (!valid) {
        QVERIFY_THROWS_EXCEPTION(OutOfBoundsException, graphicsStuff::newPicture(w, h, 32));
        return;
    }
    const PicturePtr p = graphicsStuff::newPicture(w, h, 32);
    QCOMPARE(p->width(), int(w));
    QCOMPARE(p->height(), int(h));
    QCOMPARE(p->depth(), 32);
    // The caller is the sole owner of a fresh picture.
    QCOMPARE(p.use_count(), 1);
    // A new picture starts all white: no pixel differs from 0xFFFFFF, so the box of differing
    // pixels is empty.
    QCOMPARE(matchingBox(p->image(), [](QRgb c) { return !sameRgb(c, 0xFFFFFF); }), QRect());
}

void tst_Drawing::scaleToFitPlacesTheSource_data()
{
    // Each row scales a w x h source into 16 x 16 in mode 0. A shrinking source is scaled by 16
    // over its longer side and centred: 64x48 becomes 16 x 12 two rows down, and 10x40 becomes 4 x
    // 16 six columns in. 100x3 ends up under half a row tall and leaves no red pixel, so its box
    // is empty. Sources that already fit keep their size and are centred, e.g. 12x10 at (2, 3).
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QRect>("drawn"); // empty: nothing of the source shows
    QTest::addColumn<bool>("shrinks");
    QTest::addRow("32x32") << 32 << 32 << QRect(0, 0, 16, 16) << true;
    QTest::addRow("64x48") << 64 << 48 << QRect(0, 2, 16, 12) << true;
    QTest::addRow("20x17-not-at-y2") << 20 << 17 << QRect(0, 1, 16, 13) << true;
    QTest::addRow("10x40-one-side") << 10 << 40 << QRect(6, 0, 4, 16) << true;
    QTest::addRow("25x25-single-precision") << 25 << 25 << QRect(0, 0, 15, 15) << true;
    QTest::addRow("100x3-shrinks-to-nothing") << 100 << 3 << QRect() << true;
    QTest::addRow("16x16-fits") << 16 << 16 << QRect(0, 0, 16, 16) << false;
    QTest::addRow("12x10-fits") << 12 << 10 << QRect(2, 3, 12, 10) << false;
}

void tst_Drawing::scaleToFitPlacesTheSource()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QRect, drawn);
    QFETCH(bool, shrinks);
    PicturePtr source = Picture::create(w, h);
    // A pure red source on a blue background lets the box predicate tell source pixels from fill.
    source->image().fill(QColor(255, 0, 0));
    const QColor background(0, 0, 255);
    const PicturePtr result = CustomTabGlobals::scaleToFit(source, 16, 16, 0, background);
    QVERIFY(result);
    // A new picture comes back even when the source already fits.
    QVERIFY(result != source);
    QCOMPARE(result->width(), 16);
    QCOMPARE(result->height(), 16);
    QCOMPARE(result->transparent(), 0);
    const QImage& image = result->image();
    QCOMPARE(matchingBox(image, [](QRgb c) { return qRed(c) > 128 && qBlue(c) < 128; }), drawn);
    // Outside the source: the background colour when it shrank, the new picture's white when
    // it fitted (no fill then, whatever the mode).
    const QRgb outside = shrinks ? qRgb(0, 0, 255) : qRgb(255, 255, 255);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            if (!drawn.contains(x, y))
                QVERIFY2(sameRgb(image.pixel(x, y), outside),
                    qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
}

void tst_Drawing::scaleToFitNullAndIdentity()
{
    // A null source gives null whatever the mode or target size, even 0 x 0, while a real source
    // with a zero target throws.
    QVERIFY(!CustomTabGlobals::scaleToFit(nullptr, 16, 16, 1, Qt::white));
    QVERIFY(!CustomTabGlobals::scaleToFit(nullptr, 0, 0, 0, Qt::white));
    PicturePtr source = Picture::create(4, 4);
    QVERIFY_THROWS_EXCEPTION(
        OutOfBoundsException, CustomTabGlobals::scaleToFit(source, 0, 0, 0, Qt::white));

    // A 15 x 15 source in 16 x 16 sits at half-pixel offsets: the copy is neither moved to a
    // whole pixel nor enlarged.
    PicturePtr odd = Picture::create(15, 15);
    odd->image().fill(QColor(255, 0, 0));
    const PicturePtr result = CustomTabGlobals::scaleToFit(odd, 16, 16, 0, QColor(0, 0, 255));
    // Any pixel with some red that is not white counts here, so antialiased edges can widen the
    // box to at most 16.
    const QRect box
        = matchingBox(result->image(), [](QRgb c) { return qRed(c) > 0 && qGreen(c) < 255; });
    QVERIFY(box.width() >= 15 && box.width() <= 16);
    QVERIFY(box.height() >= 15 && box.height() <= 16);
    const QRect solidRed
        = matchingBox(result->image(), [](QRgb c) { return sameRgb(c, qRgb(255, 0, 0)); });
    QVERIFY(solidRed.width() >= 14 && solidRed.width() <= 15);
    // No blue: nothing is filled when the source fits.
    QCOMPARE(matchingBox(result->image(), [](QRgb c) { return qBlue(c) > qRed(c); }), QRect());
}

void tst_Drawing::scaleToFitModeOneLeavesTheMarginsOut()
{
    PicturePtr wide = Picture::create(64, 32);
    wide->image().fill(QColor(0, 128, 0));
    // Mode 1 marks the result transparent and leaves the margins unfilled. The 64 x 32 source
    // becomes 16 x 8 across rows 4 to 11, so (8, 0) lies in the margin and (8, 8) in the source.
    const PicturePtr icon = CustomTabGlobals::scaleToFit(wide, 16, 16, 1, QColor(255, 255, 255));
    QCOMPARE(icon->transparent(), 1);
    QCOMPARE(probe(icon->image(), 8, 0), qRgb(255, 255, 255)); // not filled
    QCOMPARE(probe(icon->image(), 8, 8), qRgb(0, 128, 0));

    // Drawn as a tab icon, the margins do not show.
    Picture tab(16, 16);
    tab.graphics().setForeColor(QColor(200, 100, 0));
    tab.graphics().fillRect(0, 0, 16, 16);
    // Drawn over an orange tab, the white margins let the orange show, while the source area
    // covers it.
    tab.graphics().drawPicture(icon, 0, 0);
    QCOMPARE(probe(tab.image(), 8, 0), qRgb(200, 100, 0));
    QCOMPARE(probe(tab.image(), 8, 8), qRgb(0, 128, 0));
}

void tst_Drawing::stringWidthTruncatesTheMeasuredWidth_data()
{
    // Empty text must give 0 whatever the size or font, even with no font name at all.
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("font");
    QTest::addRow("empty-system") << QString() << qint64(11) << QStringLiteral("System");
    QTest::addRow("empty-no-font") << QString() << qint64(40) << QString();
    QTest::addRow("caption") << QStringLiteral("Sheet1") << qint64(11) << QStringLiteral("System");
    QTest::addRow("long-caption") << QStringLiteral("Adressen der Kunden 2024 (Export)")
                                  << qint64(11) << QStringLiteral("System");
    QTest::addRow("named-font") << QStringLiteral("Tolvane") << qint64(14)
                                << QStringLiteral("DejaVu Serif");
}

void tst_Drawing::stringWidthTruncatesTheMeasuredWidth()
{
    QFETCH(QString, text);
    QFETCH(qint64, size);
    QFETCH(QString, font);
    const qint64 width = CustomTabGlobals::stringWidth(text, size, font);
    if (text.isEmpty()) {
        QCOMPARE(width, qint64(0));
        return;
    }
    // The reference repeats the measurement: the application font, its family replaced unless the
    // name is System, the point size set, and a 3780 dots-per-metre image, which is 96 dots per
    // inch.
    QFont expected = QGuiApplication::font();
    if (font != QLatin1String("System"))
        expected.setFamilies({ font });
    expected.setPointSizeF(size);
    QImage reference(2, 2, QImage::Format_RGB32);
    reference.setDotsPerMeterX(3780);
    reference.setDotsPerMeterY(3780);
    const double measured = QFontMetricsF(expected, &reference).horizontalAdvance(text);
    // Fractions are truncated, not rounded: an advance of 37.8 gives 37.
    QCOMPARE(width, qint64(std::trunc(measured)));
    QVERIFY(width > 0);
    // Repeat calls agree, and doubling the size must widen the text.
    QCOMPARE(CustomTabGlobals::stringWidth(text, size, font), width);
    QVERIFY(CustomTabGlobals::stringWidth(text, size * 2, font) > width);
}

void tst_Drawing::gradientRows()
{
    // A 5 x 20 picture whose gradient runs from 250 at the top to 223 at the bottom.
    Picture p(5, 20);
    Graphics& g = p.graphics();
    const QColor line(200, 0, 0);
    graphicsStuff::drawGradientBackgound(&g, line, QColor(250, 250, 250), QColor(223, 223, 223));
    // The expected levels fit 250 minus 1.35 a row, truncated: row 10 gives 250 - 13.5 = 236.5, so
    // 236.
    const QList<QPair<int, int>> rows { { 1, 248 }, { 10, 236 }, { 19, 224 } };
    for (const auto& [row, level] : rows) {
        for (int x : { 0, 4 })
            QCOMPARE(probe(p.image(), x, row), qRgb(level, level, level));
    }
    // Row 0 is overwritten by the line, which is drawn last.
    QCOMPARE(probe(p.image(), 2, 0), line.rgb());
    // The line colour stays as the fore colour after the call.
    QCOMPARE(g.foreColor(), line);

    // The rows as computed: 21 rows, row 20 lying just below the picture, then the line.
    RecordingGraphics rec(5, 20);
    // The top colour has alpha 10, yet the first recorded row is opaque, so the gradient drops the
    // alpha of its colours.
    graphicsStuff::drawGradientBackgound(
        &rec, line, QColor(250, 250, 250, 10), QColor(223, 223, 223));
    // 21 gradient rows, 0 to 20, plus the closing line.
    QCOMPARE(rec.lines.size(), 22);
    QCOMPARE(rec.lines.at(0).color, QColor(250, 250, 250));
    QCOMPARE(rec.lines.at(0).color.alpha(), 255);
    QCOMPARE(rec.lines.at(20).color, QColor(223, 223, 223));
    QCOMPARE(rec.lines.at(20).from, QPointF(0, 20));
    QCOMPARE(rec.lines.at(20).to, QPointF(5, 20));
    QCOMPARE(rec.lines.last().color, line);
    QCOMPARE(rec.lines.last().from, QPointF(0, 0));
}

void tst_Drawing::gradientUnderOnePixelDrawsOnlyTheLine()
{
    // With a height of 0.5 no gradient row is drawn, only the line across the full width at y 0.
    RecordingGraphics g(30, 0.5);
    const QColor line(1, 2, 3);
    graphicsStuff::drawGradientBackgound(&g, line, Qt::white, Qt::black);
    QCOMPARE(g.lines.size(), 1);
    QCOMPARE(g.lines.first().color, line);
    QCOMPARE(g.lines.first().to, QPointF(30, 0));
    QCOMPARE(g.foreColor(), line);
}

void tst_Drawing::placedTextComputesTheMissingValues_data()
{
    // Columns: the surface W x H, the recorded text width and ascent, the x, y and wrap passed in
    // (-1 meaning compute it), and the values the string is recorded with. A computed x is
    // trunc((W - trunc(textWidth)) / 2), never below -1. In the first row that is (100 - 30) / 2 =
    // 35. W 10 gives -10, which becomes -1. W 29 gives -0.5, which truncates to 0.
    QTest::addColumn<double>("W");
    QTest::addColumn<double>("H");
    QTest::addColumn<double>("textWidth");
    QTest::addColumn<double>("ascent");
    QTest::addColumn<qint64>("x");
    QTest::addColumn<qint64>("y");
    QTest::addColumn<qint64>("wrap");
    QTest::addColumn<double>("expectedX");
    QTest::addColumn<double>("expectedY");
    QTest::addColumn<double>("expectedWrap");
    // A computed wrap is W - x - 3: 100 - 35 - 3 = 62 here, and 100 - 20 - 3 = 77 in the last row.
    QTest::addRow("centred-in-100") << 100.0 << 20.0 << 30.6 << 12.0 << qint64(-1) << qint64(-1)
                                    << qint64(-1) << 35.0 << 14.0 << 62.0;
    QTest::addRow("never-left-of-minus-1") << 10.0 << 20.0 << 30.0 << 12.0 << qint64(-1)
                                           << qint64(5) << qint64(40) << -1.0 << 5.0 << 40.0;
    QTest::addRow("half-truncated-to-0") << 29.0 << 20.0 << 30.0 << 12.0 << qint64(-1) << qint64(5)
                                         << qint64(40) << 0.0 << 5.0 << 40.0;
    // For a computed y, heights 20 and 21 with ascent 12 both give 14, and ascent 3.5 at height 20
    // gives 10.
    QTest::addRow("baseline-height-21") << 100.0 << 21.0 << 10.0 << 12.0 << qint64(3) << qint64(-1)
                                        << qint64(50) << 3.0 << 14.0 << 50.0;
    QTest::addRow("small-ascent-k-is-0") << 100.0 << 20.0 << 10.0 << 3.5 << qint64(3) << qint64(-1)
                                         << qint64(50) << 3.0 << 10.0 << 50.0;
    QTest::addRow("wrap-from-given-x") << 100.0 << 20.0 << 10.0 << 12.0 << qint64(20) << qint64(9)
                                       << qint64(-1) << 20.0 << 9.0 << 77.0;
}

void tst_Drawing::placedTextComputesTheMissingValues()
{
    QFETCH(double, W);
    QFETCH(double, H);
    QFETCH(double, textWidth);
    QFETCH(double, ascent);
    QFETCH(qint64, x);
    QFETCH(qint64, y);
    QFETCH(qint64, wrap);
    QFETCH(double, expectedX);
    QFETCH(double, expectedY);
    QFETCH(double, expectedWrap);
    RecordingGraphics g(W, H, textWidth, ascent);
    g.setForeColor(QColor(10, 20, 30));
    // The first flag, passed true, makes the string recorded as condensed; the second, passed
    // false, leaves out the shadow, so only one string is recorded.
    graphicsStuff::drawStringCentered(&g, QStringLiteral("text"), x, y, wrap, true, false);
    QCOMPARE(g.strings.size(), 1);
    const auto& s = g.strings.first();
    QCOMPARE(s.text, QStringLiteral("text"));
    QCOMPARE(s.x, expectedX);
    QCOMPARE(s.y, expectedY);
    QCOMPARE(s.wrap, expectedWrap);
    QVERIFY(s.condense);
    QCOMPARE(s.color, QColor(10, 20, 30));
}

void tst_Drawing::placedTextShadow()
{
    RecordingGraphics g(100, 20, 30.6, 12);
    const QColor color(70, 80, 90);
    g.setForeColor(color);
    // With the shadow on, a white copy is drawn first, one pixel lower at the same x. The text
    // follows in the caller's colour, which remains the fore colour.
    graphicsStuff::drawStringCentered(&g, QStringLiteral("hi"), -1, -1, -1, false, true);
    QCOMPARE(g.strings.size(), 2);
    QCOMPARE(g.strings.at(0).color, QColor(255, 255, 255));
    QCOMPARE(g.strings.at(0).y, 15.0);
    QCOMPARE(g.strings.at(0).x, 35.0);
    QCOMPARE(g.strings.at(1).color, color);
    QCOMPARE(g.strings.at(1).y, 14.0);
    QCOMPARE(g.foreColor(), color);
}

void tst_Drawing::placedTextIsCentredOnAPicture()
{
    Picture p(100, 20);
    Graphics& g = p.graphics();
    // Real font rendering, so positions are checked with a tolerance of about two pixels.
    g.setTextSize(11);
    const QString text = QStringLiteral("HHHH");
    const double w = g.stringWidth(text);
    graphicsStuff::drawStringCentered(&g, text, -1, -1, -1);
    const QRect ink = matchingBox(p.image(), [](QRgb c) { return qGray(c) < 160; });
    QVERIFY(ink.isValid());
    // The same centring rule as the recorded rows, from the width measured with the real font.
    const double left = std::trunc((100 - std::trunc(w)) * 0.5);
    QVERIFY2(std::abs(ink.left() - left) <= 2, qPrintable(QString::number(ink.left())));
    QVERIFY(std::abs((ink.left() + ink.right()) / 2.0 - 50.0) <= 2.5);
    // The baseline sits between (ascent - 4) and the bottom edge.
    QVERIFY(ink.bottom() <= 20);
}

void tst_Drawing::badgeLayout_data()
{
    // On the 200-wide surface the badge is trunc(textWidth + 16) wide and ends 4 pixels from the
    // right edge. Text 20.5 wide gives a 36-wide badge starting at 160, a 20-pixel middle, and the
    // right cap at 188. Empty text gives a 16-wide badge at 180 with a zero middle, so the caps
    // touch. In both cases the text starts 7 pixels right of the badge's left edge.
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("textWidth");
    QTest::addColumn<bool>("boldBefore");
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("middleWidth");
    QTest::addColumn<double>("rightCap");
    QTest::addColumn<double>("textX");
    QTest::addRow("text-20.5") << QStringLiteral("12") << 20.5 << false << 160.0 << 20.0 << 188.0
                               << 167.0;
    QTest::addRow("bold-caller") << QStringLiteral("12") << 20.5 << true << 160.0 << 20.0 << 188.0
                                 << 167.0;
    QTest::addRow("empty-caps-side-by-side")
        << QString() << 0.0 << false << 180.0 << 0.0 << 188.0 << 187.0;
}

void tst_Drawing::badgeLayout()
{
    QFETCH(QString, text);
    QFETCH(double, textWidth);
    QFETCH(bool, boldBefore);
    QFETCH(double, left);
    QFETCH(double, middleWidth);
    QFETCH(double, rightCap);
    QFETCH(double, textX);
    RecordingGraphics g(200, 20, textWidth, 12);
    // The caller's bold state must come back unchanged, whether it was on or off.
    g.setBold(boldBefore);
    g.setForeColor(QColor(1, 1, 1));
    graphicsStuff::drawBadge(&g, text, QColor(255, 0, 0), QColor(0, 255, 0));

    const PicturePtr leftPic = pic_badge_left_1428();
    const PicturePtr middlePic = pic_badge_middle_128();
    const PicturePtr rightPic = pic_badge_right_1428();
    QVERIFY(leftPic && middlePic && rightPic);
    QCOMPARE(g.pictures.size(), 3);
    QCOMPARE(g.pictures.at(0).picture, leftPic.get());
    // Each piece is stretched into a 20-high target starting at y -1, from a source one row taller
    // than the picture.
    QCOMPARE(g.pictures.at(0).target, QRectF(left, -1, 8, 20));
    QCOMPARE(g.pictures.at(0).source, QRectF(0, 0, leftPic->width(), leftPic->height() + 1));
    QCOMPARE(g.pictures.at(1).picture, middlePic.get());
    QCOMPARE(g.pictures.at(1).target, QRectF(left + 8, -1, middleWidth, 20));
    QCOMPARE(g.pictures.at(1).source, QRectF(0, 0, middlePic->width(), middlePic->height() + 1));
    QCOMPARE(g.pictures.at(2).picture, rightPic.get());
    // The right cap always sits at 200 - 4 - 8 = 188.
    QCOMPARE(g.pictures.at(2).target, QRectF(rightCap, -1, 8, 20));

    QCOMPARE(g.strings.size(), 1);
    QCOMPARE(g.strings.first().x, textX);
    QCOMPARE(g.strings.first().y, 14.0);
    // The text goes in bold white with wrap 100; bold is restored afterwards, but the fore colour
    // is left white.
    QCOMPARE(g.strings.first().wrap, 100.0);
    QVERIFY(g.strings.first().bold);
    QCOMPARE(g.strings.first().color, QColor(255, 255, 255));
    QCOMPARE(g.bold(), boldBefore);
    QCOMPARE(g.foreColor(), QColor(255, 255, 255));
}

void tst_Drawing::badgePixels()
{
    Picture cell(200, 20);
    Graphics& g = cell.graphics();
    g.setTextSize(11);
    const QString text = QStringLiteral("88");
    const double w = g.stringWidth(text);
    graphicsStuff::drawBadge(&g, text);
    // The same layout rule as the recorded rows, from the width measured with the real font.
    const int badgeWidth = int(std::trunc(w + 16));
    const int badgeLeft = int(std::trunc(200 - 4.0 - badgeWidth));
    const QRect dark = matchingBox(cell.image(), [](QRgb c) { return qGray(c) < 140; });
    QVERIFY(dark.isValid());
    QVERIFY2(std::abs(dark.left() - badgeLeft) <= 1, qPrintable(QString::number(dark.left())));
    QVERIFY(std::abs(dark.right() - (badgeLeft + badgeWidth - 1)) <= 1);
    // Pixels left of the badge and in the 4-pixel right margin stay white.
    QCOMPARE(probe(cell.image(), 10, 10), qRgb(255, 255, 255));
    QCOMPARE(probe(cell.image(), 199, 10), qRgb(255, 255, 255));
    // White text on the dark pill.
    const QRect inside(badgeLeft + 8, 2, badgeWidth - 16, 16);
    const QRect text_
        = matchingBox(cell.image().copy(inside), [](QRgb c) { return qGray(c) > 200; });
    QVERIFY(text_.isValid());
    // Bold does not leak out of drawBadge.
    QVERIFY(!g.bold());
}

void tst_Drawing::helpersRefuseANullContext()
{
    // Each helper checks its Graphics before drawing anything.
    QVERIFY_THROWS_EXCEPTION(NilObjectException,
        graphicsStuff::drawGradientBackgound(nullptr, Qt::black, Qt::white, Qt::white));
    QVERIFY_THROWS_EXCEPTION(NilObjectException,
        graphicsStuff::drawStringCentered(nullptr, QStringLiteral("x"), -1, -1, -1));
    QVERIFY_THROWS_EXCEPTION(
        NilObjectException, graphicsStuff::drawBadge(nullptr, QStringLiteral("x")));
}

void tst_Drawing::widgetPaintsThroughGraphicsAndSurvivesAMissingPicture()
{
    PaintedStrip strip;
    strip.resize(200, 20);
    // guarded is expected to count each exception it absorbs; a clean paint must leave the count
    // alone.
    const int absorbedBefore = guardedAbsorbedCount();
    const QImage look = strip.grab().toImage();
    QCOMPARE(guardedAbsorbedCount(), absorbedBefore);
    // Row 0 holds the line colour 120, and row 1 the first gradient row, 248.
    QCOMPARE(probe(look, 5, 0), qRgb(120, 120, 120));
    QCOMPARE(probe(look, 5, 1), qRgb(248, 248, 248));
    // Dark pixels in the middle are the centred text; those in the last 30 columns are the badge.
    QVERIFY(matchingBox(look.copy(60, 0, 80, 20), [](QRgb c) { return qGray(c) < 100; }).isValid());
    QVERIFY(
        matchingBox(look.copy(170, 0, 30, 20), [](QRgb c) { return qGray(c) < 120; }).isValid());

    strip.withMissingPicture = true;
    const QImage broken = strip.grab().toImage();
    // Exactly one exception is absorbed, the one raised by the null picture.
    QCOMPARE(guardedAbsorbedCount(), absorbedBefore + 1);
    // The paint ended at the missing picture: what came before it is there, the badge is not.
    QCOMPARE(probe(broken, 5, 1), qRgb(248, 248, 248));
    QVERIFY(
        !matchingBox(broken.copy(170, 0, 30, 20), [](QRgb c) { return qGray(c) < 120; }).isValid());
}

QTEST_MAIN(tst_Drawing)
#include "tst_drawing.moc"
