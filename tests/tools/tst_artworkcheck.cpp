/*
 * Tests the artwork check. Each test writes every drawn picture into a temporary folder, changes
 * the folder, then calls checkArtworkFolder against a fresh list from drawAllArtwork. It expects
 * either no faults or faults that start with the file name and ": ". alteredImage swaps one 32 by
 * 32 subject picture for an altered copy, with rows the check must accept and rows it must reject;
 * folderFaults swaps two pictures or adds a file the drawing lacks. The helpers in the anonymous
 * namespace write the drawing, find a picture by name and shift the green channel of chosen
 * pixels.
 */
#include "Artwork.h"
#include "ArtworkCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

// The artwork check tells rounding of another processor from a changed drawing: a folder
// written from the drawing and then altered the way a machine or a mistake would alter it.
class tst_ArtworkCheck : public QObject
{
    Q_OBJECT

    using Alteration = std::function<void(QImage&)>;

private slots:
    void drawingIsReproducible();
    void alteredImage_data();
    void alteredImage();
    void folderFaults_data();
    void folderFaults();
};

namespace
{

const QString kSubject = QStringLiteral("Tolvane_32.png");

// Writes each picture as encodePng gives it, under its own name in folder; returns false as soon
// as a file cannot be opened or its write reports an error, leaving the files already written in
// place.
bool writeDrawing(const QString& folder, const QList<ArtworkFile>& drawing)
{
    for (const ArtworkFile& file : drawing) {
        QFile out(QDir(folder).filePath(file.name));
        if (!out.open(QIODevice::WriteOnly) || out.write(encodePng(file.image)) < 0)
            return false;
    }
    return true;
}

// Returns a pointer into drawing, so it stays valid only while that list lives unchanged; nullptr
// when no file has the name, and the first match when names repeat.
const ArtworkFile* find(const QList<ArtworkFile>& drawing, const QString& name)
{
    for (const ArtworkFile& file : drawing)
        if (file.name == name)
            return &file;
    return nullptr;
}

// Moves the green channel of the pixels pick chooses by delta levels (down where up would
// leave the range).
void shiftChannel(QImage& image, int delta, const std::function<bool(int, int, QRgb)>& pick)
{
    // Converts first so that setPixel and qRgba work on 32-bit pixels, whatever format the picture
    // came in.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            if (!pick(x, y, p))
                continue;
            // Example: green 254 with delta 2 would reach 256, so it moves down to 252 instead;
            // qBound then holds the result between 0 and 255.
            const int green
                = qBound(0, qGreen(p) + (qGreen(p) + delta > 255 ? -delta : delta), 255);
            image.setPixel(x, y, qRgba(qRed(p), green, qBlue(p), qAlpha(p)));
        }
}

// The first count pixels that are not the corner's colour: pixels of the drawing itself.
std::function<bool(int, int, QRgb)> fewEdgePixels(const QImage& image, int count)
{
    // Held by a shared_ptr so every copy of the returned std::function counts against one total;
    // the count follows shiftChannel's row-by-row scan.
    auto taken = std::make_shared<int>(0);
    // The corner pixel stands for the background and is read before shiftChannel converts the
    // image.
    const QRgb corner = image.pixel(0, 0);
    return [taken, corner, count](int, int, QRgb p) {
        if (*taken >= count || p == corner)
            return false;
        ++*taken;
        return true;
    };
}

} // namespace

void tst_ArtworkCheck::drawingIsReproducible()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<ArtworkFile> drawing = drawAllArtwork();
    QVERIFY(find(drawing, kSubject));
    QVERIFY(writeDrawing(dir.path(), drawing));
    // Checks against a second call of drawAllArtwork, so an empty list needs the drawing to give
    // the same pixels each time and the written PNGs to read back unchanged.
    QCOMPARE(checkArtworkFolder(dir.path(), drawAllArtwork()), QStringList());
}

