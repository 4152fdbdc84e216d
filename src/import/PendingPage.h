#pragma once

#include "import/ImportRoad.h"

#include <QObject>

class QWidget;

// The rows of a sheet waiting on a page that has not been shown yet. A workbook of thousands of
// sheets would otherwise make a grid and a field list for every page while it opens; the window
// makes a page's controls when the page is first shown or asked for, and this hands them the
// sheet's rows (ImportRoad::showPendingPage). It goes with its page: a page removed unseen takes
// its rows with it.
class PendingPage : public QObject
{
    Q_OBJECT

public:
    PendingPage(QWidget* page, ImportRoad::SheetRows rows);
    ~PendingPage() override;

    // The rows waiting on page; nullptr when none wait there.
    static PendingPage* of(const QWidget* page);

    qint64 rowCount() const { return qint64(mRows.rows.size()); }
    // The rows, taken once; the object goes after.
    ImportRoad::SheetRows take() { return std::move(mRows); }

private:
    ImportRoad::SheetRows mRows;
};
