/*
 * Tests the status bar, the link label and the toolbar helpers by sending events straight to
 * widgets and checking the images they render. The mouse, enter and leave helpers send events
 * synchronously with QCoreApplication::sendEvent, so each assertion sees the widget's state right
 * after the event. PaintCounter watches paint events through an event filter. isTextInk picks out
 * text that a test draws in red, and fillToolbar builds toolbars from a short layout text. Each
 * test slot builds its own widget; the only values the slots share are the kBlue and kDesigned
 * colours.
 */
#include "DrawingProbe.h"

#include "platform/ui/ScriptedUiServices.h"
#include "tabs/LinkingStaticText.h"
#include "tabs/ToolbarExtension.h"
#include "tabs/cBottomBar.h"

#include <QAction>
#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QToolBar>
#include <QWidgetAction>
#include <QtTest>

using namespace DrawingProbe;

namespace
{

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    // Public so a test can read it before and after a call and tell whether that call produced a
    // paint.
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint event through to the widget, so counting never changes
        // what is drawn.
        return false;
    }
};

// Matches strongly red pixels only; the grey bar background fails because its green is above 120
// (for example 0xD0 = 208), while text in the (220, 0, 0) WindowText colour passes.
bool isTextInk(QRgb c)
{
    return qRed(c) > 150 && qGreen(c) < 120 && qBlue(c) < 120;
}

// Mouse events straight to the label, as the window system would route a press's drags and
// release to the widget that took the press.
void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons)
{
    // Only press and release carry the left button as the cause; a move has no cause button and
    // relies on the held-buttons argument instead, which is NoButton after a release.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(
        type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

void press(QWidget* w, QPoint pos)
{
    sendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton);
}

void drag(QWidget* w, QPoint pos)
{
    sendMouse(w, QEvent::MouseMove, pos, Qt::LeftButton);
}

void release(QWidget* w, QPoint pos)
{
    sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::NoButton);
}

void enter(QWidget* w)
{
    // The pointer enters at local point (1, 1), which lies inside any label the tests use.
    QEnterEvent event(QPointF(1, 1), QPointF(1, 1), QPointF(w->mapToGlobal(QPoint(1, 1))));
    QCoreApplication::sendEvent(w, &event);
}

void leave(QWidget* w)
{
    // A bare Leave event with no position; the label is expected to react to the event type alone.
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(w, &event);
}

// kBlue is the colour the link look must switch to; kDesigned is the label's own colour, which the
// tests set before opening and expect back once the link look ends.
const QColor kBlue(0, 0, 0xFF);
const QColor kDesigned(10, 20, 30);

} // namespace

class tst_ControlsBars : public QObject
{
    Q_OBJECT

private slots:
    void bottomBarBackground();
    void bottomBarMessageCentredInWindowTextColour();
    void bottomBarSetTextOnlyAsksForAPaint();

    void linkOpensOnce();
    void linkHoverLook();
    void linkDragKeepsOrEndsTheLook_data();
    void linkDragKeepsOrEndsTheLook();
    void linkClickOpensTheCaptionUnchanged_data();
    void linkClickOpensTheCaptionUnchanged();
    void linkPressOutReleaseOpensNothing();
    void linkDesignedUnderlineStaysUntilFirstEnter();

    void toolbarLookup_data();
    void toolbarLookup();
    void toolbarIconTakesEveryResolution();
};

// --- status bar ---

void tst_ControlsBars::bottomBarBackground()
{
    // The bar is never shown: grab() renders it at the resized 300x48 without a window.
    cBottomBar bar;
    bar.resize(300, 48);
    const QImage look = bar.grab().toImage();
    // Both ends of row 0 must be the top line colour.
    QCOMPARE(probe(look, 0, 0), qRgb(0xD0, 0xD0, 0xD0));
    QCOMPARE(probe(look, 299, 0), qRgb(0xD0, 0xD0, 0xD0));
    // Rows 1, 24 and 47 sample a gradient that darkens downward (249, then 236, then 223), so a
    // flat fill or a reversed gradient fails here.
    QCOMPARE(probe(look, 150, 1), qRgb(249, 249, 249));
    QCOMPARE(probe(look, 10, 24), qRgb(236, 236, 236));
    QCOMPARE(probe(look, 290, 47), qRgb(223, 223, 223));
    // With no message set, no red pixel may appear anywhere.
    QVERIFY(!matchingBox(look, isTextInk).isValid());
}

