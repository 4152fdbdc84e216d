// The field list as the user sees it: count badges, info icons, ordering by the count column
// and the rows the "add field" command makes.
#include "MainWindowTestSupport.h"

#include "app/Language.h"
#include "mainwindow/winMainLB_Headers.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

using namespace MainWindowTest;

namespace
{

// Draws as usual and keeps every text it was asked to draw.
class RecordingGraphics final : public Graphics
{
public:
    explicit RecordingGraphics(Picture* target)
        : Graphics(target)
    {
    }
    // Each text is added to the list first and then drawn by the base class, so the picture gets
    // the same pixels a plain Graphics would give. Tests compare the list as a whole, so a text
    // drawn twice shows up as two entries.
    void drawString(
        const QString& text, double x, double baseline, double wrapWidth, bool condense) override
    {
        texts << text;
        Graphics::drawString(text, x, baseline, wrapWidth, condense);
    }
    // Texts in the order drawString received them. Nothing clears the list, so one instance serves
    // one paint.
    QStringList texts;
};

// Whole QRgb values are compared, alpha included. A cell that shows only its background comes out
// uniform; any drawn mark breaks it.
bool uniform(const QImage& image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

// True when some pixel of the part of the image is not white.
bool inked(const QImage& image, const QRect& part)
{
    // Both ends of the part are included, like QRect's right() and bottom(). The mask ignores
    // alpha, so only a pixel whose colour is white counts as clear.
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF)
                return true;
    return false;
}

// One cell as the list shows it on screen.
QImage shownCell(ListBox& list, int row, int column)
{
    // Rows are flushed first so the viewport paints the current cell values, and the row is
    // scrolled into view before the grab. visualRect is in viewport coordinates, matching the
    // grab, so cutting it out gives exactly the one cell.
    list.flushRows();
    list.scrollTo(list.model()->index(row, 0));
    const QImage shot = list.viewport()->grab().toImage();
    return shot.copy(list.visualRect(list.model()->index(row, column)));
}

// Index of the first row whose column 0 matches exactly, or -1 if none does. For a name that
// appears twice, the earlier row is returned.
int rowNamed(const ListBox& list, const QString& name)
{
    for (int r = 0; r < list.ListCount(); ++r)
        if (list.Cell(r, 0) == name)
            return r;
    return -1;
}

} // namespace

class TestFieldList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void countBadge_data();
    void countBadge();
    void emptyCountLooksLikeZero();
    void infoIcon_data();
    void infoIcon();
    void nameColumnDrawnByTheList();
    void sortingByNumberIsNumeric();
    void addingTwoCustomFields();

private:
    winMain& openWindow();

    // Tick source handed to the tab panel in initTestCase. It lives as long as the test object, so
    // the registered pointer stays valid for every test function.
    FakeTicks mClock;
};

void TestFieldList::initTestCase()
{
    // Pictures are loaded from the source tree's resources folder, so the drawn icons do not
    // depend on where the test binary runs.
    Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
    CustomTabPanelTabs::setTickSource(&mClock);
}

// Closing in both init and cleanup means each function starts with a newly opened window, whatever
// state an earlier function left behind.
void TestFieldList::init()
{
    closeMainWindow();
}

void TestFieldList::cleanup()
{
    closeMainWindow();
}

// The scripted UI is only in scope while the window opens. A window that is never exposed only
// produces a warning, and the test's own checks then fail.
winMain& TestFieldList::openWindow()
{
    ScopedScriptedUi ui;
    winMain& window = winMain::instance();
    if (!QTest::qWaitForWindowExposed(&window))
        qWarning("main window not exposed");
    return window;
}

// Each row gives the text put in the count cell, the one text expected to be drawn, and the
// handler's expected return. An empty count still draws "0", but the handler reports false for it.
void TestFieldList::countBadge_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<bool>("handled");
    QTest::addRow("zero") << "0"
                          << "0" << true;
    // Left to the list, whose empty text shows nothing over the badge.
    QTest::addRow("empty") << ""
                           << "0" << false;
    QTest::addRow("twelve") << "12"
                            << "12" << true;
}

