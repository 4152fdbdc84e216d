/*
 * Command-line entry point of the artwork tool. Given one folder it draws every artwork file and
 * writes it there as PNG. With --check and a folder it compares that folder with the drawing
 * instead. It exits with 0 on success, 1 on any fault and 2 on bad usage.
 */
#include "Artwork.h"
#include "ArtworkCheck.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cstdio>

namespace
{

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

int writeAll(const QString& folder)
{
    if (!QDir().mkpath(folder)) {
        err() << "cannot create " << folder << Qt::endl;
        return 1;
    }
    const QDir dir(folder);
    for (const ArtworkFile& file : drawAllArtwork()) {
        // QSaveFile replaces the target only on commit, so a failed write keeps that file's
        // previous contents. Files written before the failure stay written.
        QSaveFile out(dir.filePath(file.name));
        if (!out.open(QIODevice::WriteOnly) || out.write(encodePng(file.image)) < 0
            || !out.commit()) {
            err() << "cannot write " << out.fileName() << Qt::endl;
            return 1;
        }
    }
    return 0;
}

// The folder must hold exactly the files this tool draws, within rounding of the drawing, and
// two drawings in one run must encode to the same bytes.
int check(const QString& folder)
{
    // The two drawings are compared index by index, which relies on drawAllArtwork giving the same
    // files in the same order. Comparing encoded bytes exposes run-to-run differences that the
    // pixel tolerance would hide.
    const QList<ArtworkFile> first = drawAllArtwork();
    const QList<ArtworkFile> second = drawAllArtwork();
    QStringList faults = checkArtworkFolder(folder, first);
    for (int i = 0; i < first.size(); ++i) {
        if (encodePng(first.at(i).image) != encodePng(second.at(i).image))
            faults << first.at(i).name + QStringLiteral(": two runs give different bytes");
    }
    for (const QString& fault : faults)
        err() << fault << Qt::endl;
    return faults.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // A single argument starting with '-' falls through to the usage text instead of being taken
    // as a folder.
    if (args.size() == 1 && !args.first().startsWith(QLatin1Char('-')))
        return writeAll(args.first());
    if (args.size() == 2 && args.first() == QLatin1String("--check"))
        return check(args.at(1));
    err() << "usage: gen-artwork <folder>          draw every artwork file into folder\n"
             "       gen-artwork --check <folder>  compare folder with the drawing"
          << Qt::endl;
    return 2;
}
