/*
 * Checks CustomTab's layout and artwork through data-driven Qt Test slots: sizes after
 * construction and under setWidth/setHeight, icon scaling, when pictures are rebuilt or reused,
 * the alpha cache, and the pixels of the built pictures. Expected values are rebuilt from the
 * shared tab artwork (end outlines, masks, background, close box), which initTestCase points at
 * the resources folder before Qt Test runs any other slot. Facings 0 and 1 measure length along
 * the width. Facings 2 and 3 swap the axes. Facings 4 and -1 leave the tab without pictures. Pixel
 * checks compare RGB only and ignore alpha.
 */
#include "platform/base/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "tabs/CustomTab.h"
#include "tabs/CustomTabGlobals.h"
#include "tabs/CustomTabGlobalsImg.h"
#include "tabs/TabArtwork.h"

#include <QtTest>

#include <cmath>

namespace
{

// Width of the left end outline; with rightW, thick and boxW it gives the expected tab measures
// without hard-coding any artwork size.
qint64 leftW()
{
    return leftTabOutline()->width();
}
qint64 rightW()
{
    return rightTabOutline()->width();
}
// Tab thickness is the background artwork's height: the height of horizontal tabs and the width of
// upright ones.
qint64 thick()
{
    return tabBackground()->height();
}
qint64 boxW()
{
    return closeBoxData()->width();
}
// Caption width measured at text size 11 in the "System" font, the same measure the expected
// lengths add in.
qint64 captionW(const QString& text)
{
    return CustomTabGlobals::stringWidth(text, 11, QStringLiteral("System"));
}

// A 32-bit picture filled with one colour, used as icons and paint targets; boxOf can find that
// colour again afterwards.
PicturePtr solid(int w, int h, QRgb colour)
{
    PicturePtr p = Picture::create(w, h, 32);
    p->image().fill(colour);
    return p;
}

// Drops the alpha byte so comparisons see only RGB: an opaque 0x123456 reads back from
// QImage::pixel as 0xFF123456 and compares here as 0x123456.
QRgb rgbAt(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFFu;
}

// True when picture holds piece at (ox, oy), pixel for pixel.
bool holdsAt(const QImage& picture, const QImage& piece, int ox, int oy)
{
    // Stops at the first mismatch; piece must lie inside picture at the offset for the comparison
    // to mean anything.
    for (int y = 0; y < piece.height(); ++y)
        for (int x = 0; x < piece.width(); ++x)
            if (rgbAt(picture, ox + x, oy + y) != rgbAt(piece, x, y))
                return false;
    return true;
}

// Bounding rectangle of every pixel of one colour; uniting with an empty QRect yields the other
// rectangle, so an absent colour gives an empty QRect and a single pixel at (3,4) gives
// QRect(3,4,1,1).
QRect boxOf(const QImage& image, QRgb colour)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (rgbAt(image, x, y) == colour)
                box |= QRect(x, y, 1, 1);
    return box;
}

// The background artwork stretched over a face of the given size, as the build draws it.
QImage stretchedPattern(const PicturePtr& pattern, int width, int height)
{
    PicturePtr face = Picture::create(width, height, 32);
    // Scales the whole pattern onto the whole face, so pixels the tab leaves bare can be matched
    // one for one.
    face->graphics().drawPicture(
        pattern, 0, 0, width, height, 0, 0, pattern->width(), pattern->height());
    return face->image();
}

