/*
 * Builds the vCard export settings dialog at fixed window coordinates, lets the opener preset it
 * through Event_Open, and lets the opener read the choices back through the named accessors.
 * Controls are found again by object name, so the names given in _CreateControls0 must match the
 * accessors. The format buttons enable the 2.1 encoding popup, and getSelected21Encoding reads the
 * popup only while 2.1 is checked. Cancel, Escape and the close box set mAborted; OK only accepts
 * and leaves mAborted as it was. A resize keeps Cancel at its distance from the bottom edge.
 */
#include "export/winvCardSettings.h"

#include "app/App.h"
#include "app/Language.h"
#include "app/cPrefs.h"
#include "platform/base/Guarded.h"
#include "platform/base/Yield.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace
{

// Design size of the window; kHeight also fixes Cancel's distance from the bottom edge in
// resizeEvent.
constexpr int kWidth = 312;
constexpr int kHeight = 599;
// PB_Cancel keeps its distance to the bottom edge when the window grows.
constexpr int kCancelTop = 559;

// Creates a named child of parent and places it. For example, RB_singleVcard at window point {30,
// 164}, inside GB_ExportSingleOrMultiple at {20, 128}, ends up at {10, 36} within the box.
template <typename T>
T* make(QWidget* parent, const char* name, const QRect& windowRect, const QWidget* box)
{
    auto* widget = new T(parent);
    // The accessors find each control by this name, so renaming a control means renaming its
    // accessor's lookup too.
    widget->setObjectName(QLatin1String(name));
    // Places are declared in window coordinates; a control inside a box is placed relative to it.
    const QPoint origin = box ? box->geometry().topLeft() : QPoint();
    widget->setGeometry(windowRect.translated(-origin));
    return widget;
}

} // namespace

winvCardSettings::winvCardSettings(QWidget* parent)
    : QDialog(parent)
{
    Layout();
    _CreateControls0();
}

winvCardSettings::~winvCardSettings() = default;

void winvCardSettings::Layout()
{
    setWindowTitle(Language::kExportSettings());
    // Window chrome has minimise and close buttons but no maximise button; each side may range
    // from 64 to 32000.
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(kWidth, kHeight);
}

