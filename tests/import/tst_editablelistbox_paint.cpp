/*
 * Checks that paintCellText draws an editable list cell's text: plain or with a bold hit part, in
 * the normal text colour, only for rows that have a contact, and only the first line. Each case
 * paints one cell into a fresh picture and compares it pixel for pixel with a reference picture.
 * The reference is drawn piece by piece with the same Graphics calls. The hit-marking preference
 * is app-wide, so each test that turns it on sets it back to false at the end. The last test
 * paints a real shown widget through an Event_CellTextPaint override and counts pixels by colour.
 */
#include "app/App.h"
#include "app/cPrefs.h"
#include "contact/Contact.h"
#include "import/CellTextPainter.h"
#include "import/cEditableListbox.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"

#include "PixelTolerance.h"

#include <QPalette>
#include <QTest>

// One piece of an expected cell text, drawn right after the piece before it.
struct Part {
    // The text of this piece, drawn with the current x as its left edge.
    QString text;
    // Whether the piece is drawn bold; each piece sets the weight itself, so a plain piece after a
    // bold one is plain again.
    bool bold;
};
Q_DECLARE_METATYPE(Part)

namespace
{

// Every cell picture and reference picture has this size, so that QCOMPARE on the two images can
// match pixel for pixel.
constexpr int kCellWidth = 120;
constexpr int kCellHeight = 20;

// Builds the expected cell image from parts laid side by side: an empty list gives a blank picture
// of cell size. For example, { "B" plain, "erl" bold, "in" plain } puts "erl" at the width of
// plain "B" and "in" after the bold width of "erl".
QImage reference(const QList<Part>& parts, const QColor& colour)
{
    PicturePtr picture = Picture::create(kCellWidth, kCellHeight);
    Graphics& g = picture->graphics();
    g.setForeColor(colour);
    double x = 0;
    for (const Part& part : parts) {
        g.setBold(part.bold);
        // The y position must be the one the painter uses, or every non-empty comparison fails.
        g.drawString(part.text, x, 13);
        // Advancing by the width in the part's own weight lets a bold part push what follows
        // further right.
        x += g.stringWidth(part.text);
    }
    g.setBold(false);
    // The deep copy keeps the image valid after the picture that owns it is released at the end of
    // this function.
    return picture->image().copy();
}

class PaintingGrid : public cEditableListbox
{
public:
    using cEditableListbox::cEditableListbox;
    // Routes the list's own cell painting through paintCellText, so that a real paint of the
    // widget uses the same code as the direct calls. The two trailing ints are not used.
    bool Event_CellTextPaint(Graphics& g, int row, int column, int, int) override
    {
        return paintCellText(this, &g, row, column);
    }
};

} // namespace

class TestCellTextPainter : public QObject
{
    Q_OBJECT

private slots:
    void drawsCellText_data();
    void drawsCellText();
    void outsideTheGridLeavesTheTextToTheList_data();
    void outsideTheGridLeavesTheTextToTheList();
    void selectedRowsUseTheNormalTextColour();
    void showsTheFirstLineOnly_data();
    void showsTheFirstLineOnly();
};

// The tag is either a three-piece string list (before, hit, after), a plain string, or nothing.
// Only a list with the preference on and a contact present gives a bold part.
void TestCellTextPainter::drawsCellText_data()
{
    QTest::addColumn<bool>("preference");
    QTest::addColumn<QVariant>("tag");
    QTest::addColumn<bool>("withContact");
    QTest::addColumn<QList<Part>>("expected");
    const QStringList berlin { "B", "erl", "in" };
    QTest::addRow("hit-in-bold") << true << QVariant(berlin) << true
                                 << QList<Part> { { "B", false }, { "erl", true },
                                        { "in", false } };
    // An empty first piece draws nothing, so the bold "Ber" starts at x = 0.
    QTest::addRow("hit-at-start") << true << QVariant(QStringList { "", "Ber", "lin" }) << true
                                  << QList<Part> { { "Ber", true }, { "lin", false } };
    QTest::addRow("preference-off")
        << false << QVariant(berlin) << true << QList<Part> { { "Berlin", false } };
    // A string tag marks the whole cell, yet the text is still drawn plain.
    QTest::addRow("whole-cell-hit") << true << QVariant(QStringLiteral("IsHitCell")) << true
                                    << QList<Part> { { "Berlin", false } };
    QTest::addRow("no-hit") << true << QVariant() << true << QList<Part> { { "Berlin", false } };
    // With no contact, nothing is drawn at all, although the cell holds "Berlin".
    QTest::addRow("row-without-contact") << true << QVariant(berlin) << false << QList<Part> {};
}

