#pragma once

#include "platform/net/HttpFetcher.h"

#include <QSet>
#include <QString>

namespace net
{

// One run of downloads on the user-interface thread, such as an export. While the scope lives,
// downloads made through get() wait through its keepWaiting (which keeps the window live and
// answers whether to go on), a stop ends the download under way and every later one of the
// run, and a host that did not answer in time or could not be reached is not asked again: a
// list with one dead host would otherwise wait the full time-out on every row. The next run
// asks again. Scopes nest; the innermost one counts.
class DownloadScope
{
public:
    explicit DownloadScope(KeepWaiting keepWaiting);
    ~DownloadScope();
    DownloadScope(const DownloadScope&) = delete;
    DownloadScope& operator=(const DownloadScope&) = delete;

    // Whether a download of this run was stopped by keepWaiting.
    bool stopped() const { return mStopped; }

    // A GET through the innermost scope, or a plain blocking one when no scope lives.
    static HttpResponse get(HttpFetcher& fetcher, const QString& url);

    // The name under which a host is remembered: host and port, the way the transfer would
    // read the address (no scheme means http).
    static QString hostKey(const QString& url);

private:
    HttpResponse fetch(HttpFetcher& fetcher, const QString& url);

    KeepWaiting mKeepWaiting;
    QSet<QString> mUnreachableHosts;
    bool mStopped = false;
    DownloadScope* mOuter = nullptr;
};

} // namespace net
