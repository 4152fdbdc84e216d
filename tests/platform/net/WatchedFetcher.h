#pragma once

// The real libcurl transfer, watched by a test: how many downloads were asked for and which
// address is under way right now; and a picture for a test server to send.

#include "platform/net/CurlHttpFetcher.h"

#include <QBuffer>
#include <QImage>
#include <QString>

class WatchedFetcher : public net::HttpFetcher
{
public:
    explicit WatchedFetcher(
        const net::CurlHttpFetcher::Limits& limits = net::CurlHttpFetcher::Limits())
        : mCurl(limits)
    {
    }
    net::HttpResponse get(const QString& url) override
    {
        return getWaiting(url, net::KeepWaiting());
    }
    net::HttpResponse getWaiting(const QString& url, const net::KeepWaiting& keepWaiting) override
    {
        ++calls;
        downloading = url;
        const net::HttpResponse response = mCurl.getWaiting(url, keepWaiting);
        downloading.clear();
        return response;
    }

    // A picture a server can send: a few red pixels as PNG.
    static QByteArray smallPicture()
    {
        QImage image(6, 4, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    int calls = 0;
    QString downloading;

private:
    net::CurlHttpFetcher mCurl;
};
