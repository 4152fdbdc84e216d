#pragma once

#include <QString>

class QWidget;

// The hidden Edit > ScreenShot command's work: the window is placed at (100, 100) with the
// size of 1280 x 800, that screen area is captured and saved on the Desktop as "<n>.png",
// n counting from 101 in every run.
namespace ScreenShot
{

// Answers the path written. A picture never replaces an existing file: a number whose file
// exists is passed over. Raises the nil-object error when no picture or no Desktop folder
// can be had.
QString take(QWidget* window);

// Starts the numbering afresh, as a new run does.
void resetCounterForTesting();

} // namespace ScreenShot
