#pragma once

#include "Artwork.h"

#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>

// Qt's raster engine may round an antialiased edge or a blend a level apart on another
// processor or Qt build, so a committed file is compared with the drawing within a small
// tolerance; a moved shape, a changed colour or a swapped picture differs by far more.
constexpr int kArtworkLevelTolerance = 2;

// How far a stored image is from the drawing, channel by channel (alpha included).
struct PixelDifference {
    bool sameSize = true;
    int pixels = 0; // pixels with any channel apart
    int largest = 0; // the largest distance of one channel, in levels
    QPoint first { -1, -1 }; // the first pixel beyond the tolerance, or else the first apart
};

PixelDifference comparePixels(const QImage& stored, const QImage& drawn);

// True when the difference is rounding: the same size, no channel more than the tolerance
// apart, and fewer than a quarter of the pixels touched (a colour shifted everywhere by one
// level is a changed drawing, not an edge rounded otherwise).
bool withinRounding(const PixelDifference& difference, const QSize& size);

// Compares a folder with the drawing: each file drawn must be there within rounding, and the
// folder holds no other PNG. Each fault is one line naming the file, how many pixels differ
// and how far.
QStringList checkArtworkFolder(const QString& folder, const QList<ArtworkFile>& drawing);