void winvCardSettings::_CreateControls0()
{
    auto* gbExport
        = make<QGroupBox>(this, "GB_ExportSingleOrMultiple", { 20, 128, 272, 111 }, nullptr);
    gbExport->setTitle(QStringLiteral("Export"));
    auto* single = make<QRadioButton>(gbExport, "RB_singleVcard", { 30, 164, 242, 20 }, gbExport);
    single->setText(Language::kSingleVCard());
    auto* multiple
        = make<QRadioButton>(gbExport, "RB_multipleVcards", { 30, 196, 242, 20 }, gbExport);
    multiple->setText(Language::kMultiplevCard());
    // Single file is the preset until Event_Open applies the preference.
    single->setChecked(true);

    auto* gbFormat = make<QGroupBox>(this, "GB_FormatVersion", { 20, 248, 272, 126 }, nullptr);
    gbFormat->setTitle(QStringLiteral("Format"));
    auto* f40 = make<QRadioButton>(gbFormat, "RB_Format40", { 30, 342, 242, 20 }, gbFormat);
    f40->setText(QStringLiteral("4.0"));
    // 2.1 is narrow so that the encoding popup at x 85 fits beside it on the same row.
    auto* f30 = make<QRadioButton>(gbFormat, "RB_Format30", { 30, 310, 53, 20 }, gbFormat);
    f30->setText(QStringLiteral("3.0"));
    auto* f21 = make<QRadioButton>(gbFormat, "RB_Format21", { 30, 278, 53, 20 }, gbFormat);
    f21->setText(QStringLiteral("2.1"));
    f21->setToolTip(Language::kFormat21Hint());
    // Checked before the toggled handlers are connected, so formatChanged does not run here; the
    // popup is disabled by hand below to match.
    f30->setChecked(true);
    // Stays empty until PU_21Encoding_Open fills it.
    auto* encoding = make<QComboBox>(gbFormat, "PU_21Encoding", { 85, 277, 194, 20 }, gbFormat);
    encoding->setToolTip(Language::kFormat21Hint());
    encoding->setEnabled(false);

    auto* ok = make<QPushButton>(this, "PushButton1", { 212, 559, 80, 20 }, nullptr);
    ok->setText(QStringLiteral("OK"));
    // As the default button, OK is pressed by Enter anywhere in the dialog.
    ok->setDefault(true);

    auto* gbCustom = make<QGroupBox>(this, "GB_customFieldPrefs", { 20, 386, 272, 161 }, nullptr);
    gbCustom->setTitle(Language::kCustomFields());
    auto* label1 = make<QLabel>(gbCustom, "Label1", { 40, 417, 173, 58 }, gbCustom);
    label1->setText(Language::kExportCustomFieldsToNotes());
    label1->setWordWrap(true);
    auto* label2 = make<QLabel>(gbCustom, "Label2", { 39, 478, 233, 49 }, gbCustom);
    label2->setText(Language::kExportCustomFieldsToNotesHint());
    label2->setWordWrap(true);
    for (QLabel* label : { label1, label2 }) {
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    }
    auto* check = make<QCheckBox>(
        gbCustom, "cb_exportCustomFieldToNotesField", { 213, 417, 32, 32 }, gbCustom);
    check->setChecked(false);
    // Ties the first label to the checkbox for keyboard focus.
    label1->setBuddy(check);

    auto* cancel = make<QPushButton>(this, "PB_Cancel", { 110, kCancelTop, 90, 20 }, nullptr);
    // PB_Cancel_Open replaces this caption with Language::kCancel when the dialog opens.
    cancel->setText(QStringLiteral("kCancel"));
    // Keeps Enter going to OK even while Cancel has focus.
    cancel->setAutoDefault(false);

    auto* gbRecords = make<QGroupBox>(this, "GB_RecordSelection", { 20, 20, 272, 96 }, nullptr);
    gbRecords->setTitle(Language::kRecordSelection());
    auto* all = make<QRadioButton>(gbRecords, "RB_AllRecords", { 42, 52, 219, 20 }, gbRecords);
    all->setText(Language::kAllRecords());
    auto* selected
        = make<QRadioButton>(gbRecords, "RB_SelectedRecordsOnly", { 42, 84, 213, 20 }, gbRecords);
    selected->setText(Language::kSelectedRecords());
    // All records is the preset; Event_Open may disable the other choice.
    all->setChecked(true);

    // Tab order by the declared indexes: the boxes in the order export, format, OK, custom
    // fields, Cancel, records; inside the format box from 4.0 up to 2.1 and then the popup.
    const QList<QWidget*> order { single, multiple, f40, f30, f21, encoding, ok, check, cancel, all,
        selected };
    // Chains each control to the next one, so n controls take n - 1 calls.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));

    // Handlers are bound once the declared states are in place, so building runs none of them.
    for (QRadioButton* format : { f40, f30, f21 })
        connect(format, &QRadioButton::toggled, this,
            [this] { guarded("RB_Format_Action", [this] { formatChanged(); }); });
    connect(ok, &QPushButton::clicked, this,
        [this] { guarded("PushButton1_Action", [this] { PushButton1_Action(); }); });
    connect(cancel, &QPushButton::clicked, this,
        [this] { guarded("PB_Cancel_Action", [this] { PB_Cancel_Action(); }); });
}

// Looks the control up among all descendants by object name on every call; it is null when no
// child bears the name or the type differs.
template <typename T> T* winvCardSettings::control(const char* name) const
{
    return findChild<T*>(QLatin1String(name));
}

QGroupBox* winvCardSettings::GB_ExportSingleOrMultiple() const
{
    return control<QGroupBox>("GB_ExportSingleOrMultiple");
}
QRadioButton* winvCardSettings::RB_singleVcard() const
{
    return control<QRadioButton>("RB_singleVcard");
}
QRadioButton* winvCardSettings::RB_multipleVcards() const
{
    return control<QRadioButton>("RB_multipleVcards");
}
QGroupBox* winvCardSettings::GB_FormatVersion() const
{
    return control<QGroupBox>("GB_FormatVersion");
}
QRadioButton* winvCardSettings::RB_Format40() const
{
    return control<QRadioButton>("RB_Format40");
}
QRadioButton* winvCardSettings::RB_Format30() const
{
    return control<QRadioButton>("RB_Format30");
}
QRadioButton* winvCardSettings::RB_Format21() const
{
    return control<QRadioButton>("RB_Format21");
}
QComboBox* winvCardSettings::PU_21Encoding() const
{
    return control<QComboBox>("PU_21Encoding");
}
QPushButton* winvCardSettings::PushButton1() const
{
    return control<QPushButton>("PushButton1");
}
QGroupBox* winvCardSettings::GB_customFieldPrefs() const
{
    return control<QGroupBox>("GB_customFieldPrefs");
}
QLabel* winvCardSettings::Label1() const
{
    return control<QLabel>("Label1");
}
QLabel* winvCardSettings::Label2() const
{
    return control<QLabel>("Label2");
}
QCheckBox* winvCardSettings::cb_exportCustomFieldToNotesField() const
{
    return control<QCheckBox>("cb_exportCustomFieldToNotesField");
}
QPushButton* winvCardSettings::PB_Cancel() const
{
    return control<QPushButton>("PB_Cancel");
}
QGroupBox* winvCardSettings::GB_RecordSelection() const
{
    return control<QGroupBox>("GB_RecordSelection");
}
QRadioButton* winvCardSettings::RB_AllRecords() const
{
    return control<QRadioButton>("RB_AllRecords");
}
QRadioButton* winvCardSettings::RB_SelectedRecordsOnly() const
{
    return control<QRadioButton>("RB_SelectedRecordsOnly");
}

