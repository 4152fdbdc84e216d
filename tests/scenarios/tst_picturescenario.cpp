// Export > vCard from a CSV with a picture address column, the way a user meets a host that
// never answers: the window stays live during the download and Escape stops the export.
#include "ScenarioSupport.h"

#include "../platform/net/LoopbackServer.h"
#include "../platform/net/WatchedFetcher.h"
#include "contact/Contact.h"
#include "mainwindow/winMain.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

using namespace Scenario;

namespace
{

// Installs the watched transfer as the photo download for the scenario's duration.
class ScopedFetcher
{
public:
    ScopedFetcher()
        : fetcher(std::make_shared<WatchedFetcher>())
    {
        Contact::setPhotoFetcher(fetcher);
    }
    ~ScopedFetcher() { Contact::setPhotoFetcher(nullptr); }
    ScopedFetcher(const ScopedFetcher&) = delete;
    ScopedFetcher& operator=(const ScopedFetcher&) = delete;
    std::shared_ptr<WatchedFetcher> fetcher;
};

} // namespace

class tst_PictureScenario : public QObject
{
    Q_OBJECT

private slots:
    void escapeStopsAnExportWaitingForAPicture();
};

void tst_PictureScenario::escapeStopsAnExportWaitingForAPicture()
{
    run([] {
        const QByteArray png = WatchedFetcher::smallPicture();
        LoopbackServer server([&png](const QByteArray& path) {
            return path == "/anna.png" ? LoopbackServer::respond(200, "image/png", png)
                                       : LoopbackServer::silence();
        });
        require(server.isListening(), QStringLiteral("no loopback server"));
        const ScopedFetcher watched;
        QTemporaryDir files;
        Program program;
        const QByteArray csv = "first name,last name,picture url\r\nAnna,Berg,"
            + server.url(QStringLiteral("/anna.png")).toUtf8() + "\r\nBen,Cole,"
            + server.url(QStringLiteral("/never.png")).toUtf8() + "\r\n";
        program.openByMenu({ writeFile(files.path(), QStringLiteral("people.csv"), csv) });
        require(program.rowCount() == 2, QStringLiteral("the CSV did not open"));

        // Pressed by the user while Ben's picture is awaited, once the host holds the request
        // (on a busy machine it may reach the host well after the download began); the timer
        // only fires then if the export lets the event loop run during the download.
        bool pressedDuringDownload = false;
        QTimer press;
        press.setInterval(50);
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (pressedDuringDownload || !watched.fetcher->downloading.endsWith("/never.png")
                || !server.requestedPaths().contains("/never.png"))
                return;
            pressedDuringDownload = true;
            program.key(Qt::Key_Escape);
        });
        press.start();
        const QString stopped = QDir(files.path()).filePath(QStringLiteral("stopped.vcf"));
        program.exportvCards(QStringLiteral("3.0"), true, stopped);
        press.stop();

        QVERIFY(pressedDuringDownload);
        QCOMPARE(watched.fetcher->calls, 2);
        QVERIFY(!QFile::exists(stopped));
        QCOMPARE(program.ui().count(QStringLiteral("save")), 0);
        QCOMPARE(program.statusText(),
            QStringLiteral("Export stopped after 2 rows. No file was written."));
        QVERIFY(program.ui().messages().isEmpty());
        QVERIFY(program.windowIsOpen());

        QCOMPARE(server.requestedPaths(), QList<QByteArray>({ "/anna.png", "/never.png" }));
    });
}

QTEST_MAIN(tst_PictureScenario)
#include "tst_picturescenario.moc"
