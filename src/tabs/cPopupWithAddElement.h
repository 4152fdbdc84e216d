#pragma once

#include "tabs/Anchoring.h"

#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPushButton;

// A popup that can turn, in place, into an entry line with small OK and Cancel buttons for a
// new value. It never adds the value itself: the host gets it through evNewValueAdded and
// decides what it means, appends the row and selects it.
class cPopupWithAddElement : public QWidget
{
    Q_OBJECT

public:
    explicit cPopupWithAddElement(QWidget* parent = nullptr);
    ~cPopupWithAddElement() override;

    // Localised texts of the control; the program carries only their empty defaults.
    static QString kCancel(const QString& languageCode = QString());
    static QString kNewEntry(const QString& languageCode = QString());

    // True when the last entry ended with Cancel; cleared at every start of entry mode.
    bool mCancelled = false;

    // Raised only when set: OK ended an entry (with the typed text, also when empty) ...
    std::function<void(const QString&)> evNewValueAdded;
    // ... and the inner popup's selection changed, by the user or by code.
    std::function<void()> evChange;

    void SwitchToEntryMode();
    void SwitchToNormalMode();

    void AddRow(const QString& text);
    void AddSeparator();
    // A negative row is ignored by the setter and gives an empty variant from the getter.
    void RowTag(qint64 row, const QVariant& tag);
    QVariant rowtag(qint64 row) const;
    qint64 ListIndex() const;
    void setListIndex(qint64 row);
    qint64 ListCount() const;
    // The selected row's text.
    QString Text() const;
    // The text of the last entry ended with OK; empty after Cancel or before any entry.
    QString EnteredText() const;
    void initCueTextOfNewEntry(const QString& cue);
    bool IsInEntryMode() const;

    QComboBox* PopupMenu1() const;
    QPushButton* PB_ok() const;
    QPushButton* PB_cancel() const;
    QLineEdit* TF_newValue() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    void PopupMenu1_Change();
    void PB_ok_Action();
    void PB_cancel_Action();

    Anchoring mAnchoring;
};
