/*
 * Builds a fixed-size, self-deleting About window from absolutely placed labels, a separator and a
 * link control. It then shows itself and runs Opening, which hands the finished set of children to
 * AppStrings::ReplaceAppStrings. The controls are not kept in members: each accessor looks its
 * child up by the object name createControls gave it, so a renamed child makes its accessor answer
 * null. Presses on the mail label reach StaticText4_MouseDown through the window's event filter.
 */
#include "menus/winAbout.h"

#include "app/AppStrings.h"
#include "app/Language.h"
#include "platform/base/Guarded.h"
#include "platform/base/UiServices.h"
#include "tabs/LinkingStaticText.h"

#include <QEvent>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>
#include <QUrl>

winAbout::winAbout(QWidget* parent)
    : QWidget(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    // Its size is fixed, so its frame offers nothing but the close box. A window of the
    // dialog kind, though not modal: the desktop then keeps it with the window it was opened
    // from (transient for it), and it closes with that window.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("winAbout"));
    setWindowTitle(QStringLiteral("About {AppName}"));
    // Controls span x 20 to 277 and end at y 248 (the mail label), leaving 20 pixels on the right
    // and at the bottom, as on the left.
    setFixedSize(297, 268);
    QPalette white = palette();
    white.setColor(QPalette::Window, QColor(255, 255, 255));
    white.setColor(QPalette::WindowText, QColor(0, 0, 0));
    // Gives white background and black text; setAutoFillBackground makes the window actually paint
    // the palette's Window colour.
    setPalette(white);
    setAutoFillBackground(true);

    // Controls exist before show and Opening, so the window appears complete and Opening's pass
    // finds every label.
    createControls();
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // WindowShortcut: Escape works while focus is anywhere inside this window, but not from the
    // window it was opened over.
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    show();
    Opening();
}

winAbout::~winAbout() = default;

QLabel* winAbout::addLabel(const QString& name, const QRect& geometry, const QString& text,
    int size, Qt::Alignment alignment, bool wraps)
{
    auto* label = new QLabel(this);
    label->setObjectName(name);
    // PlainText: each text is shown literally, never interpreted as rich text, whatever it
    // contains.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setGeometry(geometry);
    if (size > 0) {
        // The declared sizes count pixels, as the boxes do: a 12 fits a line into the
        // 15-pixel rows, whatever the screen's resolution makes of a point.
        QFont font = label->font();
        font.setPixelSize(size);
        label->setFont(font);
    }
    // With no vertical flag given, AlignTop is added. Example: AlignRight becomes
    // AlignRight|AlignTop, while AlignLeft|AlignVCenter stays as given.
    label->setAlignment(alignment & Qt::AlignVertical_Mask ? alignment : alignment | Qt::AlignTop);
    label->setWordWrap(wraps);
    return label;
}

