/*
 * Builds, paints and drives one tab of a tab bar. Changes to the caption, icon, close box or size
 * go through buildTab, which dispatches on the facing, works out the length from the caption and
 * artwork, and through reshape drops the cached pictures. ensurePictures then redraws the mask,
 * shade overlay and face when one of them is next needed. paint copies the face into the tab
 * picture, shades it for a back, hovered or disabled tab, and draws it with its close box at the
 * tab's place. The mouse handlers send a press that begins on the close box to the box and
 * otherwise track whether the pointer is on the tab.
 */
#include "tabs/CustomTab.h"

#include "platform/base/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "tabs/CustomTabGlobals.h"
#include "tabs/CustomTabGlobalsImg.h"
#include "tabs/TabArtwork.h"
#include "tabs/graphicsStuff.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

// Floor for a requested length only: a size of 0 or less takes the natural length even when that
// is shorter.
constexpr qint64 kMinimumLength = 80;
// An icon larger than this in either dimension is shrunk into a box of this size when the tab is
// measured.
constexpr qint64 kIconBox = 16;
constexpr qint64 kTextSize = 11;
const QColor kShadeGrey(0x88, 0x88, 0x88);

QString systemFont()
{
    return QStringLiteral("System");
}

void setTextStyle(Graphics& g)
{
    g.setTextSize(kTextSize);
    g.setTextFont(systemFont());
}

// A null picture goes to requireObject labelled with name, so a missing piece of artwork is
// reported by its name.
const Picture& artwork(const PicturePtr& picture, const char* name)
{
    return requireObject(picture.get(), name);
}

// Floods the 4-connected area around (x, y) whose value equals the value there with colour,
// iteratively so that a large picture cannot exhaust the stack.
void floodFill(QImage& image, int x, int y, QRgb colour)
{
    if (x < 0 || y < 0 || x >= image.width() || y >= image.height())
        return;
    // Only RGB is compared; alpha is masked off here and again in matches.
    const QRgb target = image.pixel(x, y) & 0xFFFFFFu;
    const QRgb fill = colour | 0xFF000000u;
    // When the area already has the fill colour, filling would match its own output and keep
    // queuing the same pixels, so it stops here.
    if (target == (fill & 0xFFFFFFu))
        return;
    // Reads the raw scan line as QRgb, so the image is taken to be in a 32-bit pixel format.
    const auto matches = [&](int px, int py) {
        return (reinterpret_cast<const QRgb*>(image.constScanLine(py))[px] & 0xFFFFFFu) == target;
    };
    std::vector<QPoint> pending { QPoint(x, y) };
    while (!pending.empty()) {
        const QPoint p = pending.back();
        pending.pop_back();
        // A queued point may have been filled by an earlier run after it was pushed; such points
        // are skipped.
        if (!matches(p.x(), p.y()))
            continue;
        // Fill the run on this row, then queue the rows above and below along it.
        int left = p.x();
        while (left > 0 && matches(left - 1, p.y()))
            --left;
        int right = p.x();
        while (right + 1 < image.width() && matches(right + 1, p.y()))
            ++right;
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(p.y()));
        for (int i = left; i <= right; ++i)
            line[i] = fill;
        for (const int row : { p.y() - 1, p.y() + 1 }) {
            if (row < 0 || row >= image.height())
                continue;
            // Only the first pixel of each matching stretch next to the run is queued, so one scan
            // pushes each stretch once.
            bool inRun = false;
            for (int i = left; i <= right; ++i) {
                const bool m = matches(i, row);
                if (m && !inRun)
                    pending.emplace_back(i, row);
                inRun = m;
            }
        }
    }
}

} // namespace

// Delegates with no icon.
CustomTab::CustomTab(const QString& caption, bool closeBox, qint64 facing)
    : CustomTab(caption, nullptr, closeBox, facing)
{
}

CustomTab::CustomTab(const QString& caption, PicturePtr icon, bool closeBox, qint64 facing)
{
    mCaptionStr = caption;
    // The close box exists before buildTab so that layout reserves its width and places it.
    if (closeBox)
        mCloseBoxButton = makeCloseBox();
    mIconPic = std::move(icon);
    mFacing = facing;
    buildTab();
}

CustomTab::~CustomTab() = default;

