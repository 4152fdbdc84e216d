// The libcurl GET against a loopback server: bodies, statuses, redirects and the limits that
// keep an address taken from a cell from doing harm.

#include <QElapsedTimer>
#include <QtTest>

#include "LoopbackServer.h"
#include "TlsTestServer.h"
#include "platform/net/CurlHttpFetcher.h"

using net::CurlHttpFetcher;
using net::HttpResponse;

namespace
{

// Each byte is the low eight bits of i*7+3 (bytes 0, 1, 2 are 3, 10, 17). A body that is cut
// short, shifted or padded no longer compares equal.
QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

// Maps a request path to a canned answer. The port is needed because redirects give absolute
// addresses back to the same server. /hopN redirects to /hop(N+1) until N reaches 6, so /hop1
// takes five redirects and /hop0 takes six. Any other path gets a 404 with "unknown".
LoopbackServer::Answer route(const QByteArray& path, quint16 port)
{
    const QByteArray self = "http://127.0.0.1:" + QByteArray::number(port);
    if (path == "/body")
        return LoopbackServer::respond(200, "application/octet-stream", pattern(5000));
    if (path == "/empty")
        return LoopbackServer::respond(200, "image/png", QByteArray());
    if (path == "/missing")
        return LoopbackServer::respond(404, "text/html", "<html>not here</html>");
    if (path == "/error")
        return LoopbackServer::respond(500, "text/plain", "broken");
    if (path == "/to-body")
        return LoopbackServer::redirect(self + "/body");
    if (path == "/to-file")
        return LoopbackServer::redirect("file:///etc/hostname");
    if (path == "/to-ftp")
        return LoopbackServer::redirect("ftp://127.0.0.1/x");
    if (path.startsWith("/hop")) {
        // mid(4) keeps what follows "/hop". toInt() gives 0 for no digits, so a bare "/hop" counts
        // as hop 0.
        const int hop = path.mid(4).toInt();
        if (hop >= 6)
            return LoopbackServer::respond(200, "text/plain", "arrived");
        return LoopbackServer::redirect(self + "/hop" + QByteArray::number(hop + 1));
    }
    if (path == "/big")
        return LoopbackServer::respond(200, "application/octet-stream", pattern(200000));
    if (path == "/silent")
        return LoopbackServer::silence();
    return LoopbackServer::respond(404, "text/plain", "unknown");
}

} // namespace

class TestCurlFetcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void defaultLimits();
    void redirectLimit();
    void silentServerEndsAtTimeout();
    void refusedConnection();
    void selfSignedCertificateRefused();

private:
    std::unique_ptr<LoopbackServer> mServer;
};

// The lambda reads mServer->port() only when a request arrives, after make_unique has stored the
// server, so route always gets the listening server's own port.
void TestCurlFetcher::initTestCase()
{
    mServer = std::make_unique<LoopbackServer>(
        [this](const QByteArray& path) { return route(path, mServer->port()); });
    QVERIFY(mServer->isListening());
}

// Every failing row expects an empty body, even where the server sent one, such as the 404 page.
// The redirects to file: and ftp: are not followed, so the status stays 302. over-the-cap keeps
// status 200 but fails, because /big is larger than the cap that answers() sets.
void TestCurlFetcher::answers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addRow("body") << "/body" << true << 200 << pattern(5000);
    QTest::addRow("empty-body") << "/empty" << true << 200 << QByteArray();
    QTest::addRow("not-found") << "/missing" << false << 404 << QByteArray();
    QTest::addRow("server-error") << "/error" << false << 500 << QByteArray();
    QTest::addRow("redirect-to-http") << "/to-body" << true << 200 << pattern(5000);
    QTest::addRow("redirect-to-file") << "/to-file" << false << 302 << QByteArray();
    QTest::addRow("redirect-to-ftp") << "/to-ftp" << false << 302 << QByteArray();
    QTest::addRow("five-redirects") << "/hop1" << true << 200 << QByteArray("arrived");
    QTest::addRow("over-the-cap") << "/big" << false << 200 << QByteArray();
}

