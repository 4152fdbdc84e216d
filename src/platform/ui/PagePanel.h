#pragma once

#include <QStackedWidget>

// A stack of pages of which one shows at a time. Controls are placed on Page(i); removing a
// page deletes it with everything on it.
class PagePanel : public QStackedWidget
{
    Q_OBJECT

public:
    explicit PagePanel(QWidget* parent = nullptr);
    ~PagePanel() override;

    int PageCount() const { return count(); }
    // Appends empty pages, or removes pages from the end, until there are count pages.
    void setPageCount(int count);
    // Appends an empty page; answers its index.
    int Append();
    // Deletes page i and its controls; out-of-range indices raise OutOfBoundsException.
    void Remove(int index);
    QWidget* Page(int index) const;

    // -1 when there are no pages.
    int SelectedPanelIndex() const { return currentIndex(); }
    void setSelectedPanelIndex(int index);
};
