/*
 * Stands in for the user-interface services in tests: every call is appended to calls as a kind, a
 * text and a detail, and every question takes the front answer from its queue. An empty queue
 * yields a default value, which callers take as cancelled. Callbacks let a test act while a
 * message, menu or Escape question would be pending. ScopedScriptedUi creates an instance and
 * installs it for its lifetime while keeping a pointer for the test.
 */
#include "ScriptedUiServices.h"

#include "platform/ui/DialogFolders.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>

namespace
{
template <typename T> T takeFront(std::deque<T>& queue)
{
    // An empty string, list or function here is how an unscripted question reads as cancelled.
    if (queue.empty())
        return T();
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
} // namespace

QStringList ScriptedUiServices::messages() const
{
    QStringList result;
    for (const Call& call : calls)
        if (call.kind == QLatin1String("message"))
            result << call.text;
    return result;
}

int ScriptedUiServices::count(const QString& kind) const
{
    int n = 0;
    for (const Call& call : calls)
        n += call.kind == kind;
    return n;
}

void ScriptedUiServices::showMessage(const QString& text, const QString& explanation, MessageIcon)
{
    calls.append({ QStringLiteral("message"), text, explanation });
    if (whenTold)
        whenTold(text);
}

QAbstractButton* ScriptedUiServices::runMessageBox(QMessageBox* box)
{
    calls.append({ QStringLiteral("messageBox"), box ? box->text() : QString(),
        box ? box->informativeText() : QString() });
    // Consumed even when the box is null, so the queue stays in step with the calls.
    const QString wanted = takeFront(buttonAnswers);
    if (!box || wanted.isEmpty())
        return nullptr;
    // The first button whose text or object name matches wins; no match answers as if the box was
    // closed.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == wanted || button->objectName() == wanted)
            return button;
    return nullptr;
}

int ScriptedUiServices::runDialog(QDialog* dialog)
{
    calls.append({ QStringLiteral("dialog"), dialog ? dialog->windowTitle() : QString(),
        dialog ? dialog->objectName() : QString() });
    auto answer = takeFront(dialogAnswers);
    // An empty function answers 0, as a rejected dialog.
    return answer ? answer(dialog) : 0;
}

QString ScriptedUiServices::popupMenu(QMenu* menu, const QPoint&)
{
    QStringList entries;
    if (menu)
        for (QAction* action : menu->actions())
            entries << action->text();
    calls.append({ QStringLiteral("menu"), menu ? menu->title() : QString(),
        entries.join(QLatin1Char('|')) });
    // Called after the call is recorded and before an answer is taken.
    if (whenMenuOpen)
        whenMenuOpen(menu);
    return takeFront(menuAnswers);
}

QStringList ScriptedUiServices::chooseFilesToOpen(
    const QString& title, const QString& nameFilter, bool)
{
    calls.append({ QStringLiteral("open"), title, nameFilter });
    const QStringList chosen = takeFront(openAnswers);
    // As the program's own dialogs do, the next one starts where this choice was made.
    if (!chosen.isEmpty())
        DialogFolders::rememberChoice(chosen.first(), false);
    return chosen;
}

QString ScriptedUiServices::chooseSaveFile(
    const QString& title, const QString& suggestedName, const QString& nameFilter)
{
    calls.append({ QStringLiteral("save"), title, suggestedName + QLatin1Char('|') + nameFilter });
    const QString chosen = takeFront(saveAnswers);
    DialogFolders::rememberChoice(chosen, false);
    return chosen;
}

QString ScriptedUiServices::chooseFolder(const QString& title, const QString& prompt,
    const QString& acceptCaption, const QString& startFolder)
{
    calls.append({ QStringLiteral("folder"), title,
        QStringList { prompt, acceptCaption, startFolder }.join(QLatin1Char('|')) });
    const QString chosen = takeFront(folderAnswers);
    DialogFolders::rememberChoice(chosen, true);
    return chosen;
}

bool ScriptedUiServices::openUrl(const QUrl& url)
{
    calls.append({ QStringLiteral("url"), url.toString(), QString() });
    return urlResult;
}

bool ScriptedUiServices::escapePressed()
{
    // With escapeAtAsk 3, asks 1 and 2 answer false, ask 3 true, and ask 4 false again unless
    // escape is set.
    const bool scripted = ++escapeAsks == escapeAtAsk;
    if (whenAsked)
        whenAsked(escapeAsks);
    // The watcher is asked first, so it is consulted at every call even when the script already
    // answers yes.
    return mWatcher.take() || scripted || escape;
}

// mServices is declared before mScope and so set first; mScope then owns the instance and the raw
// pointer only gives access to it.
ScopedScriptedUi::ScopedScriptedUi()
    : mServices(new ScriptedUiServices)
    , mScope(std::unique_ptr<UiServices>(mServices))
{
}
