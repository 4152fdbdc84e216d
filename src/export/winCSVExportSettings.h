#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class Graphics;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class cPopup;

// Options of a CSV export: the text encoding of the file and whether all records or only the
// selected rows go out. Created anew for every request; mAborted tells the opener whether the
// user confirmed, and the controls hold the choices.
class winCSVExportSettings : public QDialog
{
    Q_OBJECT

public:
    // The main window's CSV encoding choice as this dialog reads it: nothing while the main
    // window's encoding popup is hidden, else the row selected there (-1 for none). Both popups
    // list the same catalogue in the same order, so one row names one encoding in both.
    using MainEncodingChoice = std::function<std::optional<int>()>;
    // The main window installs its source once; tests install their own. Without one the main
    // popup counts as hidden.
    static void setMainEncodingChoice(MainEncodingChoice source);
    // The choice of a popup as above: nothing when it is null or would not show in its window.
    static std::optional<int> encodingChoiceOf(const QComboBox* popup);

    explicit winCSVExportSettings(QWidget* parent = nullptr);
    ~winCSVExportSettings() override;

    // False only from OK until the window closes; Cancel, Escape and closing set it true.
    bool mAborted = true;
    // Export target whose icon the header shows: 1 Outlook, 2 Excel, 3 vCard; any other
    // value shows none.
    qint64 mTarget = 0;

    QGroupBox* GB_Encoding() const;
    cPopup* PU_Encoding() const;
    QPushButton* PB_OK() const;
    QPushButton* PB_Cancel() const;
    QLabel* LBL_Title() const;
    QFrame* Separator1() const;
    QFrame* Separator2() const;
    QWidget* Canvas1() const;
    QGroupBox* GB_RecordSelection() const;
    QRadioButton* RB_AllRecords() const;
    QRadioButton* RB_SelectedRecordsOnly() const;

    // Shows the encoding popup, fills it once from the encoding catalogue and takes over the
    // main window's choice while the main window's popup is visible.
    void initPUEncoding();

    // Draws the target icon scaled into the 32 x 32 header area.
    void Canvas1_Paint(Graphics& g);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void PB_OK_Action();
    void PB_Cancel_Action();
    void PB_Cancel_Open();
    void LBL_Title_Open();
    void Event_Open();
    void Event_Close();
};
