/*
 * Holds a picture as an opaque RGB32 surface plus an optional grey mask picture, and composes them
 * into premultiplied ARGB only when it is drawn. Construction and openFilesFromApp fill the
 * scale-1 surface; openFilesFromApp also splits a PNG's alpha into the mask and stores later files
 * as higher-density representations in a map keyed by scale. drawableImage picks a representation
 * for a device pixel ratio; at scale 1 it goes through composedBase, which caches its result keyed
 * on the image and mask cache keys and the transparency mode. The resources folder override and
 * the list of opened names are process-wide statics shared by every call.
 */
#include "platform/ui/Picture.h"

#include "platform/base/Exceptions.h"
#include "platform/ui/Graphics.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>

#include <cmath>

namespace
{

// 96 dpi in dots per metre, the unit QImage keeps.
constexpr int kDotsPerMeter96 = 3780;
// Largest side accepted for a picture, both when constructing one and when reading a file.
constexpr qint64 kMaxSide = 32767;

// Empty means resourcesFolder falls back to the folder beside the executable.
QString& resourcesOverride()
{
    static QString folder;
    return folder;
}

// Grows with every name openFilesFromApp tries, loaded or not, until clearOpenedFiles.
QStringList& openedList()
{
    static QStringList names;
    return names;
}

// Gives loaded and new images the same resolution, so measurements on them match.
void setDpi96(QImage& image)
{
    image.setDotsPerMeterX(kDotsPerMeter96);
    image.setDotsPerMeterY(kDotsPerMeter96);
}

// Nominal scale of a representation file: "name@2x.png" is 2; without a marker the list
// position decides.
int scaleFromName(const QString& name, int position)
{
    static const QRegularExpression marker(QStringLiteral("@(\\d)x\\.[^.]*$"));
    const auto match = marker.match(name);
    if (match.hasMatch())
        return qMax(1, match.captured(1).toInt());
    return position + 1;
}

QImage readImage(const QString& path)
{
    // Orientation tags in the file are not applied: pixels come as stored.
    QImageReader reader(path);
    reader.setAutoTransform(false);
    // A file that claims a side no picture can have is refused before anything is allocated.
    const QSize size = reader.size();
    // An invalid size means the reader could not tell in advance; the caller checks the read image
    // again.
    if (size.isValid() && (size.width() > kMaxSide || size.height() > kMaxSide))
        return QImage();
    return reader.read();
}

// Pure white pixels are left out: mode 1 of a picture.
void clearWhite(QImage& argbPremultiplied)
{
    // Works on premultiplied pixels, where opaque white is 0xFFFFFFFF; it becomes 0, fully
    // transparent.
    for (int y = 0; y < argbPremultiplied.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argbPremultiplied.scanLine(y));
        for (int x = 0; x < argbPremultiplied.width(); ++x) {
            if (qAlpha(line[x]) == 255 && (line[x] & 0xFFFFFFu) == 0xFFFFFFu)
                line[x] = 0;
        }
    }
}

} // namespace

// The height is tested before the width, so a picture wrong in both reports its height.
Picture::Picture(qint64 width, qint64 height, qint64 depth)
{
    if (height < 1 || height > kMaxSide)
        throw OutOfBoundsException(
            QStringLiteral("Picture height %1 is outside 1 to 32767").arg(height));
    if (width < 1 || width > kMaxSide)
        throw OutOfBoundsException(
            QStringLiteral("Picture width %1 is outside 1 to 32767").arg(width));
    if (depth != 32 && depth != 1)
        throw InvalidArgumentException(QStringLiteral("Unsupported picture depth %1").arg(depth));
    // A one-bit picture only ever serves to measure text; it is held like the others.
    mDepth = static_cast<int>(depth);
    // The surface is always RGB32 whatever the depth; transparency lives only in the mask.
    mImage = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_RGB32);
    // A null image here means Qt could not allocate the pixels, reported as out of bounds.
    if (mImage.isNull())
        throw OutOfBoundsException(
            QStringLiteral("No memory for a picture of %1 x %2").arg(width).arg(height));
    mImage.fill(Qt::white);
    setDpi96(mImage);
}

Picture::~Picture() = default;

PicturePtr Picture::create(qint64 width, qint64 height, qint64 depth)
{
    return std::make_shared<Picture>(width, height, depth);
}

// A black mask keeps every pixel fully shown, so creating it on request changes nothing drawn.
const PicturePtr& Picture::mask()
{
    if (!mMask) {
        mMask = create(width(), height(), 32);
        mMask->image().fill(Qt::black);
    }
    return mMask;
}

void Picture::setMask(PicturePtr mask)
{
    // A null mask passes the size test and removes the mask.
    if (mask && (mask->width() != width() || mask->height() != height()))
        throw InvalidArgumentException(QStringLiteral("A mask must have its picture's size"));
    mMask = std::move(mask);
}

Graphics& Picture::graphics()
{
    // Made once and kept, so settings made through it carry over to later calls.
    if (!mGraphics)
        mGraphics = std::make_unique<Graphics>(this);
    return *mGraphics;
}

QList<int> Picture::representationScales() const
{
    // Scale 1 is always present; the map yields the higher scales in ascending order.
    QList<int> scales { 1 };
    for (const auto& entry : mHigherScales)
        scales.append(entry.first);
    return scales;
}