// Bounding rectangle of the pixels that differ; b is read at a's coordinates, so b must be at
// least as large as a.
QRect differenceBox(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (rgbAt(a, x, y) != rgbAt(b, x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Long enough that its natural length is at least 100, which widthRule asserts, so the width
// clamps have room to act.
const QString kLong = QStringLiteral("A rather long sheet caption for a tab");

} // namespace

// Each slot is one Qt Test case; a slot with a _data partner runs once per row of that table.
class tst_CustomTab : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newTabSize_data();
    void newTabSize();
    void threeArgumentConstructorHasNoIcon();
    void widthRule_data();
    void widthRule();
    void placingKeepsThePictures();
    void captionSetter();
    void closeBoxSetter();
    void icons_data();
    void icons();
    void newIconOfTheSameSizeShows();
    void facingWithoutPictures_data();
    void facingWithoutPictures();
    void horizontalShape_data();
    void horizontalShape();
    void horizontalIconAndCloseBox();
    void longCaptionStaysOnItsLine();
    void emptyCaptionDrawsNoText();
    void rebuilds();
    void alphaTabPicture_data();
    void alphaTabPicture();
    void alphaTabPictureIsKeptUntilARebuild();
    void verticalTabs_data();
    void verticalTabs();
    void tabEnds();
};

void tst_CustomTab::initTestCase()
{
    // TOLVANE_SOURCE_DIR is a compile-time string joined to the literal; every artwork accessor
    // below loads from this folder.
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    // A null background here means the folder is wrong, and every later size and pixel check would
    // be meaningless.
    QVERIFY(tabBackground());
    QVERIFY(closeBoxData());
}

void tst_CustomTab::newTabSize_data()
{
    // facing runs 0..3; rows with facing 2 or 3 expect the length along the height.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QSize>("icon");
    QTest::addColumn<bool>("box");
    QTest::addColumn<qint64>("facing");
    QTest::addRow("caption-only") << "Sheet1" << QSize() << false << qint64(0);
    QTest::addRow("close-box") << "Sheet1" << QSize() << true << qint64(0);
    QTest::addRow("small-icon") << "Sheet1" << QSize(8, 8) << false << qint64(1);
    QTest::addRow("big-icon-and-box") << "Sheet1" << QSize(64, 64) << true << qint64(1);
    // With no caption, icon or box the natural length is under 80, and the test asserts it stays
    // so, showing construction does not apply the 80 floor that setWidth applies.
    QTest::addRow("empty-below-80") << "" << QSize() << false << qint64(0);
    QTest::addRow("long-facing-1") << kLong << QSize() << true << qint64(1);
    QTest::addRow("upright-2") << "Sheet1" << QSize(16, 16) << true << qint64(2);
    QTest::addRow("upright-3") << "Sheet1" << QSize() << false << qint64(3);
}

void tst_CustomTab::newTabSize()
{
    QFETCH(QString, caption);
    QFETCH(QSize, icon);
    QFETCH(bool, box);
    QFETCH(qint64, facing);
    // An invalid QSize means no icon; an icon of any accepted or scaled size adds the same amount
    // to the length.
    PicturePtr pic = icon.isValid() ? solid(icon.width(), icon.height(), 0x123456) : nullptr;
    CustomTab tab(caption, pic, box, facing);
    // Natural length: both end outlines, the caption width, then 28 with an icon or 12 without,
    // plus the close box width when the box is on.
    const qint64 expected
        = leftW() + rightW() + captionW(caption) + (pic ? 28 : 12) + (box ? boxW() : 0);
    if (caption.isEmpty() && !pic && !box)
        QVERIFY(expected < 80);
    const bool upright = facing >= 2;
    QCOMPARE(upright ? tab.height() : tab.width(), expected);
    QCOMPARE(upright ? tab.width() : tab.height(), thick());
    QVERIFY(tab.enabled);
    QVERIFY(tab.visible);
    QCOMPARE(tab.index(), 0);
    QCOMPARE(tab.tabValue, 0);
    QCOMPARE(tab.x(), 0);
    QCOMPARE(tab.y(), 0);
    QVERIFY(!tab.isClosing());
    QVERIFY(!tab.isMouseHit());
    QVERIFY(!tab.isMouseOver());
    QCOMPARE(tab.closeBox(), box);
    // After a build the face (tabData), the built picture and the hit overlay all have one size.
    QCOMPARE(tab.tabData()->image().size(), tab.tabPicture()->image().size());
    QCOMPARE(tab.hitOverlay()->image().size(), tab.tabPicture()->image().size());
    // No translucent copy exists until alphaTabPicture is first called.
    QVERIFY(!tab.cachedAlphaTabPicture());
}

void tst_CustomTab::threeArgumentConstructorHasNoIcon()
{
    // The three-argument form must build exactly what the four-argument form with a null icon
    // builds, pixel for pixel.
    CustomTab three(QStringLiteral("Sheet1"), true, 1);
    CustomTab four(QStringLiteral("Sheet1"), nullptr, true, 1);
    QVERIFY(!three.icon());
    QCOMPARE(three.width(), four.width());
    QCOMPARE(three.tabData()->image(), four.tabData()->image());
}

void tst_CustomTab::widthRule_data()
{
    // The value set and the width expected, each as "optimum + offset" when relative.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qint64>("facing");
    QTest::addColumn<bool>("setRelative");
    QTest::addColumn<qint64>("setOffset");
    QTest::addColumn<bool>("expectRelative");
    QTest::addColumn<qint64>("expectOffset");
    // Rules traced by the rows: a value from 80 up to the optimum is kept; above the optimum it
    // clamps to it (optimum + 50 gives optimum); a positive value under 80 rises to 80, even past
    // a small optimum (50 on an empty tab gives 80); zero or negative restores the optimum.
    QTest::addRow("shorter") << kLong << qint64(0) << true << qint64(-10) << true << qint64(-10);
    QTest::addRow("longer-than-optimum")
        << kLong << qint64(1) << true << qint64(50) << true << qint64(0);
    QTest::addRow("below-80") << kLong << qint64(0) << false << qint64(50) << false << qint64(80);
    QTest::addRow("zero") << kLong << qint64(0) << false << qint64(0) << true << qint64(0);
    QTest::addRow("negative") << kLong << qint64(1) << false << qint64(-3) << true << qint64(0);
    QTest::addRow("small-tab-50") << "" << qint64(0) << false << qint64(50) << false << qint64(80);
    QTest::addRow("small-tab-0") << "" << qint64(0) << false << qint64(0) << true << qint64(0);
    QTest::addRow("upright-shorter")
        << kLong << qint64(2) << true << qint64(-10) << true << qint64(-10);
    QTest::addRow("upright-below-80")
        << kLong << qint64(3) << false << qint64(1) << false << qint64(80);
}

void tst_CustomTab::widthRule()
{
    QFETCH(QString, caption);
    QFETCH(qint64, facing);
    QFETCH(bool, setRelative);
    QFETCH(qint64, setOffset);
    QFETCH(bool, expectRelative);
    QFETCH(qint64, expectOffset);
    CustomTab tab(caption, nullptr, true, facing);
    const bool upright = facing >= 2;
    // Read before any resize: the constructed length is the optimum each row is measured against.
    const qint64 optimum = upright ? tab.height() : tab.width();
    if (caption.isEmpty())
        QVERIFY(optimum < 80);
    else
        QVERIFY(optimum >= 100);
    // Start from a shortened tab so that setting the optimum is a change, too.
    if (upright)
        tab.setHeight(90);
    else
        tab.setWidth(90);
    // Example: "shorter" sets optimum - 10, while "below-80" sets an absolute 50.
    const qint64 value = (setRelative ? optimum : 0) + setOffset;
    if (upright)
        tab.setHeight(value);
    else
        tab.setWidth(value);
    const qint64 expected = (expectRelative ? optimum : 0) + expectOffset;
    QCOMPARE(upright ? tab.height() : tab.width(), expected);
    // Resizing changes only the length; the thickness stays that of the artwork.
    QCOMPARE(upright ? tab.width() : tab.height(), thick());
    QCOMPARE(tab.tabData()->image().size(), tab.tabPicture()->image().size());
}

void tst_CustomTab::placingKeepsThePictures()
{
    CustomTab tab(kLong, nullptr, true, 1);
    tab.setWidth(120);
    const PicturePtr picture = tab.tabPicture();
    const PicturePtr data = tab.tabData();
    const PicturePtr overlay = tab.hitOverlay();
    // Setting the width it already has, then moving or reindexing the tab, must reuse the very
    // same picture objects rather than rebuild them.
    tab.setWidth(120);
    tab.setX(-40);
    tab.setY(7);
    // Negative positions and indices are stored as given.
    tab.setIndex(-2);
    QCOMPARE(tab.x(), -40);
    QCOMPARE(tab.y(), 7);
    QCOMPARE(tab.index(), -2);
    QCOMPARE(tab.width(), 120);
    QCOMPARE(tab.tabPicture(), picture);
    QCOMPARE(tab.tabData(), data);
    QCOMPARE(tab.hitOverlay(), overlay);
}

void tst_CustomTab::captionSetter()
{
    CustomTab tab(QStringLiteral("Sheet One"), nullptr, false, 0);
    const PicturePtr picture = tab.tabPicture();
    // A caption that differs only in letter case is ignored: both the caption text and the built
    // picture stay.
    tab.setCaption(QStringLiteral("SHEET one"));
    QCOMPARE(tab.caption(), QStringLiteral("Sheet One"));
    QCOMPARE(tab.tabPicture(), picture);

    tab.setWidth(80);
    QCOMPARE(tab.width(), 80);
    // A real caption change rebuilds at the new caption's natural length and drops the width of 80
    // set before; with no icon and no box, 12 is added.
    tab.setCaption(QStringLiteral("Sheet Two"));
    QCOMPARE(tab.caption(), QStringLiteral("Sheet Two"));
    QCOMPARE(tab.width(), leftW() + rightW() + captionW(QStringLiteral("Sheet Two")) + 12);
}

void tst_CustomTab::closeBoxSetter()
{
    CustomTab tab(QStringLiteral("Sheet1"), nullptr, true, 0);
    const LittleMiscButtonPtr button = tab.closeBoxButton();
    const qint64 natural = tab.width();
    // Hover the box, then switch it on again: the same button keeps its hover.
    QVERIFY(tab.mouseMove(button->x + 2, button->y + 2));
    // Switching the box on while it is already on keeps the same button object and its hover.
    tab.setCloseBox(true);
    QCOMPARE(tab.closeBoxButton(), button);
    QVERIFY(button->isHovered());

    // Switching it off drops the button and shortens the tab by exactly the box width.
    tab.setCloseBox(false);
    QVERIFY(!tab.closeBox());
    QVERIFY(!tab.closeBoxButton());
    QCOMPARE(tab.width(), natural - boxW());

    // Switching it back on makes a fresh, unhovered button, and the length returns to natural.
    tab.setCloseBox(true);
    QVERIFY(tab.closeBox());
    QVERIFY(tab.closeBoxButton() != button);
    QVERIFY(!tab.closeBoxButton()->isHovered());
    QCOMPARE(tab.width(), natural);
}

void tst_CustomTab::icons_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("kept");
    // An icon wider or taller than 16 is swapped for a 16x16 picture, even when only one side is
    // 17; icons within 16x16 are kept as the same object.
    QTest::addRow("17x16") << QSize(17, 16) << false;
    QTest::addRow("1x17") << QSize(1, 17) << false;
    QTest::addRow("64x64") << QSize(64, 64) << false;
    QTest::addRow("16x16") << QSize(16, 16) << true;
    QTest::addRow("16x10") << QSize(16, 10) << true;
    QTest::addRow("8x8") << QSize(8, 8) << true;
}