void TestFieldList::countBadge()
{
    QFETCH(QString, count);
    QFETCH(QString, badge);
    QFETCH(bool, handled);
    winMain& window = openWindow();
    winMainLB_Headers* list = window.LB_Headers(0);
    list->setCell(3, 1, count);

    const PicturePtr cell = Picture::create(list->ColumnWidthActual(1), list->RowHeight());
    RecordingGraphics g(cell.get());
    // The handler paints into a fresh picture one count cell in size, so every inked pixel comes
    // from it.
    QCOMPARE(list->Event_CellTextPaint(g, 3, 1, 2, 13), handled);
    QCOMPARE(g.texts, QStringList { badge });
    // The badge sits at the right end of the cell; its left end stays clear.
    QVERIFY(inked(cell->image(), QRect(cell->width() / 2, 0, cell->width() / 2, cell->height())));
    // Only the leftmost 4 pixels must stay clear. With a 40-pixel cell, the right half checked
    // above covers x 20 to 39.
    QVERIFY(!inked(cell->image(), QRect(0, 0, 4, cell->height())));
}

void TestFieldList::emptyCountLooksLikeZero()
{
    winMain& window = openWindow();
    winMainLB_Headers* list = window.LB_Headers(0);
    // No row is selected, so a selection highlight cannot make one cell differ from another.
    list->setListIndex(-1);
    // Rows of the same parity, so any row shading is the same under each.
    list->setCell(0, 1, QString());
    list->setCell(2, 1, QStringLiteral("0"));
    list->setCell(4, 1, QStringLiteral("12"));
    list->setCell(6, 1, QStringLiteral("0"));

    // These cells are grabbed from the viewport as the list itself paints them, not from a direct
    // call to the handler as in countBadge.
    const QImage empty = shownCell(*list, 0, 1);
    const QImage zero = shownCell(*list, 2, 1);
    const QImage twelve = shownCell(*list, 4, 1);
    // The zero cell must show something; otherwise it would equal the empty cell even with nothing
    // drawn.
    QVERIFY(!uniform(zero));
    QCOMPARE(empty, zero);
    // Row 6 repeats row 2's value, so equal counts are shown to give equal images in different
    // rows, and the empty and zero match is not a matter of row position.
    QCOMPARE(shownCell(*list, 6, 1), zero);
    QVERIFY(twelve != zero);
    // A wider text makes a wider badge: it reaches further to the left.
    const auto leftmostInk = [](const QImage& image) {
        // The background is sampled at the middle of the left edge, away from the badge. The scan
        // goes column by column and returns the first x with any other colour, or the width if
        // there is none. So a wider badge gives a smaller x.
        const QRgb background = image.pixel(0, image.height() / 2);
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (image.pixel(x, y) != background)
                    return x;
        return image.width();
    };
    QVERIFY(leftmostInk(twelve) < leftmostInk(zero));
}

// Name and whether an icon is expected in the info column. Only "last name" has none. "Member no"
// is not in the initial list and is added as a custom row, which does get an icon.
void TestFieldList::infoIcon_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("shown");
    QTest::addRow("first-name") << "first name" << true;
    QTest::addRow("last-name") << "last name" << false;
    QTest::addRow("new-field") << Language::kCustomFieldDefaultName() << true;
    QTest::addRow("custom") << "Member no" << true;
}

void TestFieldList::infoIcon()
{
    QFETCH(QString, name);
    QFETCH(bool, shown);
    winMain& window = openWindow();
    winMainLB_Headers* list = window.LB_Headers(0);
    list->setListIndex(-1);
    // A name not in the list is appended with count "0" and an empty info cell, the same shape as
    // the custom rows built elsewhere.
    int row = rowNamed(*list, name);
    if (row < 0)
        row = list->AddRow(QStringList { name, QStringLiteral("0"), QString() });

    // What the handler draws: the icon in an 18 by 18 square at the cell's top-left corner.
    const PicturePtr cell = Picture::create(list->ColumnWidthActual(2), list->RowHeight());
    Graphics g(cell.get());
    // The handler takes the info column for every row here and returns true, including the row
    // that gets no icon.
    QVERIFY(list->Event_CellTextPaint(g, row, 2, 2, 13));
    // The corner holds ink exactly when an icon is expected. The two checks below keep the rest of
    // the cell blank either way.
    QCOMPARE(inked(cell->image(), QRect(0, 0, 18, 18)), shown);
    QVERIFY(!inked(cell->image(), QRect(18, 0, cell->width() - 18, cell->height())));
    QVERIFY(!inked(cell->image(), QRect(0, 18, cell->width(), cell->height() - 18)));

    // And on screen.
    QCOMPARE(!uniform(shownCell(*list, row, 2)), shown);
}

