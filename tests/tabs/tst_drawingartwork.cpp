/*
 * Checks the loaders for tab artwork and icons against the files shipped in the resources folder.
 * Each accessor should look its files up in Picture's process-wide resources folder, return null
 * and try again on the next call while a file is missing, and keep the loaded Picture from then
 * on. Picture::openedFiles records which files were read, and clearOpenedFiles resets that record.
 * The tables kTabArtwork and kIcons pair each name with its accessor and its number of densities,
 * and fileNames turns that into file names. Those names drive both the data-driven load test and
 * the check that the folder holds exactly those files. Loads are kept for the whole process, so
 * the first slot must run before anything fills an accessor.
 */
#include "DrawingProbe.h"

#include "tabs/Icons.h"
#include "tabs/TabArtwork.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace DrawingProbe;

using Accessor = PicturePtr (*)();
Q_DECLARE_METATYPE(Accessor)

namespace
{

QString shippedResources()
{
    return QStringLiteral(TOLVANE_SOURCE_DIR "/resources");
}

struct Shipped {
    const char* name;
    Accessor accessor;
    int densities;
};

// Each tab piece ships at one density, so each entry gets its stringised name, its accessor and 1.
#define ARTWORK(name)                                                                              \
    Shipped                                                                                        \
    {                                                                                              \
#name, &name, 1                                                                            \
    }

// 34 entries; shippedFilesAreExactlyTheArtworkSet counts on that number.
const Shipped kTabArtwork[] = { ARTWORK(tabBackground), ARTWORK(tabBackgroundS),
    ARTWORK(leftTabMask), ARTWORK(rightTabMask), ARTWORK(leftTabMaskS), ARTWORK(rightTabMaskS),
    ARTWORK(leftTabMaskE), ARTWORK(rightTabMaskE), ARTWORK(rightTabMaskW), ARTWORK(leftTabMaskW),
    ARTWORK(leftTabOutline), ARTWORK(leftTabOutlineMask), ARTWORK(rightTabOutline),
    ARTWORK(rightTabOutlineMask), ARTWORK(leftTabOutlineS), ARTWORK(leftTabOutlineMaskS),
    ARTWORK(rightTabOutlineS), ARTWORK(rightTabOutlineMaskS), ARTWORK(tabSeparator),
    ARTWORK(tabSeparatorS), ARTWORK(tabSeparatorE), ARTWORK(tabSeparatorW),
    ARTWORK(tabTopMostSeparator), ARTWORK(tabTopMostSeparatorS), ARTWORK(tabTopMostSeparatorE),
    ARTWORK(tabTopMostSeparatorW), ARTWORK(closeBoxData), ARTWORK(closeBoxMask),
    ARTWORK(closeBoxMaskOver), ARTWORK(closeBoxMaskClicked), ARTWORK(moreTabsData),
    ARTWORK(moreTabsMask), ARTWORK(moreTabsMaskOver), ARTWORK(moreTabsMaskClicked) };

// pic_vCard32 is left to its own test, which loads it from pictures of distinct colours.
const Shipped kIcons[] = { { "pic_addField", &pic_addField, 2 },
    { "pic_outlook32", &pic_outlook32, 2 }, { "pic_info26", &pic_info26, 2 },
    { "pic_Importconfig", &pic_Importconfig, 2 }, { "pic_export32", &pic_export32, 2 },
    { "pic_search32", &pic_search32, 2 }, { "pic_preview32", &pic_preview32, 2 },
    { "pic_excel32", &pic_excel32, 2 }, { "pic_badge_left_1428", &pic_badge_left_1428, 1 },
    { "pic_badge_middle_128", &pic_badge_middle_128, 1 },
    { "pic_badge_right_1428", &pic_badge_right_1428, 1 } };

QStringList fileNames(const QString& name, int densities)
{
    QStringList names { name + QStringLiteral(".png") };
    for (int scale = 2; scale <= densities; ++scale)
        names.append(name + QStringLiteral("@%1x.png").arg(scale));
    return names;
}

PicturePtr shipped(const QString& file)
{
    // Resets the global resources folder each time as a side effect, so callers need not restore
    // it.
    Picture::setResourcesFolder(shippedResources());
    return Picture::openFilesFromApp({ file });
}

QSize shippedSize(const char* name)
{
    const PicturePtr p = shipped(QLatin1String(name) + QStringLiteral(".png"));
    // An empty QSize when the file cannot be opened, which the size checks then fail on.
    return p ? QSize(p->width(), p->height()) : QSize();
}

bool writeSolid(const QString& path, int side, const QColor& color)
{
    // A solid square that keeps an alpha channel, so its corner can be made transparent.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    // Transparent corner pixel: the icon keeps its alpha.
    image.setPixel(0, 0, qRgba(0, 0, 0, 0));
    return image.save(path, "PNG");
}

} // namespace

