#pragma once

#include "platform/ui/Picture.h"

// The tab artwork: one accessor per picture, named as its PNG file in the resources folder.
// The first call that finds the file loads it; from then on the same picture is handed out
// and the file is never read again. A missing or unreadable file gives null and is tried
// again on the next call. The pictures are shared: draw from them, never into them.

PicturePtr tabBackground();
PicturePtr tabBackgroundS();
PicturePtr leftTabMask();
PicturePtr rightTabMask();
PicturePtr leftTabMaskS();
PicturePtr rightTabMaskS();
PicturePtr leftTabMaskE();
PicturePtr rightTabMaskE();
PicturePtr rightTabMaskW();
PicturePtr leftTabMaskW();
PicturePtr leftTabOutline();
PicturePtr leftTabOutlineMask();
PicturePtr rightTabOutline();
PicturePtr rightTabOutlineMask();
PicturePtr leftTabOutlineS();
PicturePtr leftTabOutlineMaskS();
PicturePtr rightTabOutlineS();
PicturePtr rightTabOutlineMaskS();
PicturePtr tabSeparator();
PicturePtr tabSeparatorS();
PicturePtr tabSeparatorE();
PicturePtr tabSeparatorW();
PicturePtr tabTopMostSeparator();
PicturePtr tabTopMostSeparatorS();
PicturePtr tabTopMostSeparatorE();
PicturePtr tabTopMostSeparatorW();
PicturePtr closeBoxData();
PicturePtr closeBoxMask();
PicturePtr closeBoxMaskOver();
PicturePtr closeBoxMaskClicked();
PicturePtr moreTabsData();
PicturePtr moreTabsMask();
PicturePtr moreTabsMaskOver();
PicturePtr moreTabsMaskClicked();
