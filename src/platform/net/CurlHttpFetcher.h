#pragma once

#include "platform/net/HttpFetcher.h"

namespace net
{

// The GET over libcurl. The address comes from user data (a grid cell), so the transfer is
// held on a short leash: only http and https, for redirects too, a bounded number of
// redirects, certificate and host verification on, time limits and a cap on the body.
class CurlHttpFetcher : public HttpFetcher
{
public:
    struct Limits {
        int maxRedirects = 5;
        qint64 connectTimeoutMs = 10'000;
        qint64 totalTimeoutMs = 30'000;
        qint64 maxBodyBytes = 20 * 1024 * 1024;
    };

    CurlHttpFetcher() = default;
    explicit CurlHttpFetcher(const Limits& limits)
        : mLimits(limits)
    {
    }

    const Limits& limits() const { return mLimits; }
    void setLimits(const Limits& limits) { mLimits = limits; }

    // Never throws; every failure comes back as ok == false with a reason in error.
    HttpResponse get(const QString& url) override;
    HttpResponse getWaiting(const QString& url, const KeepWaiting& keepWaiting) override;

private:
    Limits mLimits;
};

} // namespace net
