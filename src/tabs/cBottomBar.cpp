/*
 * Paints the bar whenever Qt asks. The gradient helper fills it from near-white at the top to
 * light grey, under a darker grey line. Any stored text is then drawn centred in the palette's
 * window text colour.
 */
#include "tabs/cBottomBar.h"

#include "platform/base/Guarded.h"
#include "platform/ui/Graphics.h"
#include "tabs/graphicsStuff.h"

#include <QPainter>

cBottomBar::cBottomBar(QWidget* parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

cBottomBar::~cBottomBar() = default;

void cBottomBar::SetText(const QString& text)
{
    mText = text;
    update();
}

QSize cBottomBar::sizeHint() const
{
    return QSize(1085, 48);
}

void cBottomBar::paintEvent(QPaintEvent*)
{
    guarded("cBottomBar::paintEvent", [this] {
        QPainter painter(this);
        Graphics g(&painter, width(), height());
        graphicsStuff::drawGradientBackgound(
            &g, QColor(0xD0, 0xD0, 0xD0), QColor(0xFA, 0xFA, 0xFA), QColor(0xDF, 0xDF, 0xDF));
        // An empty message draws the background only.
        if (mText.isEmpty())
            return;
        g.setForeColor(palette().windowText().color());
        graphicsStuff::drawStringCentered(&g, mText, -1, -1, -1, false, false);
    });
}
