/*
 * Implements the hyperlink label. open records the colour to return to, and ShowClickable switches
 * between the link look and the normal look. The pointer handlers drive that switch, so a release
 * opens the caption only while the link look is on. Every event handler runs its work inside
 * guarded under its own name.
 */
#include "tabs/LinkingStaticText.h"

#include "platform/base/Guarded.h"
#include "platform/base/UiServices.h"

#include <QMouseEvent>
#include <QUrl>

LinkingStaticText::LinkingStaticText(QWidget* parent)
    : QLabel(parent)
{
    // The caption is an address, shown and opened as written, never read as markup.
    setTextFormat(Qt::PlainText);
}

LinkingStaticText::LinkingStaticText(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

LinkingStaticText::~LinkingStaticText() = default;

void LinkingStaticText::open()
{
    mOpened = true;
    // Until open runs, mColorOrig keeps its black default, so the normal look shows black text.
    mColorOrig = TextColor();
    if (Open)
        Open();
}

void LinkingStaticText::ShowClickable(bool clickable)
{
    if (clickable) {
        setUnderline(true);
        setTextColor(QColor(0, 0, 0xFF));
    } else {
        setUnderline(false);
        setTextColor(mColorOrig);
    }
}

QColor LinkingStaticText::TextColor() const
{
    // The colour of the label's foreground role in its palette.
    return palette().color(foregroundRole());
}

void LinkingStaticText::setTextColor(const QColor& color)
{
    QPalette p = palette();
    p.setColor(foregroundRole(), color);
    // The palette, like the font below, is changed on a copy and set back, so only this role
    // changes and the rest stays.
    setPalette(p);
}

bool LinkingStaticText::Underline() const
{
    return font().underline();
}

void LinkingStaticText::setUnderline(bool underline)
{
    QFont f = font();
    f.setUnderline(underline);
    setFont(f);
}

void LinkingStaticText::showEvent(QShowEvent* event)
{
    guarded("LinkingStaticText::showEvent", [&] {
        QLabel::showEvent(event);
        // The first show opens the label only when open has not already run.
        if (!mOpened)
            open();
    });
}

void LinkingStaticText::enterEvent(QEnterEvent*)
{
    guarded("LinkingStaticText::enterEvent", [this] { ShowClickable(true); });
}

void LinkingStaticText::leaveEvent(QEvent*)
{
    guarded("LinkingStaticText::leaveEvent", [this] { ShowClickable(false); });
}

void LinkingStaticText::mousePressEvent(QMouseEvent* event)
{
    // Accepted, so this label receives the drags and the release of the press.
    event->accept();
    guarded("LinkingStaticText::mousePressEvent", [this] { ShowClickable(true); });
}

void LinkingStaticText::mouseMoveEvent(QMouseEvent* event)
{
    event->accept();
    guarded("LinkingStaticText::mouseMoveEvent", [&] {
        // Hovering while mouse tracking is on moves with no button held, and that must not change
        // the look.
        if (event->buttons() == Qt::NoButton)
            return; // hovering with mouse tracking on: enter and leave decide the look
        const QPoint p = event->position().toPoint();
        // The edges count as inside, so a pointer at x equal to width() still keeps the link look.
        const bool inside = p.x() >= 0 && p.x() <= width() && p.y() >= 0 && p.y() <= height();
        // The look changes only when the inside state and the current underline disagree.
        if (Underline() && !inside)
            ShowClickable(false);
        else if (!Underline() && inside)
            ShowClickable(true);
    });
}

void LinkingStaticText::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    guarded("LinkingStaticText::mouseReleaseEvent", [this] {
        // The look that the last drag left decides, not the release position.
        if (!Underline())
            return;
        // The caption goes to QUrl exactly as written.
        UiServices::instance().openUrl(QUrl(text()));
        ShowClickable(false);
    });
}
