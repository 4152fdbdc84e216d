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
#include <QRegularExpression>

namespace
{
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

// "vCard (*.vcf *.vcard)" gives "vcf": the first pattern of the first filter.
QString defaultSuffixOf(const QString& nameFilter)
{
    static const QRegularExpression pattern(QStringLiteral(R"(\*\.([A-Za-z0-9]+))"));
    const QRegularExpressionMatch match = pattern.match(nameFilter);
    return match.hasMatch() ? match.captured(1) : QString();
}
} // namespace

QtUiServices::QtUiServices() = default;

QtUiServices::~QtUiServices() = default;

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
    if (!chosen.isEmpty())
        DialogFolders::rememberChoice(chosen.first(), false);
    return chosen;
}

QString QtUiServices::chooseSaveFile(
    const QString& title, const QString& suggestedName, const QString& nameFilter)
{
    const QString proposed = QDir(DialogFolders::startFolder()).filePath(suggestedName);
    QFileDialog dialog(QApplication::activeWindow(), title, proposed, nameFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A name typed without a suffix gets the filter's, and the question before replacing a file
    // is asked about that full name. Qt's own dialog does both in that order; a desktop's
    // dialog may ask about the typed name only.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix(defaultSuffixOf(nameFilter));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().first();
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
    // Presses arrive while the asking loop yields; asking itself stays cheap enough per row.
    return mWatcher.take();
}

void QtUiServices::forgetEscape()
{
    mWatcher.forget();
}

Qt::KeyboardModifiers QtUiServices::keyboardModifiers()
{
    return QGuiApplication::queryKeyboardModifiers();
}
