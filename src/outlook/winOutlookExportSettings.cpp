#include "outlook/winOutlookExportSettings.h"

#include "app/Language.h"
#include "outlook/cMSOutlook.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Guarded.h"
#include "platform/base/Yield.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/ListBox.h"
#include "tabs/DialogControls.h"
#include "tabs/Icons.h"
#include "tabs/cPopupWithAddElement.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <limits>

namespace
{

constexpr int kWidth = 339;
constexpr int kHeight = 625;

// What Outlook's category list puts between a category's name and its id.
const QString kCategorySeparator = QStringLiteral("§$§");

// A tag's number as a whole number, cut toward zero and kept inside the 64-bit range.
qint64 wholeNumberOf(double number)
{
    if (std::isnan(number))
        return 0;
    constexpr double kLimit = 9223372036854775807.0;
    if (number >= kLimit)
        return std::numeric_limits<qint64>::max();
    if (number <= -kLimit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(std::trunc(number));
}

} // namespace

winOutlookExportSettings::winOutlookExportSettings(QWidget* parent)
    : QDialog(parent)
{
    Layout();
    _CreateControls0();
    // The controls' own opening steps, once, before anything can show the dialog.
    GB_ExportMode_Open();
    PB_Cancel_Open();
    LBL_Title_Open();
}

winOutlookExportSettings::~winOutlookExportSettings() = default;

void winOutlookExportSettings::Layout()
{
    // A sheet over the main window: no title, no close, minimise or maximise button, one size.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QString());
    setWindowModality(Qt::WindowModal);
    setFixedSize(kWidth, kHeight);
    setSizeGripEnabled(false);
}

void winOutlookExportSettings::_CreateControls0()
{
    using DialogControls::placeInWindow;

    auto* group = new QGroupBox(QStringLiteral("Untitled"), this);
    group->setObjectName(QStringLiteral("GB_Group"));
    placeInWindow(group, this, 20, 164, 298, 81);

    // Over the category group's area but not inside it, so the group's caption stays a frame.
    auto* categories = new cPopupWithAddElement(this);
    categories->setObjectName(QStringLiteral("PU_OutlookCategories"));
    placeInWindow(categories, this, 40, 200, 258, 25);
    categories->setVisible(false);
    categories->mCancelled = false;

    auto* exportMode = new QGroupBox(this);
    exportMode->setObjectName(QStringLiteral("GB_ExportMode"));
    placeInWindow(exportMode, this, 20, 257, 299, 294);

    auto* allowDuplicates = new QCheckBox(Language::kAllowDuplicates(), exportMode);
    allowDuplicates->setObjectName(QStringLiteral("cb_AllowDuplicates"));
    placeInWindow(allowDuplicates, this, 38, 277, 257, 20);

    auto* explanation = new QLabel(Language::kDuplicateExplanation(), exportMode);
    explanation->setObjectName(QStringLiteral("LBL_DuplicateExplanation"));
    explanation->setTextFormat(Qt::PlainText);
    explanation->setWordWrap(true);
    explanation->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeInWindow(explanation, this, 38, 341, 255, 200);

    auto* updateMatches = new QCheckBox(Language::kUpdateMatches(), exportMode);
    updateMatches->setObjectName(QStringLiteral("cb_UpdateMatches"));
    placeInWindow(updateMatches, this, 62, 309, 237, 20);
    updateMatches->setChecked(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("PB_OK"));
    placeInWindow(ok, this, 239, 590, 80, 20);
    ok->setDefault(true);

    auto* cancel = new QPushButton(QStringLiteral("kCancel"), this);
    cancel->setObjectName(QStringLiteral("PB_Cancel"));
    placeInWindow(cancel, this, 137, 590, 90, 20);
    cancel->setAutoDefault(false);

    auto* title = new QLabel(Language::kOutlookExportSettings(), this);
    title->setObjectName(QStringLiteral("LBL_Title"));
    title->setTextFormat(Qt::PlainText);
    placeInWindow(title, this, 76, 7, 243, 20);
    QPalette titlePalette = title->palette();
    titlePalette.setColor(QPalette::WindowText, Qt::black);
    title->setPalette(titlePalette);

    placeInWindow(DialogControls::newSeparator(this, "Separator1"), this, 0, 39, 339, 4);
    placeInWindow(DialogControls::newSeparator(this, "Separator2"), this, 0, 565, 339, 4);

    auto* canvas = new DialogControls::PaintCanvas(
        this, [this](Graphics& g) { Canvas1_Paint(g); }, "winOutlookExportSettings::Canvas1_Paint");
    canvas->setObjectName(QStringLiteral("Canvas1"));
    placeInWindow(canvas, this, 19, 5, 32, 32);

    auto* records = new QGroupBox(Language::kRecordSelection(), this);
    records->setObjectName(QStringLiteral("GB_RecordSelection"));
    placeInWindow(records, this, 20, 55, 298, 96);

    auto* all = new QRadioButton(Language::kAllRecords(), records);
    all->setObjectName(QStringLiteral("RB_AllRecords"));
    placeInWindow(all, this, 42, 87, 257, 20);
    all->setChecked(true);

    auto* selected = new QRadioButton(Language::kSelectedRecords(), records);
    selected->setObjectName(QStringLiteral("RB_SelectedRecordsOnly"));
    placeInWindow(selected, this, 42, 119, 259, 20);

    // Top to bottom as the controls stand (the entry line of a new category before its
    // buttons), then OK and Cancel. Labels, lines, boxes and the icon take no focus.
    const QList<QWidget*> order { all, selected, categories->PopupMenu1(),
        categories->TF_newValue(), categories->PB_ok(), categories->PB_cancel(), allowDuplicates,
        updateMatches, ok, cancel };
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order.at(i), order.at(i + 1));