LittleMiscButtonPtr CustomTab::makeCloseBox() const
{
    return std::make_shared<LittleMiscButton>(
        closeBoxData(), closeBoxMask(), closeBoxMaskOver(), closeBoxMaskClicked());
}

// ---- properties -------------------------------------------------------------------------------

void CustomTab::setCaption(const QString& caption)
{
    // A change only in case is ignored: going from "tab" to "Tab" keeps the old text and pictures.
    if (QString::compare(caption, mCaptionStr, Qt::CaseInsensitive) == 0)
        return;
    mCaptionStr = caption;
    // Size 0 returns the tab to its natural length, dropping any width set earlier.
    buildTab(true);
}

void CustomTab::setCloseBox(bool on)
{
    if (on == closeBox())
        return;
    if (on)
        mCloseBoxButton = makeCloseBox();
    else
        mCloseBoxButton.reset();
    // Forced, so the new look shows even when the length comes out the same.
    buildTab(true);
}

void CustomTab::setIcon(PicturePtr icon)
{
    // No equality check: any call rebuilds the tab and drops its cached pictures.
    mIconPic = std::move(icon);
    buildTab(true);
}

qint64 CustomTab::width() const
{
    requireShape();
    // Facings 2 and 3 stand upright, so width is the thickness across the bar and height is the
    // length along it. requireShape raises first for a facing without artwork.
    return mFacing == 2 || mFacing == 3 ? mThickness : mLength;
}

void CustomTab::requireShape() const
{
    // A facing without artwork has no shape, as it has no picture.
    if (!mShaped)
        requireObject(static_cast<const Picture*>(nullptr), "tab picture");
}

void CustomTab::setWidth(qint64 value)
{
    // The value becomes the length along the bar whatever the facing, so on an upright tab
    // setWidth changes its height.
    if (value != width())
        buildTab(value);
}

qint64 CustomTab::height() const
{
    requireShape();
    return mFacing == 2 || mFacing == 3 ? mLength : mThickness;
}

void CustomTab::setHeight(qint64 value)
{
    if (value != height())
        buildTab(value);
}

// ---- building ---------------------------------------------------------------------------------

PicturePtr CustomTab::backPattern() const
{
    // Facing 1 takes the S pattern. The upright facings draw their face lying down like facing 0,
    // so they share its pattern; any other facing gets null.
    switch (mFacing) {
    case 0:
    case 2:
    case 3:
        return tabBackground();
    case 1:
        return tabBackgroundS();
    default:
        return nullptr;
    }
}

void CustomTab::buildTab()
{
    // A size of 0 means the natural length; not forced, so an unchanged length keeps the pictures.
    buildTab(qint64 { 0 }, false);
}

void CustomTab::buildTab(bool force)
{
    buildTab(qint64 { 0 }, force);
}

void CustomTab::buildTab(qint64 size)
{
    buildTab(size, false);
}

void CustomTab::buildTab(qint64 size, bool force)
{
    // Facings 0 and 1 lie along the bar and 2 and 3 stand upright.
    switch (mFacing) {
    case 0:
    case 1:
        buildTabHorizontal(size, force);
        break;
    case 2:
    case 3:
        buildTabVertical(size, force);
        break;
    default:
        break; // no artwork for this facing: the tab stays without pictures
    }
}

qint64 CustomTab::optimumSize()
{
    // The scaled copy replaces the stored icon, so icon() then returns it. Mode 1 asks scaleToFit
    // to make its copy transparent.
    if (mIconPic && (mIconPic->width() > kIconBox || mIconPic->height() > kIconBox))
        mIconPic = CustomTabGlobals::scaleToFit(mIconPic, kIconBox, kIconBox, 1, QColor(Qt::white));
    // Example: an icon, no close box, outlines 10 and 10 and a caption 50 wide give 28 + 0 + 20 +
    // 50 = 98.
    const qint64 iconAllowance = mIconPic ? 28 : 12;
    const qint64 closeBoxAllowance
        = mCloseBoxButton ? artwork(closeBoxData(), "closeBoxData").width() : 0;
    const qint64 outlines = artwork(leftTabOutline(), "leftTabOutline").width()
        + artwork(rightTabOutline(), "rightTabOutline").width();
    const qint64 captionWidth = CustomTabGlobals::stringWidth(mCaptionStr, kTextSize, systemFont());
    return iconAllowance + closeBoxAllowance + outlines + captionWidth;
}

