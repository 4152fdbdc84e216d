// The About window: fixed white window, its ten controls where they belong, its texts
// filled in at opening, and the support address that starts a mail.
#include "app/App.h"
#include "app/AppStrings.h"
#include "app/Language.h"
#include "menus/winAbout.h"
#include "platform/ui/ScriptedUiServices.h"
#include "tabs/LinkingStaticText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QtTest>

#include <cmath>

class TestWinAbout : public QObject
{
    Q_OBJECT

private slots:
    void windowSettings()
    {
        QPointer<winAbout> window = new winAbout;
        // The constructor alone must show the window; nothing here calls show().
        QVERIFY(window->isVisible());
        QVERIFY(window->isWindow());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        // Size, minimum and maximum all equal 297 by 268, so the window cannot be resized.
        QCOMPARE(window->size(), QSize(297, 268));
        QCOMPARE(window->minimumSize(), QSize(297, 268));
        QCOMPARE(window->maximumSize(), QSize(297, 268));
        QCOMPARE(window->windowTitle(), QStringLiteral("About Tolvane"));
        QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(window->windowFlags() & Qt::WindowCloseButtonHint);

        // grab() renders the shown window. (2, 2) and (290, 260) lie outside the boxes of every
        // label in controls_data, the lowest being StaticText4 at y 228 to 247, so both show the
        // white background.
        const QImage image = window->grab().toImage();
        QCOMPARE(image.pixelColor(2, 2), QColor(255, 255, 255));
        QCOMPARE(image.pixelColor(290, 260), QColor(255, 255, 255));
        // The support address is drawn in its blue: a pixel mostly covered by its text is that
        // blue over the white background (whether one is covered fully depends on the font).
        const QColor linkBlue(4, 132, 198);
        const auto blueInk = [&linkBlue](const QColor& c) {
            // cover estimates from the red channel how much of the pixel the text covers: the link
            // blue itself gives (255 - 4) / (255 - 4) = 1, a pixel with red 130 gives 125 / 251,
            // about 0.5, and white gives 0. over() predicts a channel at that cover blended over
            // white, so at cover 1 green must be within 8 of 132 and blue within 8 of 198.
            const double cover = (255.0 - c.red()) / (255.0 - linkBlue.red());
            const auto over = [cover](int channel) { return 255.0 - cover * (255.0 - channel); };
            return cover >= 0.75 && std::abs(c.green() - over(linkBlue.green())) <= 8
                && std::abs(c.blue() - over(linkBlue.blue())) <= 8;
        };
        bool blue = false;
        // The box is StaticText4's geometry; both loop conditions test !blue, so the scan stops at
        // the first matching pixel.
        const QRect mail(20, 228, 244, 20);
        for (int y = mail.top(); y <= mail.bottom() && !blue; ++y)
            for (int x = mail.left(); x <= mail.right() && !blue; ++x)
                blue = blueInk(image.pixelColor(x, y));
        QVERIFY(blue);
        // The picture is kept in the system temporary folder under a fixed name for inspection,
        // and each run overwrites it.
        image.save(QDir::temp().filePath(QStringLiteral("tolvane-about.png")));
        window->close();
        // With WA_DeleteOnClose, close() deletes the window through the event loop, so QTRY_VERIFY
        // keeps processing events until the QPointer turns null.
        QTRY_VERIFY(window.isNull());
    }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pointSize"); // pixels; 0: the system font's size

