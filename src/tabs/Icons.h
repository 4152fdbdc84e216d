#pragma once

#include "platform/ui/Picture.h"

// The program's icons, loaded once from the resources folder and shared. The multi-resolution
// icons carry their "@2x" (and for the vCard icon "@3x") files as further representations;
// their size is that of the plain file. Null while the plain file cannot be read; the next
// call tries again.

PicturePtr pic_addField();
PicturePtr pic_outlook32();
PicturePtr pic_info26();
PicturePtr pic_Importconfig();
PicturePtr pic_export32();
PicturePtr pic_search32();
PicturePtr pic_preview32();
PicturePtr pic_excel32();
PicturePtr pic_vCard32();
PicturePtr pic_badge_left_1428();
PicturePtr pic_badge_middle_128();
PicturePtr pic_badge_right_1428();
