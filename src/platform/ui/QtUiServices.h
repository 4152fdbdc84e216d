#pragma once

#include "platform/base/UiServices.h"

#include <QObject>
#include <atomic>

// The program's own services: real message boxes, file dialogs and the desktop's URL handler.
class QtUiServices final : public UiServices
{
public:
    QtUiServices();
    ~QtUiServices() override;
    void showMessage(const QString& text, const QString& explanation, MessageIcon icon) override;
    QAbstractButton* runMessageBox(QMessageBox* box) override;
    int runDialog(QDialog* dialog) override;
    QString popupMenu(QMenu* menu, const QPoint& globalPos) override;
    QStringList chooseFilesToOpen(
        const QString& title, const QString& nameFilter, bool multiple) override;
    QString chooseSaveFile(
        const QString& title, const QString& suggestedName, const QString& nameFilter) override;
    QString chooseFolder(const QString& title, const QString& prompt, const QString& acceptCaption,
        const QString& startFolder) override;
    bool openUrl(const QUrl& url) override;
    bool escapePressed() override;
    Qt::KeyboardModifiers keyboardModifiers() override;

private:
    // Qt has no "is this key down" query: an application-wide filter notes Escape presses.
    class EscapeWatcher : public QObject
    {
    public:
        std::atomic<bool> seen { false };
        bool eventFilter(QObject* watched, QEvent* event) override;
    };
    EscapeWatcher mWatcher;
};