    mCategoryList = categories->PopupMenu1()->view()->window();
    mCategoryList->installEventFilter(this);

    connectHandlers();
}

void winOutlookExportSettings::connectHandlers()
{
    // Bound once the declared states are in place, so building runs none of them. The popup
    // keeps the handlers as plain functions: they reach the dialog through a guard, since the
    // popup may outlive nothing but cannot know that.
    cPopupWithAddElement* categories = PU_OutlookCategories();
    const QPointer<winOutlookExportSettings> self(this);
    categories->evChange = [self] {
        if (self)
            self->PU_OutlookCategories_evChange(*self->PU_OutlookCategories());
    };
    categories->evNewValueAdded = [self](const QString& text) {
        if (self)
            self->PU_OutlookCategories_evNewValueAdded(*self->PU_OutlookCategories(), text);
    };
    connect(cb_AllowDuplicates(), &QCheckBox::clicked, this, [this] {
        guarded("winOutlookExportSettings::cb_AllowDuplicates_Action",
            [this] { cb_AllowDuplicates_Action(); });
    });
    connect(PB_OK(), &QPushButton::clicked, this,
        [this] { guarded("winOutlookExportSettings::PB_OK_Action", [this] { PB_OK_Action(); }); });
    connect(PB_Cancel(), &QPushButton::clicked, this, [this] {
        guarded("winOutlookExportSettings::PB_Cancel_Action", [this] { PB_Cancel_Action(); });
    });
}

template <typename T> T* winOutlookExportSettings::control(const char* name) const
{
    return &requireObject(findChild<T*>(QLatin1String(name)), name);
}

QGroupBox* winOutlookExportSettings::GB_Group() const
{
    return control<QGroupBox>("GB_Group");
}
cPopupWithAddElement* winOutlookExportSettings::PU_OutlookCategories() const
{
    return control<cPopupWithAddElement>("PU_OutlookCategories");
}
QGroupBox* winOutlookExportSettings::GB_ExportMode() const
{
    return control<QGroupBox>("GB_ExportMode");
}
QCheckBox* winOutlookExportSettings::cb_AllowDuplicates() const
{
    return control<QCheckBox>("cb_AllowDuplicates");
}
QLabel* winOutlookExportSettings::LBL_DuplicateExplanation() const
{
    return control<QLabel>("LBL_DuplicateExplanation");
}
QCheckBox* winOutlookExportSettings::cb_UpdateMatches() const
{
    return control<QCheckBox>("cb_UpdateMatches");
}
QPushButton* winOutlookExportSettings::PB_OK() const
{
    return control<QPushButton>("PB_OK");
}
QPushButton* winOutlookExportSettings::PB_Cancel() const
{
    return control<QPushButton>("PB_Cancel");
}
QLabel* winOutlookExportSettings::LBL_Title() const
{
    return control<QLabel>("LBL_Title");
}
QFrame* winOutlookExportSettings::Separator1() const
{
    return control<QFrame>("Separator1");
}
QFrame* winOutlookExportSettings::Separator2() const
{
    return control<QFrame>("Separator2");
}
QWidget* winOutlookExportSettings::Canvas1() const
{
    return control<QWidget>("Canvas1");
}
QGroupBox* winOutlookExportSettings::GB_RecordSelection() const
{
    return control<QGroupBox>("GB_RecordSelection");
}
QRadioButton* winOutlookExportSettings::RB_AllRecords() const
{
    return control<QRadioButton>("RB_AllRecords");
}
QRadioButton* winOutlookExportSettings::RB_SelectedRecordsOnly() const
{
    return control<QRadioButton>("RB_SelectedRecordsOnly");
}

// --- Opening and closing ---------------------------------------------------------------------

void winOutlookExportSettings::GB_ExportMode_Open()
{
    GB_ExportMode()->setTitle(QString());
}