qint64 CustomTab::targetLength(qint64 size)
{
    const qint64 optimum = optimumSize();
    if (size <= 0)
        return optimum;
    // Example: with an optimum of 98, size 50 gives 80, size 90 gives 90 and size 200 gives 98;
    // with an optimum of 60, size 50 still gives 80.
    return std::max(kMinimumLength, std::min(size, optimum));
}

CustomTab::TextPlace CustomTab::drawFaceBody(Graphics& g, double length, double thickness)
{
    const PicturePtr pattern = backPattern();
    const Picture& patternPic = artwork(pattern, "tab background");
    // The background is stretched from its whole source over length x thickness.
    g.drawPicture(pattern, 0, 0, length, thickness, 0, 0, patternPic.width(), patternPic.height());

    g.drawPicture(CustomTabGlobals::leftTabImg(mFacing), 0, 0);
    const PicturePtr rightEnd = CustomTabGlobals::rightTabImg(mFacing);
    const Picture& rightPic = artwork(rightEnd, "tab end");
    // The right end is pinned to the bottom-right corner, whatever its size.
    g.drawPicture(rightEnd, length - rightPic.width(), thickness - rightPic.height());

    const double leftWidth = artwork(leftTabOutline(), "leftTabOutline").width();
    if (mIconPic) {
        // The icon is centred across the thickness, one pixel lower, and the caption starts after
        // it. The returned inset is subtracted from the caption's room in drawCaption: 23 with an
        // icon, 7 without.
        g.drawPicture(mIconPic, leftWidth, (thickness - mIconPic->height()) * 0.5 + 1);
        return { leftWidth + mIconPic->width(), 23 };
    }
    return { leftWidth, 7 };
}

void CustomTab::drawCaption(
    Graphics& g, const TextPlace& place, double length, double thickness, qint64 closeBoxWidth)
{
    g.setForeColor(Qt::black);
    // Example: length 98, inset 23, no close box and outlines 10 and 10 leave room 55.
    const double room = length - place.inset - static_cast<double>(closeBoxWidth)
        - artwork(leftTabOutline(), "leftTabOutline").width()
        - artwork(rightTabOutline(), "rightTabOutline").width();
    const double ascent = g.textAscent();
    // Without room there is nothing to show; an unlimited text would spill over the ends.
    if (room <= 0 || mCaptionStr.isEmpty())
        return;
    // The baseline is placed halfway between the ascent and the thickness, which centres the text
    // across the tab; room caps its drawn width.
    g.drawString(mCaptionStr, place.start + 3, (ascent + thickness) * 0.5, room, true);
}

namespace
{

PicturePtr newShade(qint64 width, qint64 height)
{
    // The mask starts at the grey that paint uses for a back tab and the face starts black. paint
    // later refills only the face to change the shading.
    PicturePtr overlay = graphicsStuff::newPicture(width, height, 32);
    Graphics& mask = overlay->mask()->graphics();
    mask.setForeColor(kShadeGrey);
    mask.fillRect(0, 0, static_cast<double>(width), static_cast<double>(height));
    Graphics& g = overlay->graphics();
    g.setForeColor(Qt::black);
    g.fillRect(0, 0, static_cast<double>(width), static_cast<double>(height));
    return overlay;
}

} // namespace

void CustomTab::buildTabHorizontal(qint64 size, bool force)
{
    const qint64 length = targetLength(size);
    // When the tab is already at this length and the call is not forced, nothing changes and the
    // close box keeps its place.
    if (!reshape(length, force))
        return;
    const qint64 thickness = mThickness;
    if (mCloseBoxButton) {
        const Picture& box = artwork(closeBoxData(), "closeBoxData");
        // The close box sits just inside the right outline, centred across the thickness and one
        // pixel lower.
        mCloseBoxButton->x
            = length - artwork(rightTabOutline(), "rightTabOutline").width() - box.width();
        mCloseBoxButton->y = static_cast<qint64>(std::trunc((thickness - box.height()) * 0.5 + 1));
    }
}

