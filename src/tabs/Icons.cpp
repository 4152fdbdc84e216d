/*
 * Each icon accessor keeps its own function-local slot and hands it to loadPictureSlot together
 * with its file names, plain file first. The first load that yields a picture is then reused by
 * every later call, and a failed load is retried.
 */
#include "tabs/Icons.h"

#include "tabs/PictureSlot.h"

PicturePtr pic_addField()
{
    // Initialised once on the first call and kept for the rest of the run, so every caller of this
    // accessor shares one picture.
    static PicturePtr slot;
    return loadPictureSlot(
        slot, { QStringLiteral("pic_addField.png"), QStringLiteral("pic_addField@2x.png") });
}

PicturePtr pic_outlook32()
{
    static PicturePtr slot;
    return loadPictureSlot(
        slot, { QStringLiteral("pic_outlook32.png"), QStringLiteral("pic_outlook32@2x.png") });
}

PicturePtr pic_info26()
{
    static PicturePtr slot;
    return loadPictureSlot(
        slot, { QStringLiteral("pic_info26.png"), QStringLiteral("pic_info26@2x.png") });
}

PicturePtr pic_Importconfig()
{
    static PicturePtr slot;
    return loadPictureSlot(slot,
        { QStringLiteral("pic_Importconfig.png"), QStringLiteral("pic_Importconfig@2x.png") });
}

PicturePtr pic_export32()
{
    static PicturePtr slot;
    return loadPictureSlot(
        slot, { QStringLiteral("pic_export32.png"), QStringLiteral("pic_export32@2x.png") });
}

PicturePtr pic_search32()
{
    static PicturePtr slot;
    return loadPictureSlot(
        slot, { QStringLiteral("pic_search32.png"), QStringLiteral("pic_search32@2x.png") });
}

PicturePtr pic_preview32()
{
    static PicturePtr slot;
    return loadPictureSlot(
        slot, { QStringLiteral("pic_preview32.png"), QStringLiteral("pic_preview32@2x.png") });
}

PicturePtr pic_excel32()
{
    static PicturePtr slot;
    return loadPictureSlot(
        slot, { QStringLiteral("pic_excel32.png"), QStringLiteral("pic_excel32@2x.png") });
}

PicturePtr pic_vCard32()
{
    static PicturePtr slot;
    // The vCard icon is the only one here that lists a third, "@3x" file.
    return loadPictureSlot(slot,
        { QStringLiteral("pic_vCard32.png"), QStringLiteral("pic_vCard32@2x.png"),
            QStringLiteral("pic_vCard32@3x.png") });
}

PicturePtr pic_badge_left_1428()
{
    static PicturePtr slot;
    // Each badge piece lists only its plain file, so it has a single resolution.
    return loadPictureSlot(slot, { QStringLiteral("pic_badge_left_1428.png") });
}

PicturePtr pic_badge_middle_128()
{
    static PicturePtr slot;
    return loadPictureSlot(slot, { QStringLiteral("pic_badge_middle_128.png") });
}

PicturePtr pic_badge_right_1428()
{
    static PicturePtr slot;
    return loadPictureSlot(slot, { QStringLiteral("pic_badge_right_1428.png") });
}
