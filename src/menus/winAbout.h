#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class LinkingStaticText;

// The About window: name, web address, copyright, version, build moment and the support
// address. Each About command makes a new one over the window it came from; it shows itself
// at once, closes with its close box or Escape, and deletes itself when closed.
class winAbout : public QWidget
{
    Q_OBJECT

public:
    explicit winAbout(QWidget* parent = nullptr);
    ~winAbout() override;

    QLabel* txtAppVersion1() const;
    QLabel* txtAppInfo() const;
    QLabel* txtAppName() const;
    QFrame* Separator1() const;
    QLabel* txtAppVersion() const;
    LinkingStaticText* txtUrl() const;
    QLabel* StaticText1() const;
    QLabel* StaticText2() const;
    QLabel* StaticText3() const;
    QLabel* StaticText4() const;

    // Starts a new message to the label's text in the mail client, on the press itself.
    // Does not claim the press: always false.
    bool StaticText4_MouseDown(QLabel* label, int x, int y);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // size: the font's in pixels, 0 for the system font's own.
    QLabel* addLabel(const QString& name, const QRect& geometry, const QString& text, int size,
        Qt::Alignment alignment, bool wraps);
    void Opening();
};
