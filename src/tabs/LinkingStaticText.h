#pragma once

#include <QColor>
#include <QLabel>

#include <functional>

// A label that behaves as a hyperlink: underlined and pure blue while the pointer is over it or
// while a press on it is held inside it; a release in that look hands the caption, unchanged,
// to the desktop to open.
class LinkingStaticText : public QLabel
{
    Q_OBJECT

public:
    explicit LinkingStaticText(QWidget* parent = nullptr);
    explicit LinkingStaticText(const QString& text, QWidget* parent = nullptr);
    ~LinkingStaticText() override;

    // The text colour as it was when the label opened; the normal look restores it.
    QColor mColorOrig = QColor(0, 0, 0);

    // Raised, when set, after the label's own work on opening.
    std::function<void()> Open;

    // Takes the colour the normal look returns to. Runs by itself at the first show when no
    // one called it before.
    void open();
    bool isOpen() const { return mOpened; }

    // true: the link look (underline, 0x0000FF); false: no underline, mColorOrig.
    void ShowClickable(bool clickable);

    QColor TextColor() const;
    void setTextColor(const QColor& color);
    bool Underline() const;
    void setUnderline(bool underline);

protected:
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool mOpened = false;
};