void winAbout::createControls()
{
    addLabel(QStringLiteral("txtAppVersion1"), QRect(87, 152, 190, 40),
        QStringLiteral("{AppVersion_CreatedOnAt}"), 12, Qt::AlignRight, true);
    // Tall enough for one line of the copyright between the link (ends at 92) and the
    // version row (starts at 124); the line sits in the middle, clear of the link's box,
    // which overlaps the label's top and is drawn over it.
    addLabel(QStringLiteral("txtAppInfo"), QRect(20, 88, 257, 30), QStringLiteral("{AppCopyright}"),
        12, Qt::AlignLeft | Qt::AlignVCenter, true);
    // The name label is set at 24 pixels, then made bold from a copy of its already-sized font.
    QLabel* name = addLabel(QStringLiteral("txtAppName"), QRect(20, 14, 190, 34),
        QStringLiteral("{AppName}"), 24, Qt::AlignLeft, true);
    QFont bold = name->font();
    bold.setBold(true);
    name->setFont(bold);

    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("Separator1"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setGeometry(20, 51, 257, 4);

    addLabel(QStringLiteral("txtAppVersion"), QRect(87, 124, 190, 15),
        QStringLiteral("{AppVersion_Long}"), 12, Qt::AlignRight, false);

    auto* url = new LinkingStaticText(this);
    url->setObjectName(QStringLiteral("txtUrl"));
    url->setText(QStringLiteral("{AppURL}"));
    url->setGeometry(20, 60, 257, 32);
    url->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    url->setAutoFillBackground(true);

    addLabel(QStringLiteral("StaticText1"), QRect(20, 151, 55, 15), QStringLiteral("erstellt:"), 12,
        Qt::AlignLeft, false);
    addLabel(QStringLiteral("StaticText2"), QRect(20, 124, 55, 15), QStringLiteral("Version:"), 12,
        Qt::AlignLeft, false);
    // Size 0 keeps the system font for the bug-report request and the address, unlike the 12-pixel
    // rows above.
    QLabel* request = addLabel(QStringLiteral("StaticText3"), QRect(20, 188, 244, 33),
        Language::kPleaseSendBugReportsTo(), 0, Qt::AlignLeft, true);
    request->setAutoFillBackground(true);

    QLabel* mail = addLabel(QStringLiteral("StaticText4"), QRect(20, 228, 244, 20),
        AppStrings::AppEmail(), 0, Qt::AlignLeft, false);
    QFont underlined = mail->font();
    underlined.setUnderline(true);
    mail->setFont(underlined);
    QPalette blue = mail->palette();
    blue.setColor(QPalette::WindowText, QColor(4, 132, 198));
    mail->setPalette(blue);
    mail->setAutoFillBackground(true);
    // Only this label is filtered; eventFilter compares the watched object with StaticText4() and
    // claims nothing else.
    mail->installEventFilter(this);
}

void winAbout::Opening()
{
    AppStrings::ReplaceAppStrings(this);
}

bool winAbout::eventFilter(QObject* watched, QEvent* event)
{
    bool claimed = false;
    // StaticText4 is looked up by name on every event; any other event or object falls straight
    // through.
    if (event->type() == QEvent::MouseButtonPress && watched == StaticText4()) {
        guarded("winAbout.StaticText4_MouseDown", [&] {
            // Gives the press position within the label, rounded from the floating-point position
            // Qt reports.
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            // The handler always answers false, so the press still goes on to QWidget::eventFilter
            // and then to the label.
            claimed = StaticText4_MouseDown(StaticText4(), at.x(), at.y());
        });
    }
    return claimed || QWidget::eventFilter(watched, event);
}

bool winAbout::StaticText4_MouseDown(QLabel* label, int, int)
{
    // Example: a label reading a@b gives the URL mailto:a@b; the coordinates are ignored.
    UiServices::instance().openUrl(QUrl(QStringLiteral("mailto:") + label->text()));
    return false;
}

QLabel* winAbout::txtAppVersion1() const
{
    // Each accessor searches the children anew on every call; none caches its result.
    return findChild<QLabel*>(QStringLiteral("txtAppVersion1"));
}
QLabel* winAbout::txtAppInfo() const
{
    return findChild<QLabel*>(QStringLiteral("txtAppInfo"));
}
QLabel* winAbout::txtAppName() const
{
    return findChild<QLabel*>(QStringLiteral("txtAppName"));
}
QFrame* winAbout::Separator1() const
{
    return findChild<QFrame*>(QStringLiteral("Separator1"));
}
QLabel* winAbout::txtAppVersion() const
{
    return findChild<QLabel*>(QStringLiteral("txtAppVersion"));
}
LinkingStaticText* winAbout::txtUrl() const
{
    return findChild<LinkingStaticText*>(QStringLiteral("txtUrl"));
}
QLabel* winAbout::StaticText1() const
{
    return findChild<QLabel*>(QStringLiteral("StaticText1"));
}
QLabel* winAbout::StaticText2() const
{
    return findChild<QLabel*>(QStringLiteral("StaticText2"));
}
QLabel* winAbout::StaticText3() const
{
    return findChild<QLabel*>(QStringLiteral("StaticText3"));
}
QLabel* winAbout::StaticText4() const
{
    return findChild<QLabel*>(QStringLiteral("StaticText4"));
}
