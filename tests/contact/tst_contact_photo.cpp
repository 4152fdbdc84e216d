// The contact photo: decoding and caching the bytes, scaling, photo bytes from a cell and the
// download of a photo address, against a fetcher double and against a loopback server.

#include <QBuffer>
#include <QtTest>

#include "../platform/net/LoopbackServer.h"
#include "../platform/net/TlsTestServer.h"
#include "contact/Contact.h"
#include "platform/net/CurlHttpFetcher.h"

using eNums::eFieldName;

namespace
{

// Writes the image into a byte array in the given format, giving encoded bytes a contact can hold
// as its photo bytes.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A solid-colour image, so size and colour are all a test needs to check after decoding or
// scaling.
QImage filled(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Answers every address with one prepared response and records what it was asked.
class FetcherDouble : public net::HttpFetcher
{
public:
    // Returned unchanged for every address asked.
    net::HttpResponse answer;
    // Addresses in call order, so a test can check whether and how often a download ran.
    QStringList asked;

    net::HttpResponse get(const QString& url) override
    {
        asked.append(url);
        return answer;
    }
};

// A successful status-200 response carrying the given body.
net::HttpResponse okWith(const QByteArray& body)
{
    net::HttpResponse response;
    response.ok = true;
    response.status = 200;
    response.body = body;
    return response;
}

} // namespace

class TestContactPhoto : public QObject
{
    Q_OBJECT

private slots:
    // Clears the shared photo fetcher after each test, so a fetcher set by one test does not serve
    // the next.
    void cleanup() { Contact::setPhotoFetcher(nullptr); }

    void noPhoto();
    void decodes_data();
    void decodes();
    void cachedUntilAssignedNone();
    void assignedPictureWithoutBytes();
    void scaled_data();
    void scaled();
    void scaledKeepsContent();
    void bytesFromCellStayUndecoded();
    void hasURLAddresses();

    void downloadStartsOnlyForWebAddresses_data();
    void downloadStartsOnlyForWebAddresses();
    void downloadOutcomes_data();
    void downloadOutcomes();

    void loopbackDownloads_data();
    void loopbackDownloads();
    void loopbackSelfSignedGivesNoPhoto();
};

void TestContactPhoto::noPhoto()
{
    Contact c;
    // No bytes, empty bytes and undecodable bytes all give a null photo and a null scaled photo.
    QVERIFY(c.Photo().isNull());
    QVERIFY(c.PhotoScaled(10).isNull());
    c.photoBinaryString = QByteArray();
    QVERIFY(c.Photo().isNull());
    c.photoBinaryString = QByteArray("this is no picture");
    QVERIFY(c.Photo().isNull());
    QVERIFY(c.PhotoScaled(10).isNull());
    // Bytes replaced after a failed read are tried again.
    c.photoBinaryString = encoded(filled(2, 2, Qt::red), "PNG");
    QCOMPARE(c.Photo().size(), QSize(2, 2));
}

void TestContactPhoto::decodes_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addRow("png") << QByteArray("PNG");
    QTest::addRow("jpeg") << QByteArray("JPEG");
    QTest::addRow("bmp") << QByteArray("BMP");
}

void TestContactPhoto::decodes()
{
    QFETCH(QByteArray, format);
    Contact c;
    c.photoBinaryString = encoded(filled(5, 3, Qt::blue), format.constData());
    QVERIFY(!c.photoBinaryString->isEmpty());
    const QImage photo = c.Photo();
    QCOMPARE(photo.size(), QSize(5, 3));
    // The blue channel only has to exceed 200, which leaves room for the colour drift of lossy
    // JPEG.
    QVERIFY(qBlue(photo.pixel(2, 1)) > 200);
}

void TestContactPhoto::cachedUntilAssignedNone()
{
    Contact c;
    c.photoBinaryString = encoded(filled(4, 4, Qt::red), "PNG");
    QCOMPARE(c.Photo().size(), QSize(4, 4));
    c.photoBinaryString = encoded(filled(8, 2, Qt::green), "PNG");
    // The first decoded picture is cached, so new bytes stay unseen while it is held.
    QCOMPARE(c.Photo().size(), QSize(4, 4));
    // Assigning a null picture drops the cache, and the next call decodes the current bytes, now 8
    // by 2.
    c.Photo(QImage());
    QCOMPARE(c.Photo().size(), QSize(8, 2));
}

