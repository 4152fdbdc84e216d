// The page model: queries on the page on show, the reset before a workbook is shown, the
// status text and the field list's filling.
#include "mainwindow/winMain.h"

#include "app/Language.h"
#include "contact/Contact.h"
#include "contact/eNums.h"
#include "import/PendingPage.h"
#include "mainwindow/winMainLB_Data.h"
#include "mainwindow/winMainLB_Headers.h"
#include "platform/base/Exceptions.h"
#include "platform/ui/PagePanel.h"
#include "tabs/CustomTabPanelTabs.h"

#include <QLabel>

cEditableListbox* winMain::getLBData() const
{
    return LB_Data(PagePanel1()->SelectedPanelIndex());
}

ListBox* winMain::getLBHeaders() const
{
    return LB_Headers(PagePanel1()->SelectedPanelIndex());
}

bool winMain::isDataLoaded() const
{
    // No yielding here: this runs while menus are being enabled, where processing events
    // would re-enter menu and shortcut handling.
    const PagePanel* panel = PagePanel1();
    for (qint64 page = 0; page < panel->PageCount(); ++page) {
        // Rows waiting for their page to be shown count without making its controls.
        if (const PendingPage* pending = PendingPage::of(panel->Page(int(page)))) {
            if (pending->rowCount() > 0)
                return true;
        } else if (LB_Data(page)->ListCount() > 0) {
            return true;
        }
    }
    return false;
}

void winMain::resetWindow()
{
    CTP()->clear();
    try {
        LB_Data(0)->reset();
    } catch (const OutOfBoundsException&) {
        // No page 0 grid to reset: the pages are still cut back below.
    } catch (const NilObjectException&) {
    }
    PagePanel* panel = PagePanel1();
    // Page 0 first: cutting the pages away under the one on show would show, and so make the
    // controls of, each page before it on its way out.
    if (panel->PageCount() > 0)
        panel->setSelectedPanelIndex(0);
    panel->setPageCount(1);
}

void winMain::setBottomBarText(const QString& text)
{
    LBL_Bottom()->setText(text);
}

void winMain::resetLBHeaders(qint64 index)
{
    ListBox* list = LB_Headers(index);
    list->DeleteAllRows();
    {
        ListBox::BulkFill fill(*list);
        for (eNums::eFieldName field : Contact::getImportableFieldNames())
            list->AddRow(QStringList {
                eNums::getUserFriendlyFieldName(field), QStringLiteral("0"), QString() });
    }
    list->setAllowRowDragging(true);
    list->setHeadings(Language::kColumnName() + QLatin1Char('\t') + QStringLiteral("Nr.")
        + QLatin1Char('\t') + Language::kInfo());
}
