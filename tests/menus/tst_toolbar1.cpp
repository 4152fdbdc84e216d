// The main toolbar: its thirteen items by name, order, kind, caption, enabled state and
// icon, the members sharing the items, and the bar as the window shows it.
#include "menus/Toolbar1.h"
#include "platform/ui/Picture.h"
#include "tabs/ToolbarExtension.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>

class TestToolbar1 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The icons are loaded from this folder, so it is set before any toolbar is built.
        Picture::setResourcesFolder(QStringLiteral(TOLVANE_TEST_DATA_DIR "/../../resources"));
    }

    void items_data()
    {
        // position is the index in the bar's actions. Style 1 always goes with a separator
        // (checked at 828), and only styles 0 and 3 are found by getButtonForName.
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("hasIcon");

        QTest::addRow("open") << 0 << "TI_open" << 0 << "Open..." << true << true;
        QTest::addRow("import-config")
            << 1 << "TI_ImportConfig" << 3 << "Import config" << true << true;
        QTest::addRow("add-field") << 2 << "TI_addField" << 0 << "Custom field" << true << true;
        // The caption holds a doubled ampersand. Search and Preview start disabled; every other
        // item starts enabled.
        QTest::addRow("search") << 3 << "TI_SearchAndReplace" << 0 << "Search && replace" << false
                                << true;
        QTest::addRow("preview") << 4 << "TI_Preview" << 0 << "Preview" << false << true;
        QTest::addRow("separator-1") << 5 << "TI_Separator1" << 1 << "Untitled" << true << false;
        // The space item is no separator and has no icon.
        QTest::addRow("space") << 6 << "ToolItem4" << 6 << "Untitled" << true << false;
        QTest::addRow("vcard") << 7 << "TI_ExportTovCard" << 0 << "Export to vCard" << true << true;
        QTest::addRow("separator-3") << 8 << "TI_Separator3" << 1 << "Untitled" << true << false;
        QTest::addRow("outlook") << 9 << "TI_ExportToOutlook" << 0 << "Export to Outlook" << true
                                 << true;
        QTest::addRow("separator-5") << 10 << "TI_Separator5" << 1 << "Untitled" << true << false;
        QTest::addRow("excel") << 11 << "TI_ExportToExcel" << 0 << "Export to Excel" << true
                               << true;
        QTest::addRow("separator-4") << 12 << "TI_Separator4" << 1 << "Untitled" << true << false;
    }

    void items()
    {
        QFETCH(int, position);
        QFETCH(QString, name);
        QFETCH(int, style);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        QFETCH(bool, hasIcon);

        Toolbar1 bar;
        const QList<QAction*> actions = bar.actions();
        QCOMPARE(actions.size(), 13);
        QAction* item = actions.at(position);
        QCOMPARE(item->objectName(), name);
        QCOMPARE(Toolbar1::itemStyle(item), style);
        QCOMPARE(item->text(), caption);
        QVERIFY(!item->text().contains(QLatin1Char('\t')));
        QCOMPARE(item->isEnabled(), enabled);
        QCOMPARE(!item->icon().isNull(), hasIcon);
        QCOMPARE(item->isSeparator(), style == 1);
        // The member and the bar hold the same item.
        QCOMPARE(bar.findChild<QAction*>(name), item);
        // The lookup is given the upper-cased name and still finds the item, but only for styles 0
        // and 3; separators and the space give null.
        QCOMPARE(ToolbarExtension::getButtonForName(&bar, name.toUpper()),
            (style == 0 || style == 3) ? item : nullptr);
    }

    void iconsHaveEveryResolution()
    {
        Toolbar1 bar;
        // The vCard icon renders at 32x32 with a scale of 3 and, like Open, offers at least two
        // sizes.
        QVERIFY(!bar.TI_ExportTovCard->icon().pixmap(QSize(32, 32), 3.0).isNull());
        QVERIFY(bar.TI_ExportTovCard->icon().availableSizes().size() >= 2);
        QVERIFY(bar.TI_open->icon().availableSizes().size() >= 2);
    }

    void membersShareTheirButtons()
    {
        Toolbar1 bar;
        bar.show();
        auto* button = qobject_cast<QToolButton*>(bar.widgetForAction(bar.TI_open));
        QVERIFY(button);
        QVERIFY(button->isEnabled());
        // Disabling the action disables its button at once.
        bar.TI_open->setEnabled(false);
        QVERIFY(!button->isEnabled());
        QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        // Buttons show text under a 32x32 icon.
        QCOMPARE(bar.iconSize(), QSize(32, 32));
        // The bar reads the captions, "..." and the single ampersand included.
        auto textOf = [&bar](QAction* item) {
            return qobject_cast<QToolButton*>(bar.widgetForAction(item))->text();
        };
        QCOMPARE(textOf(bar.TI_open), QStringLiteral("Open..."));
        QCOMPARE(textOf(bar.TI_ExportToOutlook), QStringLiteral("Export to Outlook"));
        QCOMPARE(textOf(bar.TI_SearchAndReplace), QStringLiteral("Search && replace"));
        // Every separator's caption is "Untitled".
        for (QAction* item : bar.actions())
            QVERIFY(!item->isSeparator() || item->text() == QLatin1String("Untitled"));
    }

    void splitButtonAndFlexibleSpace()
    {
        QMainWindow window;
        auto* bar = new Toolbar1(&window);
        window.addToolBar(bar);
        window.resize(1000, 200);
        QMenu menu;
        menu.addAction(QStringLiteral("Save config ..."));
        menu.addAction(QStringLiteral("Load config ..."));
        QAction* config = bar->actions().at(1);
        QCOMPARE(Toolbar1::itemStyle(config), 3);
        // Before any menu is attached, the config button already pops up instantly.
        QCOMPARE(qobject_cast<QToolButton*>(bar->widgetForAction(config))->popupMode(),
            QToolButton::InstantPopup);
        config->setMenu(&menu);
        // After a menu is attached and the style is changed to SplitButton, the button gets a
        // separate arrow for the menu.
        bar->setItemStyle(config, Toolbar1::SplitButton);
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(config));
        QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
        // Removing Preview takes it out of the bar (12 actions left), but the member pointer stays
        // set.
        ToolbarExtension::RemoveButton(bar, QStringLiteral("TI_Preview"));
        QCOMPARE(bar->actions().size(), 12);
        QVERIFY(bar->TI_Preview);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The space pushes the exports to the right end.
        const QWidget* excel = bar->widgetForAction(bar->TI_ExportToExcel);
        const QWidget* open = bar->widgetForAction(bar->TI_open);
        // In a 1000-pixel window, the space pushes Excel within 120 pixels of the right end, while
        // Open stays within 40 pixels of the left.
        QVERIFY(excel->geometry().right() > bar->width() - 120);
        QVERIFY(open->geometry().left() < 40);
        // The picture is saved to the temp folder for a look by eye; the test does not check that
        // saving worked.
        bar->grab().save(QDir::temp().filePath(QStringLiteral("tolvane-toolbar1.png")));
    }

    void noTooltips()
    {
        Toolbar1 bar;
        bar.show();
        QWidget* button = bar.widgetForAction(bar.TI_open);
        // A tooltip request at a point inside the Open button.
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), button->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(button, &help);
        QVERIFY(!QToolTip::isVisible());
        QObject* filter = &bar;
        // The bar, as event filter, swallows the request, so no tooltip shows.
        QVERIFY(filter->eventFilter(button, &help));
    }
};

QTEST_MAIN(TestToolbar1)
#include "tst_toolbar1.moc"
