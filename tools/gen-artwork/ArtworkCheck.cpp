/*
 * Checks a folder of stored PNGs against images drawn in this run. checkArtworkFolder reads each
 * drawn file's stored copy, comparePixels measures how far the two are apart channel by channel,
 * and withinRounding decides whether that gap is only rounding. Afterwards any PNG in the folder
 * that was not drawn is reported too. Problems come back as readable fault lines rather than
 * stopping the check, so one run lists them all.
 */
#include "ArtworkCheck.h"

#include <QDir>
#include <QImageReader>
#include <QSet>

#include <algorithm>
#include <cstdlib>

PixelDifference comparePixels(const QImage& stored, const QImage& drawn)
{
    PixelDifference difference;
    if (stored.size() != drawn.size()) {
        difference.sameSize = false;
        return difference;
    }
    // Both images are brought to one format, so a stored file read back as another format (for
    // instance a grey mask) still compares word by word with the drawing.
    const QImage a = stored.convertToFormat(QImage::Format_ARGB32);
    const QImage b = drawn.convertToFormat(QImage::Format_ARGB32);
    bool firstBeyond = false;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = rowA[x];
            const QRgb q = rowB[x];
            if (p == q)
                continue;
            // The distance is the largest gap of any single channel: (10,20,30,255) against
            // (12,20,27,255) gives 3, which is beyond a tolerance of 2.
            const int distance
                = std::max({ std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                    std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
            ++difference.pixels;
            difference.largest = std::max(difference.largest, distance);
            const bool beyond = distance > kArtworkLevelTolerance;
            // The first differing pixel is kept until a pixel beyond the tolerance turns up; that
            // one replaces it once, and firstBeyond stops later ones from moving it again.
            if (difference.first.x() < 0 || (beyond && !firstBeyond)) {
                difference.first = QPoint(x, y);
                firstBeyond = beyond;
            }
        }
    }
    return difference;
}

bool withinRounding(const PixelDifference& difference, const QSize& size)
{
    const qint64 area = qint64(size.width()) * size.height();
    // For a 13 x 13 button (169 pixels), 42 differing pixels pass (168 < 169) and 43 fail. The
    // floor of 4 lets an empty image with no differences pass.
    return difference.sameSize && difference.largest <= kArtworkLevelTolerance
        && qint64(difference.pixels) * 4 < std::max<qint64>(area, 4);
}

QStringList checkArtworkFolder(const QString& folder, const QList<ArtworkFile>& drawing)
{
    QStringList faults;
    QSet<QString> expected;
    const QDir dir(folder);
    for (const ArtworkFile& file : drawing) {
        // A duplicate name is reported but still compared, so its pixel faults also show.
        if (expected.contains(file.name))
            faults << QStringLiteral("%1: drawn twice").arg(file.name);
        expected.insert(file.name);
        QImageReader reader(dir.filePath(file.name));
        const QImage stored = reader.read();
        if (stored.isNull()) {
            faults << QStringLiteral("%1: missing or unreadable in %2").arg(file.name, folder);
            continue;
        }
        const PixelDifference difference = comparePixels(stored, file.image);
        if (!difference.sameSize) {
            faults << QStringLiteral("%1: %2 x %3 pixels, the drawing is %4 x %5")
                          .arg(file.name)
                          .arg(stored.width())
                          .arg(stored.height())
                          .arg(file.image.width())
                          .arg(file.image.height());
        } else if (!withinRounding(difference, file.image.size())) {
            faults << QStringLiteral("%1: %2 of %3 pixels differ from the drawing, by up to %4 "
                                     "levels (at most %5 allowed), the first at (%6, %7)")
                          .arg(file.name)
                          .arg(difference.pixels)
                          .arg(file.image.width() * file.image.height())
                          .arg(difference.largest)
                          .arg(kArtworkLevelTolerance)
                          .arg(difference.first.x())
                          .arg(difference.first.y());
        }
    }
    // entryList gives bare file names, which match the bare names the drawing uses.
    const QStringList present = dir.entryList({ QStringLiteral("*.png") }, QDir::Files);
    for (const QString& name : present) {
        if (!expected.contains(name))
            faults << QStringLiteral("%1: not a file this tool draws").arg(name);
    }
    return faults;
}
