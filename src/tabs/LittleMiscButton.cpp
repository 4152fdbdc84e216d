/*
 * Implements the drawn button. The constructor copies the face into a picture of the same size.
 * The mouse handlers keep two flags, pressed and hovered, from hit tests. paint picks a state mask
 * from those flags, writes it into the copy's mask and draws the copy over an oval backdrop.
 */
#include "tabs/LittleMiscButton.h"

#include "platform/base/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "tabs/graphicsStuff.h"

LittleMiscButton::LittleMiscButton(
    PicturePtr data, PicturePtr mask, PicturePtr over, PicturePtr down)
    : mData(std::move(data))
    , mDown(std::move(down))
    , mMask(std::move(mask))
    , mOver(std::move(over))
{
    // requireObject throws when the face is missing, so a button never exists without its copy.
    const Picture& face = requireObject(mData.get(), "button face");
    mPic = graphicsStuff::newPicture(face.width(), face.height(), 32);
    mPic->graphics().drawPicture(mData, 0, 0);
}

LittleMiscButton::~LittleMiscButton() = default;

bool LittleMiscButton::hit(qint64 px, qint64 py) const
{
    if (!visible || !mPic)
        return false;
    // The hit area takes its size from the copy and includes its edges; a 16-pixel-wide button at
    // x 10 answers for x 10 through 26.
    return px >= x && px <= x + mPic->width() && py >= y && py <= y + mPic->height();
}

qint64 LittleMiscButton::width() const
{
    return requireObject(mPic.get(), "button picture").width();
}

qint64 LittleMiscButton::height() const
{
    return requireObject(mPic.get(), "button picture").height();
}

bool LittleMiscButton::mouseDown(qint64 px, qint64 py)
{
    if (!visible)
        return false;
    // A press off the button clears the pressed flag.
    mClicked = hit(px, py);
    return mClicked;
}

bool LittleMiscButton::mouseDrag(qint64 px, qint64 py)
{
    // Each drag position is tested again as a press, so dragging back onto the button presses it
    // again.
    return mouseDown(px, py);
}

bool LittleMiscButton::mouseMove(qint64 px, qint64 py)
{
    if (!visible)
        return false;
    const bool old = mToggle;
    mToggle = hit(px, py);
    // Leaving ends the press; a plain move back onto the button restores only the hover.
    mClicked = mClicked && mToggle;
    // Answers only a change of hover, not a change of press.
    return old != mToggle;
}

bool LittleMiscButton::mouseUp(qint64 px, qint64 py)
{
    mClicked = false;
    return mouseMove(px, py);
}

void LittleMiscButton::paint(Graphics* g, qint64 offsetX, qint64 offsetY)
{
    if (!visible || !mPic)
        return;
    Graphics& target = requireObject(g, "graphics");
    const QColor saved = target.foreColor();
    // Pressed shows before hover.
    const PicturePtr& state = mClicked ? mDown : (mToggle ? mOver : mMask);
    // The copy's mask is overwritten at every paint, so the copy always shows the state mask of
    // the last paint.
    mPic->mask()->graphics().drawPicture(state, 0, 0);
    const double left = static_cast<double>(x + offsetX);
    const double top = static_cast<double>(y + offsetY);
    const double w = mPic->width();
    const double h = mPic->height();
    // A light grey filled oval with a darker outline, of the picture's size, sits behind the
    // picture.
    target.setForeColor(QColor(0xEE, 0xEE, 0xEE));
    target.fillOval(left, top, w, h);
    target.setForeColor(QColor(0xBB, 0xBB, 0xBB));
    target.drawOval(left, top, w, h);
    target.drawPicture(mPic, left, top);
    target.setForeColor(saved);
}