        const QString created = QLocale().toString(App::BuildDate().date(), QLocale::LongFormat)
            + QLatin1Char(' ') + QLocale().toString(App::BuildDate().time(), QLocale::LongFormat);
        QTest::addRow("txtAppVersion1")
            << "txtAppVersion1" << QRect(87, 152, 190, 40)
            << AppStrings::ReplaceAppStrings("{AppVersion_CreatedOnAt}") << 12;
        QTest::addRow("txtAppInfo")
            << "txtAppInfo" << QRect(20, 88, 257, 30) << AppStrings::AppCopyright() << 12;
        QTest::addRow("txtAppName") << "txtAppName" << QRect(20, 14, 190, 34) << "Tolvane" << 24;
        QTest::addRow("txtAppVersion")
            << "txtAppVersion" << QRect(87, 124, 190, 15) << AppStrings::AppVersionLong() << 12;
        QTest::addRow("txtUrl") << "txtUrl" << QRect(20, 60, 257, 32) << "https://tolvane.app" << 0;
        QTest::addRow("StaticText1")
            << "StaticText1" << QRect(20, 151, 55, 15) << "erstellt:" << 12;
        QTest::addRow("StaticText2") << "StaticText2" << QRect(20, 124, 55, 15) << "Version:" << 12;
        QTest::addRow("StaticText3")
            << "StaticText3" << QRect(20, 188, 244, 33) << "Please send bug reports to:" << 0;
        QTest::addRow("StaticText4")
            << "StaticText4" << QRect(20, 228, 244, 20) << "support@tolvane.app" << 0;
        QVERIFY(!created.isEmpty());
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        QFETCH(int, pointSize);
        QPointer<winAbout> window = new winAbout;
        const QLabel* label = window->findChild<QLabel*>(name);
        QVERIFY(label);
        // findChild searches the whole tree, so this pins each label as a direct child of the
        // window.
        QCOMPARE(label->parentWidget(), window.data());
        QCOMPARE(label->geometry(), geometry);
        QCOMPARE(label->text(), text);
        // A brace left in the text would mean a placeholder was not replaced; the label's text
        // equals this text by the comparison above.
        QVERIFY(!text.contains(QLatin1Char('{')));
        // Declared sizes count pixels, like the boxes; the others are the system font's own.
        if (pointSize > 0)
            QCOMPARE(label->font().pixelSize(), pointSize);
        else
            QCOMPARE(label->font().pointSize(), QApplication::font().pointSize());
        // Every text fits its box, wrapped where the label wraps.
        const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, geometry.width(), 1000),
            int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), text);
        // boundingRect gets the box width and a 1000-pixel height, so wrapped text may grow
        // downward and only its needed height is held against the box; txtAppVersion1, for
        // example, must wrap into 40 pixels.
        QVERIFY2(needed.height() <= geometry.height(), qPrintable(name));
        // Unwrapped text is not held to the width of the rectangle passed in, so its width needs
        // its own check.
        if (!label->wordWrap())
            QVERIFY2(needed.width() <= geometry.width(), qPrintable(name));
        QCOMPARE(label->font().bold(), name == QLatin1String("txtAppName"));
        delete window;
    }

    void accessorsAndLook()
    {
        QPointer<winAbout> window = new winAbout;
        // Only immediate children count. Each of the nine labels in controls_data is checked there
        // to be one, so ten leaves exactly one more direct child besides them.
        QCOMPARE(window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly).size(), 10);
        QVERIFY(window->txtUrl());
        // qobject_cast yields null unless txtUrl is a LinkingStaticText, so this checks its type,
        // not just that it exists.
        QVERIFY(qobject_cast<LinkingStaticText*>(window->txtUrl()));
        QCOMPARE(window->Separator1()->geometry(), QRect(20, 51, 257, 4));
        QCOMPARE(window->Separator1()->frameShape(), QFrame::HLine);
        QCOMPARE(window->StaticText4()->palette().color(QPalette::WindowText), QColor(4, 132, 198));
        QVERIFY(window->StaticText4()->font().underline());
        QVERIFY(window->txtAppVersion()->alignment() & Qt::AlignRight);
        QVERIFY(window->txtAppVersion1()->wordWrap());
        QVERIFY(window->txtAppVersion1()->text().startsWith(
            QLocale().toString(App::BuildDate().date(), QLocale::LongFormat)));
        delete window;
    }

    void twoCommandsTwoWindows()
    {
        QPointer<winAbout> first = new winAbout;
        // Every construction makes its own window; deleting the first leaves the second shown.
        QPointer<winAbout> second = new winAbout;
        QVERIFY(first != second);
        QVERIFY(first->isVisible() && second->isVisible());
        delete first;
        QVERIFY(second->isVisible());
        delete second;
    }

    void translatedRequestIsFilledIn()
    {
        // The translated text itself holds the {AppName} placeholder, which the window must
        // replace with the application name.
        Language::setTranslation(QStringLiteral("de"),
            { { "Language.kPleaseSendBugReportsTo", "{AppName}: Fehler an:" } });
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        QPointer<winAbout> window = new winAbout;
        const QString shown = window->StaticText3()->text();
        // The window is deleted and the translation and locale are restored before comparing. A
        // failed QCOMPARE returns at once and would otherwise leave the German settings for later
        // tests.
        delete window;
        Language::clearTranslations();
        QLocale::setDefault(QLocale::c());
        QCOMPARE(shown, QStringLiteral("Tolvane: Fehler an:"));
    }

    void pressOnAddressStartsMail()
    {
        // The scripted services record each request; count("url") and calls tell how many URLs
        // were asked for and which.
        ScopedScriptedUi ui;
        QPointer<winAbout> window = new winAbout;
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTest::mousePress(window->StaticText4(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(ui->count("url"), 1);
        QCOMPARE(ui->calls.last().text, QStringLiteral("mailto:support@tolvane.app"));
        // The release elsewhere changes nothing.
        QTest::mouseRelease(window->StaticText4(), Qt::LeftButton, {}, QPoint(500, 500));
        QCOMPARE(ui->count("url"), 1);
        // The handler called directly returns false and asks for the address again, which raises
        // the count to 2.
        QCOMPARE(window->StaticText4_MouseDown(window->StaticText4(), 0, 0), false);
        QCOMPARE(ui->count("url"), 2);
        // Passing over the address does not change its look.
        QEnterEvent enter(QPointF(3, 3), QPointF(3, 3), QPointF(3, 3));
        QCoreApplication::sendEvent(window->StaticText4(), &enter);
        QCOMPARE(window->StaticText4()->palette().color(QPalette::WindowText), QColor(4, 132, 198));
        delete window;
    }
};

QTEST_MAIN(TestWinAbout)
#include "tst_winabout.moc"
