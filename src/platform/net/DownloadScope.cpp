/*
 * Keeps a process-wide pointer to the innermost live scope, each scope saving the one it replaced,
 * so the static get can route downloads through it. A scope remembers a stop and the host keys
 * found unreachable, and answers later requests from that memory without touching the network.
 * Scopes must end in reverse order of creation, since each destructor restores the pointer it
 * saved.
 */
#include "platform/net/DownloadScope.h"

#include <QUrl>

namespace net
{

namespace
{

DownloadScope*& innermost()
{
    static DownloadScope* scope = nullptr;
    return scope;
}

} // namespace

DownloadScope::DownloadScope(KeepWaiting keepWaiting)
    : mKeepWaiting(std::move(keepWaiting))
    , mOuter(innermost())
{
    innermost() = this;
}

DownloadScope::~DownloadScope()
{
    innermost() = mOuter;
}

HttpResponse DownloadScope::get(HttpFetcher& fetcher, const QString& url)
{
    if (DownloadScope* scope = innermost())
        return scope->fetch(fetcher, url);
    return fetcher.get(url);
}

QString DownloadScope::hostKey(const QString& url)
{
    const QString trimmed = url.trimmed();
    const QUrl parsed(
        trimmed.contains(QLatin1String("://")) ? trimmed : QStringLiteral("http://") + trimmed);
    const QString host = parsed.host().toLower();
    if (host.isEmpty())
        return QString();
    const int defaultPort
        = parsed.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    return host + QLatin1Char(':') + QString::number(parsed.port(defaultPort));
}

HttpResponse DownloadScope::fetch(HttpFetcher& fetcher, const QString& url)
{
    HttpResponse response;
    if (mStopped) {
        response.stopped = true;
        response.error = QStringLiteral("The download was stopped.");
        return response;
    }
    const QString host = hostKey(url);
    if (!host.isEmpty() && mUnreachableHosts.contains(host)) {
        response.hostUnreachable = true;
        response.error = QStringLiteral("The host did not answer earlier in this run.");
        return response;
    }
    response = fetcher.getWaiting(url, mKeepWaiting);
    if (response.stopped)
        mStopped = true;
    else if (response.hostUnreachable && !host.isEmpty())
        mUnreachableHosts.insert(host);
    return response;
}

} // namespace net
