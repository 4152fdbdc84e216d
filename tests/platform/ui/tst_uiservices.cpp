// The program's own user-interface services where they decide something themselves: which
// Escape presses a long loop sees, and what the save dialog returns for a name typed without a
// suffix.
#include "platform/ui/DialogFolders.h"
#include "platform/ui/QtUiServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

using namespace Qt::StringLiterals;

namespace
{

// Runs act on the first visible top-level widget of type T once it shows (polled from the event
// loop of the modal dialog that is running).
template <typename T> void whenShown(std::function<void(T*)> act)
{
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(widget); found && found->isVisible()) {
                timer->deleteLater();
                act(found);
                return;
            }
        }
        if (++*tries > 500)
            timer->deleteLater();
    });
    timer->start(10);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

} // namespace

class tst_UiServices : public QObject
{
    Q_OBJECT

private slots:
    void init() { DialogFolders::reset(); }

    void escapeCountsFromWhenTheWorkStarts_data()
    {
        QTest::addColumn<bool>("pressBefore"); // e.g. closing a popup list with Escape
        QTest::addColumn<bool>("pressDuring");
        QTest::addColumn<bool>("stopped");
        QTest::addRow("stale-press") << true << false << false;
        QTest::addRow("press-during-work") << false << true << true;
        QTest::addRow("both") << true << true << true;
        QTest::addRow("none") << false << false << false;
    }

    void escapeCountsFromWhenTheWorkStarts()
    {
        QFETCH(bool, pressBefore);
        QFETCH(bool, pressDuring);
        QFETCH(bool, stopped);
        QtUiServices ui;
        QWidget window;
        if (pressBefore)
            QTest::keyClick(&window, Qt::Key_Escape);
        ui.forgetEscape(); // the work starts
        QVERIFY(!ui.escapePressed());
        if (pressDuring)
            QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(ui.escapePressed(), stopped);
        QVERIFY(!ui.escapePressed()); // answered once per press
    }

    void saveDialogAddsTheSuffixAndAsks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("existing"); // report.vcf is there already
        QTest::addColumn<QString>("replaceAnswer"); // "" when no question is expected
        QTest::addColumn<QString>("returned");
        QTest::addRow("bare-name") << u"report"_s << false << QString() << u"report.vcf"_s;
        QTest::addRow("bare-name-existing-replace")
            << u"report"_s << true << u"Yes"_s << u"report.vcf"_s;
        QTest::addRow("bare-name-existing-keep") << u"report"_s << true << u"No"_s << QString();
        QTest::addRow("own-suffix") << u"report.txt"_s << true << QString() << u"report.txt"_s;
    }

    void saveDialogAddsTheSuffixAndAsks()
    {
        QFETCH(QString, typed);
        QFETCH(bool, existing);
        QFETCH(QString, replaceAnswer);
        QFETCH(QString, returned);
        QTemporaryDir dir;
        if (existing)
            writeFile(dir.filePath(u"report.vcf"_s), "old bytes");
        DialogFolders::rememberChoice(dir.path(), true);
        QtUiServices ui;
        bool asked = false;
        whenShown<QFileDialog>([&](QFileDialog* dialog) {
            const QPointer<QFileDialog> guard = dialog;
            if (!replaceAnswer.isEmpty()) {
                whenShown<QMessageBox>([&, guard](QMessageBox* box) {
                    asked = box->text().contains(u"report.vcf"_s);
                    const auto button
                        = replaceAnswer == u"Yes"_s ? QMessageBox::Yes : QMessageBox::No;
                    box->button(button)->click();
                    // Kept: the dialog is still open; the user cancels it then.
                    if (replaceAnswer != u"Yes"_s && guard && guard->isVisible())
                        guard->reject();
                });
            }
            auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s);
            QVERIFY(name);
            name->setText(typed);
            QTest::keyClick(name, Qt::Key_Return);
        });
        const QString chosen
            = ui.chooseSaveFile(QString(), u"vCard.vcf"_s, u"vCard (*.vcf *.vcard)"_s);
        QCOMPARE(chosen, returned.isEmpty() ? QString() : dir.filePath(returned));
        QCOMPARE(asked, !replaceAnswer.isEmpty());
        if (existing)
            QVERIFY(QFile::exists(dir.filePath(u"report.vcf"_s)));
    }
};

QTEST_MAIN(tst_UiServices)
#include "tst_uiservices.moc"
