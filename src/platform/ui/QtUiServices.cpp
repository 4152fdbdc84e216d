/*
 * Implements the user-interface services with real Qt message boxes, dialogs, menus and the
 * desktop URL handler, each parented to the active window. File and folder choices start where
 * DialogFolders says and report the chosen path back to it, so the next dialog starts there. An
 * application-wide event filter, installed in the constructor and removed in the destructor, notes
 * Escape key presses in an atomic flag that escapePressed reads and clears.
 */
#include "QtUiServices.h"

#include "platform/ui/DialogFolders.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>

namespace
{
// None and any value not listed map to no icon.
QMessageBox::Icon toQt(UiServices::MessageIcon icon)
{
    switch (icon) {
    case UiServices::MessageIcon::Information:
        return QMessageBox::Information;
    case UiServices::MessageIcon::Warning:
        return QMessageBox::Warning;
    case UiServices::MessageIcon::Critical:
        return QMessageBox::Critical;
    case UiServices::MessageIcon::Question:
        return QMessageBox::Question;
    case UiServices::MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

QtUiServices::QtUiServices()
{
    // Without an application object there is nothing to filter, and escapePressed then never sees
    // a press.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(&mWatcher);
}

QtUiServices::~QtUiServices()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(&mWatcher);
}

bool QtUiServices::EscapeWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        seen = true;
    // The event is only noted, never eaten: the base filter returns false, so Escape still reaches
    // its target.
    return QObject::eventFilter(watched, event);
}

void QtUiServices::showMessage(const QString& text, const QString& explanation, MessageIcon icon)
{
    // The title is the application's display name.
    QMessageBox box(toQt(icon), QGuiApplication::applicationDisplayName(), text, QMessageBox::Ok,
        QApplication::activeWindow());
    if (!explanation.isEmpty())
        box.setInformativeText(explanation);
    box.exec();
}

QAbstractButton* QtUiServices::runMessageBox(QMessageBox* box)
{
    if (!box)
        return nullptr;
    box->exec();
    // Null when the box was closed without a button.
    return box->clickedButton();
}

int QtUiServices::runDialog(QDialog* dialog)
{
    // A null dialog counts as rejected.
    return dialog ? dialog->exec() : 0;
}

QString QtUiServices::popupMenu(QMenu* menu, const QPoint& globalPos)
{
    if (!menu)
        return {};
    QAction* chosen = menu->exec(globalPos);
    // The answer is the chosen action's text; dismissing the menu gives an empty string.
    return chosen ? chosen->text() : QString();
}

QStringList QtUiServices::chooseFilesToOpen(
    const QString& title, const QString& nameFilter, bool multiple)
{
    const QString start = DialogFolders::startFolder();
    QStringList chosen;
    if (multiple) {
        chosen
            = QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, start, nameFilter);
    } else {
        const QString one
            = QFileDialog::getOpenFileName(QApplication::activeWindow(), title, start, nameFilter);
        if (!one.isEmpty())
            chosen << one;
    }
    // The first file's place stands for the whole choice.
    if (!chosen.isEmpty())
        DialogFolders::rememberChoice(chosen.first(), false);
    return chosen;
}

QString QtUiServices::chooseSaveFile(
    const QString& title, const QString& suggestedName, const QString& nameFilter)
{
    const QString proposed = QDir(DialogFolders::startFolder()).filePath(suggestedName);
    const QString chosen
        = QFileDialog::getSaveFileName(QApplication::activeWindow(), title, proposed, nameFilter);
    // The answer, empty when the dialog was cancelled, is passed on to DialogFolders as it is.
    DialogFolders::rememberChoice(chosen, false);
    return chosen;
}

QString QtUiServices::chooseFolder(const QString& title, const QString& prompt,
    const QString& acceptCaption, const QString& startFolder)
{
    QFileDialog dialog(QApplication::activeWindow(), title,
        startFolder.isEmpty() ? DialogFolders::startFolder() : startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!acceptCaption.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, acceptCaption);
    if (!prompt.isEmpty()) {
        // A desktop's own folder dialog has no room for a question; Qt's own has, under its
        // list.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        // The prompt goes in a new row below the existing rows, spanning every column; without a
        // grid layout it is not shown.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* question = new QLabel(prompt, &dialog);
            question->setObjectName(QStringLiteral("prompt"));
            question->setWordWrap(true);
            grid->addWidget(question, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().first();
    DialogFolders::rememberChoice(chosen, true);
    return chosen;
}

bool QtUiServices::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool QtUiServices::escapePressed()
{
    // Let a pending Escape key event reach the application before asking.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers, 1);
    // Reading and clearing in one step answers each press once.
    return mWatcher.seen.exchange(false);
}

Qt::KeyboardModifiers QtUiServices::keyboardModifiers()
{
    // Asks for the keys held now rather than the state of the last event.
    return QGuiApplication::queryKeyboardModifiers();
}
