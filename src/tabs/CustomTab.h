#pragma once

#include "platform/ui/Picture.h"
#include "tabs/LittleMiscButton.h"

#include <QString>
#include <QtGlobal>

#include <memory>

class Graphics;

// One tab of a sheet tab bar. It keeps its caption, optional icon (at most 16 x 16 once
// measured), optional close box and the facing of its bar, renders itself into pictures when it
// is made or changed, paints those pictures where the bar places it and follows the pointer
// over itself and its close box.
//
// Facing: 0 stands on the bar's bottom edge (plain artwork), 1 hangs from its top edge (S
// artwork), 2 from its left edge and 3 from its right edge (upright tabs). Any other facing is
// kept but gets no pictures: its width, height, alphaTabPicture and paint raise the nil-object
// error. Errors are never caught here; they pass to the caller.
class CustomTab
{
public:
    CustomTab(const QString& caption, bool closeBox, qint64 facing);
    CustomTab(const QString& caption, PicturePtr icon, bool closeBox, qint64 facing);
    virtual ~CustomTab();
    CustomTab(const CustomTab&) = delete;
    CustomTab& operator=(const CustomTab&) = delete;

    // A translucent copy for the ghost of a dragged tab: the body around the centre at the
    // given opacity (1 or more: opaque, 0 or less: invisible). Made once per rebuild and then
    // handed out whatever opacity is asked.
    virtual PicturePtr alphaTabPicture(float opacity);
    // The current press began on the close box.
    virtual bool isClosing() const;
    // Points are in the bar's space. True claims the press (on the tab or its close box).
    virtual bool mouseDown(qint64 x, qint64 y);
    // True asks for a repaint.
    virtual bool mouseDrag(qint64 x, qint64 y);
    // True when the close box's hover changed.
    virtual bool mouseMove(qint64 x, qint64 y);
    // After a close-box press: True closes the tab; after any other press: True selects it.
    virtual bool mouseUp(qint64 x, qint64 y);
    // Draws the tab at its place into g (the bar's context); the front tab goes unshaded and
    // gets the separator piece of its facing. Builds no picture and draws no text.
    virtual void paint(Graphics* g, bool isFront);

    QString caption() const { return mCaptionStr; }
    // A text that differs other than in letter case re-renders the tab at its natural length.
    void setCaption(const QString& caption);
    bool closeBox() const { return static_cast<bool>(mCloseBoxButton); }
    void setCloseBox(bool on);
    PicturePtr icon() const { return mIconPic; }
    void setIcon(PicturePtr icon);
    // The size of the rendered tab; a new width or height asks for that length along the bar
    // (at least 80, at most the natural length; 0 or less for the natural length).
    qint64 width() const;
    void setWidth(qint64 value);
    qint64 height() const;
    void setHeight(qint64 value);
    qint64 x() const { return mLocX; }
    void setX(qint64 value) { mLocX = value; }
    qint64 y() const { return mLocY; }
    void setY(qint64 value) { mLocY = value; }
    qint64 index() const { return mTabIndex; }
    void setIndex(qint64 value) { mTabIndex = value; }

    qint64 facing() const { return mFacing; }

    // The rendered pictures and pointer state, read by the bar and by tests. A tab is drawn
    // into its pictures when they are first needed: a bar of thousands of tabs shows a few.
    const PicturePtr& tabPicture() const
    {
        ensurePictures();
        return mTabPicture;
    }
    const PicturePtr& tabData() const
    {
        ensurePictures();
        return mTabData;
    }
    const PicturePtr& hitOverlay() const
    {
        ensurePictures();
        return mHitOverlay;
    }
    const PicturePtr& cachedAlphaTabPicture() const { return mAlphaTabPicture; }
    const LittleMiscButtonPtr& closeBoxButton() const { return mCloseBoxButton; }
    bool isMouseHit() const { return mMouseHit; }
    bool isMouseOver() const { return mMouseOver; }

    bool enabled = true;
    bool visible = true;
    // The number of the tab's page in the bar's page panel; the tab never reads it.
    qint64 tabValue = 0;

private:
    PicturePtr backPattern() const;
    void buildTab();
    void buildTab(bool force);
    void buildTab(qint64 size);
    void buildTab(qint64 size, bool force);
    // Lay the tab out at its length; the pictures follow when needed.
    void buildTabHorizontal(qint64 size, bool force);
    void buildTabVertical(qint64 size, bool force);
    // Whether the tab takes length as its new size (false: it has it already and force is not
    // set); its pictures go, to be drawn again when next needed.
    bool reshape(qint64 length, bool force);
    void dropPictures();
    void ensurePictures() const;
    void drawHorizontal();
    void drawVertical();
    // Raises the nil-object error for a tab of a facing without artwork.
    void requireShape() const;
    bool hit(qint64 x, qint64 y) const;
    qint64 optimumSize();
    qint64 targetLength(qint64 size);
    struct TextPlace {
        double start;
        double inset;
    };
    // Background, ends and icon of a tab lying along x (facing 0 layout) into g, length x
    // thickness; answers where the caption starts and the icon's share of its inset.
    TextPlace drawFaceBody(Graphics& g, double length, double thickness);
    // The caption on one line, shortened to its room.
    void drawCaption(
        Graphics& g, const TextPlace& place, double length, double thickness, qint64 closeBoxWidth);
    LittleMiscButtonPtr makeCloseBox() const;
    // The front tab's piece of separator, against the edge of g that its facing names.
    void drawSeparatorPiece(Graphics& g) const;

    PicturePtr mAlphaTabPicture;
    QString mCaptionStr;
    LittleMiscButtonPtr mCloseBoxButton;
    bool mClosing = false;
    qint64 mFacing = 0;
    PicturePtr mHitOverlay;
    PicturePtr mIconPic;
    qint64 mLocX = 0;
    qint64 mLocY = 0;
    bool mMouseHit = false;
    bool mMouseOver = false;
    PicturePtr mTabData;
    qint64 mTabIndex = 0;
    PicturePtr mTabPicture;
    // The laid-out length along the bar and the thickness across it; mShaped once known.
    qint64 mLength = 0;
    qint64 mThickness = 0;
    bool mShaped = false;
};

using CustomTabPtr = std::shared_ptr<CustomTab>;