void tst_CustomTab::icons()
{
    QFETCH(QSize, size);
    QFETCH(bool, kept);
    const PicturePtr icon = solid(size.width(), size.height(), 0x2040A0);
    CustomTab tab(QStringLiteral("Sheet1"), icon, false, 0);
    if (kept) {
        QCOMPARE(tab.icon(), icon);
    } else {
        QVERIFY(tab.icon() != icon);
        QCOMPARE(tab.icon()->width(), 16);
        QCOMPARE(tab.icon()->height(), 16);
    }
    // The length adds 28 whether the icon was kept or scaled.
    QCOMPARE(tab.width(), leftW() + rightW() + captionW(QStringLiteral("Sheet1")) + 28);
}

void tst_CustomTab::newIconOfTheSameSizeShows()
{
    CustomTab tab(QStringLiteral("Sheet1"), solid(16, 16, 0xA00000), false, 1);
    const qint64 width = tab.width();
    // Icon top is (thickness - 16) / 2 + 1, truncated by the cast; were the thickness 24, it would
    // be 5. Sampling 8 in from the left end and 8 down from this top hits the icon's centre.
    const int iconY = static_cast<int>((thick() - 16) * 0.5 + 1);
    QCOMPARE(rgbAt(tab.tabData()->image(), static_cast<int>(leftW()) + 8, iconY + 8), 0xA00000u);
    // An icon of the same size keeps the length but must still redraw the face in the new colour.
    tab.setIcon(solid(16, 16, 0x00A000));
    QCOMPARE(tab.width(), width);
    QCOMPARE(rgbAt(tab.tabData()->image(), static_cast<int>(leftW()) + 8, iconY + 8), 0x00A000u);
}

