// The vCard and Outlook exports of rows whose picture address points at a server that never
// answers, answers late or sends a picture: the window stays live while a picture downloads,
// Escape stops the download and the export, and a host that did not answer is asked once per
// export.

#include "ExportTestWindow.h"

#include "../platform/net/LoopbackServer.h"
#include "../platform/net/WatchedFetcher.h"
#include "app/Language.h"
#include "export/ExportProgress.h"
#include "export/OutlookRowExport.h"
#include "export/vCardExport.h"
#include "platform/net/CurlHttpFetcher.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace
{

LoopbackServer::Answer route(const QByteArray& path)
{
    if (path.startsWith("/never"))
        return LoopbackServer::silence();
    if (path.startsWith("/photo"))
        return LoopbackServer::respond(200, "image/png", WatchedFetcher::smallPicture());
    return LoopbackServer::respond(404, "text/plain", "unknown");
}

// Presses Escape on the window once a download from a never-answering address is under way.
// The timer can only fire then if the export lets events through while it waits.
class EscapeDuringDownload
{
public:
    EscapeDuringDownload(QWidget& window, const WatchedFetcher& fetcher)
    {
        mTimer.setSingleShot(true);
        mTimer.setInterval(50);
        QObject::connect(&mTimer, &QTimer::timeout, [this, &window, &fetcher] {
            if (!fetcher.downloading.contains(u"/never"_s)) {
                mTimer.start(); // not waiting there yet
                return;
            }
            firedDuringDownload = true;
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        mTimer.start();
    }
    bool firedDuringDownload = false;

private:
    QTimer mTimer;
};

QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void storeExportChoices(bool singleFile)
{
    cPrefs& prefs = App::instance().Prefs();
    prefs.setBooleanValue(u"exportToSingleFile"_s, singleFile);
    prefs.setStringValue(u"exportFormat"_s, u"3.0"_s);
}

const QStringList kHeadings { Language::kFirstName(), Language::kLastName(),
    Language::kPictureURL() };

// Three rows whose middle picture never comes.
void addStalledRows(ExportTestWindow& w, const LoopbackServer& server)
{
    w.addRow({ u"Ann"_s, u"Lee"_s, server.url(u"/photo-ann.png"_s) });
    w.addRow({ u"John"_s, u"Smith"_s, server.url(u"/never-john.png"_s) });
    w.addRow({ u"Jane"_s, u"Doe"_s, server.url(u"/photo-jane.png"_s) });
}

} // namespace

class tst_PictureDownload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void escapeDuringADownloadStopsTheExport_data();
    void escapeDuringADownloadStopsTheExport();
    void unansweredHostAskedOncePerExport();
    void outlookRowsStopDuringADownload();

private:
    std::unique_ptr<LoopbackServer> mServer;
};

void tst_PictureDownload::initTestCase()
{
    mServer = std::make_unique<LoopbackServer>(&route);
    QVERIFY(mServer->isListening());
}

void tst_PictureDownload::init()
{
    clearExportPrefs();
}

void tst_PictureDownload::cleanup()
{
    Contact::setPhotoFetcher(nullptr);
}

void tst_PictureDownload::escapeDuringADownloadStopsTheExport_data()
{
    QTest::addColumn<bool>("singleFile");
    QTest::addRow("single-file") << true;
    QTest::addRow("per-contact") << false;
}

void tst_PictureDownload::escapeDuringADownloadStopsTheExport()
{
    QFETCH(bool, singleFile);
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(singleFile);
    // The default limits: a download that blocked would hold the export for 30 s per row.
    auto fetcher = std::make_shared<WatchedFetcher>();
    Contact::setPhotoFetcher(fetcher);
    ExportTestWindow w(kHeadings);
    addStalledRows(w, *mServer);
    ui->saveAnswers.push_back(dir.filePath(u"all.vcf"_s));
    ui->folderAnswers.push_back(dir.path());

    const EscapeDuringDownload escape(w.window, *fetcher);
    vCardExport::exportTovCard(w);

    QVERIFY(escape.firedDuringDownload);
    QCOMPARE(fetcher->calls, 2);
    QVERIFY(fetcher->downloading.isEmpty());
    QCOMPARE(filesIn(dir.path()), QStringList());
    QCOMPARE(ui->count(u"save"_s), 0);
    QCOMPARE(ui->count(u"folder"_s), 0);
    QCOMPARE(w.statusTexts.last(), u"Export stopped after 2 rows. No file was written."_s);
    QVERIFY(w.notifications.isEmpty());
    QVERIFY(ui->messages().isEmpty());
}

void tst_PictureDownload::unansweredHostAskedOncePerExport()
{
    QTemporaryDir dir;
    ScopedScriptedUi ui;
    storeExportChoices(true);
    net::CurlHttpFetcher::Limits limits;
    limits.totalTimeoutMs = 300;
    Contact::setPhotoFetcher(std::make_shared<net::CurlHttpFetcher>(limits));
    LoopbackServer pictures(&route);
    ExportTestWindow w(kHeadings);
    w.addRow({ u"Ann"_s, u"Lee"_s, mServer->url(u"/never-1.png"_s) });
    w.addRow({ u"John"_s, u"Smith"_s, mServer->url(u"/never-2.png"_s) });
    w.addRow({ u"Jane"_s, u"Doe"_s, pictures.url(u"/photo.png"_s) });
    w.addRow({ u"Kim"_s, u"Park"_s, mServer->url(u"/photo-on-the-dead-host.png"_s) });
    const qsizetype before = mServer->requestedPaths().size();

    ui->saveAnswers.push_back(dir.filePath(u"first.vcf"_s));
    vCardExport::exportTovCard(w);
    const QByteArray first = readAll(dir.filePath(u"first.vcf"_s));
    QCOMPARE(first.count("BEGIN:VCARD"), 4);
    // Only Jane's host answered: her card alone carries a picture.
    QCOMPARE(first.count("PHOTO"), 1);
    QVERIFY(first.indexOf("PHOTO") > first.indexOf("FN:Jane Doe"));
    QCOMPARE(mServer->requestedPaths().mid(before), QList<QByteArray> { "/never-1.png" });
    QCOMPARE(pictures.requestedPaths(), QList<QByteArray> { "/photo.png" });
    QCOMPARE(w.statusTexts.last(), u"4 rows were exported successfully."_s);

    // The next export asks the host again.
    ui->saveAnswers.push_back(dir.filePath(u"second.vcf"_s));
    vCardExport::exportTovCard(w);
    QCOMPARE(readAll(dir.filePath(u"second.vcf"_s)), first);
    QCOMPARE(mServer->requestedPaths().mid(before),
        QList<QByteArray>({ "/never-1.png", "/never-1.png" }));
    QVERIFY(ui->messages().isEmpty());
}

void tst_PictureDownload::outlookRowsStopDuringADownload()
{
    ScopedScriptedUi ui;
    auto fetcher = std::make_shared<WatchedFetcher>();
    Contact::setPhotoFetcher(fetcher);
    ExportTestWindow w(kHeadings);
    addStalledRows(w, *mServer);
    const EscapeDuringDownload escape(w.window, *fetcher);
    QStringList handed;
    OutlookRowExport::Outcome outcome;
    ExportProgress progress(w, w.grid->ListCount());
    OutlookRowExport::exportRows(
        w.grid, false,
        [&handed](Contact& c) {
            handed.append(c.firstName);
            return OutlookRowExport::RowResult::NotWritten;
        },
        progress, outcome);
    QVERIFY(escape.firedDuringDownload);
    QVERIFY(outcome.stopped);
    // Ann's row went over with her picture; John's, whose download was stopped, did not.
    QCOMPARE(handed, QStringList { u"Ann"_s });
    QCOMPARE(outcome.handed, 1);
    QCOMPARE(fetcher->calls, 2);
}

QTEST_MAIN(tst_PictureDownload)
#include "tst_picturedownload.moc"