class tst_DrawingArtwork : public QObject
{
    Q_OBJECT

private slots:
    // Runs first, while no slot is filled.
    void accessorsLoadOnceAndKeepTheirPicture_data();
    void accessorsLoadOnceAndKeepTheirPicture();
    void vCardIconDrawsTheRepresentationOfTheScreen_data();
    void vCardIconDrawsTheRepresentationOfTheScreen();
    void iconsKeepTheirTransparentCorners();
    void shippedFilesAreExactlyTheArtworkSet();
    void shippedArtworkKeepsTheSizeRules();
    void shippedIconsHaveTheirDensities();
};

void tst_DrawingArtwork::accessorsLoadOnceAndKeepTheirPicture_data()
{
    QTest::addColumn<Accessor>("accessor");
    QTest::addColumn<QStringList>("files");
    for (const Shipped& s : kTabArtwork)
        QTest::addRow("%s", s.name) << s.accessor << fileNames(QLatin1String(s.name), s.densities);
    for (const Shipped& s : kIcons)
        QTest::addRow("%s", s.name) << s.accessor << fileNames(QLatin1String(s.name), s.densities);
}

void tst_DrawingArtwork::accessorsLoadOnceAndKeepTheirPicture()
{
    QFETCH(Accessor, accessor);
    QFETCH(QStringList, files);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The temporary folder starts empty, so none of the accessor's files can be found.
    Picture::setResourcesFolder(dir.path());

    // Missing: no picture, only its own file looked at, and looked at again next time.
    Picture::clearOpenedFiles();
    // A miss reads only the plain file and is not kept: the second call reads it again.
    QVERIFY(!accessor());
    QCOMPARE(Picture::openedFiles(), QStringList { files.first() });
    QVERIFY(!accessor());
    QCOMPARE(Picture::openedFiles(), QStringList({ files.first(), files.first() }));

    // Once the files are in place the next call loads them.
    for (const QString& file : files)
        QVERIFY(QFile::copy(QDir(shippedResources()).filePath(file), dir.filePath(file)));
    Picture::clearOpenedFiles();
    const PicturePtr loaded = accessor();
    QVERIFY(loaded);
    // Every density is read, in fileNames order, and each becomes one representation.
    QCOMPARE(Picture::openedFiles(), files);
    QCOMPARE(loaded->representationCount(), files.size());
    const QImage original(QDir(shippedResources()).filePath(files.first()));
    QCOMPARE(QSize(loaded->width(), loaded->height()), original.size());

    // From then on the same object, and no file is read, even when the files go away.
    Picture::clearOpenedFiles();
    QCOMPARE(accessor().get(), loaded.get());
    for (const QString& file : files)
        QVERIFY(QFile::remove(dir.filePath(file)));
    // The files are gone, yet the same picture comes back without a read, so it is held in memory.
    QCOMPARE(accessor().get(), loaded.get());
    QVERIFY(Picture::openedFiles().isEmpty());
}

void tst_DrawingArtwork::vCardIconDrawsTheRepresentationOfTheScreen_data()
{
    QTest::addColumn<int>("ratio");
    QTest::addColumn<QRgb>("expected");
    QTest::addRow("plain") << 1 << qRgb(255, 0, 0);
    QTest::addRow("200-percent") << 2 << qRgb(0, 255, 0);
    QTest::addRow("300-percent") << 3 << qRgb(0, 0, 255);
}

