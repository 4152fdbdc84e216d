#include "platform/ui/PagePanel.h"

#include "platform/base/Exceptions.h"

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
    return addWidget(page);
}

void PagePanel::Remove(int index)
{
    QWidget* page = Page(index);
    removeWidget(page);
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
