#pragma once

#include "platform/ui/Picture.h"

#include <QColor>
#include <QString>

// Picture and text helpers of the sheet tabs.
namespace CustomTabGlobals
{

// A new boxWidth x boxHeight picture holding source centred: a larger source is first shrunk
// to fit, keeping its aspect ratio, a smaller one is never enlarged. With mode 0 a shrunk
// source is laid on the background colour. The result's transparency mode is mode. A null
// source gives null.
PicturePtr scaleToFit(const PicturePtr& source, qint64 boxWidth, qint64 boxHeight, qint64 mode,
    const QColor& background);

// Width of text in the named font ("System": the user-interface font) at size points,
// truncated to whole pixels; 0 for an empty text.
qint64 stringWidth(const QString& text, qint64 size, const QString& fontName);

} // namespace CustomTabGlobals