void winOutlookExportSettings::PB_Cancel_Open()
{
    PB_Cancel()->setText(Language::kCancel());
}

void winOutlookExportSettings::LBL_Title_Open()
{
    QLabel* title = LBL_Title();
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
}

void winOutlookExportSettings::Canvas1_Paint(Graphics& g)
{
    const PicturePtr icon = pic_outlook32();
    if (!icon)
        return; // a missing icon file leaves the area empty
    g.drawPicture(icon, 0, 0, 32, 32, 0, 0, icon->width(), icon->height());
}

void winOutlookExportSettings::cb_AllowDuplicates_Action()
{
    // With duplicates allowed nothing is looked up, so there is nothing to update; an earlier
    // tick is not brought back when duplicates are refused again.
    if (cb_AllowDuplicates()->isChecked())
        cb_UpdateMatches()->setChecked(false);
    cb_UpdateMatches()->setEnabled(!cb_AllowDuplicates()->isChecked());
}

void winOutlookExportSettings::PB_OK_Action()
{
    // A name still being typed counts as confirmed: the category is made before the dialog
    // ends, so the export files the contacts under it.
    cPopupWithAddElement* categories = PU_OutlookCategories();
    if (categories->IsInEntryMode())
        categories->PB_ok()->click();
    mAborted = false;
    accept();
}

void winOutlookExportSettings::PB_Cancel_Action()
{
    reject();
}

// Escape, the Cancel button and a close all end here.
void winOutlookExportSettings::reject()
{
    guarded("winOutlookExportSettings::reject", [this] {
        mAborted = true;
        QDialog::reject();
    });
}

void winOutlookExportSettings::Event_Close()
{
    mAborted = true;
}

void winOutlookExportSettings::closeEvent(QCloseEvent* event)
{
    guarded("winOutlookExportSettings::closeEvent", [&] {
        Event_Close();
        QDialog::closeEvent(event);
    });
}

bool winOutlookExportSettings::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mCategoryList && event->type() == QEvent::Show)
        guarded("winOutlookExportSettings::placeCategoryList", [this] { placeCategoryList(); });
    return QDialog::eventFilter(watched, event);
}

// Qt places a popup's list where the window system last said the dialog was. A window manager
// that has not said so yet, or never does for a dialog without a frame, leaves that at the
// top-left corner of the screen, far from the popup. The dialog's own geometry is where it was
// put: the list goes by that, under its popup.
void winOutlookExportSettings::placeCategoryList()
{
    const QComboBox* popup = PU_OutlookCategories()->PopupMenu1();
    const QPoint byDialog = geometry().topLeft() + popup->mapTo(this, QPoint(0, 0));
    const QPoint byWindowSystem = popup->mapToGlobal(QPoint(0, 0));
    if (byDialog != byWindowSystem)
        mCategoryList->move(mCategoryList->pos() + (byDialog - byWindowSystem));
}

// --- Preparing for one export --------------------------------------------------------------

void winOutlookExportSettings::InitForOutlook(const ListBox* grid)
{
    PU_OutlookCategories()->setVisible(true);
    LBL_Title()->setText(Language::kOutlookExportSettings());
    GB_Group()->setTitle(Language::kCategoryAssignment());
    const ListBox& shown = requireObject(grid, "grid");
    const QString count = QStringLiteral(" (^1)");
    RB_AllRecords()->setText(Language::LoadString(
        Language::kAllRecords() + count, { QString::number(shown.ListCount()) }));
    RB_SelectedRecordsOnly()->setText(Language::LoadString(
        Language::kSelectedRecords() + count, { QString::number(shown.SelCount()) }));
    // As in the vCard settings: with nothing selected there is nothing to export that way.
    RB_SelectedRecordsOnly()->setEnabled(shown.SelCount() > 0);
    InitPUForOutlookCategories();
}

void winOutlookExportSettings::InitPUForOutlookCategories()
{
    GB_Group()->setTitle(Language::kCategoryAssignment());
    cPopupWithAddElement* popup = PU_OutlookCategories();
    popup->AddRow(Language::kNoCategory());
    popup->RowTag(popup->ListCount() - 1, QVariant::fromValue(qint64(0)));

    // Reading the categories and the fill both yield: whatever closes the dialog meanwhile
    // ends the fill.
    const QPointer<winOutlookExportSettings> self(this);
    const QStringList entries = cMSOutlook().getAllContactCategories();
    for (const QString& entry : entries) {
        if (!self)
            return;
        const QStringList pieces = entry.split(kCategorySeparator);
        popup->AddRow(pieces.value(0));
        popup->RowTag(popup->ListCount() - 1, QVariant::fromValue(leadingNumber(pieces.value(1))));
        yield();
    }
    if (!self)
        return;
    popup->AddRow(Language::kCreateNewCategory());
    popup->RowTag(popup->ListCount() - 1, QVariant::fromValue(qint64(0)));
    popup->setListIndex(0);
}

