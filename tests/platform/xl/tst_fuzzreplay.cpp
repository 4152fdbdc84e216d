// Replays the seeds and every crash input ever found of the workbook fuzz targets through the
// very code the targets run, so CI covers them without clang.
#define TOLVANE_FUZZ_REPLAY
#include "../../../fuzz/fuzz_xls.cpp"
#include "../../../fuzz/fuzz_xlsx.cpp"
#include "TestSupport.h"

#include <QDir>
#include <QtTest>

class TestFuzzReplay : public QObject
{
    Q_OBJECT

private slots:
    void replay_data();
    void replay();
};

void TestFuzzReplay::replay_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    const QDir fuzz(TestSupport::dataPath("../../fuzz"));
    int count = 0;
    for (const QString kind : { "xlsx", "xls" })
        for (const QString folder : { "seeds", "crashes" })
            for (const QFileInfo& fi :
                QDir(fuzz.filePath(folder + "/" + kind)).entryInfoList(QDir::Files, QDir::Name)) {
                if (fi.fileName().startsWith('.'))
                    continue;
                QTest::addRow(
                    "%s/%s/%s", qPrintable(folder), qPrintable(kind), qPrintable(fi.fileName()))
                    << kind << fi.filePath();
                ++count;
            }
    QVERIFY2(count >= 4, "the seed inputs are missing");
}

void TestFuzzReplay::replay()
{
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.constData());
    // Each input must come back without a crash, also cut short.
    QCOMPARE(
        kind == "xlsx" ? fuzzXlsx(data, size_t(bytes.size())) : fuzzXls(data, size_t(bytes.size())),
        0);
    const size_t half = size_t(bytes.size() / 2);
    QCOMPARE(kind == "xlsx" ? fuzzXlsx(data, half) : fuzzXls(data, half), 0);
}

QTEST_GUILESS_MAIN(TestFuzzReplay)
#include "tst_fuzzreplay.moc"