void CustomTab::buildTabVertical(qint64 size, bool force)
{
    const qint64 length = targetLength(size);
    if (!reshape(length, force))
        return;
    const qint64 thickness = mThickness;
    if (mCloseBoxButton) {
        const qint64 boxWidth = artwork(closeBoxData(), "closeBoxData").width();
        const qint64 rightWidth = artwork(rightTabOutline(), "rightTabOutline").width();
        // On an upright tab the box is centred across the thickness. Facing 2 puts it near the
        // bottom end; facing 3 puts it near the top, one pixel further right.
        mCloseBoxButton->x = static_cast<qint64>(std::trunc((thickness - boxWidth) * 0.5));
        if (mFacing == 2) {
            mCloseBoxButton->y = length - rightWidth - boxWidth;
        } else {
            mCloseBoxButton->x += 1;
            mCloseBoxButton->y = rightWidth;
        }
    }
}

bool CustomTab::reshape(qint64 length, bool force)
{
    if (mShaped && !force && mLength == length)
        return false;
    // The thickness always comes from the plain background's height, for every facing.
    mThickness = artwork(tabBackground(), "tabBackground").height();
    // The cached alpha copy goes too, so alphaTabPicture rebuilds it at the new size.
    dropPictures();
    mLength = length;
    mShaped = true;
    return true;
}

void CustomTab::dropPictures()
{
    mTabPicture.reset();
    mAlphaTabPicture.reset();
    mHitOverlay.reset();
    mTabData.reset();
}

void CustomTab::ensurePictures() const
{
    // Returns for a tab that was never shaped (a facing without artwork) or one that already has
    // pictures. mTabPicture stands for the set, as the draw methods assign the three together.
    if (!mShaped || mTabPicture)
        return;
    // Built into locals and kept only when whole: a missing piece of artwork leaves the tab
    // without pictures, to fail again at the next paint, rather than half drawn.
    auto* self = const_cast<CustomTab*>(this);
    if (mFacing == 2 || mFacing == 3)
        self->drawVertical();
    else
        self->drawHorizontal();
}

void CustomTab::drawHorizontal()
{
    const qint64 length = mLength;
    const qint64 thickness = mThickness;
    PicturePtr tabPicture = graphicsStuff::newPicture(length, thickness, 32);
    setTextStyle(tabPicture->graphics());

    // Facing 1 hangs from the top edge and uses the S masks.
    const PicturePtr leftMask = mFacing == 1 ? leftTabMaskS() : leftTabMask();
    const PicturePtr rightMask = mFacing == 1 ? rightTabMaskS() : rightTabMask();
    Graphics& shape = tabPicture->mask()->graphics();
    shape.drawPicture(leftMask, 0, 0);
    // The right mask is set flush with the far end, offset by its own width.
    shape.drawPicture(
        rightMask, static_cast<double>(length - artwork(rightMask, "tab mask").width()), 0);

    PicturePtr overlay = newShade(length, thickness);

    PicturePtr data = graphicsStuff::newPicture(length, thickness, 32);
    Graphics& face = data->graphics();
    setTextStyle(face);
    const TextPlace place
        = drawFaceBody(face, static_cast<double>(length), static_cast<double>(thickness));
    const qint64 closeBoxWidth
        = mCloseBoxButton ? artwork(closeBoxData(), "closeBoxData").width() : 0;
    drawCaption(
        face, place, static_cast<double>(length), static_cast<double>(thickness), closeBoxWidth);

    mTabPicture = std::move(tabPicture);
    mHitOverlay = std::move(overlay);
    mTabData = std::move(data);
}

