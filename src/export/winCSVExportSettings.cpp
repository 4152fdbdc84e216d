/*
 * A fixed-size, window-modal sheet of CSV export settings: an encoding popup, a choice between all
 * records and selected ones, OK and Cancel, a bold title and a 32-pixel icon. The constructor
 * builds the controls first, and the later setup steps then find them again by object name through
 * the accessors. The encoding popup is filled with every TextEncoding and set to the row given by
 * a process-wide callback, which setMainEncodingChoice replaces. OK clears mAborted before
 * accepting; Cancel, Escape and closing set it through reject or closeEvent, so callers read
 * mAborted after the dialog ends.
 */
#include "export/winCSVExportSettings.h"

#include "app/Language.h"
#include "platform/base/Guarded.h"
#include "platform/text/TextEncoding.h"
#include "platform/ui/Graphics.h"
#include "tabs/DialogControls.h"
#include "tabs/Icons.h"
#include "tabs/cPopup.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace
{

winCSVExportSettings::MainEncodingChoice& mainEncodingChoice()
{
    // A function-local static, so every dialog shares one callback; it stays empty until
    // setMainEncodingChoice is called.
    static winCSVExportSettings::MainEncodingChoice source;
    return source;
}

} // namespace

void winCSVExportSettings::setMainEncodingChoice(MainEncodingChoice source)
{
    mainEncodingChoice() = std::move(source);
}

std::optional<int> winCSVExportSettings::encodingChoiceOf(const QComboBox* popup)
{
    // isVisibleTo measures against the popup's own window, so a dialog not yet shown still yields
    // its index; only a missing or hidden popup gives nothing.
    if (!popup || !popup->isVisibleTo(popup->window()))
        return std::nullopt;
    return popup->currentIndex();
}

winCSVExportSettings::winCSVExportSettings(QWidget* parent)
    : QDialog(parent)
{
    // A sheet over the main window: no title, no close, minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QString());
    setWindowModality(Qt::WindowModal);
    setFixedSize(339, 321);
    setSizeGripEnabled(false);
    // Must come before the Open steps: they look controls up by object name, and a lookup before
    // creation returns null, which PB_Cancel_Open would dereference.
    createControls();
    PB_Cancel_Open();
    LBL_Title_Open();
    Event_Open();
}

winCSVExportSettings::~winCSVExportSettings() = default;