void tst_DrawingArtwork::vCardIconDrawsTheRepresentationOfTheScreen()
{
    QFETCH(int, ratio);
    QFETCH(QRgb, expected);
    // Static so the files outlive the first row; later rows reuse the icon already loaded from
    // them.
    static QTemporaryDir dir;
    // Null only until a file has been found. Red, green and blue files at 1x, 2x and 3x then tell
    // the densities apart on screen.
    if (!pic_vCard32()) {
        QVERIFY(writeSolid(dir.filePath("pic_vCard32.png"), 32, QColor(255, 0, 0)));
        QVERIFY(writeSolid(dir.filePath("pic_vCard32@2x.png"), 64, QColor(0, 255, 0)));
        QVERIFY(writeSolid(dir.filePath("pic_vCard32@3x.png"), 96, QColor(0, 0, 255)));
        Picture::setResourcesFolder(dir.path());
    }
    Picture::clearOpenedFiles();
    const PicturePtr icon = pic_vCard32();
    QVERIFY(icon);
    QCOMPARE(icon.get(), pic_vCard32().get());
    QCOMPARE(icon->representationCount(), 3);
    QCOMPARE(icon->width(), 32);
    QCOMPARE(icon->height(), 32);

    // A screen at the given device pixel ratio, while Graphics works in 32 x 32 logical units; the
    // pixel read back shows which representation was drawn.
    QImage screen(32 * ratio, 32 * ratio, QImage::Format_RGB32);
    screen.fill(Qt::white);
    screen.setDevicePixelRatio(ratio);
    QPainter painter(&screen);
    Graphics g(&painter, 32, 32);
    g.drawPicture(icon, 0, 0);
    painter.end();
    QCOMPARE(probe(screen, 16 * ratio, 16 * ratio), expected);
    QCOMPARE(probe(screen, 32 * ratio - 1, 32 * ratio - 1), expected);
    // Each representation's own transparent corner pixel, one device pixel.
    QCOMPARE(probe(screen, 0, 0), qRgb(255, 255, 255));
    QCOMPARE(probe(screen, 1, 1), expected);
}

void tst_DrawingArtwork::iconsKeepTheirTransparentCorners()
{
    Picture::setResourcesFolder(shippedResources());
    for (const Shipped& s : kIcons) {
        const PicturePtr icon = s.accessor();
        QVERIFY(icon);
        Picture back(icon->width(), icon->height());
        back.graphics().setForeColor(QColor(255, 0, 255));
        back.graphics().fillRect(0, 0, back.width(), back.height());
        back.graphics().drawPicture(icon, 0, 0);
        // Badge pieces ship at one density and are checked separately from the other icons.
        const bool isBadgePiece = QByteArray(s.name).startsWith("pic_badge");
        // The one-pixel-wide middle piece is checked only at row 14 of its single column, where
        // the piece must cover the magenta.
        if (QByteArray(s.name) == "pic_badge_middle_128") {
            QCOMPARE(icon->representationCount(), 1);
            QVERIFY(!sameRgb(probe(back.image(), 0, 14), qRgb(255, 0, 255)));
            continue;
        }
        // The top corner on the piece's outer side must let the magenta through: the last column
        // for right-hand pieces, column 0 otherwise.
        QVERIFY2(sameRgb(probe(back.image(),
                             QByteArray(s.name).contains("right") ? icon->width() - 1 : 0, 0),
                     qRgb(255, 0, 255)),
            s.name);
        // Badge pieces must have one representation; every other icon must cover its centre.
        if (isBadgePiece)
            QCOMPARE(icon->representationCount(), 1);
        else
            QVERIFY2(!sameRgb(probe(back.image(), icon->width() / 2, icon->height() / 2),
                         qRgb(255, 0, 255)),
                s.name);
    }
}

void tst_DrawingArtwork::shippedFilesAreExactlyTheArtworkSet()
{
    // 57 = 34 tab pieces + 8 icons at two densities (16) + 3 badge pieces + 3 vCard files + the
    // application icon.
    QStringList expected;
    for (const Shipped& s : kTabArtwork)
        expected += fileNames(QLatin1String(s.name), s.densities);
    for (const Shipped& s : kIcons)
        expected += fileNames(QLatin1String(s.name), s.densities);
    expected += fileNames(QStringLiteral("pic_vCard32"), 3);
    expected.append(QStringLiteral("Tolvane_32.png"));
    expected.sort();
    QCOMPARE(expected.size(), 57);
    QStringList present = QDir(shippedResources()).entryList(QDir::Files);
    present.sort();
    // Any extra or missing file in the folder fails here.
    QCOMPARE(present, expected);
    QCOMPARE(shippedSize("Tolvane_32"), QSize(32, 32));
}

