#include "vcard/vCardBase64.h"

namespace vCardBase64
{

QString encodeFolded(const QByteArray& bytes, int lineLength)
{
    const QByteArray plain = bytes.toBase64();
    if (lineLength <= 0 || plain.size() <= lineLength)
        return QString::fromLatin1(plain);

    const qsizetype lines = (plain.size() + lineLength - 1) / lineLength;
    QString folded;
    folded.reserve(plain.size() + (lines - 1) * 3);
    for (qsizetype start = 0; start < plain.size(); start += lineLength) {
        if (start > 0)
            folded += QLatin1String("\r\n ");
        folded += QLatin1String(
            plain.constData() + start, qMin<qsizetype>(lineLength, plain.size() - start));
    }
    return folded;
}

} // namespace vCardBase64
