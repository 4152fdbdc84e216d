#include "tabs/CustomTabGlobalsImg.h"

#include "platform/base/Exceptions.h"
#include "platform/ui/Graphics.h"
#include "tabs/TabArtwork.h"
#include "tabs/graphicsStuff.h"

#include <array>

namespace CustomTabGlobals
{

namespace
{

using EndSlots = std::array<PicturePtr, 3>;

EndSlots& leftTabPic()
{
    static EndSlots ends;
    return ends;
}

EndSlots& rightTabPic()
{
    static EndSlots ends;
    return ends;
}

// Element 0 holds the plain artwork's end, element 1 the S artwork's; -1 for no facing.
int elementFor(qint64 facing)
{
    switch (facing) {
    case 0:
    case 2:
    case 3:
        return 0;
    case 1:
        return 1;
    default:
        return -1;
    }
}

PicturePtr endPicture(EndSlots& ends, qint64 facing, PicturePtr (*outline)(), PicturePtr (*mask)(),
    PicturePtr (*outlineS)(), PicturePtr (*maskS)())
{
    const int element = elementFor(facing);
    if (element < 0)
        return nullptr;
    const PicturePtr outlineArt = element == 1 ? outlineS() : outline();
    const Picture& outlinePic = requireObject(outlineArt.get(), "tab end artwork");
    PicturePtr& slot = ends[static_cast<size_t>(element)];
    if (!slot)
        slot = graphicsStuff::newPicture(outlinePic.width(), outlinePic.height(), 32);
    // The mask goes in first, then the outline; both are redrawn on each request so the
    // picture always shows the artwork as loaded.
    slot->mask()->graphics().drawPicture(element == 1 ? maskS() : mask(), 0, 0);
    slot->graphics().drawPicture(outlineArt, 0, 0);
    return slot;
}

} // namespace

PicturePtr leftTabImg(qint64 facing)
{
    return endPicture(leftTabPic(), facing, &leftTabOutline, &leftTabOutlineMask, &leftTabOutlineS,
        &leftTabOutlineMaskS);
}

PicturePtr rightTabImg(qint64 facing)
{
    return endPicture(rightTabPic(), facing, &rightTabOutline, &rightTabOutlineMask,
        &rightTabOutlineS, &rightTabOutlineMaskS);
}

} // namespace CustomTabGlobals
