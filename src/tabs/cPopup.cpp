#include "tabs/cPopup.h"

#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/base/Yield.h"

#include <QEvent>

cPopup::cPopup(QWidget* parent)
    : QComboBox(parent)
{
    // Any placeholder stops QComboBox from selecting the first row that arrives; a blank one
    // shows nothing while no row is selected.
    setPlaceholderText(QStringLiteral(" "));
    connect(this, &QComboBox::currentIndexChanged, this,
        [this](int index) { guarded("cPopup change", [&] { onChange(index); }); });
    watchWindow();
}

cPopup::~cPopup() = default;

void cPopup::onChange(int)
{
    // mOldLine is stored even when the owner's handler throws; a handler that put the selection
    // back leaves the row it put back.
    struct StoreOldLine {
        cPopup* popup;
        ~StoreOldLine() { popup->mOldLine = popup->currentIndex(); }
    } store { this };
    if (!IsChangeHandlerSuppressed() && evChange)
        evChange();
}

void cPopup::SetLine(qint64 row)
{
    if (row < -1 || row >= count())
        throw OutOfBoundsException(
            QStringLiteral("Row %1 is outside the popup's %2 rows").arg(row).arg(count()));
    SuppressChangeHandler();
    struct Reactivate {
        cPopup* popup;
        ~Reactivate() { popup->ActivateChangeHandler(); }
    } reactivate { this };
    setCurrentIndex(static_cast<int>(row));
}

qint64 cPopup::FindText(const QString& text, qint64 startRow) const
{
    if (startRow < 0)
        throw OutOfBoundsException(QStringLiteral("Negative start row %1").arg(startRow));
    for (qint64 i = startRow; i <= count() - 1; ++i) {
        if (itemText(static_cast<int>(i)).compare(text, Qt::CaseInsensitive) == 0)
            return i;
        yield();
    }
    return -1;
}

void cPopup::InitWithStrings(const QString& rowTexts, const QString& tags, const QString& delimiter)
{
    clear();
    if (rowTexts.isEmpty())
        return;
    // An empty delimiter would split between every character: the whole text is one row then.
    const QStringList rows = delimiter.isEmpty()
        ? QStringList { rowTexts }
        : rowTexts.split(delimiter, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    const QStringList tagFields = tags.split(QLatin1Char(','), Qt::KeepEmptyParts);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        addItem(rows.at(i));
        setItemData(count() - 1, i < tagFields.size() ? tagFields.at(i) : QString());
        yield();
    }
}

void cPopup::ActivateChangeHandler()
{
    mChangeHandlerIsSuppressed = false;
}

void cPopup::SuppressChangeHandler()
{
    mChangeHandlerIsSuppressed = true;
}

bool cPopup::IsChangeHandlerSuppressed() const
{
    return mChangeHandlerIsSuppressed;
}

void cPopup::AddSeparator() { }

void cPopup::InsertSeparator(qint64) { }

void cPopup::RowTag(qint64 row, const QVariant& tag)
{
    setItemData(static_cast<int>(row), tag);
}

QVariant cPopup::rowtag(qint64 row) const
{
    return itemData(static_cast<int>(row));
}

bool cPopup::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        guarded("cPopup::event", [this] { watchWindow(); });
    return QComboBox::event(event);
}

// The popup learns that its window closes by watching that window's close event.
void cPopup::watchWindow()
{
    QWidget* holder = window();
    if (holder == mWatchedWindow)
        return;
    if (mWatchedWindow)
        mWatchedWindow->removeEventFilter(this);
    mWatchedWindow = holder;
    if (holder)
        holder->installEventFilter(this);
}

bool cPopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mWatchedWindow && event->type() == QEvent::Close && !mCloseRaised) {
        guarded("cPopup close", [this] {
            mCloseRaised = true;
            if (evClose)
                evClose();
        });
    }
    return QComboBox::eventFilter(watched, event);
}
