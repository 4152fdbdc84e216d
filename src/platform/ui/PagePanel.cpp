#include "platform/ui/PagePanel.h"

#include "platform/base/Exceptions.h"

#include <QStackedLayout>

PagePanel::PagePanel(QWidget* parent)
    : QStackedWidget(parent)
{
}

PagePanel::~PagePanel() = default;

void PagePanel::setPageCount(int count)
{
    count = std::max(0, count);
    while (PageCount() < count)
        Append();
    while (PageCount() > count)
        Remove(PageCount() - 1);
}

int PagePanel::Append()
{
    auto* page = new QWidget;
    // A page leaving would tell the panel, whose layout then looks for it among all pages,
    // once per page: quadratic for a workbook of thousands of sheets. Remove takes the page
    // out of the layout itself.
    page->setAttribute(Qt::WA_NoChildEventsForParent);
    return addWidget(page);
}

void PagePanel::Remove(int index)
{
    QWidget* page = Page(index);
    // By its place: removing a page by its widget searches the pages from the first, and
    // cutting thousands of pages away from the end became quadratic.
    delete static_cast<QStackedLayout*>(layout())->takeAt(index);
    // Deleted now rather than later, so nothing on the page outlives the call.
    delete page;
}

QWidget* PagePanel::Page(int index) const
{
    if (index < 0 || index >= count())
        throw OutOfBoundsException(
            QStringLiteral("Page %1 is outside the panel (%2 pages)").arg(index).arg(count()));
    return widget(index);
}

void PagePanel::setSelectedPanelIndex(int index)
{
    Page(index);
    setCurrentIndex(index);
}
