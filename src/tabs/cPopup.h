#pragma once

#include <QComboBox>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

// A popup menu whose change event code can keep quiet while it selects a row: a change made by
// the user must trigger work (re-reading a CSV file in another encoding), the same change made
// by code must not. Row tags are the items' user data.
//
// Rows added to an empty popup leave it without a selection (QComboBox would otherwise select
// row 0 by itself, and the main window guesses an encoding only while none is selected).
class cPopup : public QComboBox
{
    Q_OBJECT

public:
    explicit cPopup(QWidget* parent = nullptr);
    ~cPopup() override;

    // While true, a change of the selected row does not raise evChange.
    bool mChangeHandlerIsSuppressed = false;
    // The selected row as it stood after the last change, suppressed or not.
    qint64 mOldLine = 0;

    // Raised only when set: the selection changed and the change was not suppressed ...
    std::function<void()> evChange;
    // ... and once, when the window that holds the popup closes.
    std::function<void()> evClose;

    // Selects row (-1: none) without raising evChange; suppression is off afterwards.
    // A row outside the list raises OutOfBoundsException and changes nothing.
    void SetLine(qint64 row);
    // The first row at or after startRow whose text equals text, ignoring case; -1 if none.
    // A negative start raises OutOfBoundsException.
    qint64 FindText(const QString& text, qint64 startRow) const;
    // Replaces every row: one per delimiter-separated field of rowTexts, tagged with the
    // matching comma-separated field of tags (missing tags are empty texts). Selects nothing.
    void InitWithStrings(const QString& rowTexts, const QString& tags, const QString& delimiter);
    void ActivateChangeHandler();
    void SuppressChangeHandler();
    bool IsChangeHandlerSuppressed() const;
    // A cPopup never gets a separator row.
    void AddSeparator();
    void InsertSeparator(qint64 row);

    // The list operations under the names the program's windows use.
    void AddRow(const QString& text) { addItem(text); }
    void RowTag(qint64 row, const QVariant& tag);
    QVariant rowtag(qint64 row) const;
    qint64 ListIndex() const { return currentIndex(); }
    void setListIndex(qint64 row) { setCurrentIndex(static_cast<int>(row)); }
    qint64 ListCount() const { return count(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onChange(int index);
    void watchWindow();

    QPointer<QWidget> mWatchedWindow;
    bool mCloseRaised = false;
};
