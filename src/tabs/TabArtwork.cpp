/*
 * Defines every tab artwork accessor through one macro. Each expansion becomes a function with its
 * own static slot, loaded through loadPictureSlot from a single file named after the function.
 */
#include "tabs/TabArtwork.h"

#include "tabs/PictureSlot.h"

// #name stringizes the argument, and the adjacent literals join, so tabBackground reads
// "tabBackground.png"; no high-resolution file is listed.
#define TOLVANE_TAB_ARTWORK(name)                                                                  \
    PicturePtr name()                                                                              \
    {                                                                                              \
        static PicturePtr slot;                                                                    \
        return loadPictureSlot(slot, { QStringLiteral(#name ".png") });                            \
    }

// Each line expands to one accessor with its own slot, so the pictures load independently and one
// missing file leaves the others unaffected.
TOLVANE_TAB_ARTWORK(tabBackground)
TOLVANE_TAB_ARTWORK(tabBackgroundS)
TOLVANE_TAB_ARTWORK(leftTabMask)
TOLVANE_TAB_ARTWORK(rightTabMask)
TOLVANE_TAB_ARTWORK(leftTabMaskS)
TOLVANE_TAB_ARTWORK(rightTabMaskS)
TOLVANE_TAB_ARTWORK(leftTabMaskE)
TOLVANE_TAB_ARTWORK(rightTabMaskE)
TOLVANE_TAB_ARTWORK(rightTabMaskW)
TOLVANE_TAB_ARTWORK(leftTabMaskW)
TOLVANE_TAB_ARTWORK(leftTabOutline)
TOLVANE_TAB_ARTWORK(leftTabOutlineMask)
TOLVANE_TAB_ARTWORK(rightTabOutline)
TOLVANE_TAB_ARTWORK(rightTabOutlineMask)
TOLVANE_TAB_ARTWORK(leftTabOutlineS)
TOLVANE_TAB_ARTWORK(leftTabOutlineMaskS)
TOLVANE_TAB_ARTWORK(rightTabOutlineS)
TOLVANE_TAB_ARTWORK(rightTabOutlineMaskS)
TOLVANE_TAB_ARTWORK(tabSeparator)
TOLVANE_TAB_ARTWORK(tabSeparatorS)
TOLVANE_TAB_ARTWORK(tabSeparatorE)
TOLVANE_TAB_ARTWORK(tabSeparatorW)
TOLVANE_TAB_ARTWORK(tabTopMostSeparator)
TOLVANE_TAB_ARTWORK(tabTopMostSeparatorS)
TOLVANE_TAB_ARTWORK(tabTopMostSeparatorE)
TOLVANE_TAB_ARTWORK(tabTopMostSeparatorW)
TOLVANE_TAB_ARTWORK(closeBoxData)
TOLVANE_TAB_ARTWORK(closeBoxMask)
TOLVANE_TAB_ARTWORK(closeBoxMaskOver)
TOLVANE_TAB_ARTWORK(closeBoxMaskClicked)
TOLVANE_TAB_ARTWORK(moreTabsData)
TOLVANE_TAB_ARTWORK(moreTabsMask)
TOLVANE_TAB_ARTWORK(moreTabsMaskOver)
TOLVANE_TAB_ARTWORK(moreTabsMaskClicked)