void tst_CustomTab::facingWithoutPictures_data()
{
    QTest::addColumn<qint64>("facing");
    // Facings 4 and -1 build no pictures at all.
    QTest::addRow("4") << qint64(4);
    QTest::addRow("minus-1") << qint64(-1);
}

void tst_CustomTab::facingWithoutPictures()
{
    QFETCH(qint64, facing);
    const PicturePtr icon = solid(40, 40, 0x112233);
    CustomTab tab(QStringLiteral("Sheet1"), icon, true, facing);
    QVERIFY(!tab.tabPicture());
    // Anything that needs the built picture throws NilObjectException.
    QVERIFY_THROWS_EXCEPTION(NilObjectException, tab.width());
    QVERIFY_THROWS_EXCEPTION(NilObjectException, tab.height());
    QVERIFY_THROWS_EXCEPTION(NilObjectException, tab.setWidth(100));
    QVERIFY_THROWS_EXCEPTION(NilObjectException, tab.alphaTabPicture(0.7f));
    QVERIFY(!tab.cachedAlphaTabPicture());

    // Setters that only store values keep working on a picture-less tab and build nothing.
    tab.setCaption(QStringLiteral("Other"));
    QCOMPARE(tab.caption(), QStringLiteral("Other"));
    tab.setCloseBox(false);
    QVERIFY(!tab.closeBox());
    QCOMPARE(tab.icon(), icon); // never measured, so never scaled
    tab.setIcon(nullptr);
    QVERIFY(!tab.icon());
    tab.setX(3);
    tab.setY(4);
    tab.setIndex(5);
    QCOMPARE(tab.x() + tab.y() + tab.index(), 12);
    QVERIFY(!tab.tabPicture());

    PicturePtr target = solid(200, 40, 0x00FF00);
    const QImage before = target->image();
    // paint throws before drawing, so the target is left untouched.
    QVERIFY_THROWS_EXCEPTION(NilObjectException, tab.paint(&target->graphics(), true));
    QCOMPARE(target->image(), before);
}