void CustomTab::drawVertical()
{
    const qint64 length = mLength;
    const qint64 thickness = mThickness;
    // The upright picture is thickness wide and length tall; the face drawn below is length wide
    // and turned into it.
    PicturePtr tabPicture = graphicsStuff::newPicture(thickness, length, 32);
    setTextStyle(tabPicture->graphics());

    // The outline comes from masks drawn upright; the face is laid out lying down and turned.
    const PicturePtr topMask = mFacing == 2 ? leftTabMaskE() : rightTabMaskW();
    // For facing 3 the ends swap: the right W mask goes on top and the left W mask at the bottom.
    const PicturePtr bottomMask = mFacing == 2 ? rightTabMaskE() : leftTabMaskW();
    Graphics& shape = tabPicture->mask()->graphics();
    shape.drawPicture(topMask, 0, 0);
    shape.drawPicture(
        bottomMask, 0, static_cast<double>(length - artwork(bottomMask, "tab mask").height()));

    PicturePtr overlay = newShade(thickness, length);

    // The working face lies along x, length x thickness, so drawFaceBody and drawCaption lay it
    // out as they do for facing 0.
    PicturePtr working = graphicsStuff::newPicture(length, thickness, 32);
    Graphics& face = working->graphics();
    setTextStyle(face);
    const TextPlace place
        = drawFaceBody(face, static_cast<double>(length), static_cast<double>(thickness));
    const qint64 closeBoxWidth
        = mCloseBoxButton ? artwork(closeBoxData(), "closeBoxData").width() : 0;
    drawCaption(
        face, place, static_cast<double>(length), static_cast<double>(thickness), closeBoxWidth);

    PicturePtr data = graphicsStuff::newPicture(thickness, length, 32);
    // The two facings turn the face by opposite quarter turns about the centre, offset by one or
    // two pixels.
    if (mFacing == 2)
        data->graphics().drawRotatedPicture(working, M_PI / 2, thickness * 0.5 - 1, length * 0.5);
    else
        data->graphics().drawRotatedPicture(working, -M_PI / 2, thickness * 0.5, length * 0.5 - 2);

    mTabPicture = std::move(tabPicture);
    mHitOverlay = std::move(overlay);
    mTabData = std::move(data);
}

PicturePtr CustomTab::alphaTabPicture(float opacity)
{
    if (mAlphaTabPicture)
        return mAlphaTabPicture;
    ensurePictures();
    Picture& tab = requireObject(mTabPicture.get(), "tab picture");
    const qint64 w = tab.width();
    const qint64 h = tab.height();
    PicturePtr copy = graphicsStuff::newPicture(w, h, 32);
    // Example: opacity 0.75 gives 255 - 191.25 = 63.75, truncated to 63; opacity 1 or more gives
    // 0; opacity -0.5 gives 382, clamped to 255.
    double grey = std::trunc(255.0 - std::min(1.0, static_cast<double>(opacity)) * 255.0);
    grey = std::clamp(grey, 0.0, 255.0); // an opacity below 0 shows nothing, no more
    const int level = static_cast<int>(grey);
    // The copy takes the tab's mask; the flood fill then sets only the mask region joined to the
    // centre to the grey level, and other regions keep their values.
    copy->mask()->graphics().drawPicture(tab.mask(), 0, 0);
    floodFill(copy->mask()->image(), static_cast<int>(std::trunc(w * 0.5)),
        static_cast<int>(std::trunc(h * 0.5)), qRgb(level, level, level));
    copy->graphics().drawPicture(tab, 0, 0);
    mAlphaTabPicture = copy;
    return copy;
}

// ---- pointer ----------------------------------------------------------------------------------

bool CustomTab::hit(qint64 px, qint64 py) const
{
    if (!visible || !enabled)
        return false;
    // Both bounds are inclusive: a tab at x 10 and width 98 takes clicks from 10 through 108.
    if (px < mLocX || px > mLocX + width())
        return false;
    return py >= mLocY && py <= mLocY + height();
}

bool CustomTab::isClosing() const
{
    return mClosing;
}

bool CustomTab::mouseDown(qint64 px, qint64 py)
{
    // The close box receives tab-local coordinates; mClosing records whether it took the press,
    // which mouseDrag and mouseUp read.
    mClosing = mCloseBoxButton ? mCloseBoxButton->mouseDown(px - mLocX, py - mLocY) : false;
    const bool onTab = hit(px, py);
    return onTab || mClosing;
}

bool CustomTab::mouseDrag(qint64 px, qint64 py)
{
    if (!visible || !enabled)
        return false;
    // During a close-box press drags go to the box only, and a repaint is asked for only when the
    // box's hover changed.
    if (mCloseBoxButton && mClosing) {
        if (!mCloseBoxButton->mouseMove(px - mLocX, py - mLocY))
            return false;
        mCloseBoxButton->mouseDrag(px - mLocX, py - mLocY);
        return true;
    }
    const bool old = mMouseHit;
    // Otherwise a repaint is asked for only when the pointer crosses onto or off the tab.
    mMouseHit = hit(px, py);
    return old != mMouseHit;
}

bool CustomTab::mouseMove(qint64 px, qint64 py)
{
    if (!visible || !enabled || !mCloseBoxButton)
        return false;
    return mCloseBoxButton->mouseMove(px - mLocX, py - mLocY);
}

