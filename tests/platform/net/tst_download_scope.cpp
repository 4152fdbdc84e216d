// Downloads that wait in slices: the caller's hook runs while the network is silent and can
// end the transfer, and one run of downloads asks a host that did not answer only once.

#include <QtTest>

#include "LoopbackServer.h"
#include "WatchedFetcher.h"
#include "platform/net/CurlHttpFetcher.h"
#include "platform/net/DownloadScope.h"

using net::CurlHttpFetcher;
using net::DownloadScope;
using net::HttpResponse;

namespace
{

// Every path beginning with /silent gets no answer, so each test uses its own suffix and
// requestedPaths() can tell the requests apart. Every path except /missing and the silent ones
// answers 200 with "picture bytes".
LoopbackServer::Answer route(const QByteArray& path)
{
    if (path.startsWith("/silent"))
        return LoopbackServer::silence();
    if (path == "/missing")
        return LoopbackServer::respond(404, "text/plain", "not here");
    return LoopbackServer::respond(200, "application/octet-stream", "picture bytes");
}

// A 300 ms total limit makes a silent host give up quickly. outcomeKinds expects such a timeout to
// be reported as an unreachable host.
CurlHttpFetcher::Limits quickLimits()
{
    CurlHttpFetcher::Limits limits;
    limits.totalTimeoutMs = 300;
    return limits;
}

// The port comes from a server destroyed at the end of the block, so a connection to the returned
// address is refused.
QString closedPortUrl()
{
    quint16 port = 0;
    {
        LoopbackServer gone([](const QByteArray&) { return LoopbackServer::silence(); });
        port = gone.port();
    }
    return QStringLiteral("http://127.0.0.1:%1/x").arg(port);
}

} // namespace

class TestDownloadScope : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hookRunsWhileWaitingAndStops();
    void outcomeKinds_data();
    void outcomeKinds();
    void unansweredHostAskedOncePerRun();
    void stopEndsTheRestOfTheRun();
    void hostKeys_data();
    void hostKeys();

private:
    std::unique_ptr<LoopbackServer> mServer;
};

void TestDownloadScope::initTestCase()
{
    mServer = std::make_unique<LoopbackServer>(&route);
    QVERIFY(mServer->isListening());
}

void TestDownloadScope::hookRunsWhileWaitingAndStops()
{
    // The default limits would wait 30 s; the hook ends the wait after a few slices.
    CurlHttpFetcher fetcher;
    int calls = 0;
    const HttpResponse response
        = fetcher.getWaiting(mServer->url("/silent-hook"), [&calls] { return ++calls < 5; });
    QCOMPARE(calls, 5);
    QVERIFY(response.stopped);
    QVERIFY(!response.ok);
    QVERIFY(!response.hostUnreachable);
    QVERIFY(response.body.isEmpty());
    QVERIFY(!response.error.isEmpty());
}

// Only a timeout or a refused connection counts as unreachable. A 404 shows the host did answer. A
// file: address is neither ok nor unreachable.
void TestDownloadScope::outcomeKinds_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("unreachable");
    QTest::addRow("picture") << mServer->url("/photo.png") << true << false;
    QTest::addRow("not-found") << mServer->url("/missing") << false << false;
    QTest::addRow("timed-out") << mServer->url("/silent-kinds") << false << true;
    QTest::addRow("refused") << closedPortUrl() << false << true;
    QTest::addRow("not-http") << QStringLiteral("file:///etc/hostname") << false << false;
}

void TestDownloadScope::outcomeKinds()
{
    QFETCH(QString, url);
    QFETCH(bool, ok);
    QFETCH(bool, unreachable);
    CurlHttpFetcher fetcher(quickLimits());
    int calls = 0;
    // ++calls > 0 is true on every call, so the hook never ends the transfer and stopped must stay
    // false.
    const HttpResponse waited = fetcher.getWaiting(url, [&calls] { return ++calls > 0; });
    QCOMPARE(waited.ok, ok);
    QCOMPARE(waited.hostUnreachable, unreachable);
    QVERIFY(!waited.stopped);
    if (ok)
        QCOMPARE(waited.body, QByteArray("picture bytes"));
    // The plain blocking GET comes to the same end.
    const HttpResponse plain = fetcher.get(url);
    QCOMPARE(plain.ok, ok);
    QCOMPARE(plain.hostUnreachable, unreachable);
    QCOMPARE(plain.body, waited.body);
}