void tst_ControlsBars::bottomBarMessageCentredInWindowTextColour()
{
    cBottomBar bar;
    bar.resize(300, 48);
    QPalette palette = bar.palette();
    palette.setColor(QPalette::WindowText, QColor(220, 0, 0));
    // A red WindowText makes the message ink findable with isTextInk and checks that the bar draws
    // text in the palette's WindowText colour.
    bar.setPalette(palette);

    bar.SetText(QStringLiteral("Hi"));
    QCOMPARE(bar.mText, QStringLiteral("Hi"));
    const QImage withText = bar.grab().toImage();
    const QRect ink = matchingBox(withText, isTextInk);
    QVERIFY(ink.isValid());
    // Centre of the ink box, for example left 140 and width 20 give 150.0; up to 1.5 pixels either
    // way is accepted.
    const double inkCentre = ink.left() + ink.width() / 2.0;
    QVERIFY2(qAbs(inkCentre - 150.0) <= 1.5,
        qPrintable(QStringLiteral("text box %1..%2").arg(ink.left()).arg(ink.right())));
    // The text must keep clear of the top line (rows 0 and 1) and of the last row (47).
    QVERIFY(ink.top() > 1 && ink.bottom() < 47);
    // The line and the gradient stay under the message.
    QCOMPARE(probe(withText, 0, 0), qRgb(0xD0, 0xD0, 0xD0));
    QCOMPARE(probe(withText, 5, 24), qRgb(236, 236, 236));

    // An empty string clears the message completely.
    bar.SetText(QString());
    QVERIFY(!matchingBox(bar.grab().toImage(), isTextInk).isValid());
}

void tst_ControlsBars::bottomBarSetTextOnlyAsksForAPaint()
{
    cBottomBar bar;
    bar.resize(300, 48);
    PaintCounter counter;
    bar.installEventFilter(&counter);
    // Paint events only arrive for a shown, exposed window, so the bar must be really on screen
    // here.
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // The first paint after showing must arrive before the baseline is taken, or it would be
    // counted as the one SetText caused.
    QTRY_VERIFY(counter.paints > 0);
    const int before = counter.paints;
    bar.SetText(QStringLiteral("Hi"));
    // No paint may happen inside SetText itself; QTRY_VERIFY then runs the event loop until the
    // queued paint arrives.
    QCOMPARE(counter.paints, before);
    QTRY_VERIFY(counter.paints > before);
    // The same text again still stores it and asks for a paint.
    const int second = counter.paints;
    bar.SetText(QStringLiteral("Hi"));
    QCOMPARE(counter.paints, second);
    QTRY_VERIFY(counter.paints > second);
}

// --- link label ---

void tst_ControlsBars::linkOpensOnce()
{
    LinkingStaticText label(QStringLiteral("https://tolvane.example/"));
    label.setTextColor(kDesigned);
    int opens = 0;
    // Open is an assignable callback; replacing it lets the test count the calls.
    label.Open = [&] { ++opens; };
    QVERIFY(!label.isOpen());
    label.show();
    // Showing the label opens it and stores the colour it had at that moment in mColorOrig.
    QVERIFY(label.isOpen());
    QCOMPARE(label.mColorOrig, kDesigned);
    QCOMPARE(opens, 1);
    label.hide();
    // A second show must not run Open again.
    label.show();
    QCOMPARE(opens, 1);
}

void tst_ControlsBars::linkHoverLook()
{
    LinkingStaticText label(QStringLiteral("https://tolvane.example/"));
    label.resize(257, 32);
    label.setTextColor(kDesigned);
    // open() is called directly, so the label is never on screen; every event below is delivered
    // by hand.
    label.open();
    enter(&label);
    QVERIFY(label.Underline());
    QCOMPARE(label.TextColor(), kBlue);
    const QImage hovered = label.grab().toImage();
    // Some pixel of the grabbed label must be clearly blue, so the hover colour is really drawn
    // and not only stored.
    QVERIFY(matchingBox(hovered, [](QRgb c) { return qBlue(c) > 200 && qRed(c) < 80; }).isValid());

    // Code changes the colour meanwhile: the end of the link look restores the one saved at open.
    label.setTextColor(QColor(0, 160, 0));
    leave(&label);
    QVERIFY(!label.Underline());
    QCOMPARE(label.TextColor(), kDesigned);
    QCOMPARE(label.mColorOrig, kDesigned);
}

void tst_ControlsBars::linkDragKeepsOrEndsTheLook_data()
{
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<bool>("linkLook");
    // The label is 257x32, yet x = 257 and y = 32 still count as inside, while 258 and 33 are
    // outside. Both far edges are therefore inclusive, unlike QRect::contains on the label's
    // rectangle.
    QTest::addRow("bottom-right-corner-inside") << QPoint(257, 32) << true;
    QTest::addRow("top-left-corner-inside") << QPoint(0, 0) << true;
    QTest::addRow("one-past-right") << QPoint(258, 10) << false;
    QTest::addRow("one-past-bottom") << QPoint(10, 33) << false;
    QTest::addRow("above") << QPoint(10, -1) << false;
    QTest::addRow("left") << QPoint(-1, 10) << false;
}

