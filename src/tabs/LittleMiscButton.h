#pragma once

#include "platform/ui/Picture.h"

#include <QtGlobal>

class Graphics;

// A small push button drawn from a face picture and three state masks (rest, hover, pressed):
// a tab's close box and the tab bar's more-tabs button. It is no widget: its owner places it
// through x and y (in the owner's frame), hands it pointer positions, repaints when a handler
// answers true and lets it paint into the owner's drawing context.
class LittleMiscButton
{
public:
    // Throws the nil-object error when data is missing; the masks must exist for the states
    // that use them.
    LittleMiscButton(PicturePtr data, PicturePtr mask, PicturePtr over, PicturePtr down);
    virtual ~LittleMiscButton();
    LittleMiscButton(const LittleMiscButton&) = delete;
    LittleMiscButton& operator=(const LittleMiscButton&) = delete;

    // A press: pressed exactly when on the button. Answers that.
    virtual bool mouseDown(qint64 x, qint64 y);
    // A move with the pointer button held: as a press.
    virtual bool mouseDrag(qint64 x, qint64 y);
    // A move: hover follows the pointer, and leaving the button ends a press. Answers whether
    // the hover changed.
    virtual bool mouseMove(qint64 x, qint64 y);
    // A release ends the press (also while hidden), then acts as a move.
    virtual bool mouseUp(qint64 x, qint64 y);
    // Draws the button at its place moved by (offsetX, offsetY); g's colour is kept.
    virtual void paint(Graphics* g, qint64 offsetX, qint64 offsetY);

    // Edges included on all four sides; never true while hidden.
    bool hit(qint64 x, qint64 y) const;

    qint64 width() const;
    qint64 height() const;

    bool isClicked() const { return mClicked; }
    bool isHovered() const { return mToggle; }
    // The button's own copy of the face, whose mask paint rewrites.
    const PicturePtr& pic() const { return mPic; }

    bool visible = true;
    qint64 x = 0;
    qint64 y = 0;

private:
    bool mClicked = false;
    PicturePtr mData;
    PicturePtr mDown;
    PicturePtr mMask;
    PicturePtr mOver;
    PicturePtr mPic;
    bool mToggle = false;
};

using LittleMiscButtonPtr = std::shared_ptr<LittleMiscButton>;