void tst_CustomTab::horizontalShape_data()
{
    QTest::addColumn<qint64>("facing");
    QTest::addRow("facing-0") << qint64(0);
    QTest::addRow("facing-1") << qint64(1);
}

void tst_CustomTab::horizontalShape()
{
    QFETCH(qint64, facing);
    CustomTab tab(QStringLiteral("Sheet1"), nullptr, true, facing);
    // The built mask holds the end masks at both ends and black (0) across the body between them.
    const QImage mask = tab.tabPicture()->mask()->image();
    // Facing 1 uses the S set of end masks, facing 0 the plain set.
    const QImage leftMask = (facing == 1 ? leftTabMaskS() : leftTabMask())->image();
    const QImage rightMask = (facing == 1 ? rightTabMaskS() : rightTabMask())->image();
    QCOMPARE(tab.height(), thick());
    QVERIFY(holdsAt(mask, leftMask, 0, 0));
    QVERIFY(holdsAt(mask, rightMask, static_cast<int>(tab.width()) - rightMask.width(), 0));
    for (int y = 0; y < mask.height(); ++y)
        for (int x = leftMask.width(); x < mask.width() - rightMask.width(); ++x)
            QCOMPARE(rgbAt(mask, x, y), 0u);

    // A fresh hit overlay is black with a uniform 0x888888 mask.
    const QImage overlay = tab.hitOverlay()->image();
    const QImage overlayMask = tab.hitOverlay()->mask()->image();
    for (int y = 0; y < overlay.height(); ++y)
        for (int x = 0; x < overlay.width(); ++x) {
            QCOMPARE(rgbAt(overlay, x, y), 0u);
            QCOMPARE(rgbAt(overlayMask, x, y), 0x888888u);
        }

    // The face: background of the facing stretched, the ends of the facing at the corners.
    const QImage data = tab.tabData()->image();
    const QImage pattern = stretchedPattern(
        facing == 1 ? tabBackgroundS() : tabBackground(), data.width(), data.height());
    // This column is three pixels left of the close box's x (width - rightW - boxW), away from
    // caption and box, so it must show only the facing's stretched background.
    const int middle = static_cast<int>(tab.width()) - static_cast<int>(rightW()) - 1
        - static_cast<int>(boxW()) - 2;
    for (int y = 0; y < data.height(); ++y)
        QCOMPARE(rgbAt(data, middle, y), rgbAt(pattern, middle, y));
    // The facing's left end picture is drawn at the face's left edge; its first column is sampled
    // at mid-height.
    const PicturePtr leftEnd = CustomTabGlobals::leftTabImg(facing);
    QCOMPARE(rgbAt(data, 0, data.height() / 2), rgbAt(leftEnd->image(), 0, data.height() / 2));
}

