#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

// One PNG file of the program's artwork.
struct ArtworkFile {
    QString name;
    QImage image;
};

// Every artwork file, drawn from shapes only (no fonts), so the pixels do not depend on the
// machine's fonts.
QList<ArtworkFile> drawAllArtwork();

// The PNG bytes written for an image.
QByteArray encodePng(const QImage& image);