void TestCurlFetcher::answers()
{
    QFETCH(QString, path);
    QFETCH(bool, ok);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    CurlHttpFetcher::Limits limits;
    // 100000 lies between /body's 5000 bytes and /big's 200000, so only the over-the-cap row runs
    // into it.
    limits.maxBodyBytes = 100000;
    CurlHttpFetcher fetcher(limits);
    const HttpResponse response = fetcher.get(mServer->url(path));
    QCOMPARE(response.ok, ok);
    QCOMPARE(int(response.status), status);
    QCOMPARE(response.body, body);
    // The error text is empty exactly when the transfer is ok, in every row.
    QCOMPARE(response.error.isEmpty(), ok);
}

void TestCurlFetcher::defaultLimits()
{
    // A default-constructed fetcher has these limits. The body cap works out to 20971520 bytes.
    const CurlHttpFetcher::Limits limits = CurlHttpFetcher().limits();
    QCOMPARE(limits.maxRedirects, 5);
    QCOMPARE(limits.connectTimeoutMs, 10000);
    QCOMPARE(limits.totalTimeoutMs, 30000);
    QCOMPARE(limits.maxBodyBytes, 20 * 1024 * 1024);
    // The default cap lets a body through that a lowered one stops.
    const HttpResponse response = CurlHttpFetcher().get(mServer->url("/big"));
    QVERIFY(response.ok);
    QCOMPARE(response.body.size(), 200000);
}

void TestCurlFetcher::redirectLimit()
{
    // /hop1 needs five redirects to arrive; /hop0 needs six.
    CurlHttpFetcher fetcher;
    QVERIFY(fetcher.get(mServer->url("/hop1")).ok);
    // /hop0 needs six redirects, one more than the default maxRedirects of 5, so the fetch fails
    // and no partial body is kept.
    const HttpResponse tooMany = fetcher.get(mServer->url("/hop0"));
    QVERIFY(!tooMany.ok);
    QVERIFY(tooMany.body.isEmpty());
}

void TestCurlFetcher::silentServerEndsAtTimeout()
{
    CurlHttpFetcher::Limits limits;
    // With 400 ms instead of the default 30000, the silent route must end well inside the bound
    // checked below.
    limits.totalTimeoutMs = 400;
    CurlHttpFetcher fetcher(limits);
    QElapsedTimer timer;
    timer.start();
    const HttpResponse response = fetcher.get(mServer->url("/silent"));
    QVERIFY(!response.ok);
    QVERIFY(!response.error.isEmpty());
    // Generous bound: only shows that the lowered limit, not the default, ended it.
    QVERIFY(timer.elapsed() < 20000);
}

void TestCurlFetcher::refusedConnection()
{
    // The port comes from a server that is destroyed at the end of the block, so nothing listens
    // there. The status stays 0 because no HTTP answer ever arrives.
    quint16 closedPort = 0;
    {
        LoopbackServer gone([](const QByteArray&) { return LoopbackServer::silence(); });
        closedPort = gone.port();
    }
    const HttpResponse response
        = CurlHttpFetcher().get(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort));
    QVERIFY(!response.ok);
    QCOMPARE(response.status, 0L);
    QVERIFY(!response.error.isEmpty());
}

void TestCurlFetcher::selfSignedCertificateRefused()
{
    TlsTestServer tls;
    // If openssl is missing or did not start, the test fails with the server's own reason instead
    // of a bare false.
    QVERIFY2(tls.isReady(), qPrintable(tls.problem()));
    CurlHttpFetcher::Limits limits;
    // This bounds the wait in case the TLS handshake stalls. The error text may name either the
    // certificate or SSL, so both words are accepted.
    limits.totalTimeoutMs = 10000;
    const HttpResponse response = CurlHttpFetcher(limits).get(tls.url());
    QVERIFY(!response.ok);
    QVERIFY(response.body.isEmpty());
    QVERIFY2(response.error.contains("certificate", Qt::CaseInsensitive)
            || response.error.contains("SSL", Qt::CaseInsensitive),
        qPrintable(response.error));
}

QTEST_GUILESS_MAIN(TestCurlFetcher)
#include "tst_curl_fetcher.moc"