void tst_DrawingArtwork::shippedArtworkKeepsTheSizeRules()
{
    // The tab thickness and the separator height must add up to 26. S variants repeat these as
    // heights; E and W variants carry them as widths.
    const int thickness = shippedSize("tabBackground").height();
    const int separator = shippedSize("tabSeparator").height();
    QVERIFY(thickness > 0 && separator > 0);
    QCOMPARE(thickness + separator, 26);
    QCOMPARE(shippedSize("tabBackgroundS").height(), thickness);
    for (const char* name : { "leftTabMask", "rightTabMask", "leftTabMaskS", "rightTabMaskS" })
        QCOMPARE(shippedSize(name).height(), thickness);
    for (const char* name : { "leftTabMaskE", "rightTabMaskE", "leftTabMaskW", "rightTabMaskW" })
        QCOMPARE(shippedSize(name).width(), thickness);
    for (const char* name : { "tabSeparatorS", "tabTopMostSeparator", "tabTopMostSeparatorS" })
        QCOMPARE(shippedSize(name).height(), separator);
    for (const char* name :
        { "tabSeparatorE", "tabSeparatorW", "tabTopMostSeparatorE", "tabTopMostSeparatorW" })
        QCOMPARE(shippedSize(name).width(), separator);
    const QList<QPair<const char*, const char*>> outlines { { "leftTabOutline",
                                                                "leftTabOutlineMask" },
        { "rightTabOutline", "rightTabOutlineMask" }, { "leftTabOutlineS", "leftTabOutlineMaskS" },
        { "rightTabOutlineS", "rightTabOutlineMaskS" }, { "leftTabOutline", "leftTabOutlineS" },
        { "rightTabOutline", "rightTabOutlineS" } };
    // Each outline matches its mask in size, and the S outlines match the plain ones.
    for (const auto& [outline, mask] : outlines)
        QCOMPARE(shippedSize(mask), shippedSize(outline));
    const QSize closeBox = shippedSize("closeBoxData");
    QCOMPARE(closeBox.width(), closeBox.height());
    for (const char* name : { "closeBoxMask", "closeBoxMaskOver", "closeBoxMaskClicked" })
        QCOMPARE(shippedSize(name), closeBox);
    for (const char* name : { "moreTabsMask", "moreTabsMaskOver", "moreTabsMaskClicked" })
        QCOMPARE(shippedSize(name), shippedSize("moreTabsData"));
    // Tab artwork is opaque: no file brings a mask of its own.
    for (const Shipped& s : kTabArtwork)
        QVERIFY2(!shipped(QLatin1String(s.name) + QStringLiteral(".png"))->hasMask(), s.name);
}

void tst_DrawingArtwork::shippedIconsHaveTheirDensities()
{
    // vCard is added with its three densities, this time from the shipped files.
    QList<Shipped> all(std::begin(kIcons), std::end(kIcons));
    all.append({ "pic_vCard32", &pic_vCard32, 3 });
    for (const Shipped& s : all) {
        const QStringList files = fileNames(QLatin1String(s.name), s.densities);
        const QSize plain = shippedSize(s.name);
        QVERIFY2(plain.isValid(), s.name);
        for (int scale = 2; scale <= s.densities; ++scale) {
            const QImage image(QDir(shippedResources()).filePath(files.at(scale - 1)));
            // Each @Nx file is exactly N times the plain size and has alpha.
            QCOMPARE(image.size(), plain * scale);
            QVERIFY(image.hasAlphaChannel());
        }
        Picture::setResourcesFolder(shippedResources());
        // Opening all of an icon's files gives one representation per density.
        QCOMPARE(Picture::openFilesFromApp(files)->representationCount(), s.densities);
    }
    QCOMPARE(shippedSize("pic_info26"), QSize(26, 26));
    QCOMPARE(shippedSize("pic_vCard32"), QSize(32, 32));
    QCOMPARE(shippedSize("pic_badge_left_1428"), QSize(14, 28));
    QCOMPARE(shippedSize("pic_badge_right_1428"), QSize(14, 28));
    QCOMPARE(shippedSize("pic_badge_middle_128"), QSize(1, 28));
}

QTEST_MAIN(tst_DrawingArtwork)
#include "tst_drawingartwork.moc"
