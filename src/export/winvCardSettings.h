#pragma once

#include "platform/text/TextEncoding.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The settings of a vCard export: all or selected rows, one file or one file per contact, the
// vCard version (with a text encoding for 2.1) and whether custom fields go into the notes.
// Created anew for every export; the opener reads mAborted and the controls afterwards and
// stores the choices itself.
class winvCardSettings : public QDialog
{
    Q_OBJECT

public:
    explicit winvCardSettings(QWidget* parent = nullptr);
    ~winvCardSettings() override;

    // True after Cancel, Escape or the close box; the opener then stores nothing.
    bool mAborted = false;

    QGroupBox* GB_ExportSingleOrMultiple() const;
    QRadioButton* RB_singleVcard() const;
    QRadioButton* RB_multipleVcards() const;
    QGroupBox* GB_FormatVersion() const;
    QRadioButton* RB_Format40() const;
    QRadioButton* RB_Format30() const;
    QRadioButton* RB_Format21() const;
    QComboBox* PU_21Encoding() const;
    QPushButton* PushButton1() const;
    QGroupBox* GB_customFieldPrefs() const;
    QLabel* Label1() const;
    QLabel* Label2() const;
    QCheckBox* cb_exportCustomFieldToNotesField() const;
    QPushButton* PB_Cancel() const;
    QGroupBox* GB_RecordSelection() const;
    QRadioButton* RB_AllRecords() const;
    QRadioButton* RB_SelectedRecordsOnly() const;

    // Opening: fills the encoding popup, captions Cancel, writes the grid's row counts into the
    // record captions and presets the choices from the preferences.
    void Event_Open(qint64 rowCount, qint64 selectedCount);
    void PU_21Encoding_Open();
    void PB_Cancel_Open();

    // The encoding of the selected popup row while 2.1 is chosen; a null encoding otherwise.
    TextEncoding getSelected21Encoding() const;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Layout();
    void _CreateControls0();
    void formatChanged();
    void PushButton1_Action();
    void PB_Cancel_Action();

    template <typename T> T* control(const char* name) const;
};