void tst_CustomTab::horizontalIconAndCloseBox()
{
    CustomTab tab(QString(), solid(16, 16, 0x0000C0), true, 0);
    const QImage data = tab.tabData()->image();
    // The icon sits right after the left end, with its top at (thickness - 16) / 2 + 1 truncated;
    // boxOf on its colour must find exactly that 16x16 square.
    const qint64 iconY = static_cast<qint64>((thick() - 16) * 0.5 + 1);
    QCOMPARE(
        boxOf(data, 0x0000C0), QRect(static_cast<int>(leftW()), static_cast<int>(iconY), 16, 16));

    const LittleMiscButtonPtr box = tab.closeBoxButton();
    // The close box sits against the right end: x = width - rightW - boxW, y = trunc((thickness -
    // box height) / 2 + 1).
    QCOMPARE(box->x, tab.width() - rightW() - boxW());
    QCOMPARE(
        box->y, static_cast<qint64>(std::trunc((thick() - closeBoxData()->height()) * 0.5 + 1)));
    // The face under the close box is the bare background: the box paints itself.
    const QImage pattern = stretchedPattern(tabBackground(), data.width(), data.height());
    for (int y = 0; y < closeBoxData()->height(); ++y)
        for (int x = 0; x < boxW(); ++x) {
            const int px = static_cast<int>(box->x) + x;
            const int py = static_cast<int>(box->y) + y;
            QCOMPARE(rgbAt(data, px, py), rgbAt(pattern, px, py));
        }
}

void tst_CustomTab::longCaptionStaysOnItsLine()
{
    CustomTab written(kLong, nullptr, true, 0);
    CustomTab bare(QString(), nullptr, true, 0);
    // Both tabs are forced down to 80 so the long caption has to be clipped; the bare tab has
    // everything but the text, so the difference box bounds the drawn caption.
    written.setWidth(80);
    bare.setWidth(80);
    QCOMPARE(written.width(), 80);
    QCOMPARE(bare.width(), 80);
    const QRect text = differenceBox(written.tabData()->image(), bare.tabData()->image());
    QVERIFY(!text.isEmpty());

    // Text starts 3 past the left end and gets 80 - 7 - boxW - leftW - rightW pixels of room; one
    // pixel of spill to the left is allowed.
    const qint64 start = leftW() + 3;
    const qint64 room = 80 - 7 - boxW() - leftW() - rightW();
    QVERIFY2(text.left() >= start - 1, qPrintable(QString::number(text.left())));
    QVERIFY2(text.right() < start + room, qPrintable(QString::number(text.right())));

    Graphics& g = written.tabPicture()->graphics(); // text size 11, "System"
    const double ascent = g.textAscent();
    // The baseline is centred at (ascent + thickness) / 2; text must stay between baseline -
    // ascent, with a pixel of slack, and baseline + descent.
    const double baseline = (ascent + thick()) * 0.5;
    const double descent = g.textHeight() - ascent;
    QVERIFY(text.top() >= std::floor(baseline - ascent) - 1);
    QVERIFY(text.bottom() <= std::ceil(baseline + descent));
}

void tst_CustomTab::emptyCaptionDrawsNoText()
{
    CustomTab tab(QString(), nullptr, false, 0);
    const QImage data = tab.tabData()->image();
    const QImage pattern = stretchedPattern(tabBackground(), data.width(), data.height());
    // Between the ends every pixel matches the bare background, so an empty caption draws nothing
    // there.
    for (int x = static_cast<int>(leftW()); x < data.width() - rightW(); ++x)
        for (int y = 0; y < data.height(); ++y)
            QCOMPARE(rgbAt(data, x, y), rgbAt(pattern, x, y));
}

