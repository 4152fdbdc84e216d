// The menu update runs before a menu shows and before a shortcut is matched, so a command
// disabled by the update never runs from its shortcut.
#include "menus/MainMenuBar.h"
#include "menus/MenuUpdateTrigger.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QtTest>

class TestMenuUpdateTrigger : public QObject
{
    Q_OBJECT

private slots:
    // With no data, the update disables the command and the shortcut triggers nothing. With data,
    // it stays enabled and triggers once.
    void runsBeforeMenusAndShortcuts_data()
    {
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<int>("exports");
        QTest::addRow("no-data-shortcut-does-nothing") << false << 0;
        QTest::addRow("data-shortcut-runs-once") << true << 1;
    }

    void runsBeforeMenusAndShortcuts()
    {
        QFETCH(bool, hasData);
        QFETCH(int, exports);

        QMainWindow window;
        window.setMenuBar(MainMenuBar::instance());
        auto* edit = new QLineEdit(&window);
        window.setCentralWidget(edit);
        // The command is looked up by its object name in the shared menu bar.
        QAction* vCard = MainMenuBar::instance()->findItem(QStringLiteral("MI_ExportTovCard"));
        int requests = 0;
        connect(vCard, &QAction::triggered, [&requests] { ++requests; });
        // The trigger watches the bar, and its update callback sets the command's enabled state
        // from the row's hasData.
        MenuUpdateTrigger trigger(MainMenuBar::instance(), [&] { vCard->setEnabled(hasData); });
        window.show();
        window.activateWindow();
        // The window must be active for its shortcut to be matched.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        edit->setFocus();

        // Enabled by hand: only the update run by the key press can turn it off in time.
        vCard->setEnabled(true);
        const int before = trigger.runs();
        // Ctrl+Shift+V must run the update at least once before the shortcut fires, so with no
        // data the count of triggers stays at 0.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(trigger.runs() > before);
        QCOMPARE(requests, exports);

        const int beforeMenu = trigger.runs();
        // Emitting aboutToShow runs the update exactly once, both for a top menu and for the File
        // > Open recent submenu.
        emit MainMenuBar::instance()->findMenu(QStringLiteral("Menu"))->aboutToShow();
        QCOMPARE(trigger.runs(), beforeMenu + 1);
        emit FileOpenRecent()->aboutToShow();
        QCOMPARE(trigger.runs(), beforeMenu + 2);
        // The shared bar is detached before the window ends.
        window.setMenuBar(nullptr);
    }

    // The update throws and, while running, sends a nested ShortcutOverride. The throw must not
    // escape sendEvent, and the nested event must not start a second update.
    void updateThatThrowsIsAbsorbedAndNeverReentered()
    {
        QWidget widget;
        int depth = 0, deepest = 0;
        MenuUpdateTrigger* self = nullptr;
        // A trigger with no bar still reacts to a ShortcutOverride sent to an unrelated widget.
        MenuUpdateTrigger trigger(nullptr, [&] {
            ++depth;
            deepest = std::max(deepest, depth);
            QKeyEvent inner(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier);
            QCoreApplication::sendEvent(&widget, &inner);
            --depth;
            throw std::runtime_error("update failed");
        });
        self = &trigger;
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &override);
        // The depth reached 1 only, so the nested event did not re-enter the update, and the run
        // count is 1.
        QCOMPARE(deepest, 1);
        QCOMPARE(self->runs(), 1);
    }
};

QTEST_MAIN(TestMenuUpdateTrigger)
#include "tst_menuupdatetrigger.moc"
