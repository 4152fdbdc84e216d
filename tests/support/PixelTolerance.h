#pragma once

#include <QColor>

#include <cstdlib>

// Qt's raster engine may round a blend or an antialiased edge a level or two apart on another
// processor or Qt build, so drawn colours that pass through a blend are compared within this
// many levels per channel; a wrong colour or a misplaced shape is far further away.
constexpr int kRoundingLevels = 2;

inline bool nearRgb(QRgb a, QRgb b, int tolerance = kRoundingLevels)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance
        && std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