// Call this once per dialog: PU_21Encoding_Open appends to the popup, so a second call would list
// every encoding twice.
void winvCardSettings::Event_Open(qint64 rowCount, qint64 selectedCount)
{
    PU_21Encoding_Open();
    PB_Cancel_Open();

    // The ^1 mark appended to each caption is handed to LoadString together with the count, so 250
    // rows and 3 selected put 250 and 3 into the two captions.
    const QString count = QStringLiteral(" (^1)");
    RB_AllRecords()->setText(
        Language::LoadString(Language::kAllRecords() + count, { QString::number(rowCount) }));
    RB_SelectedRecordsOnly()->setText(Language::LoadString(
        Language::kSelectedRecords() + count, { QString::number(selectedCount) }));
    // With no selected rows, only All records can be chosen; it stays checked from construction.
    RB_SelectedRecordsOnly()->setEnabled(selectedCount > 0);

    App& app = App::instance();
    // A checked radio button of an exclusive group cannot be switched off, only its partner on.
    if (app.getIsSingleFileExportPreferred())
        RB_singleVcard()->setChecked(true);
    else
        RB_multipleVcards()->setChecked(true);
    // Checking 2.1 fires toggled, so formatChanged enables the encoding popup; the other versions
    // leave it disabled.
    switch (app.getPreferredExportFormat()) {
    case SystemInformation::evCardFormatVersion::version40:
        RB_Format40()->setChecked(true);
        break;
    case SystemInformation::evCardFormatVersion::version21:
        RB_Format21()->setChecked(true);
        break;
    // Covers 3.0 and any value not named above.
    default:
        RB_Format30()->setChecked(true);
        break;
    }
    cb_exportCustomFieldToNotesField()->setChecked(
        app.getUserWantsCustomFieldsExportedToNotesField());
}

void winvCardSettings::PU_21Encoding_Open()
{
    QComboBox* popup = PU_21Encoding();
    // The saved 2.1 encoding name, or UTF-8 when none is stored.
    const QString saved = App::instance().Prefs().getStringValue(
        QStringLiteral("21Encoding"), QStringLiteral("UTF-8"));
    int selected = -1;
    const QList<TextEncoding>& encodings = TextEncoding::all();
    for (int i = 0; i < encodings.size(); ++i) {
        const QString name = encodings.at(i).internetName();
        // Each row carries its TextEncoding as item data, which getSelected21Encoding reads back.
        popup->addItem(name, QVariant::fromValue(encodings.at(i)));
        // The last match wins, as when several entries bear the saved name.
        if (name.compare(saved, Qt::CaseInsensitive) == 0)
            selected = i;
    }
    // A saved name that matches no row selects the first row.
    popup->setCurrentIndex(selected >= 0 ? selected : 0);
}

void winvCardSettings::PB_Cancel_Open()
{
    PB_Cancel()->setText(Language::kCancel());
}

TextEncoding winvCardSettings::getSelected21Encoding() const
{
    // Returns a default TextEncoding for any version other than 2.1, whatever the popup shows.
    if (!RB_Format21()->isChecked())
        return TextEncoding();
    return PU_21Encoding()->currentData().value<TextEncoding>();
}

// Runs for every toggle, both for the button switched off and for the one switched on, so the
// popup's state follows 2.1 after each change.
void winvCardSettings::formatChanged()
{
    PU_21Encoding()->setEnabled(RB_Format21()->isChecked());
}

// Accepts without touching mAborted, which stays false unless Cancel, Escape or a close ran
// earlier.
void winvCardSettings::PushButton1_Action()
{
    accept();
}

void winvCardSettings::PB_Cancel_Action()
{
    // Calls the base reject directly, so the reject override does not run as well.
    mAborted = true;
    QDialog::reject();
}

void winvCardSettings::reject()
{
    // Escape ends the dialog as Cancel does.
    mAborted = true;
    QDialog::reject();
}

void winvCardSettings::closeEvent(QCloseEvent* event)
{
    // The close box arrives here.
    mAborted = true;
    QDialog::closeEvent(event);
}

void winvCardSettings::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The null check covers a resize that comes before _CreateControls0 has made the button. Only
    // the y moves, keeping Cancel 40 pixels (599 - 559) above the bottom: a window 700 high puts
    // it at y 660.
    if (QPushButton* cancel = PB_Cancel())
        cancel->move(cancel->x(), height() - (kHeight - kCancelTop));
}