double winOutlookExportSettings::leadingNumber(const QString& text)
{
    qsizetype p = 0;
    const qsizetype n = text.size();
    while (p < n && text.at(p).isSpace())
        ++p;
    const qsizetype start = p;
    if (p < n && (text.at(p) == u'+' || text.at(p) == u'-'))
        ++p;
    const auto digits = [&] {
        const qsizetype from = p;
        while (p < n && text.at(p) >= u'0' && text.at(p) <= u'9')
            ++p;
        return p - from;
    };
    qsizetype mantissa = digits();
    if (p < n && text.at(p) == u'.') {
        ++p;
        mantissa += digits();
    }
    if (mantissa == 0)
        return 0;
    // An exponent counts only when digits follow it; "42e" is 42.
    if (p < n && (text.at(p) == u'e' || text.at(p) == u'E')) {
        const qsizetype mark = p++;
        if (p < n && (text.at(p) == u'+' || text.at(p) == u'-'))
            ++p;
        if (digits() == 0)
            p = mark;
    }
    bool ok = false;
    const double number = QLocale::c().toDouble(text.mid(start, p - start), &ok);
    return ok ? number : 0;
}

// --- The category choice ---------------------------------------------------------------------

bool winOutlookExportSettings::isCreateRowText(const QString& text) const
{
    return text.compare(Language::kCreateNewCategory(), Qt::CaseInsensitive) == 0;
}

void winOutlookExportSettings::PU_OutlookCategories_evChange(cPopupWithAddElement& popup)
{
    if (isCreateRowText(popup.Text()))
        popup.SwitchToEntryMode();
}

void winOutlookExportSettings::PU_OutlookCategories_evNewValueAdded(
    cPopupWithAddElement&, const QString& text)
{
    createOutlookCategory(text);
}

void winOutlookExportSettings::createOutlookCategory(const QString& name)
{
    // Only the last attempt counts: a category made after a failure leaves nothing to tell.
    mStoreFailure.reset();
    cPopupWithAddElement* popup = PU_OutlookCategories();
    if (const qint64 row = categoryRow(name); row >= 0) {
        popup->setListIndex(row);
        return;
    }
    ole::Object category;
    try {
        category = cMSOutlook().createCategory(name);
    } catch (const ole::StoreException& failure) {
        mStoreFailure = failure;
        popup->setListIndex(0);
        return;
    } catch (const RuntimeException&) {
        // Refused: another program may have given Outlook the name since the list was read.
        // Otherwise nothing to show; the offering row stays no choice, so its text never
        // becomes the contacts' category.
        if (!chooseCategoryOutlookHas(name))
            popup->setListIndex(0);
        return;
    }
    popup->AddRow(name);
    popup->RowTag(popup->ListCount() - 1, QVariant::fromValue(category));
    popup->setListIndex(popup->ListCount() - 1);
}

qint64 winOutlookExportSettings::categoryRow(const QString& name) const
{
    const cPopupWithAddElement* popup = PU_OutlookCategories();
    const QComboBox* rows = popup->PopupMenu1();
    for (int row = 0; row < rows->count(); ++row) {
        const QString text = rows->itemText(row);
        if (!isCreateRowText(text)
            && text.trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return row;
    }
    return -1;
}

bool winOutlookExportSettings::chooseCategoryOutlookHas(const QString& name)
{
    for (const QString& entry : cMSOutlook().getAllContactCategories()) {
        const QStringList pieces = entry.split(kCategorySeparator);
        if (pieces.value(0).trimmed().compare(name.trimmed(), Qt::CaseInsensitive) != 0)
            continue;
        cPopupWithAddElement* popup = PU_OutlookCategories();
        popup->AddRow(pieces.value(0));
        popup->RowTag(popup->ListCount() - 1, QVariant::fromValue(leadingNumber(pieces.value(1))));
        popup->setListIndex(popup->ListCount() - 1);
        return true;
    }
    return false;
}

qint64 winOutlookExportSettings::getCategoryId() const
{
    const cPopupWithAddElement* popup = PU_OutlookCategories();
    if (isCreateRowText(popup->Text()))
        return 0;
    const QVariant tag = popup->rowtag(popup->ListIndex());
    switch (tag.metaType().id()) {
    case QMetaType::LongLong:
        return tag.toLongLong();
    case QMetaType::Double:
        return wholeNumberOf(tag.toDouble());
    default:
        // No tag, or the category object of one created here: it has no number.
        return 0;
    }
}

QString winOutlookExportSettings::getSelectedOutlookCategoryName() const
{
    const QString text = PU_OutlookCategories()->Text();
    if (text.compare(Language::kNoCategory(), Qt::CaseInsensitive) == 0 || isCreateRowText(text))
        return QString();
    return text;
}