void Picture::addRepresentation(int scale, const QImage& image)
{
    // Scale 1 belongs to image() and its mask, so only 2 and up go into the map.
    if (scale <= 1 || image.isNull())
        throw InvalidArgumentException(
            QStringLiteral("A further representation needs scale 2 or more"));
    QImage converted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The scale is carried by the map key and reported through drawableImage, not by the image.
    converted.setDevicePixelRatio(1.0);
    // A second representation of the same scale replaces the first.
    mHigherScales[scale] = converted;
}

QImage Picture::composedBase() const
{
    const qint64 imageKey = mImage.cacheKey();
    // 0 stands for no mask; the stored keys start at -1, and a null composite forces the first
    // build anyway.
    const qint64 maskKey = mMask ? mMask->image().cacheKey() : 0;
    if (!mComposite.isNull() && imageKey == mCompositeImageKey && maskKey == mCompositeMaskKey
        && mTransparent == mCompositeMode)
        return mComposite;

    QImage result = mImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (mMask) {
        const QImage& mask = mMask->image();
        for (int y = 0; y < result.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
            const auto* maskLine = reinterpret_cast<const QRgb*>(mask.constScanLine(y));
            for (int x = 0; x < result.width(); ++x) {
                // Grey v gives alpha 255 - v; for mask grey 64 and red 200, alpha is 191 and
                // premultiplied red 200 * 191 / 255 = 149.
                const int alpha = 255 - qGray(maskLine[x]);
                const QRgb c = line[x];
                line[x] = qRgba(
                    qRed(c) * alpha / 255, qGreen(c) * alpha / 255, qBlue(c) * alpha / 255, alpha);
            }
        }
    }
    if (mTransparent == 1)
        clearWhite(result);
    // Drawing into image() or the mask changes its cache key, so the next call rebuilds.
    mComposite = result;
    mCompositeImageKey = imageKey;
    mCompositeMaskKey = maskKey;
    mCompositeMode = mTransparent;
    return result;
}

QImage Picture::drawableImage(qreal devicePixelRatio, qreal* scale) const
{
    // The smallest representation at least as dense as the target, else the densest one.
    const QImage* chosen = nullptr;
    // For scales {2, 3}: ratio 1.5 picks 2, 2.5 picks 3, 4 falls through to 3; ratio 1 or an empty
    // map uses the base.
    if (devicePixelRatio > 1.0 && !mHigherScales.empty()) {
        for (const auto& entry : mHigherScales) {
            chosen = &entry.second;
            if (entry.first >= devicePixelRatio - 1e-6)
                break;
        }
    }
    if (!chosen) {
        if (scale)
            *scale = 1.0;
        return composedBase();
    }
    if (scale)
        *scale = static_cast<qreal>(chosen->width()) / width();
    // Higher representations keep their own alpha and take no mask; white is cleared on a copy so
    // the stored image stays intact.
    if (mTransparent == 1) {
        QImage copy = *chosen;
        clearWhite(copy);
        return copy;
    }
    return *chosen;
}

QString Picture::resourcesFolder()
{
    if (!resourcesOverride().isEmpty())
        return resourcesOverride();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Tolvane Resources");
}

void Picture::setResourcesFolder(const QString& folder)
{
    resourcesOverride() = folder;
}

QStringList Picture::openedFiles()
{
    return openedList();
}

void Picture::clearOpenedFiles()
{
    openedList().clear();
}

PicturePtr Picture::openFilesFromApp(const QStringList& names)
{
    // The first name gives the picture, so with none there is nothing to return.
    if (names.isEmpty())
        return nullptr;
    const QDir folder(resourcesFolder());
    PicturePtr picture;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names.at(i);
        // Recorded before reading, so failed names appear in openedFiles too.
        openedList().append(name);
        const QImage loaded = readImage(folder.filePath(name));
        if (i == 0) {
            // Also catches files whose size the reader could not report before reading.
            if (loaded.isNull() || loaded.width() > kMaxSide || loaded.height() > kMaxSide)
                return nullptr;
            picture = create(loaded.width(), loaded.height(), 32);
            if (!loaded.hasAlphaChannel()) {
                QImage rgb = loaded.convertToFormat(QImage::Format_RGB32);
                setDpi96(rgb);
                picture->mImage = rgb;
                continue;
            }
            // Colour and alpha part: the colour unpremultiplied, the alpha into the mask.
            const QImage argb = loaded.convertToFormat(QImage::Format_ARGB32);
            QImage& colour = picture->mImage;
            QImage& mask = picture->mask()->image();
            for (int y = 0; y < argb.height(); ++y) {
                const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
                auto* dst = reinterpret_cast<QRgb*>(colour.scanLine(y));
                auto* dstMask = reinterpret_cast<QRgb*>(mask.scanLine(y));
                for (int x = 0; x < argb.width(); ++x) {
                    // Alpha 255 gives a black mask pixel (fully shown), alpha 0 a white one
                    // (hidden); the colour keeps its unpremultiplied value and is made opaque.
                    const int grey = 255 - qAlpha(src[x]);
                    dst[x] = src[x] | 0xFF000000u;
                    dstMask[x] = qRgb(grey, grey, grey);
                }
            }
            continue;
        }
        if (loaded.isNull())
            continue; // a missing higher density is no reason to go without the picture
        // Later files sit at list position 1 or more, so without a marker the second is scale 2
        // and the third 3; qMax keeps a "@1x" name out of scale 1.
        picture->addRepresentation(qMax(2, scaleFromName(name, i)), loaded);
    }
    return picture;
}
