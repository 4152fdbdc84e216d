#pragma once

#include "platform/ui/Picture.h"

#include <QString>

class QAction;
class QToolBar;

// Tool buttons addressed by name (the action's objectName, letter case ignored) instead of by
// position. A button is an action that is neither a separator nor a widget action; other items
// of the same name are passed over. Only the first matching button counts; a name that no
// button has changes nothing.
namespace ToolbarExtension
{

// Every resolution of the picture becomes part of the button's icon; null clears the icon.
void SetIcon(QToolBar* toolbar, const QString& name, const PicturePtr& icon);
void SetCaption(QToolBar* toolbar, const QString& name, const QString& caption);
// Takes the button off the toolbar; the action itself stays with its owner.
void RemoveButton(QToolBar* toolbar, const QString& name);
// The button, or null.
QAction* getButtonForName(QToolBar* toolbar, const QString& name);

} // namespace ToolbarExtension