void tst_CustomTab::rebuilds()
{
    CustomTab tab(QStringLiteral("Sheet1"), nullptr, true, 1);
    const PicturePtr picture = tab.tabPicture();
    const PicturePtr data = tab.tabData();
    const PicturePtr overlay = tab.hitOverlay();
    const qint64 boxX = tab.closeBoxButton()->x;
    tab.closeBoxButton()->x = 3; // a build places the box; an unforced no-op must not
    tab.setWidth(0); // an unforced rebuild at the natural length, which it already has
    QCOMPARE(tab.tabPicture(), picture);
    QCOMPARE(tab.tabData(), data);
    QCOMPARE(tab.hitOverlay(), overlay);
    QCOMPARE(tab.closeBoxButton()->x, 3);
    tab.closeBoxButton()->x = boxX;

    // Caching an alpha picture first lets the test show that a forced rebuild drops it.
    const PicturePtr alpha = tab.alphaTabPicture(0.7f);
    QCOMPARE(tab.cachedAlphaTabPicture(), alpha);
    tab.setIcon(nullptr); // forced, at the same length
    // Same length as before, yet all three pictures are new objects.
    QCOMPARE(tab.width(), picture->width());
    QVERIFY(tab.tabPicture() != picture);
    QVERIFY(tab.tabData() != data);
    QVERIFY(tab.hitOverlay() != overlay);
    QVERIFY(!tab.cachedAlphaTabPicture());
    // The rebuild places the close box again, restoring its computed x.
    QCOMPARE(tab.closeBoxButton()->x, boxX);
}

void tst_CustomTab::alphaTabPicture_data()
{
    QTest::addColumn<float>("opacity");
    QTest::addColumn<uint>("grey");
    // Mask grey is 255 - opacity x 255, truncated and held to 0..255: 0.7 gives 76.5, so 76; 0.5
    // gives 127.5, so 127; 1.5 would go below 0 and gives 0; 0 and negative opacities give 255.
    QTest::addRow("0.7") << 0.7f << 76u;
    QTest::addRow("0.5") << 0.5f << 127u;
    QTest::addRow("1.5") << 1.5f << 0u;
    QTest::addRow("0") << 0.0f << 255u;
    QTest::addRow("below-0") << -0.5f << 255u;
}

void tst_CustomTab::alphaTabPicture()
{
    QFETCH(float, opacity);
    QFETCH(uint, grey);
    CustomTab tab(QStringLiteral("Sheet1"), nullptr, false, 0);
    const PicturePtr alpha = tab.alphaTabPicture(opacity);
    QCOMPARE(alpha->width(), tab.width());
    QCOMPARE(alpha->height(), tab.height());
    const QImage mask = alpha->mask()->image();
    const QImage shape = tab.tabPicture()->mask()->image();
    // Masked to RGB so it compares with rgbAt results.
    const QRgb level = qRgb(grey, grey, grey) & 0xFFFFFFu;
    const int cx = mask.width() / 2;
    const int cy = mask.height() / 2;
    // A 21-pixel run across the centre lies in the body, where the mask is the opacity grey.
    for (int x = cx - 10; x <= cx + 10; ++x)
        QCOMPARE(rgbAt(mask, x, cy), level);
    // The corners of the end masks that are not body-black keep their own value.
    int kept = 0;
    for (int y = 0; y < shape.height(); ++y)
        for (int x = 0; x < shape.width(); ++x)
            if (rgbAt(shape, x, y) != 0 && rgbAt(shape, x, y) != level) {
                QCOMPARE(rgbAt(mask, x, y), rgbAt(shape, x, y));
                ++kept;
            }
    // At least one such pixel must exist, or the loop above would check nothing.
    QVERIFY(kept > 0);
    // The colours are those of the tab picture.
    QCOMPARE(rgbAt(alpha->image(), cx, cy), rgbAt(tab.tabPicture()->image(), cx, cy));
}

void tst_CustomTab::alphaTabPictureIsKeptUntilARebuild()
{
    CustomTab tab(QStringLiteral("Sheet1"), nullptr, true, 1);
    const PicturePtr first = tab.alphaTabPicture(0.7f);
    // A different opacity still returns the cached picture: the cache ignores opacity until a
    // rebuild.
    QCOMPARE(tab.alphaTabPicture(0.2f), first);
    // A caption change rebuilds, so the next call makes a new picture at the new opacity.
    tab.setCaption(QStringLiteral("Sheet2"));
    const PicturePtr second = tab.alphaTabPicture(0.2f);
    QVERIFY(second != first);
    const QImage mask = second->mask()->image();
    // 0.2 in single precision is a little above 0.2: 255 - 51.000001 truncates to 203.
    QCOMPARE(rgbAt(mask, mask.width() / 2, mask.height() / 2), qRgb(203, 203, 203) & 0xFFFFFFu);
}

void tst_CustomTab::verticalTabs_data()
{
    QTest::addColumn<qint64>("facing");
    QTest::addRow("facing-2") << qint64(2);
    QTest::addRow("facing-3") << qint64(3);
}

