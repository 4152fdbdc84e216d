#pragma once

#include "platform/ui/Picture.h"

#include <QtGlobal>

// The shared tab-end pictures, beside the helpers of CustomTabGlobals.h.
namespace CustomTabGlobals
{

// The masked left end of a tab for a facing: one picture for the plain artwork (facings 0, 2
// and 3), one for the S artwork (facing 1), made on the first request and handed out from then
// on. Any other facing gives null and creates nothing. A missing outline or mask artwork raises
// the nil-object error.
PicturePtr leftTabImg(qint64 facing);
// The same for the right end.
PicturePtr rightTabImg(qint64 facing);

} // namespace CustomTabGlobals
