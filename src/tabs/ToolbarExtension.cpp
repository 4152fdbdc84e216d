#include "tabs/ToolbarExtension.h"

#include "platform/base/Yield.h"

#include <QAction>
#include <QIcon>
#include <QPixmap>
#include <QToolBar>
#include <QWidgetAction>

namespace ToolbarExtension
{

namespace
{

bool isButton(const QAction* action)
{
    return action && !action->isSeparator() && !qobject_cast<const QWidgetAction*>(action);
}

QIcon iconOf(const PicturePtr& picture)
{
    QIcon icon;
    if (!picture)
        return icon;
    QList<int> done;
    for (int scale : picture->representationScales()) {
        qreal chosen = 1;
        const QImage image = picture->drawableImage(scale, &chosen);
        const int whole = qRound(chosen);
        if (image.isNull() || done.contains(whole))
            continue;
        done.append(whole);
        QPixmap pixmap = QPixmap::fromImage(image);
        pixmap.setDevicePixelRatio(chosen);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

QAction* getButtonForName(QToolBar* toolbar, const QString& name)
{
    if (!toolbar)
        return nullptr;
    // The list is read afresh at every step: a cooperative turn may change the toolbar.
    for (qsizetype i = 0; i <= toolbar->actions().size() - 1; ++i) {
        QAction* action = toolbar->actions().at(i);
        if (isButton(action) && action->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return action;
        yield();
    }
    return nullptr;
}

void SetIcon(QToolBar* toolbar, const QString& name, const PicturePtr& icon)
{
    if (QAction* button = getButtonForName(toolbar, name))
        button->setIcon(iconOf(icon));
}

void SetCaption(QToolBar* toolbar, const QString& name, const QString& caption)
{
    // A tool button shows the action's icon text, which a toolbar may have set apart from the
    // text (Qt would otherwise strip "..." and ampersands from it): both take the caption.
    if (QAction* button = getButtonForName(toolbar, name)) {
        button->setText(caption);
        button->setIconText(caption);
    }
}

void RemoveButton(QToolBar* toolbar, const QString& name)
{
    if (QAction* button = getButtonForName(toolbar, name))
        toolbar->removeAction(button);
}

} // namespace ToolbarExtension