void TestContactPhoto::assignedPictureWithoutBytes()
{
    Contact c;
    c.Photo(filled(6, 3, Qt::yellow));
    QCOMPARE(c.Photo().size(), QSize(6, 3));
    // Scaling to height 6 keeps the ratio: 6 × 6 / 3 = 12 wide.
    QCOMPARE(c.PhotoScaled(6).size(), QSize(12, 6));
    // An assigned picture is held as a picture only and is not written back as bytes.
    QVERIFY(!c.photoBinaryString.has_value());
}

void TestContactPhoto::scaled_data()
{
    QTest::addColumn<QSize>("photo");
    QTest::addColumn<qint64>("height");
    QTest::addColumn<QSize>("expected");
    // The width follows the ratio: 3 × 10 / 7 ≈ 4.3 gives 4, and 400 × 100 / 200 gives 200.
    QTest::addRow("narrow") << QSize(3, 7) << 10LL << QSize(4, 10);
    QTest::addRow("wide") << QSize(400, 200) << 100LL << QSize(200, 100);
    QTest::addRow("up") << QSize(2, 2) << 50LL << QSize(50, 50);
    // A height of zero or below gives a null image.
    QTest::addRow("zero-height") << QSize(10, 10) << 0LL << QSize();
    QTest::addRow("negative-height") << QSize(10, 10) << -5LL << QSize();
    // 1 × 50 / 100 = 0.5, a width below one, also gives a null image.
    QTest::addRow("width-below-one") << QSize(1, 100) << 50LL << QSize();
}

void TestContactPhoto::scaled()
{
    QFETCH(QSize, photo);
    QFETCH(qint64, height);
    QFETCH(QSize, expected);
    Contact c;
    c.Photo(filled(photo.width(), photo.height(), Qt::red));
    const QImage result = c.PhotoScaled(height);
    if (expected.isEmpty()) {
        QVERIFY(result.isNull());
    } else {
        QCOMPARE(result.size(), expected);
    }
    // Scaling must leave the stored photo at its original size.
    QCOMPARE(c.Photo().size(), photo);
}

void TestContactPhoto::scaledKeepsContent()
{
    // Left half black, right half white: the halves stay where they were.
    QImage photo(40, 20, QImage::Format_RGB32);
    photo.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            photo.setPixel(x, y, qRgb(0, 0, 0));
    Contact c;
    c.Photo(photo);
    const QImage small = c.PhotoScaled(10);
    // At height 10, 40 by 20 halves on both sides to 20 by 10.
    QCOMPARE(small.size(), QSize(20, 10));
    // The samples lie away from the middle column, where smoothing blends the halves, and the
    // thresholds allow some blending.
    QVERIFY(qGray(small.pixel(2, 5)) < 40);
    QVERIFY(qGray(small.pixel(17, 5)) > 215);
}

void TestContactPhoto::bytesFromCellStayUndecoded()
{
    Contact c;
    // Cell text is stored byte for byte as the photo bytes. Since those bytes are no picture,
    // Photo() stays null.
    c.setFieldValue(eFieldName::photoBinaryString, "iVBORw0KGgo=");
    QCOMPARE(*c.photoBinaryString, QByteArray("iVBORw0KGgo="));
    QVERIFY(c.Photo().isNull());

    Contact downloaded;
    downloaded.Photo(filled(3, 3, Qt::red));
    // Latin-1 turns each BMP byte into one character, so the cell text carries the encoded picture
    // unchanged.
    downloaded.setFieldValue(
        eFieldName::photoBinaryString, QString::fromLatin1(encoded(filled(9, 9, Qt::blue), "BMP")));
    QVERIFY(downloaded.photoBinaryString.has_value());
    // The earlier assigned picture is still cached and wins over the new bytes.
    QCOMPARE(downloaded.Photo().size(), QSize(3, 3));
}