void tst_ControlsBars::linkDragKeepsOrEndsTheLook()
{
    QFETCH(QPoint, to);
    QFETCH(bool, linkLook);
    LinkingStaticText label(QStringLiteral("https://tolvane.example/"));
    label.resize(257, 32);
    label.setTextColor(kDesigned);
    label.open();
    // A press alone turns on the link look, with no enter event before it.
    press(&label, QPoint(5, 5));
    QVERIFY(label.Underline());
    drag(&label, to);
    QCOMPARE(label.Underline(), linkLook);
    // When the drag leaves the label, the colour goes back to kDesigned; the hover colour is never
    // kept.
    QCOMPARE(label.TextColor(), linkLook ? kBlue : kDesigned);
}

void tst_ControlsBars::linkClickOpensTheCaptionUnchanged_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("outAndBack");
    // Captions are passed through as they are, including a query string, a mailto address and an
    // empty text.
    QTest::addRow("web-address") << "https://www.tolvane.example/support?x=1" << false;
    QTest::addRow("mail-address") << "mailto:help@tolvane.example" << false;
    QTest::addRow("out-and-back-in") << "https://tolvane.example/" << true;
    QTest::addRow("empty-caption") << "" << false;
}

void tst_ControlsBars::linkClickOpensTheCaptionUnchanged()
{
    QFETCH(QString, caption);
    QFETCH(bool, outAndBack);
    // ui collects the service calls the label makes, so the test can count the URL opens and read
    // the text of the first call.
    ScopedScriptedUi ui;
    LinkingStaticText label(caption);
    label.resize(257, 32);
    label.setTextColor(kDesigned);
    label.open();
    press(&label, QPoint(5, 5));
    if (outAndBack) {
        // x = 300 is past the right edge (257), so the link look ends; moving back to 20 turns it
        // on again, and the release still opens.
        drag(&label, QPoint(300, 5));
        QVERIFY(!label.Underline());
        drag(&label, QPoint(20, 5));
    }
    release(&label, QPoint(20, 5));
    // Exactly one open, whether or not the pointer went out and came back.
    QCOMPARE(ui->count(QStringLiteral("url")), 1);
    QCOMPARE(ui->calls.first().text, caption);
    // Normal look again although the pointer is still over the label.
    QVERIFY(!label.Underline());
    QCOMPARE(label.TextColor(), kDesigned);
}

void tst_ControlsBars::linkPressOutReleaseOpensNothing()
{
    ScopedScriptedUi ui;
    LinkingStaticText label(QStringLiteral("https://tolvane.example/"));
    label.resize(257, 32);
    label.open();
    press(&label, QPoint(5, 5));
    // y = 40 is below the 32-pixel height, so the release lands outside the label.
    drag(&label, QPoint(5, 40));
    release(&label, QPoint(5, 40));
    QCOMPARE(ui->count(QStringLiteral("url")), 0);
    QVERIFY(!label.Underline());
    // A release that follows no press in the link look opens nothing either.
    release(&label, QPoint(5, 5));
    QCOMPARE(ui->count(QStringLiteral("url")), 0);
}

void tst_ControlsBars::linkDesignedUnderlineStaysUntilFirstEnter()
{
    LinkingStaticText label(QStringLiteral("https://tolvane.example/"));
    label.setTextColor(kDesigned);
    // An underline set before open survives opening, even though the link look is not active.
    label.setUnderline(true);
    label.open();
    QVERIFY(label.Underline());
    QCOMPARE(label.TextColor(), kDesigned);
    enter(&label);
    leave(&label);
    // After the first enter and leave, the underline set before opening is gone for good, while
    // the colour returns to kDesigned.
    QVERIFY(!label.Underline());
    QCOMPARE(label.TextColor(), kDesigned);
}

// --- toolbar helpers ---

namespace
{

// Items from a layout text: "b:Name" a button, "s:Name" a separator, "w:Name" a widget action.
QList<QAction*> fillToolbar(QToolBar& toolbar, const QString& layout)
{
    // Actions are kept in creation order, so a test's expected index points straight into this
    // list.
    QList<QAction*> items;
    for (const QString& item : layout.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Any kind other than "b" or "s" falls through to a widget action.
        const QString kind = item.section(QLatin1Char(':'), 0, 0);
        // Taking every section from 1 keeps any further colons inside the name.
        const QString name = item.section(QLatin1Char(':'), 1);
        QAction* action = nullptr;
        if (kind == QLatin1String("b")) {
            // Each button gets a distinct caption "caption N", where N is its index in items, so
            // no button starts out with the text "changed" that the lookup tests look for.
            action = toolbar.addAction(QStringLiteral("caption %1").arg(items.size()));
        } else if (kind == QLatin1String("s")) {
            action = toolbar.addSeparator();
        } else {
            auto* widgetAction = new QWidgetAction(&toolbar);
            widgetAction->setDefaultWidget(new QLabel(QStringLiteral("w")));
            toolbar.addAction(widgetAction);
            action = widgetAction;
        }
        // The object name is what the ToolbarExtension lookups match against.
        action->setObjectName(name);
        items.append(action);
    }
    return items;
}

} // namespace