void tst_CustomTab::verticalTabs()
{
    QFETCH(qint64, facing);
    CustomTab tab(QStringLiteral("Sheet1"), solid(16, 16, 0x00B000), true, facing);
    const int t = static_cast<int>(thick());
    const int length = static_cast<int>(tab.height());
    QCOMPARE(tab.width(), thick());
    const QImage mask = tab.tabPicture()->mask()->image();
    // Facing 2 uses the E masks with the left end on top; facing 3 uses the W masks with the right
    // end on top.
    const QImage top = (facing == 2 ? leftTabMaskE() : rightTabMaskW())->image();
    const QImage bottom = (facing == 2 ? rightTabMaskE() : leftTabMaskW())->image();
    QVERIFY(holdsAt(mask, top, 0, 0));
    QVERIFY(holdsAt(mask, bottom, 0, length - bottom.height()));
    // The body centre is black (0) in the mask.
    QCOMPARE(rgbAt(mask, t / 2, length / 2), 0u);

    const LittleMiscButtonPtr box = tab.closeBoxButton();
    // The box is centred across the thickness and truncated; facing 3 shifts it one pixel further
    // right.
    const qint64 boxX = static_cast<qint64>(std::trunc((thick() - boxW()) / 2.0));
    if (facing == 2) {
        QCOMPARE(box->x, boxX);
        // Facing 2 puts the box rightW + boxW up from the bottom end; facing 3 puts it rightW down
        // from the top.
        QCOMPARE(box->y, tab.height() - rightW() - boxW());
    } else {
        QCOMPARE(box->x, boxX + 1);
        QCOMPARE(box->y, rightW());
    }

    const QRect icon = boxOf(tab.tabData()->image(), 0x00B000);
    QCOMPARE(icon.size(), QSize(16, 16));
    // The icon lies in the half away from the box.
    if (facing == 2)
        QVERIFY(icon.bottom() < length / 2);
    else
        QVERIFY(icon.top() > length / 2);
    // The turned face is the horizontal layout: the icon starts after the left end.
    if (facing == 2)
        QCOMPARE(icon.top(), static_cast<int>(leftW()));
    else
        QCOMPARE(length - 2 - 1 - icon.bottom(), static_cast<int>(leftW()));
}

void tst_CustomTab::tabEnds()
{
    using CustomTabGlobals::leftTabImg;
    using CustomTabGlobals::rightTabImg;
    // Facings 0, 2 and 3 share one left end picture object; facing 1 has its own.
    const PicturePtr plain = leftTabImg(0);
    QVERIFY(plain);
    QCOMPARE(leftTabImg(2), plain);
    QCOMPARE(leftTabImg(3), plain);
    QCOMPARE(leftTabImg(0), plain);
    const PicturePtr south = leftTabImg(1);
    QVERIFY(south && south != plain);
    // Right ends differ from the left ones, and facing 3 shares facing 0's right end object.
    QVERIFY(rightTabImg(0) != plain);
    QVERIFY(rightTabImg(1) != south);
    QCOMPARE(rightTabImg(3), rightTabImg(0));

    const struct {
        PicturePtr end;
        PicturePtr outline;
        PicturePtr mask;
    } sets[] = {
        { leftTabImg(0), leftTabOutline(), leftTabOutlineMask() },
        { leftTabImg(1), leftTabOutlineS(), leftTabOutlineMaskS() },
        { rightTabImg(0), rightTabOutline(), rightTabOutlineMask() },
        { rightTabImg(1), rightTabOutlineS(), rightTabOutlineMaskS() },
    };
    // Each end picture has its outline's size, and holds the outline in its image and the outline
    // mask in its mask, both at the origin.
    for (const auto& set : sets) {
        QCOMPARE(set.end->image().size(), set.outline->image().size());
        QVERIFY(holdsAt(set.end->mask()->image(), set.mask->image(), 0, 0));
        QVERIFY(holdsAt(set.end->image(), set.outline->image(), 0, 0));
    }
    // Facings 4 and -1 give null end pictures, matching the picture-less tabs of
    // facingWithoutPictures.
    QVERIFY(!leftTabImg(4));
    QVERIFY(!leftTabImg(-1));
    QVERIFY(!rightTabImg(4));
    QVERIFY(!rightTabImg(-1));
}

QTEST_MAIN(tst_CustomTab)
#include "tst_customtab.moc"
