// Where file dialogs start: the folder of the user's last choice while it exists, otherwise
// the home folder, never the folder the program was started from.
#include "platform/ui/DialogFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_DialogFolders : public QObject
{
    Q_OBJECT

private slots:
    // Clearing the remembered folder before every test function keeps one test's choice from
    // changing another's start folder.
    void init() { DialogFolders::reset(); }

    void startsAtHomeNotWhereTheProgramStarted()
    {
        QTemporaryDir elsewhere;
        const QString before = QDir::currentPath();
        // With the current directory moved into a temporary folder, a start folder taken from the
        // current path would differ from home.
        QDir::setCurrent(elsewhere.path());
        QCOMPARE(DialogFolders::startFolder(), QDir::homePath());
        QDir::setCurrent(before);
    }

    void followsTheLastChoice()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("sub")));
        // With false, the folder that contains the chosen path is remembered, not the path itself.
        DialogFolders::rememberChoice(dir.filePath(QStringLiteral("contacts.csv")), false);
        QCOMPARE(DialogFolders::startFolder(), dir.path());
        // With true, the chosen path itself is remembered as the folder.
        DialogFolders::rememberChoice(dir.filePath(QStringLiteral("sub")), true);
        QCOMPARE(DialogFolders::startFolder(), dir.filePath(QStringLiteral("sub")));
        // A cancelled dialog chose nothing.
        DialogFolders::rememberChoice(QString(), false);
        QCOMPARE(DialogFolders::startFolder(), dir.filePath(QStringLiteral("sub")));
    }

    void aFolderThatWentIsForgotten()
    {
        QString gone;
        {
            // The temporary folder is deleted when this scope ends, so the remembered folder no
            // longer exists after the block.
            QTemporaryDir dir;
            gone = dir.path();
            DialogFolders::rememberChoice(dir.filePath(QStringLiteral("a.vcf")), false);
            QCOMPARE(DialogFolders::startFolder(), gone);
        }
        QVERIFY(!QFile::exists(gone));
        QCOMPARE(DialogFolders::startFolder(), QDir::homePath());
    }
};

QTEST_MAIN(tst_DialogFolders)
#include "tst_dialogfolders.moc"