void winCSVExportSettings::createControls()
{
    using DialogControls::newSeparator;
    using DialogControls::placeInWindow;

    auto* gbEncoding = new QGroupBox(Language::kEncoding(), this);
    gbEncoding->setObjectName(QStringLiteral("GB_Encoding"));
    placeInWindow(gbEncoding, this, 20, 164, 298, 81);

    auto* encoding = new cPopup(gbEncoding);
    encoding->setObjectName(QStringLiteral("PU_Encoding"));
    // The rectangle 40..298 by 200..220 lies within the group box's 20..318 by 164..245, so the
    // popup shows inside its frame.
    placeInWindow(encoding, this, 40, 200, 258, 20);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("PB_OK"));
    placeInWindow(ok, this, 239, 286, 80, 20);
    // Being the default button, OK is what Enter presses.
    ok->setDefault(true);

    auto* cancel = new QPushButton(this);
    cancel->setObjectName(QStringLiteral("PB_Cancel"));
    placeInWindow(cancel, this, 137, 286, 90, 20);

    auto* title = new QLabel(Language::kCSVExportSettings(), this);
    title->setObjectName(QStringLiteral("LBL_Title"));
    placeInWindow(title, this, 76, 7, 243, 20);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::black);
    title->setPalette(titlePalette);

    placeInWindow(newSeparator(this, "Separator1"), this, 0, 39, 339, 4);
    placeInWindow(newSeparator(this, "Separator2"), this, 0, 261, 339, 4);

    auto* canvas = new DialogControls::PaintCanvas(
        this, [this](Graphics& g) { Canvas1_Paint(g); }, "winCSVExportSettings::Canvas1_Paint");
    canvas->setObjectName(QStringLiteral("Canvas1"));
    placeInWindow(canvas, this, 19, 5, 32, 32);

    auto* gbRecords = new QGroupBox(Language::kRecordSelection(), this);
    gbRecords->setObjectName(QStringLiteral("GB_RecordSelection"));
    placeInWindow(gbRecords, this, 20, 55, 298, 96);

    auto* all = new QRadioButton(Language::kAllRecords(), gbRecords);
    all->setObjectName(QStringLiteral("RB_AllRecords"));
    placeInWindow(all, this, 42, 87, 257, 20);
    all->setChecked(true);

    auto* selected = new QRadioButton(Language::kSelectedRecords(), gbRecords);
    selected->setObjectName(QStringLiteral("RB_SelectedRecordsOnly"));
    placeInWindow(selected, this, 42, 119, 259, 20);

    // OK, Cancel, the encoding, the record choice; labels, lines and boxes take no focus.
    setTabOrder(ok, cancel);
    // Only these four are chained after OK; anything else created here keeps Qt's default focus
    // order.
    setTabOrder(cancel, encoding);
    setTabOrder(encoding, all);
    setTabOrder(all, selected);

    // Each button runs its action through guarded, which receives the action's name along with the
    // call.
    connect(ok, &QPushButton::clicked, this,
        [this] { guarded("winCSVExportSettings::PB_OK_Action", [this] { PB_OK_Action(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        guarded("winCSVExportSettings::PB_Cancel_Action", [this] { PB_Cancel_Action(); });
    });
}

QGroupBox* winCSVExportSettings::GB_Encoding() const
{
    return findChild<QGroupBox*>(QStringLiteral("GB_Encoding"));
}

cPopup* winCSVExportSettings::PU_Encoding() const
{
    return findChild<cPopup*>(QStringLiteral("PU_Encoding"));
}

QPushButton* winCSVExportSettings::PB_OK() const
{
    return findChild<QPushButton*>(QStringLiteral("PB_OK"));
}

QPushButton* winCSVExportSettings::PB_Cancel() const
{
    return findChild<QPushButton*>(QStringLiteral("PB_Cancel"));
}

QLabel* winCSVExportSettings::LBL_Title() const
{
    return findChild<QLabel*>(QStringLiteral("LBL_Title"));
}

QFrame* winCSVExportSettings::Separator1() const
{
    return findChild<QFrame*>(QStringLiteral("Separator1"));
}

QFrame* winCSVExportSettings::Separator2() const
{
    return findChild<QFrame*>(QStringLiteral("Separator2"));
}

QWidget* winCSVExportSettings::Canvas1() const
{
    return findChild<QWidget*>(QStringLiteral("Canvas1"));
}

QGroupBox* winCSVExportSettings::GB_RecordSelection() const
{
    return findChild<QGroupBox*>(QStringLiteral("GB_RecordSelection"));
}

QRadioButton* winCSVExportSettings::RB_AllRecords() const
{
    return findChild<QRadioButton*>(QStringLiteral("RB_AllRecords"));
}

QRadioButton* winCSVExportSettings::RB_SelectedRecordsOnly() const
{
    return findChild<QRadioButton*>(QStringLiteral("RB_SelectedRecordsOnly"));
}

void winCSVExportSettings::initPUEncoding()
{
    cPopup* popup = PU_Encoding();
    popup->setVisible(true);
    // Filled only while empty, so a second initPUEncoding keeps the same items instead of listing
    // every encoding twice.
    if (popup->count() == 0) {
        for (const TextEncoding& encoding : TextEncoding::all()) {
            popup->addItem(encoding.internetName());
            // Each item carries its TextEncoding, so a row reads back as an encoding, in the order
            // TextEncoding::all gives them.
            popup->setItemData(popup->count() - 1, QVariant::fromValue(encoding));
        }
    }
    const MainEncodingChoice& source = mainEncodingChoice();
    // With no callback, or one that returns nothing, the popup keeps its current row: the first
    // after filling, or whatever was chosen before.
    const std::optional<int> mainRow = source ? source() : std::nullopt;
    if (mainRow)
        popup->setCurrentIndex(*mainRow);
}

void winCSVExportSettings::Canvas1_Paint(Graphics& g)
{
    PicturePtr icon;
    // Only targets 1, 2 and 3 have a picture; any other value leaves the 32-by-32 area unpainted.
    switch (mTarget) {
    case 1:
        icon = pic_outlook32();
        break;
    case 2:
        icon = pic_excel32();
        break;
    case 3:
        icon = pic_vCard32();
        break;
    default:
        return;
    }
    if (!icon)
        return; // a missing icon file leaves the area empty, as for no target
    // The whole picture, whatever its size, is scaled into the 32-by-32 canvas.
    g.drawPicture(icon, 0, 0, 32, 32, 0, 0, icon->width(), icon->height());
}

void winCSVExportSettings::PB_OK_Action()
{
    // The only place shown that clears mAborted, and it does so before accept ends the dialog.
    mAborted = false;
    accept();
}

void winCSVExportSettings::PB_Cancel_Action()
{
    reject();
}

// Escape, the Cancel button and a close all end here.
void winCSVExportSettings::reject()
{
    guarded("winCSVExportSettings::reject", [this] {
        // Set before QDialog::reject so the flag is already true when the dialog's result is seen.
        mAborted = true;
        QDialog::reject();
    });
}

void winCSVExportSettings::PB_Cancel_Open()
{
    PB_Cancel()->setText(Language::kCancel());
}

void winCSVExportSettings::LBL_Title_Open()
{
    QFont font = LBL_Title()->font();
    font.setBold(true);
    LBL_Title()->setFont(font);
}

void winCSVExportSettings::Event_Open()
{
    initPUEncoding();
}

void winCSVExportSettings::Event_Close()
{
    // A close counts as an abort even when it comes after OK, since nothing clears the flag again.
    mAborted = true;
}

void winCSVExportSettings::closeEvent(QCloseEvent* event)
{
    guarded("winCSVExportSettings::closeEvent", [&] {
        Event_Close();
        QDialog::closeEvent(event);
    });
}