bool CustomTab::mouseUp(qint64 px, qint64 py)
{
    // Hover state is cleared on every release, whatever the press began on.
    mMouseHit = false;
    mMouseOver = false;
    if (mCloseBoxButton && mClosing) {
        mClosing = false;
        // (-1, -1) is never on the box: it ends neither pressed nor hovered, and the answer
        // is whether the pointer was on it when the press ended.
        return mCloseBoxButton->mouseUp(-1, -1);
    }
    // A release on the tab selects it.
    return hit(px, py);
}

// ---- painting ---------------------------------------------------------------------------------

void CustomTab::paint(Graphics* g, bool isFront)
{
    if (!visible)
        return;
    ensurePictures();
    Picture& tab = requireObject(mTabPicture.get(), "tab picture");
    Picture& overlay = requireObject(mHitOverlay.get(), "tab shade");
    Graphics& work = tab.graphics();
    // The face is copied over the tab picture at each paint, undoing the shading of the one
    // before.
    work.drawPicture(mTabData, 0, 0);

    Graphics& shade = overlay.graphics();
    const double w = overlay.width();
    const double h = overlay.height();
    if (!isFront) {
        // A back tab is shaded grey unless the pointer is on it; the overlay is drawn either way,
        // in black when the pointer is on the tab.
        if (!mMouseHit) {
            shade.setForeColor(kShadeGrey);
            shade.fillRect(0, 0, w, h);
        }
        work.drawPicture(overlay, 0, 0);
    }
    if (enabled) {
        // Tests the last colour set on the shade's context, not its pixels. After a grey or white
        // fill the face goes back to black for the next paint.
        if ((shade.foreColor().rgb() & 0xFFFFFFu) != 0) {
            shade.setForeColor(Qt::black);
            shade.fillRect(0, 0, w, h);
        }
    } else {
        // A disabled tab is covered by a white overlay; the enabled branch of a later paint turns
        // the face back to black.
        shade.setForeColor(Qt::white);
        shade.fillRect(0, 0, w, h);
        work.drawPicture(overlay, 0, 0);
    }

    Graphics& target = requireObject(g, "graphics");
    // The close box is drawn after the tab so it sits on top, given the tab's origin to offset
    // itself.
    target.drawPicture(tab, static_cast<double>(mLocX), static_cast<double>(mLocY));
    if (mCloseBoxButton)
        mCloseBoxButton->paint(g, mLocX, mLocY);
    if (isFront)
        drawSeparatorPiece(target);
}

void CustomTab::drawSeparatorPiece(Graphics& g) const
{
    // Stretched along the tab, one pixel short of each end, at its own thickness.
    switch (mFacing) {
    case 0: {
        const PicturePtr piece = tabTopMostSeparator();
        const Picture& p = artwork(piece, "tabTopMostSeparator");
        // Facing 0 puts the piece against the bottom edge of g, from mLocX + 1 across width - 2.
        g.drawPicture(piece, static_cast<double>(mLocX + 1), g.height() - p.height(),
            static_cast<double>(width() - 2), p.height(), 0, 0, p.width(), p.height());
        break;
    }
    case 1: {
        const PicturePtr piece = tabTopMostSeparatorS();
        const Picture& p = artwork(piece, "tabTopMostSeparatorS");
        // Facing 1 puts it against the top edge of g.
        g.drawPicture(piece, static_cast<double>(mLocX + 1), 0, static_cast<double>(width() - 2),
            p.height(), 0, 0, p.width(), p.height());
        break;
    }
    case 2: {
        const PicturePtr piece = tabTopMostSeparatorE();
        const Picture& p = artwork(piece, "tabTopMostSeparatorE");
        // Facing 2 puts it against the left edge of g, from mLocY + 1 down height - 2.
        g.drawPicture(piece, 0, static_cast<double>(mLocY + 1), p.width(),
            static_cast<double>(height() - 2), 0, 0, p.width(), p.height());
        break;
    }
    case 3: {
        const PicturePtr piece = tabTopMostSeparatorW();
        const Picture& p = artwork(piece, "tabTopMostSeparatorW");
        // Facing 3 puts it against the right edge of g.
        g.drawPicture(piece, g.width() - p.width(), static_cast<double>(mLocY + 1), p.width(),
            static_cast<double>(height() - 2), 0, 0, p.width(), p.height());
        break;
    }
    default:
        break;
    }
}
