#pragma once

#include <QStringList>

class App;

// Late start-up, shared by main() and the start-up tests: the process stops taking the
// file-size signal for its end, the application object learns how to reach the main window,
// the window opens, the application starts, and the files handed over on the command line are
// opened in order. Every step's exception is absorbed so that one failing document does not
// stop the others.
namespace Startup
{
void begin(App& app, const QStringList& files);
}