void tst_ControlsBars::toolbarLookup_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    // The lookup ignores letter case, returns the first of equal names, skips separators and
    // widget actions with the same name, and needs the whole name to match. expected is an index
    // into items, or -1 when nothing should match.
    QTest::addRow("other-letter-case") << "b:TI_Open,b:TI_ExportTovCard"
                                       << "ti_exporttovcard" << 1;
    QTest::addRow("first-of-two-equal") << "b:TI_Search,b:TI_Search"
                                        << "TI_Search" << 0;
    QTest::addRow("separator-passed-over") << "s:TI_Preview,b:TI_Preview"
                                           << "TI_Preview" << 1;
    QTest::addRow("widget-action-passed-over") << "w:TI_Preview,b:TI_Preview"
                                               << "TI_PREVIEW" << 1;
    QTest::addRow("only-non-buttons") << "s:TI_X,w:TI_X"
                                      << "TI_X" << -1;
    QTest::addRow("empty-toolbar") << ""
                                   << "TI_Preview" << -1;
    QTest::addRow("unknown-name") << "b:TI_Open,b:TI_Save"
                                  << "TI_Close" << -1;
    QTest::addRow("prefix-is-no-match") << "b:TI_ExportTovCard"
                                        << "TI_Export" << -1;
}

void tst_ControlsBars::toolbarLookup()
{
    QFETCH(QString, layout);
    QFETCH(QString, name);
    QFETCH(int, expected);

    QToolBar toolbar;
    const QList<QAction*> items = fillToolbar(toolbar, layout);
    // When nothing matches, the lookup must return nullptr.
    QAction* const want = expected >= 0 ? items.at(expected) : nullptr;
    QCOMPARE(ToolbarExtension::getButtonForName(&toolbar, name), want);

    // SetCaption and SetIcon must change only the button the lookup finds; with no match, the loop
    // checks that every item is left as it was.
    ToolbarExtension::SetCaption(&toolbar, name, QStringLiteral("changed"));
    PicturePtr icon = Picture::create(16, 16);
    ToolbarExtension::SetIcon(&toolbar, name, icon);
    for (int i = 0; i < items.size(); ++i) {
        QCOMPARE(items.at(i)->text() == QLatin1String("changed"), i == expected);
        QCOMPARE(!items.at(i)->icon().isNull(), i == expected);
    }

    // Only the matched action is removed, and the rest keep their order.
    ToolbarExtension::RemoveButton(&toolbar, name);
    QList<QAction*> remaining = items;
    if (expected >= 0)
        remaining.removeAt(expected);
    QCOMPARE(toolbar.actions(), remaining);
}

void tst_ControlsBars::toolbarIconTakesEveryResolution()
{
    QToolBar toolbar;
    fillToolbar(toolbar, QStringLiteral("b:TI_ExportTovCard"));
    PicturePtr picture = Picture::create(16, 16);
    // The 16x16 base image is red and the 32x32 representation for scale 2 is blue, so the colour
    // shows which one the icon used.
    picture->image().fill(QColor(255, 0, 0));
    QImage doubled(32, 32, QImage::Format_ARGB32_Premultiplied);
    doubled.fill(QColor(0, 0, 255));
    picture->addRepresentation(2, doubled);

    ToolbarExtension::SetIcon(&toolbar, QStringLiteral("TI_ExportTovCard"), picture);
    const QIcon icon = ToolbarExtension::getButtonForName(&toolbar, "TI_ExportTovCard")->icon();
    const QImage plain = icon.pixmap(QSize(16, 16), 1.0).toImage();
    // At device pixel ratio 2 the icon must hand out the 32x32 blue image, not a scaled-up 16x16
    // red one.
    const QImage sharp = icon.pixmap(QSize(16, 16), 2.0).toImage();
    QCOMPARE(plain.size(), QSize(16, 16));
    QCOMPARE(sharp.size(), QSize(32, 32));
    QCOMPARE(probe(plain, 8, 8), qRgb(255, 0, 0));
    QCOMPARE(probe(sharp, 16, 16), qRgb(0, 0, 255));

    // A null picture clears the icon.
    ToolbarExtension::SetIcon(&toolbar, QStringLiteral("ti_exporttovcard"), PicturePtr());
    QVERIFY(toolbar.actions().first()->icon().isNull());
}

QTEST_MAIN(tst_ControlsBars)
#include "tst_controls_bars.moc"
