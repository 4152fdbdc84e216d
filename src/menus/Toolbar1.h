#pragma once

#include <QPointer>
#include <QToolBar>

class QAction;

// The main window's toolbar: open, configuration, custom field, search and preview on the
// left, then a flexible space and the three exports at the right end. Every item is a
// QAction named as its member; its "style" property holds the item's kind (0 push button,
// 1 separator, 3 drop-down button, 4 button with a separate menu arrow, 6 flexible space).
// The window binds its commands to the items by name; the bar itself handles nothing.
class Toolbar1 : public QToolBar
{
    Q_OBJECT

public:
    explicit Toolbar1(QWidget* parent = nullptr);
    ~Toolbar1() override;

    enum Style { PushButton = 0, Separator = 1, DropDown = 3, SplitButton = 4, FlexibleSpace = 6 };

    // Sets an item's style code and the matching look of its button.
    void setItemStyle(QAction* item, int style);
    static int itemStyle(const QAction* item);

    QPointer<QAction> TI_open;
    QPointer<QAction> TI_ImportConfig;
    QPointer<QAction> TI_addField;
    QPointer<QAction> TI_SearchAndReplace;
    QPointer<QAction> TI_Preview;
    QPointer<QAction> TI_Separator1;
    QPointer<QAction> ToolItem4;
    QPointer<QAction> TI_ExportTovCard;
    QPointer<QAction> TI_Separator3;
    QPointer<QAction> TI_ExportToOutlook;
    QPointer<QAction> TI_Separator5;
    QPointer<QAction> TI_ExportToExcel;
    QPointer<QAction> TI_Separator4;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAction* appendButton(const QString& name, const QString& caption, bool enabled, int style);
    QAction* appendSeparator(const QString& name);
    QAction* appendFlexibleSpace(const QString& name);
};
