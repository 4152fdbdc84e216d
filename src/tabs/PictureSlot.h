#pragma once

#include "platform/ui/Picture.h"

#include <QStringList>

// The slot of one shared picture: filled by the first load that yields a picture, kept for
// the rest of the run. A load that yields nothing leaves it empty so the next call retries;
// an error of the loader passes to the caller.
inline PicturePtr loadPictureSlot(PicturePtr& slot, const QStringList& files)
{
    if (slot)
        return slot;
    PicturePtr loaded = Picture::openFilesFromApp(files);
    if (loaded)
        slot = loaded;
    return loaded;
}
