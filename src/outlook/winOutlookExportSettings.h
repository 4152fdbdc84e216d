#pragma once

#include "platform/ole/Object.h"
#include "platform/ole/StoreException.h"

#include <QDialog>
#include <QMetaType>
#include <QPointer>
#include <optional>

class Graphics;
class ListBox;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class cPopupWithAddElement;

// The options of one export into Outlook: all or the selected records, the category the
// exported contacts are filed under (none, one Outlook has, or one created here), whether
// duplicates are allowed and whether a contact Outlook already holds under the same names is
// updated. Made anew for every request; the opener prepares it with InitForOutlook, shows it,
// reads mAborted and then the controls, and closes it. Nothing of it is stored.
class winOutlookExportSettings : public QDialog
{
    Q_OBJECT

public:
    explicit winOutlookExportSettings(QWidget* parent = nullptr);
    ~winOutlookExportSettings() override;

    // False from creation and after OK; Cancel, Escape and every close set it.
    bool mAborted = false;

    QGroupBox* GB_Group() const;
    cPopupWithAddElement* PU_OutlookCategories() const;
    QGroupBox* GB_ExportMode() const;
    QCheckBox* cb_AllowDuplicates() const;
    QLabel* LBL_DuplicateExplanation() const;
    QCheckBox* cb_UpdateMatches() const;
    QPushButton* PB_OK() const;
    QPushButton* PB_Cancel() const;
    QLabel* LBL_Title() const;
    QFrame* Separator1() const;
    QFrame* Separator2() const;
    QWidget* Canvas1() const;
    QGroupBox* GB_RecordSelection() const;
    QRadioButton* RB_AllRecords() const;
    QRadioButton* RB_SelectedRecordsOnly() const;

    // Shows the category popup, sets the heading and the group captions, writes the grid's row
    // and selection counts into the record choices (the selected records only with a
    // selection) and fills the categories from Outlook. A missing grid raises
    // NilObjectException once the texts before the counts are set.
    void InitForOutlook(const ListBox* grid);
    // "no category", then Outlook's categories (a failing Outlook ends the list quietly), then
    // the row that offers a new one; the first row selected.
    void InitPUForOutlookCategories();
    // Always 0; nothing asks for it.
    qint64 getRecordSelector() const { return 0; }
    // Creates the category in Outlook over a connection of its own, then appends it to the
    // popup and selects it. A name the list or Outlook has already (letter case and blanks
    // aside) selects that category instead. Outlook refusing it adds nothing and selects the
    // first row; a store that cannot be written is kept for the opener to tell.
    virtual void createOutlookCategory(const QString& name);
    // Why the last category could not be created: Outlook's store could not be written.
    const std::optional<ole::StoreException>& storeFailure() const { return mStoreFailure; }
    // The whole part of the number the chosen category's id starts with; 0 for no category,
    // an id without a leading number, and a category created here.
    qint64 getCategoryId() const;
    // The chosen category's name; "" for no category and for the row that offers a new one.
    QString getSelectedOutlookCategoryName() const;

    void PU_OutlookCategories_evChange(cPopupWithAddElement& popup);
    void PU_OutlookCategories_evNewValueAdded(cPopupWithAddElement& popup, const QString& text);
    void cb_AllowDuplicates_Action();
    void PB_OK_Action();
    void PB_Cancel_Action();
    void Canvas1_Paint(Graphics& g);

    // The number an id text starts with (blanks before it skipped), 0 when it starts with none.
    static double leadingNumber(const QString& text);

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Layout();
    void _CreateControls0();
    void connectHandlers();
    void GB_ExportMode_Open();
    void PB_Cancel_Open();
    void LBL_Title_Open();
    void Event_Close();
    // The row offering a new category is told by its text, as the change handler tells it.
    bool isCreateRowText(const QString& text) const;
    // The row of the category named name (letter case and blanks aside); -1 when none.
    qint64 categoryRow(const QString& name) const;
    // Appends a category Outlook lists under that name, if it does, and selects it.
    bool chooseCategoryOutlookHas(const QString& name);
    void placeCategoryList();

    QPointer<QWidget> mCategoryList;
    std::optional<ole::StoreException> mStoreFailure;

    template <typename T> T* control(const char* name) const;
};

// The tag of a row created from the dialog: the category Outlook returned.
Q_DECLARE_METATYPE(ole::Object)
