// The contact photo: decoding and caching the bytes, scaling, and the download of a photo
// given by address in a grid cell.

#include "Contact.h"

#include <QPainter>

#include "platform/net/CurlHttpFetcher.h"
#include "platform/net/DownloadScope.h"

namespace
{

std::shared_ptr<net::HttpFetcher>& fetcherSlot()
{
    static std::shared_ptr<net::HttpFetcher> fetcher;
    return fetcher;
}

} // namespace

void Contact::setPhotoFetcher(std::shared_ptr<net::HttpFetcher> fetcher)
{
    fetcherSlot() = std::move(fetcher);
}

std::shared_ptr<net::HttpFetcher> Contact::photoFetcher()
{
    std::shared_ptr<net::HttpFetcher>& fetcher = fetcherSlot();
    if (!fetcher)
        fetcher = std::make_shared<net::CurlHttpFetcher>();
    return fetcher;
}

QImage Contact::Photo()
{
    if (mSeldom && !mSeldom->photo.isNull())
        return mSeldom->photo;
    if (photoBinaryString && !photoBinaryString->isEmpty()) {
        // Bytes that do not decode give no picture and leave the cache empty, so nothing
        // stale is kept.
        QImage decoded;
        if (decoded.loadFromData(*photoBinaryString)) {
            seldom().photo = decoded;
            return decoded;
        }
    }
    return QImage();
}

void Contact::Photo(const QImage& picture)
{
    if (!mSeldom && picture.isNull())
        return;
    seldom().photo = picture;
    mSeldom->downloadedPhoto.clear();
}

QImage Contact::PhotoScaled(qint64 height)
{
    const QImage photo = Photo();
    if (photo.isNull() || height < 1 || photo.width() < 1 || photo.height() < 1)
        return QImage();
    const double ratio = double(photo.height()) / double(photo.width());
    const double width = double(height) / ratio;
    if (width < 1.0 || width > double(std::numeric_limits<int>::max())
        || height > std::numeric_limits<int>::max())
        return QImage();
    QImage scaled(int(width), int(height), QImage::Format_ARGB32_Premultiplied);
    if (scaled.isNull())
        return QImage();
    // 96 dpi like every other picture of the program, so text drawn on it measures the same.
    scaled.setDotsPerMeterX(3780);
    scaled.setDotsPerMeterY(3780);
    scaled.fill(Qt::white);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawn at the exact computed width; the fraction beyond the last pixel falls away.
    painter.drawImage(QRectF(0.0, 0.0, width, double(height)), photo,
        QRectF(0.0, 0.0, photo.width(), photo.height()));
    painter.end();
    return scaled;
}

void Contact::setPictureURL(const QString& value)
{
    setRareField(&Rare::photoURL, value);
    const bool looksLikeWebAddress = value.startsWith(QLatin1String("http"), Qt::CaseInsensitive)
        || value.startsWith(QLatin1String("www"), Qt::CaseInsensitive);
    if (!looksLikeWebAddress)
        return;
    // A failed or refused download leaves the photo as it was; nothing is reported.
    const net::HttpResponse response = net::DownloadScope::get(*photoFetcher(), value);
    if (!response.ok || response.body.isEmpty())
        return;
    QImage picture;
    if (picture.loadFromData(response.body)) {
        Photo(picture);
        seldom().downloadedPhoto = response.body;
    }
}
