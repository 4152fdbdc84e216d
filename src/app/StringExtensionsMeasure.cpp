#include "app/StringExtensions.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>

#include "platform/base/Exceptions.h"

namespace StringExtensions
{

namespace
{

// Scratch pictures carry 96 dpi, so that a measurement never depends on the screen.
constexpr int kDotsPerMeterAt96Dpi = 3780;

QImage scratchPicture(QImage::Format format)
{
    QImage picture(1, 1, format);
    picture.setDotsPerMeterX(kDotsPerMeterAt96Dpi);
    picture.setDotsPerMeterY(kDotsPerMeterAt96Dpi);
    return picture;
}

void requireGuiApplication()
{
    // Fonts need the GUI application; without one Qt would abort the process.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        throw UnsupportedOperationException(
            QStringLiteral("Measuring text needs the GUI application"));
}

QFont fontFor(const QString& fontName, bool bold)
{
    QFont font;
    // An empty name, or a font the system lacks, stands for the default font.
    if (!fontName.isEmpty())
        font.setFamily(fontName);
    font.setBold(bold);
    return font;
}

} // namespace

qint64 getWidthInPixel(const QString& text, const QString& fontName, qint64 fontSize, bool bold)
{
    return TextWidths(fontName, fontSize, bold).width(text);
}

TextWidths::TextWidths(const QString& fontName, qint64 fontSize, bool bold)
{
    requireGuiApplication();
    const QImage picture = scratchPicture(QImage::Format_Mono);
    QFont font = fontFor(fontName, bold);
    // Callers pass the point size their text is drawn in (the grid's font); measuring in
    // pixels of that size would make columns too narrow for their own text.
    if (fontSize > 0)
        font.setPointSizeF(double(fontSize));
    // The metrics take the picture's resolution now; they do not keep the picture.
    mMetrics = std::make_unique<QFontMetricsF>(font, &picture);
}

TextWidths::~TextWidths() = default;

qint64 TextWidths::width(const QString& text) const
{
    return qint64(mMetrics->horizontalAdvance(text));
}

qint64 getHeightInPixel(
    const QString& text, const QString& fontName, qint64 fontSize, bool bold, qint64 wrapWidth)
{
    requireGuiApplication();
    const QImage picture = scratchPicture(QImage::Format_RGB32);
    QFont font = fontFor(fontName, bold);
    if (fontSize > 0)
        font.setPointSizeF(double(fontSize));
    const QFontMetricsF metrics(font, &picture);
    const QRectF room(0, 0, double(qMax<qint64>(wrapWidth, 1)), 1.0e9);
    return qint64(metrics.boundingRect(room, Qt::TextWordWrap, text).height());
}

} // namespace StringExtensions
