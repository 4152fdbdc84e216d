// The screenshot command's work: window placement, numbered pictures on the Desktop, never
// replacing a file that is there.
#include "menus/ScreenShot.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

class TestScreenShot : public QObject
{
    Q_OBJECT

private:
    // Serves as HOME for the whole run, so the Desktop that pictures go to lies inside this folder
    // and leaves with it.
    QTemporaryDir mHome;

    QString desktop() const { return mHome.filePath(QStringLiteral("Desktop")); }

private slots:
    void initTestCase()
    {
        QVERIFY(mHome.isValid());
        // Both variables are set before any standard path is asked for, so DesktopLocation
        // resolves inside mHome; the QCOMPARE below checks that it did.
        qputenv("HOME", mHome.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", mHome.filePath("config").toLocal8Bit());
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation), desktop());
    }

    void init()
    {
        // Each test starts with no Desktop folder and a reset counter, so numbering begins again
        // at 101.
        QDir(desktop()).removeRecursively();
        ScreenShot::resetCounterForTesting();
    }

    void numbersFrom101()
    {
        QWidget window;
        window.show();
        QCOMPARE(ScreenShot::take(&window), QDir(desktop()).filePath("101.png"));
        // take moves and sizes the window to 100,100 and 1280x800 before the picture is made.
        QCOMPARE(window.geometry(), QRect(100, 100, 1280, 800));
        QCOMPARE(ScreenShot::take(&window), QDir(desktop()).filePath("102.png"));
        const QImage shot(QDir(desktop()).filePath("102.png"));
        // The picture has the window's size, 1280x800.
        QCOMPARE(shot.size(), QSize(1280, 800));
    }

    void neverOverwrites()
    {
        QDir().mkpath(desktop());
        QFile existing(QDir(desktop()).filePath("101.png"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();

        QWidget window;
        window.show();
        // 101.png already exists, so take skips to 102 and leaves the existing bytes untouched;
        // the next call goes on to 103.
        QCOMPARE(ScreenShot::take(&window), QDir(desktop()).filePath("102.png"));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("mine"));
        QCOMPARE(ScreenShot::take(&window), QDir(desktop()).filePath("103.png"));
    }
};

QTEST_MAIN(TestScreenShot)
#include "tst_menuscreenshot.moc"
