#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace net
{

// The outcome of one GET. ok is true only for a completed transfer with a 2xx status whose
// body fit the size cap; body then holds it exactly as received.
struct HttpResponse {
    bool ok = false;
    long status = 0;
    QByteArray body;
    QString error;
    // The host did not answer in time or could not be reached at all: asking it again soon is
    // likely to cost the same wait.
    bool hostUnreachable = false;
    // Ended by the caller while waiting, not by the server.
    bool stopped = false;
};

// Called again and again while a transfer waits for the network; answering false ends the
// transfer as stopped.
using KeepWaiting = std::function<bool()>;

// One HTTP(S) GET. An interface so that callers (the contact photo download) can be given a
// double in tests.
class HttpFetcher
{
public:
    virtual ~HttpFetcher() = default;
    // Blocks until the transfer ends.
    virtual HttpResponse get(const QString& url) = 0;
    // The same GET, calling keepWaiting while it waits so that the caller's loop stays live
    // and can end it. A fetcher that cannot wait in slices just blocks.
    virtual HttpResponse getWaiting(const QString& url, const KeepWaiting& keepWaiting)
    {
        (void)keepWaiting;
        return get(url);
    }
};

} // namespace net
