#pragma once

#include <QWidget>

#include <functional>

class Graphics;
class QFrame;

// Small pieces the settings dialogs share: controls placed at window coordinates, the
// full-width separator line and the canvas that paints through its dialog.
namespace DialogControls
{

// Places a control at window coordinates inside a parent that itself sits in the window, so
// a child of a group box is given where it shows, not where it lies in the box.
void placeInWindow(QWidget* control, QWidget* window, int left, int top, int width, int height);

// A sunken horizontal line that takes no focus.
QFrame* newSeparator(QWidget* parent, const char* name);

// A transparent area without focus whose paint event hands a drawing context to paint; an
// exception there ends that paint, logged under where.
class PaintCanvas : public QWidget
{
public:
    using Paint = std::function<void(Graphics& g)>;

    PaintCanvas(QWidget* parent, Paint paint, const char* where);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Paint mPaint;
    const char* mWhere;
};

} // namespace DialogControls
