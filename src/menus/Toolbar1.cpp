/*
 * Builds the main toolbar item by item in the constructor. Buttons, separators and one expanding
 * spacer are appended in display order, each an action owned by the bar, named for lookup and
 * tagged with its kind under the "style" property. Each button gets its icon through
 * ToolbarExtension::SetIcon after it is added. The bar filters events on each button widget to
 * swallow tooltips.
 */
#include "menus/Toolbar1.h"

#include "app/Language.h"
#include "menus/MenuCaption.h"
#include "tabs/Icons.h"
#include "tabs/ToolbarExtension.h"

#include <QAction>
#include <QEvent>
#include <QToolButton>
#include <QWidgetAction>

namespace
{
const char* const kStyleProperty = "style";
const QString kUntitled = QStringLiteral("Untitled");
} // namespace

Toolbar1::Toolbar1(QWidget* parent)
    : QToolBar(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(32, 32));

    // The third argument is the starting enabled state: search and preview start disabled, every
    // other button enabled.
    TI_open = appendButton(QStringLiteral("TI_open"), Language::kOpen(), true, PushButton);
    ToolbarExtension::SetIcon(this, QStringLiteral("TI_open"), pic_excel32());
    TI_ImportConfig = appendButton(
        QStringLiteral("TI_ImportConfig"), Language::kImportConfig(), true, DropDown);
    ToolbarExtension::SetIcon(this, QStringLiteral("TI_ImportConfig"), pic_Importconfig());
    TI_addField = appendButton(
        QStringLiteral("TI_addField"), Language::kAddCustomField(), true, PushButton);
    ToolbarExtension::SetIcon(this, QStringLiteral("TI_addField"), pic_addField());
    TI_SearchAndReplace = appendButton(
        QStringLiteral("TI_SearchAndReplace"), Language::kSearchAndReplace(), false, PushButton);
    ToolbarExtension::SetIcon(this, QStringLiteral("TI_SearchAndReplace"), pic_search32());
    TI_Preview
        = appendButton(QStringLiteral("TI_Preview"), Language::kPreview(), false, PushButton);
    ToolbarExtension::SetIcon(this, QStringLiteral("TI_Preview"), pic_preview32());
    TI_Separator1 = appendSeparator(QStringLiteral("TI_Separator1"));
    // A widget action rather than a separator: its expanding widget takes the bar's spare width.
    ToolItem4 = appendFlexibleSpace(QStringLiteral("ToolItem4"));
    TI_ExportTovCard = appendButton(
        QStringLiteral("TI_ExportTovCard"), Language::kExportToVCard(), true, PushButton);
    ToolbarExtension::SetIcon(this, QStringLiteral("TI_ExportTovCard"), pic_vCard32());
    TI_Separator3 = appendSeparator(QStringLiteral("TI_Separator3"));
    TI_ExportToOutlook = appendButton(
        QStringLiteral("TI_ExportToOutlook"), Language::kExportToOutlook(), true, PushButton);
    ToolbarExtension::SetIcon(this, QStringLiteral("TI_ExportToOutlook"), pic_outlook32());
    TI_Separator5 = appendSeparator(QStringLiteral("TI_Separator5"));
    TI_ExportToExcel = appendButton(
        QStringLiteral("TI_ExportToExcel"), Language::kExportToExcel(), true, PushButton);
    ToolbarExtension::SetIcon(this, QStringLiteral("TI_ExportToExcel"), pic_export32());
    TI_Separator4 = appendSeparator(QStringLiteral("TI_Separator4"));
}

Toolbar1::~Toolbar1() = default;

QAction* Toolbar1::appendButton(
    const QString& name, const QString& caption, bool enabled, int style)
{
    auto* item = new QAction(MenuCaption::forAction(caption), this);
    item->setObjectName(name);
    // Qt derives the button text by dropping "..." and ampersands; the bar shows the caption.
    item->setIconText(MenuCaption::forAction(caption));
    item->setEnabled(enabled);
    addAction(item);
    // Applied after addAction because only then does the bar own a button widget for the item;
    // before that, widgetForAction answers null.
    setItemStyle(item, style);
    // The filter goes on each button, not on the bar, because the ToolTip event is sent to the
    // widget under the mouse.
    if (QWidget* button = widgetForAction(item))
        button->installEventFilter(this);
    return item;
}

QAction* Toolbar1::appendSeparator(const QString& name)
{
    auto* item = new QAction(kUntitled, this);
    item->setObjectName(name);
    item->setSeparator(true);
    // Set directly rather than through setItemStyle: a separator has no QToolButton whose popup
    // mode could change.
    item->setProperty(kStyleProperty, Separator);
    addAction(item);
    return item;
}

QAction* Toolbar1::appendFlexibleSpace(const QString& name)
{
    auto* space = new QWidget(this);
    space->setObjectName(name + QStringLiteral("Space"));
    // Expanding horizontally, it absorbs whatever width is left, so the items after it sit at the
    // right end.
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* item = new QWidgetAction(this);
    item->setObjectName(name);
    item->setText(kUntitled);
    item->setDefaultWidget(space);
    item->setProperty(kStyleProperty, FlexibleSpace);
    addAction(item);
    return item;
}

void Toolbar1::setItemStyle(QAction* item, int style)
{
    if (!item)
        return;
    item->setProperty(kStyleProperty, style);
    // For separators and the spacer the cast fails, and only the property is stored. Example:
    // DropDown gives InstantPopup, where a press opens the menu at once; SplitButton gives a
    // separate arrow; every other code, push button included, falls back to DelayedPopup.
    if (auto* button = qobject_cast<QToolButton*>(widgetForAction(item))) {
        if (style == DropDown)
            button->setPopupMode(QToolButton::InstantPopup);
        else if (style == SplitButton)
            button->setPopupMode(QToolButton::MenuButtonPopup);
        else
            button->setPopupMode(QToolButton::DelayedPopup);
    }
}

int Toolbar1::itemStyle(const QAction* item)
{
    // -1 for a null item. An action without the property converts its invalid QVariant to 0, the
    // push-button code.
    return item ? item->property(kStyleProperty).toInt() : -1;
}

bool Toolbar1::eventFilter(QObject* watched, QEvent* event)
{
    // The items carry no tooltips; Qt would otherwise show the caption as one.
    if (event->type() == QEvent::ToolTip)
        return true;
    // Other events on the buttons pass on to the toolbar's normal handling.
    return QToolBar::eventFilter(watched, event);
}
