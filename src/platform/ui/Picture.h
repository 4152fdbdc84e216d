#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class Graphics;
class Picture;

// Pictures are shared by reference: every holder of an artwork picture sees the same object.
using PicturePtr = std::shared_ptr<Picture>;

// A picture without an alpha channel (32 bits, or 1 bit for measuring only) with an optional
// grey mask of its own size: black shows a pixel fully, white hides it, grey v shows it by
// (255 - v) / 255. Drawing into a picture never touches its mask.
//
// A picture can hold further representations for higher pixel densities (scale 2 and 3);
// its width and height are always those of scale 1, and drawing it picks the representation
// that suits the target's device pixel ratio.
class Picture
{
public:
    // Width and height must each lie in 1..32767 (OutOfBoundsException otherwise, the height
    // checked first); depth is 32 or 1 (InvalidArgumentException otherwise). A new picture is
    // white all over and carries 96 dpi, so text measures the same on every screen.
    Picture(qint64 width, qint64 height, qint64 depth = 32);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    static PicturePtr create(qint64 width, qint64 height, qint64 depth = 32);

    int width() const { return mImage.width(); }
    int height() const { return mImage.height(); }
    int depth() const { return mDepth; }

    // The pixel surface of scale 1 (Format_RGB32). Drawing through it or through graphics()
    // changes the picture's colours and never its mask.
    QImage& image() { return mImage; }
    const QImage& image() const { return mImage; }

    // The mask, made on first request: same size, black (the whole picture shows).
    const PicturePtr& mask();
    bool hasMask() const { return static_cast<bool>(mMask); }
    // Replaces the mask; a null pointer removes it. A mask of another size is refused
    // (InvalidArgumentException).
    void setMask(PicturePtr mask);

    // 0: opaque; 1: pure white pixels are left out when the picture is drawn.
    int transparent() const { return mTransparent; }
    void setTransparent(int mode) { mTransparent = mode; }

    // The one drawing context of this picture; its colour, text size, font and bold stay set
    // between uses.
    Graphics& graphics();

    // Representations by scale. Scale 1 is image() with the mask; higher scales are stored
    // with their own alpha (as loaded from an @2x / @3x file).
    int representationCount() const { return 1 + static_cast<int>(mHigherScales.size()); }
    QList<int> representationScales() const;
    void addRepresentation(int scale, const QImage& image);
    // The image drawn for a target of the given device pixel ratio, premultiplied ARGB with
    // the mask and the transparency mode applied; *scale receives the representation's
    // scale (width of the image over width()).
    QImage drawableImage(qreal devicePixelRatio, qreal* scale = nullptr) const;

    // Loads one picture from files in the resources folder: one representation per file, the
    // first at scale 1 and giving the size; "@2x" / "@3x" in a name gives its scale. A
    // missing or unreadable first file gives null; a missing later file is skipped. A PNG's
    // alpha channel becomes the mask (of scale 1) or stays with its representation.
    static PicturePtr openFilesFromApp(const QStringList& names);

    // The folder openFilesFromApp reads: "Tolvane Resources" beside the executable unless
    // set otherwise (tests point it at the source tree); an empty path restores the default.
    static QString resourcesFolder();
    static void setResourcesFolder(const QString& folder);

    // Every file name openFilesFromApp tried to open, in order (for tests).
    static QStringList openedFiles();
    static void clearOpenedFiles();

private:
    QImage composedBase() const;

    QImage mImage;
    int mDepth = 32;
    int mTransparent = 0;
    PicturePtr mMask;
    std::unique_ptr<Graphics> mGraphics;
    std::map<int, QImage> mHigherScales; // scale -> premultiplied ARGB

    // The last composite of image, mask and mode, reused while none of them changed.
    mutable QImage mComposite;
    mutable qint64 mCompositeImageKey = -1;
    mutable qint64 mCompositeMaskKey = -1;
    mutable int mCompositeMode = -1;
};
