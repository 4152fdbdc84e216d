#pragma once

#include "import/ListboxExtensionsSearch.h"
#include "import/ReplacedCells.h"

#include <QMetaObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <vector>

class cEditableListbox;
class cPopup;
class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class SearchWindowHost;

// The search-and-replace window: a floating, non-modal tool window of the main window, over
// its grid on show. Every search command makes a new one:
//
//     winSearchAndReplace::open(winMainSearchHost());
//
// which builds the window, runs its open step and shows it active, the keys going to the
// search text; it deletes itself when closed, taking its hit marks out of the grid.
// Any number can be open at once, each independent. The window keeps no grid and no control
// pointers: it asks the host for the grid on show at every event and finds its controls by
// their names, so a grid closed meanwhile is never touched. The host must outlive the window.
//
// On every change of the search text or an option the window counts and marks the matching
// cells of the grid on show; "Replace" and "Replace All" record each run that changed a cell as
// one undo entry. It counts again, and brings its popups up to date, whenever another grid
// comes on show or the grid on show changes (its cells, rows, columns, headings, and its
// selection while the search keeps to selected records). A search never takes its own
// replacement again: a single Replace goes on after the cell it changed last, and the count
// leaves out the cells whose next match would fall on what the search wrote there, until the
// search text changes.
class winSearchAndReplace : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize kDesignSize { 600, 306 };

    // Builds the window and runs its open step (popups filled, hit marking turned off, first
    // count); the caller shows it. Use open() unless the window is to stay hidden.
    explicit winSearchAndReplace(SearchWindowHost& host, QWidget* parent = nullptr);
    ~winSearchAndReplace() override;

    // A new window, shown non-modally, deleted when it closes. The caller need not keep it.
    static winSearchAndReplace* open(SearchWindowHost& host);

    // --- Controls, found by name each time ------------------------------------------------
    // Each raises NilObjectException when its control is missing.
    QGroupBox* GroupBox2() const;
    QCheckBox* cb_caseSensitive() const;
    QCheckBox* cb_markHitCells() const;
    QGroupBox* GroupBox1() const;
    QRadioButton* rb_contains() const;
    QRadioButton* rb_beginsWith() const;
    QLabel* LBL_Search() const;
    QLineEdit* TF_Search() const;
    cPopup* PU_WhichColumn() const;
    QLabel* LBL_Replace() const;
    QLineEdit* TF_ReplaceWith() const;
    QPushButton* PB_close() const;
    QLabel* LBL_NumOfHits() const;
    QPushButton* PB_ReplaceAll() const;
    QLabel* LBL_SearchIn() const;
    QPushButton* PB_ReplaceNext() const;
    cPopup* PU_WhichRows() const;

    // --- Control event handlers -------------------------------------------------------------
    // The option handlers (case, contains / starts with, both popups) and the search text
    // each ask for one new count.
    void cb_caseSensitive_Action(QCheckBox& sender);
    void cb_markHitCells_Action(QCheckBox& sender);
    void rb_contains_Action(QRadioButton& sender);
    void rb_beginsWith_Action(QRadioButton& sender);
    void TF_Search_TextChange(QLineEdit& sender);
    void PU_WhichColumn_Open(cPopup& sender);
    void PU_WhichColumn_evChange(cPopup& sender);
    void PB_close_Action(QPushButton& sender);
    void PB_ReplaceAll_Action(QPushButton& sender);
    void PB_ReplaceNext_Action(QPushButton& sender);
    void PU_WhichRows_Open(cPopup& sender);
    void PU_WhichRows_evChange(cPopup& sender);

    // --- Counting and replacing --------------------------------------------------------------
    // Clears the marks of the grid on show, counts and marks the hits under the current
    // options and enables both replace buttons exactly when there is one.
    qint64 getNumOfHits();
    // Replaces in the next matching cell (all = false) or in every one; one undo entry when a
    // cell changed, and a message either way.
    void replace(bool all);
    // One replace button's run: replace, then count afresh; ignored while a run is under way.
    // A count the grid's change still owes the user is shown instead: the run acts only on
    // the hits the user has seen.
    void replaceThenCount(bool all);
    // Counts through getNumOfHits and shows the count.
    void showNumOfHits();
    // The options of the controls as they stand now.
    ListboxExtensions::cListboxSearchMode getSearchMode() const;

    // How many counts ran to their end in this window (tests check that triggers count once).
    int countsShown() const { return mCountsShown; }

protected:
    // The window's open step: hit marking off, then the first count.
    void Event_Open();
    // Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z anywhere in the window run the main window's commands.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing takes the window's hit marks out of the grid it counted last.
    void closeEvent(QCloseEvent* event) override;

private:
    enum class UndoKey { None, Undo, Redo };
    static UndoKey undoKeyOf(const QKeyEvent& key);

    void Layout();
    void CreateControls();
    void createOptionControls();
    void createTextControls();
    void createButtons();
    void bindEvents();
    // Places a control by window coordinates, whatever its parent.
    void place(QWidget* control, int left, int top, int width, int height);
    template <typename T> T* control(const char* name) const;

    // Every trigger of a count comes here. A trigger that arrives while a count or a replace
    // is under way (the grid routines yield) is run once that work has ended, so label,
    // buttons and marks always match the last options.
    void requestCount();
    void runCounts();
    cEditableListbox& shownGrid() const;
    void clearMarksOnClose();

    // The grid on show is watched for changes, and the popups list its headings and counts.
    void followGrid(cEditableListbox& grid);
    void watchGrid(cEditableListbox& grid);
    void refreshColumnPopup(const cEditableListbox& grid);
    void refreshRowsPopup(const cEditableListbox& grid);
    enum class Change { Content, Selection };
    // A change of the grid on show, or another grid on show: one count once the change is over.
    void gridChanged(Change change);
    void countAfterChange();
    // A change since the last count alters what it would show.
    bool countIsStale() const;
    // Forgets the cells done when the search text is another than the one they were done in.
    void followSearch();

    SearchWindowHost& mHost;
    // The grid of the last count, whose marks are this window's until another window counts
    // over it; the window's number tells whose they are.
    QPointer<cEditableListbox> mMarkedGrid;
    quint64 mSerial;
    bool mBusy = false;
    bool mCountPending = false;
    int mCountsShown = 0;

    // The cells this search replaced in, and the search they belong to.
    ReplacedCells mDone;
    QString mDoneSearch;
    // While the window counts or replaces, the grid's changes are its own (cells written, rows
    // announced to the view by a read) and the count that ends the work shows them.
    bool mOwnChanges = false;
    // The grid whose changes are watched, and the grid and headings the column popup lists.
    QPointer<cEditableListbox> mWatchedGrid;
    std::vector<QMetaObject::Connection> mGridWatch;
    QPointer<const cEditableListbox> mColumnsOf;
    quint64 mColumnsRevision = 0;
    // Changes are gathered until the event loop is free: a run over many cells counts once.
    QTimer mRecountTimer;
    bool mContentChanged = false;
    bool mSelectionChanged = false;
};
