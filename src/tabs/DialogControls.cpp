/*
 * Places controls at window coordinates, builds the shared separator line, and runs a canvas's
 * paint callback inside guarded so a thrown error ends only that paint.
 */
#include "tabs/DialogControls.h"

#include "platform/base/Guarded.h"
#include "platform/ui/Graphics.h"

#include <QFrame>
#include <QPainter>

namespace DialogControls
{

void placeInWindow(QWidget* control, QWidget* window, int left, int top, int width, int height)
{
    // The origin is the parent's top-left in window coordinates, and subtracting it turns window
    // coordinates into the parent's own; for example, a parent at (20, 40) given left 30, top 50
    // puts the control at (10, 10).
    const QPoint origin = control->parentWidget() == window
        ? QPoint(0, 0)
        : control->parentWidget()->mapTo(window, QPoint(0, 0));
    control->setGeometry(left - origin.x(), top - origin.y(), width, height);
}

QFrame* newSeparator(QWidget* parent, const char* name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setFocusPolicy(Qt::NoFocus);
    return line;
}

PaintCanvas::PaintCanvas(QWidget* parent, Paint paint, const char* where)
    : QWidget(parent)
    , mPaint(std::move(paint))
    , mWhere(where)
{
    setFocusPolicy(Qt::NoFocus);
    // Whatever the callback leaves undrawn shows the dialog behind the canvas.
    setAttribute(Qt::WA_TranslucentBackground);
}

void PaintCanvas::paintEvent(QPaintEvent*)
{
    guarded(mWhere, [this] {
        if (!mPaint)
            return;
        QPainter painter(this);
        // The drawing context takes the canvas's size at this paint.
        Graphics g(&painter, width(), height());
        mPaint(g);
    });
}

} // namespace DialogControls
