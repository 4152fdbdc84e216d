#pragma once

#include "platform/base/UiServices.h"
#include "platform/ui/EscapeWatcher.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>

// Services for tests and benchmarks: every call is recorded, every question answered from a
// script. An unscripted question is answered as cancelled.
class ScriptedUiServices final : public UiServices
{
public:
    struct Call {
        QString kind; // "message", "messageBox", "dialog", "menu", "open", "save", "folder", "url"
        QString text; // the message, title or URL
        // explanation, suggested name and filter, menu entries, or a folder dialog's prompt,
        // button caption and start folder; parts joined by "|"
        QString detail;
    };

    // Answers, consumed front first.
    std::deque<QStringList> openAnswers; // chooseFilesToOpen
    std::deque<QString> saveAnswers; // chooseSaveFile
    std::deque<QString> folderAnswers; // chooseFolder
    std::deque<QString> buttonAnswers; // runMessageBox: text (or objectName) of the button
    std::deque<QString> menuAnswers; // popupMenu: text of the action to choose
    // runDialog: called with the dialog while it would be shown; answers exec's result.
    std::deque<std::function<int(QDialog*)>> dialogAnswers;
    // Escape held for the whole run: every ask answers true.
    bool escape = false;
    // Escape goes down at this ask (1 = the first) and is answered once; 0 never. Real key
    // presses delivered to the application count as well, as with the program's services.
    int escapeAtAsk = 0;
    int escapeAsks = 0;
    // Called at every ask with its number, before it is answered: a test acts there while a
    // long loop runs (a second command, closing the window).
    std::function<void(int ask)> whenAsked;
    // Called with a popup menu while it would be open, before it is answered: a test looks at
    // what the window shows meanwhile.
    std::function<void(QMenu* menu)> whenMenuOpen;
    // Called with a message while it would be shown: a test looks at what is there meanwhile.
    std::function<void(const QString& text)> whenTold;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool urlResult = true;

    QList<Call> calls;

    QStringList messages() const; // texts of showMessage calls, in order
    int count(const QString& kind) const;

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
    void forgetEscape() override { mWatcher.forget(); }
    Qt::KeyboardModifiers keyboardModifiers() override { return modifiers; }

private:
    EscapeWatcher mWatcher;
};

// Installs a scripted instance for the current scope and gives access to it.
class ScopedScriptedUi
{
public:
    ScopedScriptedUi();
    ScriptedUiServices& operator*() { return *mServices; }
    ScriptedUiServices* operator->() { return mServices; }

private:
    ScriptedUiServices* mServices;
    ScopedUiServices mScope;
};
