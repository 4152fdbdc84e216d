#pragma once

#include "import/UndoableAction.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class cEditableListbox;
class QObject;
class QWidget;

// What a search window needs of the main window. The window lies above this library, so it
// implements this interface (winMainSearchHost() in mainwindow). A search window keeps no
// grid: it asks for the one on show at every event, since the user may switch sheets while
// the search window stays open.
class SearchWindowHost
{
public:
    virtual ~SearchWindowHost() = default;

    // The grid of the selected page, nullptr when there is none.
    virtual cEditableListbox* getLBData() = 0;
    // Calls changed whenever another page comes on show, for as long as context lives.
    virtual void watchPageOnShow(QObject* context, std::function<void()> changed) = 0;
    // The undo list, oldest entry first; a replace run appends its action at the end.
    virtual std::vector<std::unique_ptr<UndoableAction>>& UndoableActions() = 0;
    // Shows a message as the status text (and as a desktop notification where one can be shown).
    virtual void notifyUser(const QString& message) = 0;
    // The window a search window floats over and is placed on; it closes with it. Null: none.
    virtual QWidget* searchWindowOwner() = 0;
    // The main window's Undo and Redo, as its Edit menu runs them.
    virtual void runEditUndo() = 0;
    virtual void runEditRedo() = 0;
};
