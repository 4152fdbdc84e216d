#pragma once

#include <QString>

namespace MenuCaption
{

// The caption a menu item or tool button shows for a text constant. Qt takes whatever
// follows a tab in an action's text as its shortcut label, so the trailing tabs that some
// constants carry would show as an empty shortcut column; they are dropped here and the
// constants keep their exact text.
inline QString forAction(QString text)
{
    while (text.endsWith(QLatin1Char('\t')))
        text.chop(1);
    return text;
}

} // namespace MenuCaption
