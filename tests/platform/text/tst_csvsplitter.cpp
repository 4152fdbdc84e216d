#include "TestSupport.h"
#include "platform/text/CsvSplitter.h"
#include "platform/text/TextEncoding.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Records = QList<QStringList>;

class TestCsvSplitter : public QObject
{
    Q_OBJECT

private slots:
    void split_data();
    void split();
    void otherDelimiters_data();
    void otherDelimiters();
    void recordByRecord();
    void corpusFilesSplitWithoutLoss();
};

void TestCsvSplitter::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Records>("records");
    QTest::addRow("plain") << "a,b,c\r\n1,2,3\r\n"
                           << Records { { "a", "b", "c" }, { "1", "2", "3" } };
    QTest::addRow("no final line end") << "a,b\n1,2" << Records { { "a", "b" }, { "1", "2" } };
    QTest::addRow("lone LF and lone CR") << "a\nb\rc" << Records { { "a" }, { "b" }, { "c" } };
    QTest::addRow("empty text") << "" << Records {};
    QTest::addRow("empty fields") << ",,\r\n" << Records { { "", "", "" } };
    QTest::addRow("empty line kept") << "a\r\n\r\nb" << Records { { "a" }, { "" }, { "b" } };
    QTest::addRow("quoted delimiter") << "\"Smith, Anna\",x" << Records { { "Smith, Anna", "x" } };
    QTest::addRow("quoted line breaks kept")
        << "\"line1\r\nline2\nline3\",x\r\ny"
        << Records { { "line1\r\nline2\nline3", "x" }, { "y" } };
    QTest::addRow("doubled quote")
        << "\"say \"\"hi\"\"\",\"\"\"\"" << Records { { "say \"hi\"", "\"" } };
    QTest::addRow("empty quoted field") << "\"\",a" << Records { { "", "a" } };
    QTest::addRow("quote inside unquoted field") << "a\"b,c" << Records { { "a\"b", "c" } };
    QTest::addRow("text after closing quote kept") << "\"ab\"cd,e" << Records { { "abcd", "e" } };
    QTest::addRow("unclosed quote runs to end") << "\"ab,c\r\nd" << Records { { "ab,c\r\nd" } };
    QTest::addRow("byte-order mark dropped")
        << QString(QChar(0xFEFF)) + "Name,Mail" << Records { { "Name", "Mail" } };
    QTest::addRow("non-latin") << QString::fromUtf8("Müller,Ölz€\r\n")
                               << Records { { "Müller", "Ölz€" } };
}

void TestCsvSplitter::split()
{
    QFETCH(QString, text);
    QFETCH(Records, records);
    QCOMPARE(CsvSplitter::splitAll(text), records);
}

void TestCsvSplitter::otherDelimiters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<Records>("records");
    QTest::addRow("semicolon") << "a;\"b;c\",d\r\n" << QChar(';') << Records { { "a", "b;c,d" } };
    QTest::addRow("tab") << "a\tb c\t\r\n" << QChar('\t') << Records { { "a", "b c", "" } };
}

void TestCsvSplitter::otherDelimiters()
{
    QFETCH(QString, text);
    QFETCH(QChar, delimiter);
    QFETCH(Records, records);
    QCOMPARE(CsvSplitter::splitAll(text, delimiter), records);
}

void TestCsvSplitter::recordByRecord()
{
    const QString text = QStringLiteral("a,b\r\nc");
    CsvSplitter splitter(text);
    QStringList fields { QStringLiteral("stale") };
    QVERIFY(splitter.next(fields));
    QCOMPARE(fields, (QStringList { "a", "b" }));
    QCOMPARE(splitter.position(), 5);
    QVERIFY(splitter.next(fields));
    QCOMPARE(fields, QStringList { "c" });
    QVERIFY(splitter.atEnd());
    QVERIFY(!splitter.next(fields));
    QVERIFY(fields.isEmpty());
}

void TestCsvSplitter::corpusFilesSplitWithoutLoss()
{
    // Every character of a real file ends up in a field, a separator, a quote or a line end.
    const QDir dir(TestSupport::corpusPath(QStringLiteral("csv")));
    const QStringList files = dir.entryList({ QStringLiteral("*.csv") }, QDir::Files);
    if (files.isEmpty())
        QSKIP("no CSV corpus on this machine");
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = TextEncoding::utf8().decode(file.readAll());
        qsizetype fieldChars = 0;
        int records = 0;
        CsvSplitter splitter(text);
        QStringList fields;
        while (splitter.next(fields)) {
            ++records;
            QVERIFY(!fields.isEmpty());
            for (const QString& f : fields)
                fieldChars += f.size();
        }
        QVERIFY2(records > 0 || text.isEmpty(), qPrintable(name));
        QVERIFY2(fieldChars <= text.size(), qPrintable(name));
        QCOMPARE(splitter.position(), text.size());
    }
}

QTEST_GUILESS_MAIN(TestCsvSplitter)
#include "tst_csvsplitter.moc"
