#include "platform/ui/ListBoxCells.h"

#include <QTest>

namespace
{

QStringList texts(const ListBoxCells& cells, int columns)
{
    QStringList all;
    for (int c = 0; c < columns; ++c)
        all << cells.text(c);
    return all;
}

std::vector<QString> vectorOf(const QStringList& list)
{
    return std::vector<QString>(list.begin(), list.end());
}

} // namespace

class TestListBoxCells : public QObject
{
    Q_OBJECT

private slots:
    void packedTextsReadBack_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<int>("stored");
        QTest::addRow("none") << QStringList {} << 0;
        QTest::addRow("all-empty") << QStringList { "", "", "" } << 0;
        QTest::addRow("one") << QStringList { "a" } << 1;
        QTest::addRow("trailing-empty-dropped") << QStringList { "a", "b", "", "" } << 2;
        QTest::addRow("inner-empty-kept") << QStringList { "", "b", "", "d" } << 4;
        QTest::addRow("non-latin") << QStringList { "Müller", "Jörg 😀", "東京" } << 3;
        QTest::addRow("white-space-kept") << QStringList { " ", "\t", "a\r\nb" } << 3;
        QTest::addRow("long") << QStringList { QString(70000, u'x'), "tail" } << 2;
    }
    void packedTextsReadBack()
    {
        QFETCH(QStringList, given);
        QFETCH(int, stored);
        const ListBoxCells cells(vectorOf(given));
        QCOMPARE(cells.size(), stored);
        QCOMPARE(texts(cells, int(given.size())), given);
        // Past the stored cells, and at negative columns, every cell reads empty.
        QVERIFY(cells.view(int(given.size())).isEmpty());
        QVERIFY(cells.view(int(given.size()) + 40).isEmpty());
        QVERIFY(cells.view(-1).isEmpty());

        // The builder packs the same row, and starts over for the next one.
        ListBoxCells::Builder builder;
        for (const QString& text : given)
            builder.append(text);
        QCOMPARE(builder.size(), int(given.size()));
        const ListBoxCells built = builder.take();
        QCOMPARE(builder.size(), 0);
        QCOMPARE(built.size(), stored);
        QCOMPARE(texts(built, int(given.size())), given);
        builder.append(QStringLiteral("next"));
        QCOMPARE(texts(builder.take(), 2), (QStringList { "next", "" }));

        // Copies are deep: changing one leaves the other.
        ListBoxCells copy(cells);
        copy.set(0, QStringLiteral("changed"));
        QCOMPARE(texts(cells, int(given.size())), given);
        QCOMPARE(copy.text(0), QStringLiteral("changed"));
        ListBoxCells assigned;
        assigned = cells;
        QCOMPARE(texts(assigned, int(given.size())), given);
    }

    void setTruncateErase_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("stored");
        const QStringList abc { "a", "b", "c" };
        QTest::addRow("set-inside")
            << abc << "set" << 1 << "xyz" << QStringList { "a", "xyz", "c" } << 3;
        QTest::addRow("set-first") << abc << "set" << 0 << "" << QStringList { "", "b", "c" } << 3;
        QTest::addRow("set-last-empty-shrinks")
            << abc << "set" << 2 << "" << QStringList { "a", "b", "" } << 2;
        QTest::addRow("set-past-end-grows")
            << abc << "set" << 5 << "f" << QStringList { "a", "b", "c", "", "", "f" } << 6;
        QTest::addRow("set-empty-past-end-nothing")
            << abc << "set" << 7 << "" << QStringList { "a", "b", "c" } << 3;
        QTest::addRow("set-on-empty-row")
            << QStringList {} << "set" << 2 << "z" << QStringList { "", "", "z" } << 3;
        QTest::addRow("set-negative-nothing") << abc << "set" << -1 << "z" << abc << 3;
        QTest::addRow("truncate") << abc << "truncate" << 1 << "" << QStringList { "a", "", "" }
                                  << 1;
        QTest::addRow("truncate-to-empty-texts") << QStringList { "a", "", "c" } << "truncate" << 2
                                                 << "" << QStringList { "a", "", "" } << 1;
        QTest::addRow("truncate-beyond-nothing") << abc << "truncate" << 9 << "" << abc << 3;
        QTest::addRow("erase-middle")
            << abc << "erase" << 1 << "" << QStringList { "a", "c", "" } << 2;
        QTest::addRow("erase-first")
            << abc << "erase" << 0 << "" << QStringList { "b", "c", "" } << 2;
        QTest::addRow("erase-past-end-nothing") << abc << "erase" << 4 << "" << abc << 3;
    }
    void setTruncateErase()
    {
        QFETCH(QStringList, start);
        QFETCH(QString, operation);
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(int, stored);
        ListBoxCells cells(vectorOf(start));
        if (operation == QLatin1String("set"))
            cells.set(column, text);
        else if (operation == QLatin1String("truncate"))
            cells.truncate(column);
        else
            cells.erase(column);
        QCOMPARE(texts(cells, int(expected.size())), expected);
        QCOMPARE(cells.size(), stored);
    }

    void builtRowsLiveOnTheirOwn()
    {
        // Enough rows to fill several shared stores, each row's texts told by its number; one
        // row too large for a store in between.
        auto rowTexts = [](int r) {
            QStringList texts;
            for (int c = 0; c < 1 + r % 7; ++c)
                texts << QStringLiteral("r%1c%2-%3").arg(r).arg(c).arg(QString(r % 13, u'ü'));
            if (r == 2500)
                texts << QString(700000, u'x');
            return texts;
        };
        std::vector<ListBoxCells> rows;
        {
            ListBoxCells::Builder builder;
            for (int r = 0; r < 20000; ++r) {
                for (const QString& text : rowTexts(r))
                    builder.append(text);
                rows.push_back(builder.take());
            }
        } // the builder goes first; its rows stay readable
        auto check = [&](int r, const ListBoxCells& cells) {
            const QStringList expected = rowTexts(r);
            QCOMPARE(cells.size(), int(expected.size()));
            QCOMPARE(texts(cells, int(expected.size())), expected);
        };
        for (int r = 0; r < 20000; r += 97)
            check(r, rows[size_t(r)]);
        check(2500, rows[2500]);

        // Rows go in any order, are changed, copied and moved; the others keep their texts.
        for (int r = 0; r < 20000; r += 2)
            rows[size_t(r)] = ListBoxCells();
        rows[1].set(0, QStringLiteral("changed"));
        QCOMPARE(rows[1].text(0), QStringLiteral("changed"));
        ListBoxCells copy = rows[3];
        ListBoxCells moved = std::move(rows[5]);
        QCOMPARE(rows[5].size(), 0);
        rows.erase(rows.begin() + 6, rows.begin() + 15000);
        check(3, copy);
        check(5, moved);
        check(3, rows[3]);
        for (int r = 15001; r < 20000; r += 2)
            check(r, rows[size_t(r - 15000 + 6)]);
        rows.clear();
        check(3, copy);
    }

    void setFromOwnCell()
    {
        // A cell's own view handed back in points into the block being replaced.
        ListBoxCells cells(vectorOf({ "first", "second", "third" }));
        cells.set(0, cells.view(2));
        cells.set(4, cells.view(1));
        QCOMPARE(texts(cells, 5), (QStringList { "third", "second", "third", "", "second" }));
    }

    void packAsksBetweenParts_data()
    {
        QTest::addColumn<QChar>("first");
        QTest::addColumn<QChar>("last");
        QTest::addColumn<bool>("looksAtAll");
        // Whether the row fits one byte a character is known only after its last character:
        // the look at hundreds of millions of them calls between as the copy does.
        QTest::addRow("latin-1") << QChar(u'n') << QChar(u'n') << true;
        QTest::addRow("wide-at-the-end") << QChar(u'n') << QChar(u'\u0141') << true;
        QTest::addRow("wide-at-the-start") << QChar(u'\u0141') << QChar(u'n') << false;
    }
    void packAsksBetweenParts()
    {
        QFETCH(QChar, first);
        QFETCH(QChar, last);
        QFETCH(bool, looksAtAll);
        // A row of millions of characters is looked at and copied in parts with a call between
        // them; the row reads back whole, and a throw from the call leaves no row (and no leak).
        QString huge(5 * 1024 * 1024 + 7, u'n');
        huge.front() = first;
        huge.back() = last;
        const QString shortText = QStringLiteral("tail");
        const std::vector<QStringView> views { QStringView(shortText), QStringView(huge), {} };
        int calls = 0;
        const ListBoxCells cells = ListBoxCells::pack(views, [&calls] { ++calls; });
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells.text(0), shortText);
        QVERIFY(cells.view(1) == QStringView(huge));
        const int parts = int(size_t(shortText.size() + huge.size()) / ListBoxCells::kCharsBetween);
        QCOMPARE(calls, looksAtAll ? 2 * parts : parts);

        struct Stop {
        };
        QVERIFY_THROWS_EXCEPTION(Stop, ListBoxCells::pack(views, [] { throw Stop(); }));
    }

    void oneByteRowsReadAsWide_data()
    {
        QTest::addColumn<QStringList>("start");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        // Latin-1 ends at U+00FF: ÿ is kept one byte a character, Ā and what follows are not.
        const QStringList latin { "Müller", "Jörg ÿ", "", "Düsseldorf ß" };
        const QStringList wide { "Ā", "東京", "😀 mail" };
        const QStringList mixed { "plain", "Ā", "Köln" };
        QTest::addRow("latin-set-latin") << latin << 1 << "Zoë";
        QTest::addRow("latin-set-wide-widens") << latin << 0 << "Łódź";
        QTest::addRow("latin-set-past-end-wide") << latin << 6 << "€";
        QTest::addRow("latin-set-empty") << latin << 3 << "";
        QTest::addRow("wide-set-latin") << wide << 1 << "Straße";
        QTest::addRow("wide-set-wide") << wide << 2 << "Ωmega";
        QTest::addRow("mixed-set-narrows-all") << mixed << 1 << "Ä";
        QTest::addRow("mixed-set-wide") << mixed << 0 << "Ā";
    }
    void oneByteRowsReadAsWide()
    {
        // Whichever way a row is packed and read, set and set back (as an undo does), its
        // texts are the same through text(), view() and the view with a scratch string.
        QFETCH(QStringList, start);
        QFETCH(int, column);
        QFETCH(QString, text);
        QStringList expected = start;
        while (expected.size() <= column)
            expected << QString();
        expected[column] = text;
        const int columns = int(expected.size());
        auto readAll = [columns](const ListBoxCells& cells, const QStringList& want) {
            QString scratch;
            for (int c = 0; c < columns; ++c) {
                QCOMPARE(cells.text(c), want.value(c));
                QCOMPARE(cells.view(c, scratch).toString(), want.value(c));
            }
            // The first plain view widens a one-byte row; the views taken stay good together.
            std::vector<QStringView> views;
            for (int c = 0; c < columns; ++c)
                views.push_back(cells.view(c));
            for (int c = 0; c < columns; ++c)
                QCOMPARE(views[size_t(c)].toString(), want.value(c));
            QCOMPARE(cells.text(0), want.value(0));
        };

        ListBoxCells::Builder builder;
        for (const QString& t : start)
            builder.append(t);
        std::vector<ListBoxCells> rows;
        rows.push_back(builder.take());
        rows.emplace_back(vectorOf(start));
        for (ListBoxCells& cells : rows) {
            const ListBoxCells untouched(cells); // copied before any view widens it
            const QString old = cells.text(column);
            cells.set(column, text);
            readAll(cells, expected);
            const ListBoxCells copy(cells);
            cells.set(column, old);
            readAll(cells, start);
            readAll(untouched, start);
            readAll(copy, expected);
        }
    }

    void oneByteRowsUseScratch()
    {
        // A Latin-1 row is kept one byte a character: a view with a scratch string reads it
        // into the scratch and leaves the row as it is; a plain view widens the row, and from
        // then on views point into the row itself.
        ListBoxCells cells(vectorOf({ "Åsa", "Öberg", "x" }));
        QString first, second;
        const QStringView a = cells.view(0, first);
        const QStringView b = cells.view(1, second);
        QCOMPARE(a.toString(), QStringLiteral("Åsa"));
        QCOMPARE(b.toString(), QStringLiteral("Öberg"));
        QVERIFY(a.data() == first.constData());
        QVERIFY(b.data() == second.constData());
        const QStringView plain = cells.view(0);
        QCOMPARE(plain.toString(), QStringLiteral("Åsa"));
        QString third;
        QVERIFY(cells.view(0, third).utf16() == plain.utf16());
        QVERIFY(third.isEmpty());

        // A row that is not Latin-1 never uses the scratch.
        const ListBoxCells wide(vectorOf({ "Ā" }));
        QCOMPARE(wide.view(0, third).toString(), QStringLiteral("Ā"));
        QVERIFY(third.isEmpty());

        cells = ListBoxCells(vectorOf({ "Åsa", "Öberg", "x" }));
        // A cell handed back from the same row, as a replace does.
        cells.set(2, cells.view(1, second));
        QCOMPARE(texts(cells, 3), (QStringList { "Åsa", "Öberg", "Öberg" }));
        cells.set(0, cells.view(1));
        QCOMPARE(texts(cells, 3), (QStringList { "Öberg", "Öberg", "Öberg" }));
    }

    void boundedViewsCopyOnlyTheirStart_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addRow("Latin-1") << QString(1 << 20, QChar(0xE5));
        QTest::addRow("wide") << QString(1 << 20, QChar(0x101));
    }

    void boundedViewsCopyOnlyTheirStart()
    {
        // Measuring and painting look at the start of a cell; a cell of megabytes read whole
        // into the scratch for each of them held the window and doubled the memory.
        QFETCH(QString, text);
        const ListBoxCells cells(vectorOf({ "a", text }));
        QString scratch;
        const QStringView start = cells.view(1, scratch, 100);
        QCOMPARE(start.size(), qsizetype(100));
        QCOMPARE(start.toString(), text.first(100));
        QVERIFY(scratch.size() <= 100);
        QCOMPARE(cells.view(0, scratch, 100).toString(), QStringLiteral("a"));
        QCOMPARE(cells.view(1, scratch, 0).size(), qsizetype(0));
        QCOMPARE(cells.view(1, scratch).size(), text.size());
        QCOMPARE(cells.text(1), text);
    }
};

QTEST_MAIN(TestListBoxCells)
#include "tst_listboxcells.moc"