void TestContactPhoto::hasURLAddresses()
{
    Contact c;
    QVERIFY(!c.hasURLAddresses());
    c.rareForWriting().facebookURL = "f";
    c.rareForWriting().LinkedInURL = "l";
    c.rareForWriting().twitterURL = "t";
    c.rareForWriting().XINGURL = "x";
    c.rareForWriting().photoURL = "p";
    // Social-network and photo addresses do not count.
    QVERIFY(!c.hasURLAddresses());
    // Only the business address or the homepage makes hasURLAddresses true.
    c.businessURL = "b";
    QVERIFY(c.hasURLAddresses());
    Contact home;
    home.homePage = "h";
    QVERIFY(home.hasURLAddresses());
}

void TestContactPhoto::downloadStartsOnlyForWebAddresses_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("fetched");
    QTest::addRow("https-capitals") << "HTTPS://example.test/a.png" << true;
    QTest::addRow("http") << "http://example.test/a.png" << true;
    QTest::addRow("www-mixed-case") << "Www.example.test/a.png" << true;
    QTest::addRow("ftp") << "ftp://example.test/a.png" << false;
    QTest::addRow("leading-blank") << " http://example.test/a.png" << false;
    QTest::addRow("empty") << "" << false;
    QTest::addRow("file") << "file:///etc/passwd" << false;
}

void TestContactPhoto::downloadStartsOnlyForWebAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, fetched);
    auto fetcher = std::make_shared<FetcherDouble>();
    fetcher->answer = okWith(encoded(filled(7, 5, Qt::red), "PNG"));
    Contact::setPhotoFetcher(fetcher);
    Contact c;
    c.rareForWriting().photoURL = "earlier";
    // The address replaces the earlier one even when no download starts.
    c.setFieldValue(eFieldName::pictureURL, address);
    QCOMPARE(c.rare().photoURL, address);
    QCOMPARE(fetcher->asked, fetched ? QStringList { address } : QStringList());
    // A fetched picture becomes the photo but is not kept as photo bytes.
    QCOMPARE(c.Photo().isNull(), !fetched);
    QVERIFY(!c.photoBinaryString.has_value());
}

void TestContactPhoto::downloadOutcomes_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("replaced");
    // The earlier picture is replaced only when the transfer succeeds and the body decodes as an
    // image. A failed transfer is ignored even when its body holds a picture.
    QTest::addRow("png") << true << encoded(filled(7, 5, Qt::red), "PNG") << true;
    QTest::addRow("jpeg") << true << encoded(filled(7, 5, Qt::red), "JPEG") << true;
    QTest::addRow("html") << true << QByteArray("<html><body>no</body></html>") << false;
    QTest::addRow("empty") << true << QByteArray() << false;
    QTest::addRow("failed-transfer-with-picture")
        << false << encoded(filled(7, 5, Qt::red), "PNG") << false;
}

void TestContactPhoto::downloadOutcomes()
{
    QFETCH(bool, ok);
    QFETCH(QByteArray, body);
    QFETCH(bool, replaced);
    auto fetcher = std::make_shared<FetcherDouble>();
    fetcher->answer.ok = ok;
    fetcher->answer.status = ok ? 200 : 404;
    fetcher->answer.body = body;
    Contact::setPhotoFetcher(fetcher);
    Contact c;
    c.Photo(filled(2, 2, Qt::green));
    c.setFieldValue(eFieldName::pictureURL, "https://example.test/p");
    // The download is attempted exactly once, whatever its outcome.
    QCOMPARE(fetcher->asked.size(), 1);
    QCOMPARE(c.Photo().size(), replaced ? QSize(7, 5) : QSize(2, 2));
    QVERIFY(!c.photoBinaryString.has_value());
}

