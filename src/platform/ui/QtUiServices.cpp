#include "QtUiServices.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QKeyEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>

namespace {
QMessageBox::Icon toQt(UiServices::MessageIcon icon)
{
    switch (icon) {
    case UiServices::MessageIcon::Information: return QMessageBox::Information;
    case UiServices::MessageIcon::Warning: return QMessageBox::Warning;
    case UiServices::MessageIcon::Critical: return QMessageBox::Critical;
    case UiServices::MessageIcon::Question: return QMessageBox::Question;
    case UiServices::MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

QtUiServices::QtUiServices()
{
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
    return QObject::eventFilter(watched, event);
}

void QtUiServices::showMessage(const QString& text, const QString& explanation, MessageIcon icon)
{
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
    return box->clickedButton();
}

int QtUiServices::runDialog(QDialog* dialog)
{
    return dialog ? dialog->exec() : 0;
}

QString QtUiServices::popupMenu(QMenu* menu, const QPoint& globalPos)
{
    if (!menu)
        return {};
    QAction* chosen = menu->exec(globalPos);
    return chosen ? chosen->text() : QString();
}

QStringList QtUiServices::chooseFilesToOpen(const QString& title, const QString& nameFilter,
                                            bool multiple)
{
    if (multiple)
        return QFileDialog::getOpenFileNames(QApplication::activeWindow(), title, {}, nameFilter);
    const QString one =
        QFileDialog::getOpenFileName(QApplication::activeWindow(), title, {}, nameFilter);
    return one.isEmpty() ? QStringList() : QStringList{one};
}

QString QtUiServices::chooseSaveFile(const QString& title, const QString& suggestedName,
                                     const QString& nameFilter)
{
    return QFileDialog::getSaveFileName(QApplication::activeWindow(), title, suggestedName,
                                        nameFilter);
}

QString QtUiServices::chooseFolder(const QString& title)
{
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), title);
}

bool QtUiServices::openUrl(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool QtUiServices::escapePressed()
{
    // Let a pending Escape key event reach the application before asking.
    QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers, 1);
    return mWatcher.seen.exchange(false);
}

Qt::KeyboardModifiers QtUiServices::keyboardModifiers()
{
    return QGuiApplication::queryKeyboardModifiers();
}
