#include "Artwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>
#include <QSet>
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
        QSaveFile out(dir.filePath(file.name));
        if (!out.open(QIODevice::WriteOnly) || out.write(encodePng(file.image)) < 0
            || !out.commit()) {
            err() << "cannot write " << out.fileName() << Qt::endl;
            return 1;
        }
    }
    return 0;
}

bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < x.height(); ++row) {
        if (memcmp(x.constScanLine(row), y.constScanLine(row), size_t(x.width()) * 4) != 0)
            return false;
    }
    return true;
}

// The folder must hold exactly the files this tool draws, with the same pixels, and two
// drawings must encode to the same bytes.
int check(const QString& folder)
{
    const QList<ArtworkFile> first = drawAllArtwork();
    const QList<ArtworkFile> second = drawAllArtwork();
    int faults = 0;
    QSet<QString> expected;
    for (int i = 0; i < first.size(); ++i) {
        const ArtworkFile& file = first.at(i);
        expected.insert(file.name);
        if (encodePng(file.image) != encodePng(second.at(i).image)) {
            err() << file.name << ": two runs give different bytes" << Qt::endl;
            ++faults;
        }
        QImageReader reader(QDir(folder).filePath(file.name));
        const QImage stored = reader.read();
        if (stored.isNull()) {
            err() << file.name << ": missing or unreadable in " << folder << Qt::endl;
            ++faults;
        } else if (!samePixels(stored, file.image)) {
            err() << file.name << ": pixels differ from the drawing" << Qt::endl;
            ++faults;
        }
    }
    const QStringList present = QDir(folder).entryList({ QStringLiteral("*.png") }, QDir::Files);
    for (const QString& name : present) {
        if (!expected.contains(name)) {
            err() << name << ": not a file this tool draws" << Qt::endl;
            ++faults;
        }
    }
    if (expected.size() != first.size()) {
        err() << "duplicate file names in the drawing list" << Qt::endl;
        ++faults;
    }
    return faults == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 1 && !args.first().startsWith(QLatin1Char('-')))
        return writeAll(args.first());
    if (args.size() == 2 && args.first() == QLatin1String("--check"))
        return check(args.at(1));
    err() << "usage: gen-artwork <folder>          draw every artwork file into folder\n"
             "       gen-artwork --check <folder>  compare folder with the drawing"
          << Qt::endl;
    return 2;
}