void TestCellTextPainter::drawsCellText()
{
    QFETCH(bool, preference);
    QFETCH(QVariant, tag);
    QFETCH(bool, withContact);
    QFETCH(QList<Part>, expected);
    // The preference is global app state, so it is set before painting and reset to false at the
    // end of the test.
    App::instance().Prefs().setBooleanValue(cEditableListbox::kMarkHitCellsPref, preference);

    cEditableListbox grid;
    grid.AddRow(QStringList { "Berlin" });
    if (withContact)
        grid.setContact(std::make_shared<Contact>(), 0);
    grid.setCellTag(0, 0, tag);

    PicturePtr cell = Picture::create(kCellWidth, kCellHeight);
    Graphics& g = cell->graphics();
    // paintCellText reports the cell as handled even when it draws nothing, as in the row without
    // a contact.
    QVERIFY(paintCellText(&grid, &g, 0, 0));
    // The painter must leave the shared Graphics plain, so that later drawing does not come out
    // bold.
    QVERIFY(!g.bold());
    const QColor text = grid.palette().color(QPalette::Active, QPalette::Text);
    QCOMPARE(cell->image(), reference(expected, text));
    // Guards against a pass that only happens because bold and plain render alike: the marked
    // drawing must differ from plain "Berlin".
    if (expected.size() == 3) // the bold part really differs from a plain drawing
        QVERIFY(cell->image() != reference({ { "Berlin", false } }, text));
    App::instance().Prefs().setBooleanValue(cEditableListbox::kMarkHitCellsPref, false);
}

void TestCellTextPainter::showsTheFirstLineOnly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("tag");
    QTest::addColumn<QList<Part>>("expected");
    // The two line-ending rows differ only in "\r\n": the carriage return must not show either.
    QTest::addRow("line-feed") << "Main St 1\nBerlin" << QVariant()
                               << QList<Part> { { "Main St 1", false } };
    QTest::addRow("cr-lf") << "Main St 1\r\nBerlin" << QVariant()
                           << QList<Part> { { "Main St 1", false } };
    // A text that starts with a line break shows nothing, not the second line.
    QTest::addRow("empty-first-line") << "\nBerlin" << QVariant() << QList<Part> {};
    QTest::addRow("hit-on-the-first-line")
        << "Main St 1\nBerlin" << QVariant(QStringList { "Main ", "St", " 1\nBerlin" })
        << QList<Part> { { "Main ", false }, { "St", true }, { " 1", false } };
    // The hit piece "1\nBer" is cut at the break: only "1" is bold, and the after piece "lin" is
    // dropped.
    QTest::addRow("hit-across-the-line-end")
        << "Main St 1\nBerlin" << QVariant(QStringList { "Main St ", "1\nBer", "lin" })
        << QList<Part> { { "Main St ", false }, { "1", true } };
    // The first piece already crosses the break, so the line is drawn plain up to the break and
    // the hit on line two leaves no trace.
    QTest::addRow("hit-on-the-second-line")
        << "Main St 1\nBerlin" << QVariant(QStringList { "Main St 1\nBer", "lin", "" })
        << QList<Part> { { "Main St 1", false } };
}

