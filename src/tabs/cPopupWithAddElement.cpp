/*
 * Builds a composite control from four named children. A combo box fills the 20-pixel band; an
 * entry line with OK and Cancel buttons starts hidden one row below it. SwitchToEntryMode swaps
 * the entry line and buttons into the band in place of the combo box. OK, Cancel or Escape run
 * SwitchToNormalMode, which swaps them back and either reports the typed text or, after Cancel,
 * reselects row 0. resizeEvent hands each new size to the Anchoring the children are locked to.
 */
#include "tabs/cPopupWithAddElement.h"

#include "platform/base/Guarded.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace
{

// The size the children's geometries below are laid out for; each lock is given it as the
// reference.
const QSize kDesignSize(300, 20);

} // namespace

cPopupWithAddElement::cPopupWithAddElement(QWidget* parent)
    : QWidget(parent)
{
    resize(kDesignSize);
    setFocusPolicy(Qt::NoFocus);
    createControls();
}

cPopupWithAddElement::~cPopupWithAddElement() = default;

QString cPopupWithAddElement::kCancel(const QString&)
{
    return QString();
}

QString cPopupWithAddElement::kNewEntry(const QString&)
{
    return QString();
}

void cPopupWithAddElement::createControls()
{
    auto* popup = new QComboBox(this);
    popup->setObjectName(QStringLiteral("PopupMenu1"));
    // As with cPopup: rows that arrive select nothing by themselves.
    popup->setPlaceholderText(QStringLiteral(" "));
    popup->setGeometry(0, 0, 300, 20);
    mAnchoring.lock(
        popup, Anchoring::LockLeft | Anchoring::LockTop | Anchoring::LockRight, kDesignSize);

    auto* ok = new QPushButton(QStringLiteral("\u2714\uFE0E"), this);
    ok->setObjectName(QStringLiteral("PB_ok"));
    ok->setGeometry(241, 32, 26, 20);
    ok->setToolTip(QStringLiteral("Ok"));
    // Neither button becomes a hosting dialog's default, so Return in the entry line does not
    // press OK or Cancel by itself.
    ok->setAutoDefault(false);
    ok->setDefault(false);
    ok->setVisible(false);
    mAnchoring.lock(ok, Anchoring::LockTop | Anchoring::LockRight, kDesignSize);

    auto* cancel = new QPushButton(QStringLiteral("\u2716\uFE0E"), this);
    cancel->setObjectName(QStringLiteral("PB_cancel"));
    cancel->setGeometry(274, 32, 26, 20);
    cancel->setToolTip(kCancel());
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    cancel->setVisible(false);
    mAnchoring.lock(cancel, Anchoring::LockTop | Anchoring::LockRight, kDesignSize);

    auto* field = new QLineEdit(this);
    field->setObjectName(QStringLiteral("TF_newValue"));
    field->setGeometry(0, 31, 229, 22);
    field->setVisible(false);
    // Escape in the entry line presses Cancel, as the cancel button of the entry does.
    field->installEventFilter(this);
    mAnchoring.lock(
        field, Anchoring::LockLeft | Anchoring::LockTop | Anchoring::LockRight, kDesignSize);

    setTabOrder(popup, ok);
    setTabOrder(ok, cancel);
    setTabOrder(cancel, field);

    connect(popup, &QComboBox::currentIndexChanged, this,
        [this](int) { guarded("cPopupWithAddElement change", [this] { PopupMenu1_Change(); }); });
    connect(ok, &QPushButton::clicked, this,
        [this] { guarded("cPopupWithAddElement OK", [this] { PB_ok_Action(); }); });
    connect(cancel, &QPushButton::clicked, this,
        [this] { guarded("cPopupWithAddElement Cancel", [this] { PB_cancel_Action(); }); });
}

// Each accessor searches the direct children by the object name set in createControls; the names
// must match, since the callers in this file use the result without a null check.
QComboBox* cPopupWithAddElement::PopupMenu1() const
{
    return findChild<QComboBox*>(QStringLiteral("PopupMenu1"), Qt::FindDirectChildrenOnly);
}

QPushButton* cPopupWithAddElement::PB_ok() const
{
    return findChild<QPushButton*>(QStringLiteral("PB_ok"), Qt::FindDirectChildrenOnly);
}

QPushButton* cPopupWithAddElement::PB_cancel() const
{
    return findChild<QPushButton*>(QStringLiteral("PB_cancel"), Qt::FindDirectChildrenOnly);
}

QLineEdit* cPopupWithAddElement::TF_newValue() const
{
    return findChild<QLineEdit*>(QStringLiteral("TF_newValue"), Qt::FindDirectChildrenOnly);
}

