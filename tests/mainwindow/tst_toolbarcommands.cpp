// The toolbar on the main window: the bar the user sees once the window is open, the command of
// every item chosen by its name, the configuration item's split button and menu, and the
// export and search items switched on.
#include "RecordingWindow.h"

#include "import/ColumnAssignment.h"
#include "import/cEditableListbox.h"
#include "mainwindow/winMainBridge.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/Picture.h"
#include "platform/ui/ScriptedUiServices.h"
#include "tabs/ToolbarExtension.h"

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

using namespace MainWindowTest;

class TestToolbarCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Picture::setResourcesFolder(QStringLiteral(TOLVANE_SOURCE_DIR "/resources"));
        // Tab timing reads mClock; it is set once for all tests, before init opens any window.
        CustomTabPanelTabs::setTickSource(&mClock);
    }

    // Each test opens its own window and compares the command names in its calls list; cleanup
    // closes it, so entries never carry over to the next test.
    void init() { mWindow = RecordingWindow::open(); }
    void cleanup() { closeRecordingWindow(mWindow); }

    void openWindowShowsTwelveItems()
    {
        Toolbar1* bar = mWindow->TB1();
        QCOMPARE(bar->objectName(), QStringLiteral("TB1"));
        QCOMPARE(mWindow->toolBarArea(bar), Qt::TopToolBarArea);
        QStringList names;
        for (const QAction* item : bar->actions())
            names << item->objectName();
        // Twelve entries in this order, separators and ToolItem4 included; TI_Preview is not among
        // them.
        QCOMPARE(names,
            (QStringList { "TI_open", "TI_ImportConfig", "TI_addField", "TI_SearchAndReplace",
                "TI_Separator1", "ToolItem4", "TI_ExportTovCard", "TI_Separator3",
                "TI_ExportToOutlook", "TI_Separator5", "TI_ExportToExcel", "TI_Separator4" }));
        // The member keeps its item although the bar no longer shows it.
        QVERIFY(bar->TI_Preview);
        // getButtonForName finds no button by that name, so the item is not on the bar.
        QVERIFY(!ToolbarExtension::getButtonForName(bar, QStringLiteral("TI_Preview")));

        // The flexible space pushes the exports to the right end of the bar.
        const QWidget* addField = bar->widgetForAction(bar->TI_addField);
        const QWidget* excel = bar->widgetForAction(bar->TI_ExportToExcel);
        QVERIFY(addField && excel);
        // The last export button must end within 40 pixels of the bar's right edge; e.g. on an
        // 800-pixel bar its right edge must pass 760.
        QVERIFY2(excel->geometry().right() > bar->width() - 40,
            qPrintable(QStringLiteral("excel button ends at %1 of %2")
                           .arg(excel->geometry().right())
                           .arg(bar->width())));
        // ToolItem4 is the flexible space; a width above 100 pixels shows it has stretched.
        QVERIFY(bar->widgetForAction(bar->ToolItem4)->width() > 100);
    }

    void configurationItemIsASplitButton()
    {
        Toolbar1* bar = mWindow->TB1();
        // Index 1 is the second item, which the order checked above gives as TI_ImportConfig.
        QAction* config = bar->actions().at(1);
        QCOMPARE(config, bar->TI_ImportConfig.data());
        QCOMPARE(Toolbar1::itemStyle(config), int(Toolbar1::SplitButton));
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(config));
        QVERIFY(button);
        // With MenuButtonPopup the main part of the button triggers the action, and the arrow
        // opens the menu.
        QCOMPARE(button->popupMode(), QToolButton::MenuButtonPopup);
        QVERIFY(button->menu());
        QStringList entries;
        for (const QAction* entry : button->menu()->actions())
            entries << entry->text();
        QCOMPARE(entries, (QStringList { "Save config ...", "Load config ..." }));
    }

    void pressedItemRunsItsCommand_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("command");
        QTest::addRow("open") << "TI_open"
                              << "openFileCheckAndshow";
        QTest::addRow("import-config-main-part") << "TI_ImportConfig"
                                                 << "loadConfig";
        QTest::addRow("add-field") << "TI_addField"
                                   << "addCustomFieldToListbox";
        QTest::addRow("search") << "TI_SearchAndReplace"
                                << "openSearchWindow";
        QTest::addRow("export-vcard") << "TI_ExportTovCard"
                                      << "handleExportTovCardRequest";
        QTest::addRow("export-outlook") << "TI_ExportToOutlook"
                                        << "handleExportToOutlookRequest";
        QTest::addRow("export-excel") << "TI_ExportToExcel"
                                      << "exportToExcel";
    }

    void pressedItemRunsItsCommand()
    {
        QFETCH(QString, item);
        QFETCH(QString, command);
        // Search starts switched off and the exports may not all be on, so they are switched on
        // before clicking.
        mWindow->enableExportButtons();
        QAction* action = mWindow->toolItem(item);
        QVERIFY(action);
        QWidget* button = mWindow->TB1()->widgetForAction(action);
        QVERIFY(button);
        // Left edge: on the split button that is its main part, not the arrow.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
        // Exactly one command per click; a second entry would mean the press ran twice.
        QCOMPARE(mWindow->calls, QStringList { command });

        // The name decides, letter case ignored, whoever reports the press.
        mWindow->calls.clear();
        // The same dispatch, called directly without a click.
        mWindow->TB1_Action(*mWindow->TB1(), action);
        QCOMPARE(mWindow->calls, QStringList { command });
    }

    void separatorsAndSpaceRunNothing()
    {
        for (const char* name :
            { "TI_Separator1", "ToolItem4", "TI_Separator3", "TI_Separator5", "TI_Separator4" }) {
            QAction* item = mWindow->toolItem(QLatin1String(name));
            QVERIFY2(item, name);
            mWindow->TB1_Action(*mWindow->TB1(), item);
            // Both the direct call and trigger() run for each name, and neither may record a
            // command.
            item->trigger();
        }
        QCOMPARE(mWindow->calls, QStringList {});
        // A missing item is the nil-object error, absorbed where the event arrives.
        QVERIFY_THROWS_EXCEPTION(NilObjectException, mWindow->TB1_Action(*mWindow->TB1(), nullptr));
    }

    void pressingSearchTwiceAsksForTwoWindows()
    {
        mWindow->enableExportButtons();
        QWidget* button = mWindow->TB1()->widgetForAction(mWindow->TB1()->TI_SearchAndReplace);
        // Two clicks give two commands, so the second press is not swallowed by the first.
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(mWindow->calls, (QStringList { "openSearchWindow", "openSearchWindow" }));
    }

    void configurationMenuEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("commands");
        QTest::addRow("save") << "Save config ..." << QStringList { "saveConfig" };
        QTest::addRow("load") << "Load config ..." << QStringList { "loadConfig" };
        // The upper-case text must reach the same command, because the entry's text is matched
        // ignoring case.
        QTest::addRow("case-ignored") << "LOAD CONFIG ..." << QStringList { "loadConfig" };
        // Text that matches no entry runs nothing, whether triggered from the menu or passed
        // directly.
        QTest::addRow("other-text") << "Preview" << QStringList {};
    }

    void configurationMenuEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, commands);
        Toolbar1* bar = mWindow->TB1();
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(bar->TI_ImportConfig));
        QVERIFY(button);
        QMenu* menu = button->menu();
        QVERIFY(menu);
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == entry)
                chosen = action;
        // Only rows whose text exactly matches a real entry are triggered from the menu;
        // other-text and case-ignored go straight to the direct call.
        if (chosen) {
            chosen->trigger();
            QCOMPARE(mWindow->calls, commands);
            mWindow->calls.clear();
        }
        // An action that carries only the text, showing that dispatch goes by the text and not by
        // which action it is.
        QAction other(entry);
        mWindow->TB1_DropDownMenuAction(*bar, bar->TI_ImportConfig, &other);
        QCOMPARE(mWindow->calls, commands);
    }

    void entryChosenFromTheOpenMenuRunsOnce()
    {
        Toolbar1* bar = mWindow->TB1();
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(bar->TI_ImportConfig));
        QVERIFY(button);
        bool chosen = false;
        // The menu blocks inside mouseClick, so the keys must come from a timer; Down selects the
        // first entry, Save config, and Return picks it.
        QTimer::singleShot(100, this, [&] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
                chosen = true;
            }
        });
        // The arrow at the right edge opens the menu; the press returns once it has closed.
        QTest::mouseClick(
            button, Qt::LeftButton, {}, QPoint(button->width() - 3, button->height() / 2));
        // QTRY keeps waiting in case the timer had not fired when the click returned.
        QTRY_VERIFY(chosen);
        QCOMPARE(mWindow->calls, QStringList { "saveConfig" });
    }

    void missingMenuEntryDoesNothing()
    {
        // A null entry is ignored, while a null item makes TB1_Action throw.
        mWindow->TB1_DropDownMenuAction(*mWindow->TB1(), mWindow->TB1()->TI_ImportConfig, nullptr);
        QCOMPARE(mWindow->calls, QStringList {});
    }

    void enableExportButtonsOnlySwitchesOn()
    {
        Toolbar1* bar = mWindow->TB1();
        // As built: the exports on, search off, whatever the menus say.
        mWindow->updateMenuState();
        QVERIFY(bar->TI_ExportTovCard->isEnabled());
        QVERIFY(bar->TI_ExportToOutlook->isEnabled());
        QVERIFY(bar->TI_ExportToExcel->isEnabled());
        QVERIFY(!bar->TI_SearchAndReplace->isEnabled());

        bar->TI_ExportToExcel->setEnabled(false);
        // The item switched off just above must come back on.
        mWindow->enableExportButtons();
        for (QAction* item : { bar->TI_ExportTovCard.data(), bar->TI_ExportToOutlook.data(),
                 bar->TI_ExportToExcel.data(), bar->TI_SearchAndReplace.data() })
            QVERIFY2(item->isEnabled(), qPrintable(item->objectName()));
        // The bar's button follows its action's enabled state.
        QVERIFY(bar->widgetForAction(bar->TI_SearchAndReplace)->isEnabled());

        // Nothing switches them off again: a second call, an empty grid, a menu update.
        mWindow->enableExportButtons();
        mWindow->updateMenuState();
        QVERIFY(bar->TI_SearchAndReplace->isEnabled());
        QVERIFY(bar->TI_ExportTovCard->isEnabled());
    }

    void assigningAColumnSwitchesTheSearchItemOn()
    {
        cEditableListbox* grid = mWindow->getLBData();
        // The grid needs a row before a column can be assigned.
        grid->AddRow(QStringList { QStringLiteral("Anna") });
        winMainBridge& bridge = mWindow->bridge();
        QVERIFY(!mWindow->TB1()->TI_SearchAndReplace->isEnabled());
        // Assigning column 0 alone is enough to switch search on.
        ColumnAssignment::assignColumn(bridge, 0, QStringLiteral("first name"));
        QVERIFY(mWindow->TB1()->TI_SearchAndReplace->isEnabled());
    }

    void outlookCommandSaysOutlookIsMissing()
    {
        ScopedScriptedUi ui;
        // With forward set, the handler runs and its message is recorded by the scripted UI.
        mWindow->forward = true;
        mWindow->enableExportButtons();
        QTest::mouseClick(
            mWindow->TB1()->widgetForAction(mWindow->TB1()->TI_ExportToOutlook), Qt::LeftButton);
        QCOMPARE(ui->messages(), QStringList { QStringLiteral("MS Outlook is not installed") });
    }

private:
    // QPointer, so cleanup sees null if a test has already deleted the window.
    QPointer<RecordingWindow> mWindow;
    FakeTicks mClock;
};

QTEST_MAIN(TestToolbarCommands)
#include "tst_toolbarcommands.moc"