// A row is one line high: a cell whose text holds a line break shows its first line whole and
// nothing of the next.
void TestCellTextPainter::showsTheFirstLineOnly()
{
    QFETCH(QString, text);
    QFETCH(QVariant, tag);
    QFETCH(QList<Part>, expected);
    App::instance().Prefs().setBooleanValue(cEditableListbox::kMarkHitCellsPref, true);
    cEditableListbox grid;
    grid.AddRow(QStringList { text });
    grid.setContact(std::make_shared<Contact>(), 0);
    grid.setCellTag(0, 0, tag);

    PicturePtr cell = Picture::create(kCellWidth, kCellHeight);
    QVERIFY(paintCellText(&grid, &cell->graphics(), 0, 0));
    const QColor colour = grid.palette().color(QPalette::Active, QPalette::Text);
    QCOMPARE(cell->image(), reference(expected, colour));
    App::instance().Prefs().setBooleanValue(cEditableListbox::kMarkHitCellsPref, false);
}

// Each row lies just outside a grid of one row: row 1 equals the row count, column 10 is past the
// columns, and row -1 is below zero.
void TestCellTextPainter::outsideTheGridLeavesTheTextToTheList_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addRow("row-at-count") << 1 << 0;
    QTest::addRow("column-at-count") << 0 << 10;
    QTest::addRow("negative-row") << -1 << 0;
}

void TestCellTextPainter::outsideTheGridLeavesTheTextToTheList()
{
    QFETCH(int, row);
    QFETCH(int, column);
    cEditableListbox grid;
    grid.AddRow(QStringLiteral("Berlin"));
    grid.setContact(std::make_shared<Contact>(), 0);
    PicturePtr cell = Picture::create(kCellWidth, kCellHeight);
    // Outside the grid the painter returns false and leaves the picture untouched. That is why the
    // reference has no parts, and its colour does not matter.
    QVERIFY(!paintCellText(&grid, &cell->graphics(), row, column));
    QCOMPARE(cell->image(), reference({}, Qt::black));
}

void TestCellTextPainter::selectedRowsUseTheNormalTextColour()
{
    QWidget window;
    // Parented to a shown window so that the viewport really paints, which calls
    // Event_CellTextPaint for each cell.
    PaintingGrid grid(&window);
    grid.setGeometry(0, 0, 400, 200);
    grid.setColumnWidths(QStringLiteral("120"));
    grid.AddRow(QStringLiteral("Berlin"));
    grid.AddRow(QStringLiteral("Berlin"));
    grid.setContact(std::make_shared<Contact>(), 0);
    // Row 0 is selected and has a contact. Row 1 has neither, so it tests the empty case in the
    // same paint.
    grid.setSelected(0, true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage image = grid.viewport()->grab().toImage();
    const QColor text = grid.palette().color(QPalette::Active, QPalette::Text);
    const QColor highlightedText
        = grid.palette().color(QPalette::Active, QPalette::HighlightedText);
    // If the palette gave both roles the same colour, the checks below could not tell them apart.
    QVERIFY(text != highlightedText);
    // Pixels of text in a colour: how many are fully covered depends on the font and its
    // rasterising, so a pixel close to the colour counts (the two colours are far apart).
    auto count = [&](const QRect& r, const QColor& colour) {
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += nearRgb(image.pixel(x, y), colour.rgb(), 48);
        return n;
    };
    const QRect selected = grid.visualRect(grid.model()->index(0, 0));
    QVERIFY(count(selected, text) > 0);
    // Even one pixel near the highlighted-text colour in the selected cell fails the test.
    QCOMPARE(count(selected, highlightedText), 0);
    // The row without a contact shows nothing, although its cell holds text.
    const QRect empty = grid.visualRect(grid.model()->index(1, 0));
    QCOMPARE(count(empty, text), 0);
}

QTEST_MAIN(TestCellTextPainter)
#include "tst_editablelistbox_paint.moc"