void cPopupWithAddElement::resizeEvent(QResizeEvent* event)
{
    guarded("cPopupWithAddElement::resizeEvent", [&] {
        QWidget::resizeEvent(event);
        mAnchoring.apply(size());
    });
}

bool cPopupWithAddElement::eventFilter(QObject* watched, QEvent* event)
{
    bool consumed = false;
    guarded("cPopupWithAddElement::eventFilter", [&] {
        if (watched == TF_newValue() && event->type() == QEvent::KeyPress
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && IsInEntryMode()) {
            // Clicking emits clicked, so Cancel runs through PB_cancel_Action as if pressed; the
            // consumed Escape does not reach the field.
            PB_cancel()->click();
            consumed = true;
        }
    });
    return consumed || QWidget::eventFilter(watched, event);
}

void cPopupWithAddElement::PopupMenu1_Change()
{
    if (evChange)
        evChange();
}

void cPopupWithAddElement::PB_ok_Action()
{
    SwitchToNormalMode();
}

void cPopupWithAddElement::PB_cancel_Action()
{
    mCancelled = true;
    SwitchToNormalMode();
}

void cPopupWithAddElement::SwitchToEntryMode()
{
    // Cleared first so that EnteredText and the later switch back see only this entry's outcome.
    mCancelled = false;
    // The buttons and field are created at y 31 or 32, below the band; moving them to y 0 puts
    // them where the hidden combo box was.
    PB_ok()->move(PB_ok()->x(), 0);
    PB_ok()->setVisible(true);
    PB_cancel()->move(PB_cancel()->x(), 0);
    PB_cancel()->setVisible(true);
    QLineEdit* field = TF_newValue();
    field->clear();
    field->move(field->x(), 0);
    field->setVisible(true);
    PopupMenu1()->setVisible(false);
    field->setFocus(Qt::OtherFocusReason);
}

void cPopupWithAddElement::SwitchToNormalMode()
{
    // They stay at y 0 while hidden, so the next entry mode moves them nowhere.
    PB_ok()->setVisible(false);
    PB_ok()->move(PB_ok()->x(), 0);
    PB_cancel()->setVisible(false);
    PB_cancel()->move(PB_cancel()->x(), 0);
    QLineEdit* field = TF_newValue();
    field->move(field->x(), 0);
    field->setVisible(false);
    QComboBox* popup = PopupMenu1();
    popup->setVisible(true);
    // After Cancel the first row is selected; a change of index raises evChange through the combo
    // box's signal, and evNewValueAdded is not raised.
    if (mCancelled) {
        if (popup->count() > 0)
            popup->setCurrentIndex(0);
        return;
    }
    // The field keeps its text after hiding, which EnteredText reads until the next entry mode
    // clears it.
    if (evNewValueAdded)
        evNewValueAdded(field->text());
}

void cPopupWithAddElement::AddRow(const QString& text)
{
    PopupMenu1()->addItem(text);
}

void cPopupWithAddElement::AddSeparator()
{
    QComboBox* popup = PopupMenu1();
    // Inserted at index count, so the separator becomes the last row and takes up a row index of
    // its own.
    popup->insertSeparator(popup->count());
}

void cPopupWithAddElement::RowTag(qint64 row, const QVariant& tag)
{
    if (row < 0)
        return;
    PopupMenu1()->setItemData(static_cast<int>(row), tag);
}

QVariant cPopupWithAddElement::rowtag(qint64 row) const
{
    if (row < 0)
        return QVariant();
    return PopupMenu1()->itemData(static_cast<int>(row));
}

qint64 cPopupWithAddElement::ListIndex() const
{
    return PopupMenu1()->currentIndex();
}

void cPopupWithAddElement::setListIndex(qint64 row)
{
    PopupMenu1()->setCurrentIndex(static_cast<int>(row));
}

qint64 cPopupWithAddElement::ListCount() const
{
    return PopupMenu1()->count();
}

QString cPopupWithAddElement::Text() const
{
    return PopupMenu1()->currentText();
}

QString cPopupWithAddElement::EnteredText() const
{
    // Reads the field live: after a new entry mode starts, the text being typed shows here before
    // OK is pressed.
    return mCancelled ? QString() : TF_newValue()->text();
}

void cPopupWithAddElement::initCueTextOfNewEntry(const QString& cue)
{
    TF_newValue()->setPlaceholderText(cue);
}

bool cPopupWithAddElement::IsInEntryMode() const
{
    // isHidden reflects the explicit hide of normal mode, so the answer holds even while this
    // control or its window is not shown.
    return !TF_newValue()->isHidden();
}