// Column 0 is left to the list: the handler returns false, draws no text and leaves the picture
// blank.
void TestFieldList::nameColumnDrawnByTheList()
{
    winMain& window = openWindow();
    winMainLB_Headers* list = window.LB_Headers(0);
    const PicturePtr cell = Picture::create(100, list->RowHeight());
    RecordingGraphics g(cell.get());
    QVERIFY(!list->Event_CellTextPaint(g, 0, 0, 2, 13));
    QVERIFY(g.texts.isEmpty());
    QVERIFY(!inked(cell->image(), QRect(0, 0, cell->width(), cell->height())));
}

void TestFieldList::sortingByNumberIsNumeric()
{
    winMain& window = openWindow();
    winMainLB_Headers* list = window.LB_Headers(0);
    // Three known rows get different counts; every other row keeps "0".
    list->setCell(rowNamed(*list, QStringLiteral("first name")), 1, QStringLiteral("10"));
    list->setCell(rowNamed(*list, QStringLiteral("last name")), 1, QStringLiteral("2"));
    list->setCell(rowNamed(*list, QStringLiteral("suffix")), 1, QStringLiteral("9"));
    const int rows = list->ListCount();

    // A click on the "Nr." heading, as the user sorts.
    QHeaderView* header = list->horizontalHeader();
    // The middle of the "Nr." section in header viewport coordinates. sectionViewportPosition
    // already takes the name column's width into account.
    const QPoint onNumber(
        header->sectionViewportPosition(1) + header->sectionSize(1) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, onNumber);

    // One click on the heading sorts ascending by that column, and no rows are lost or added.
    QCOMPARE(list->HeadingIndex(), 1);
    QVERIFY(list->SortAscending());
    QCOMPARE(list->ListCount(), rows);
    QStringList counts;
    for (int r = 0; r < rows; ++r)
        counts << list->Cell(r, 1);
    // All "0" rows together at the top, then 2, 9 and 10: not the text order "10", "2", "9".
    QStringList expected(rows - 3, QStringLiteral("0"));
    expected << QStringLiteral("2") << QStringLiteral("9") << QStringLiteral("10");
    QCOMPARE(counts, expected);
    // Checking the names shows that whole rows moved, not only the count cells.
    QCOMPARE(list->Cell(rows - 3, 0), QStringLiteral("last name"));
    QCOMPARE(list->Cell(rows - 1, 0), QStringLiteral("first name"));
}

void TestFieldList::addingTwoCustomFields()
{
    winMain& window = openWindow();
    winMainLB_Headers* list = window.LB_Headers(0);
    const int before = list->ListCount();
    window.addCustomFieldToListbox();
    window.addCustomFieldToListbox();

    // Each call appends one row at the end, with the default custom name, count "0" and empty
    // info. A second call adds another such row even though that name is already in the list.
    QCOMPARE(list->ListCount(), before + 2);
    for (int r = before; r < before + 2; ++r) {
        QCOMPARE(list->Cell(r, 0), Language::kCustomFieldDefaultName());
        QCOMPARE(list->Cell(r, 1), QStringLiteral("0"));
        QCOMPARE(list->Cell(r, 2), QString());
    }
    // The second row is being edited, its name offered for overtyping; the first is not.
    QLineEdit* editor = list->ActiveCell();
    QVERIFY(editor);
    QCOMPARE(editor->text(), Language::kCustomFieldDefaultName());
    QCOMPARE(editor->selectedText(), Language::kCustomFieldDefaultName());
    QCOMPARE(list->currentIndex(), list->model()->index(before + 1, 0));
    const QRect second = list->visualRect(list->model()->index(before + 1, 0));
    QVERIFY(second.contains(editor->geometry().center()));
    // Deferred deletes are carried out first, so an editor left over from the first row is gone.
    // Exactly one line edit must then remain.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(list->findChildren<QLineEdit*>().size(), 1);
}

QTEST_MAIN(TestFieldList)
#include "tst_fieldlist.moc"