void tst_ArtworkCheck::alteredImage_data()
{
    QTest::addColumn<Alteration>("alter");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("fault");

    // What another processor's rounding does: a level or two in some edge pixels.
    QTest::addRow("one-level-in-17-pixels")
        << Alteration([](QImage& i) { shiftChannel(i, 1, fewEdgePixels(i, 17)); }) << true
        << QString();
    // These two accepted rows and the two rejected rows after them bound the check's tolerance: up
    // to 2 levels in a few pixels passes, while 3 levels in one pixel, or 1 level in all 1024 (32
    // by 32), fails.
    QTest::addRow("two-levels-in-5-pixels")
        << Alteration([](QImage& i) { shiftChannel(i, 2, fewEdgePixels(i, 5)); }) << true
        << QString();
    // What a changed drawing does.
    QTest::addRow("three-levels-in-one-pixel")
        << Alteration([](QImage& i) { shiftChannel(i, 3, fewEdgePixels(i, 1)); }) << false
        << QStringLiteral("1 of 1024 pixels differ from the drawing, by up to 3 levels");
    QTest::addRow("one-level-everywhere") << Alteration([](QImage& i) {
        shiftChannel(i, 1, [](int, int, QRgb) { return true; });
    }) << false << QStringLiteral("1024 of 1024 pixels differ from the drawing, by up to 1 levels");
    // Shifts every row one pixel right, reading from the untouched copy so each source pixel is
    // still original; column 0 keeps its old pixels.
    QTest::addRow("shape-moved-one-pixel") << Alteration([](QImage& i) {
        const QImage before = i.convertToFormat(QImage::Format_ARGB32);
        i = before;
        for (int y = 0; y < i.height(); ++y)
            for (int x = 1; x < i.width(); ++x)
                i.setPixel(x, y, before.pixel(x - 1, y));
    }) << false << QStringLiteral("pixels differ from the drawing");
    // Moves every non-background pixel by 40 levels, far beyond what the accepted rows allow.
    QTest::addRow("colour-changed") << Alteration([](QImage& i) {
        const QRgb corner = i.pixel(0, 0);
        shiftChannel(i, 40, [corner](int, int, QRgb p) { return p != corner; });
    }) << false << QStringLiteral("pixels differ from the drawing, by up to 40 levels");
    QTest::addRow("other-size") << Alteration([](QImage& i) { i = i.scaled(33, 32); }) << false
                                << QStringLiteral("33 x 32 pixels, the drawing is 32 x 32");
    // A null image makes alteredImage delete the file without writing a new one.
    QTest::addRow("missing") << Alteration([](QImage& i) { i = QImage(); }) << false
                             << QStringLiteral("missing or unreadable");
}

void tst_ArtworkCheck::alteredImage()
{
    QFETCH(Alteration, alter);
    QFETCH(bool, accepted);
    QFETCH(QString, fault);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QList<ArtworkFile> drawing = drawAllArtwork();
    QVERIFY(writeDrawing(dir.path(), drawing));
    const ArtworkFile* subject = find(drawing, kSubject);
    QVERIFY(subject);
    // The 1024-pixel counts in the expected fault texts hold only for a 32 by 32 subject.
    QCOMPARE(subject->image.size(), QSize(32, 32));
    QImage altered = subject->image;
    alter(altered);
    const QString path = QDir(dir.path()).filePath(kSubject);
    // Removes the original first, so a null alteration leaves the name missing; otherwise save
    // writes the altered picture in its place.
    QVERIFY(QFile::remove(path));
    if (!altered.isNull())
        QVERIFY(altered.save(path, "PNG"));

    const QStringList faults = checkArtworkFolder(dir.path(), drawing);
    if (accepted) {
        QCOMPARE(faults, QStringList());
        // Proves the alteration reached the saved file, so an empty fault list means the check
        // tolerated the change rather than saw none.
        QVERIFY(comparePixels(QImage(path), subject->image).pixels > 0);
    } else {
        // Exactly one fault, because every other picture in the folder is still as drawn.
        QCOMPARE(faults.size(), 1);
        QVERIFY2(
            faults.first().startsWith(kSubject + QStringLiteral(": ")), qPrintable(faults.first()));
        QVERIFY2(faults.first().contains(fault), qPrintable(faults.first()));
    }
}

void tst_ArtworkCheck::folderFaults_data()
{
    QTest::addColumn<QString>("change"); // swap, extra
    QTest::addColumn<QStringList>("names");

    QTest::addRow("two-pictures-of-one-size-swapped")
        << QStringLiteral("swap")
        << QStringList { QStringLiteral("pic_excel32.png"), QStringLiteral("pic_vCard32.png") };
    QTest::addRow("a-file-the-tool-does-not-draw")
        << QStringLiteral("extra") << QStringList { QStringLiteral("pic_extra.png") };
}

void tst_ArtworkCheck::folderFaults()
{
    QFETCH(QString, change);
    QFETCH(QStringList, names);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QList<ArtworkFile> drawing = drawAllArtwork();
    QVERIFY(writeDrawing(dir.path(), drawing));
    const QDir folder(dir.path());
    if (change == QLatin1String("swap")) {
        const ArtworkFile* a = find(drawing, names.at(0));
        const ArtworkFile* b = find(drawing, names.at(1));
        QVERIFY(a && b);
        // With equal sizes, the swapped files can only be told apart by their pixels.
        QCOMPARE(a->image.size(), b->image.size());
        QVERIFY(a->image.save(folder.filePath(names.at(1)), "PNG"));
        QVERIFY(b->image.save(folder.filePath(names.at(0)), "PNG"));
    } else {
        // The extra file holds a valid picture, so its fault can only come from its name not being
        // in the drawing.
        QVERIFY(drawing.first().image.save(folder.filePath(names.at(0)), "PNG"));
    }

    const QStringList faults = checkArtworkFolder(dir.path(), drawing);
    // One fault per changed name, and each name must lead one of them.
    QCOMPARE(faults.size(), names.size());
    for (const QString& name : names) {
        const bool named = std::any_of(faults.begin(), faults.end(),
            [&](const QString& fault) { return fault.startsWith(name + QStringLiteral(": ")); });
        QVERIFY2(named, qPrintable(faults.join(QLatin1Char('\n'))));
    }
}

QTEST_MAIN(tst_ArtworkCheck)
#include "tst_artworkcheck.moc"
