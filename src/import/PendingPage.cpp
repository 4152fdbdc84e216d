/*
 * Parents the waiting rows to their page, found later among its direct children and destroyed with
 * it.
 */
#include "import/PendingPage.h"

#include <QWidget>

PendingPage::PendingPage(QWidget* page, ImportRoad::SheetRows rows)
    : QObject(page)
    , mRows(std::move(rows))
{
}

PendingPage::~PendingPage() = default;

PendingPage* PendingPage::of(const QWidget* page)
{
    return page ? page->findChild<PendingPage*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}
