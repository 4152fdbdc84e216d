#pragma once

#include <QString>
#include <QWidget>

// The bar along the bottom of the main window: a light grey gradient under a one-pixel line,
// and a message centred on it when one is set.
class cBottomBar : public QWidget
{
    Q_OBJECT

public:
    explicit cBottomBar(QWidget* parent = nullptr);
    ~cBottomBar() override;

    // The message; empty means none.
    QString mText;

    // Stores the message; it shows at the next paint.
    void SetText(const QString& text);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