void TestContactPhoto::loopbackDownloads_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("replaced");
    QTest::addRow("png") << "/photo.png" << true;
    QTest::addRow("html") << "/page.html" << false;
    QTest::addRow("empty") << "/empty" << false;
    QTest::addRow("not-found") << "/missing" << false;
    QTest::addRow("not-found-with-picture") << "/missing-picture" << false;
    QTest::addRow("redirect-http") << "/to-photo" << true;
    QTest::addRow("redirect-file") << "/to-file" << false;
    QTest::addRow("silent") << "/silent" << false;
    QTest::addRow("over-the-cap") << "/large.png" << false;
}

void TestContactPhoto::loopbackDownloads()
{
    QFETCH(QString, path);
    QFETCH(bool, replaced);
    const QByteArray png = encoded(filled(7, 5, Qt::red), "PNG");
    // A 300 by 300 BMP exceeds the 100000-byte cap set below; the check after the server starts
    // confirms this.
    QImage noisy(300, 300, QImage::Format_RGB32);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            noisy.setPixel(x, y, qRgb((x * 31 + y * 17) % 256, (x * y) % 256, (x ^ y) % 256));
    const QByteArray large = encoded(noisy, "BMP");
    // Captured by reference and set once the server has its port, so the redirect answer built at
    // request time points back at this server.
    quint16 port = 0;
    LoopbackServer server([&](const QByteArray& requested) -> LoopbackServer::Answer {
        if (requested == "/photo.png")
            return LoopbackServer::respond(200, "image/png", png);
        if (requested == "/page.html")
            return LoopbackServer::respond(200, "text/html", "<html>hello</html>");
        if (requested == "/empty")
            return LoopbackServer::respond(200, "image/png", QByteArray());
        if (requested == "/missing-picture")
            return LoopbackServer::respond(404, "image/png", png);
        if (requested == "/to-photo")
            return LoopbackServer::redirect(
                "http://127.0.0.1:" + QByteArray::number(port) + "/photo.png");
        if (requested == "/to-file")
            return LoopbackServer::redirect("file:///etc/hostname");
        if (requested == "/silent")
            return LoopbackServer::silence();
        if (requested == "/large.png")
            return LoopbackServer::respond(200, "image/bmp", large);
        // Any other path, /missing included, answers 404.
        return LoopbackServer::respond(404, "text/plain", "unknown");
    });
    port = server.port();
    QVERIFY(server.isListening());
    // Guarantees that the over-the-cap row really exceeds maxBodyBytes.
    QVERIFY(large.size() > 100000);

    net::CurlHttpFetcher::Limits limits;
    // The 500 ms total timeout ends the /silent request quickly, and the 100000-byte cap leaves
    // the large BMP unused.
    limits.totalTimeoutMs = 500;
    limits.maxBodyBytes = 100000;
    Contact::setPhotoFetcher(std::make_shared<net::CurlHttpFetcher>(limits));

    Contact c;
    c.Photo(filled(2, 2, Qt::green));
    c.setFieldValue(eFieldName::pictureURL, server.url(path));
    QCOMPARE(c.rare().photoURL, server.url(path));
    // An http redirect is followed but a file redirect is not. A 404, a timeout or an over-cap
    // body keeps the 2 by 2 picture.
    QCOMPARE(c.Photo().size(), replaced ? QSize(7, 5) : QSize(2, 2));
    QVERIFY(!c.photoBinaryString.has_value());
    // Confirms the request reached the server, so a kept picture reflects the server's answer
    // rather than a failed connection.
    QVERIFY(!server.requestedPaths().isEmpty());
}

void TestContactPhoto::loopbackSelfSignedGivesNoPhoto()
{
    TlsTestServer tls;
    // Stops with the server's own problem text if the TLS server could not be set up.
    QVERIFY2(tls.isReady(), qPrintable(tls.problem()));
    // Default limits; the self-signed certificate makes the download fail, and with no earlier
    // picture the photo stays null.
    Contact::setPhotoFetcher(std::make_shared<net::CurlHttpFetcher>());
    Contact c;
    c.setFieldValue(eFieldName::pictureURL, tls.url());
    QVERIFY(c.Photo().isNull());
}

QTEST_MAIN(TestContactPhoto)
#include "tst_contact_photo.moc"