// Counts the requests that reach mServer through requestedPaths(). Inside the first run only
// /silent-a arrives (before+1). The other server listens on another port, so it has another host
// key and is still asked. The second run asks again with /silent-c (before+2). With no run open,
// /silent-d and /silent-e both arrive (before+4).
void TestDownloadScope::unansweredHostAskedOncePerRun()
{
    LoopbackServer other(&route);
    CurlHttpFetcher fetcher(quickLimits());
    const qsizetype before = mServer->requestedPaths().size();
    int hookCalls = 0;
    {
        const DownloadScope run([&hookCalls] { return ++hookCalls > 0; });
        QVERIFY(!DownloadScope::get(fetcher, mServer->url("/silent-a")).ok);
        // The same host by another path is not asked again; another host is.
        const HttpResponse again = DownloadScope::get(fetcher, mServer->url("/silent-b"));
        QVERIFY(!again.ok);
        QVERIFY(again.hostUnreachable);
        QVERIFY(!again.stopped);
        QCOMPARE(
            DownloadScope::get(fetcher, other.url("/photo.png")).body, QByteArray("picture bytes"));
        QCOMPARE(mServer->requestedPaths().size(), before + 1);
        QVERIFY(hookCalls > 0);
        // A refused host is remembered as well: it costs no second connection attempt.
        const QString refused = closedPortUrl();
        QVERIFY(DownloadScope::get(fetcher, refused).hostUnreachable);
        // The second fetch of the refused address is answered from the run's memory, and its error
        // text says so with "earlier".
        QVERIFY(DownloadScope::get(fetcher, refused).error.contains("earlier"));
    }
    // The next run asks again.
    {
        const DownloadScope run([] { return true; });
        QVERIFY(!DownloadScope::get(fetcher, mServer->url("/silent-c")).ok);
    }
    QCOMPARE(mServer->requestedPaths().size(), before + 2);
    // Without a run, nothing is remembered.
    QVERIFY(!DownloadScope::get(fetcher, mServer->url("/silent-d")).ok);
    QVERIFY(!DownloadScope::get(fetcher, mServer->url("/silent-e")).ok);
    QCOMPARE(mServer->requestedPaths().size(), before + 4);
    // Checks the order as well as the count: a, then c, then d and e.
    QCOMPARE(mServer->requestedPaths().mid(before),
        QList<QByteArray>({ "/silent-a", "/silent-c", "/silent-d", "/silent-e" }));
}

void TestDownloadScope::stopEndsTheRestOfTheRun()
{
    WatchedFetcher fetcher;
    bool goOn = false;
    // The hook returns goOn, which is false, so the first silent transfer is stopped at its first
    // slice and the whole run is marked stopped.
    const DownloadScope run([&goOn] { return goOn; });
    QVERIFY(!run.stopped());
    const HttpResponse first = DownloadScope::get(fetcher, mServer->url("/silent-stop"));
    QVERIFY(first.stopped);
    QVERIFY(run.stopped());
    goOn = true;
    // Although the hook now returns true, the stopped run answers at once without calling the
    // fetcher. That is why calls stays at 1.
    const HttpResponse second = DownloadScope::get(fetcher, mServer->url("/photo.png"));
    QVERIFY(second.stopped);
    QVERIFY(second.body.isEmpty());
    QCOMPARE(fetcher.calls, 1);
}

void TestDownloadScope::hostKeys_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("key");
    // The key is the lower-cased host, a colon and the port. The port defaults to 80 for http or
    // no scheme and to 443 for https. Blanks are trimmed and the scheme's case is ignored. An
    // address with no host gives an empty key.
    QTest::addRow("http") << "http://Example.org/a.png"
                          << "example.org:80";
    QTest::addRow("https") << "https://example.org/a.png"
                           << "example.org:443";
    QTest::addRow("port") << "http://example.org:8080/a"
                          << "example.org:8080";
    QTest::addRow("no-scheme") << "www.example.org/a.png"
                               << "www.example.org:80";
    QTest::addRow("blanks") << "  HTTP://example.org/a "
                            << "example.org:80";
    QTest::addRow("no-host") << "http:///a.png"
                             << "";
}

void TestDownloadScope::hostKeys()
{
    QFETCH(QString, url);
    QFETCH(QString, key);
    QCOMPARE(DownloadScope::hostKey(url), key);
}

QTEST_GUILESS_MAIN(TestDownloadScope)
#include "tst_download_scope.moc"
