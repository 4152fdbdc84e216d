#include "vcard/vCardBase64.h"

namespace vCardBase64
{

void appendFolded(QString& out, const QByteArray& bytes, int lineLength)
{
    const QByteArray plain = bytes.toBase64();
    if (lineLength <= 0 || plain.size() <= lineLength) {
        out += QLatin1String(plain);
        return;
    }
    const qsizetype lines = (plain.size() + lineLength - 1) / lineLength;
    out.reserve(out.size() + plain.size() + (lines - 1) * 3);
    for (qsizetype start = 0; start < plain.size(); start += lineLength) {
        if (start > 0)
            out += QLatin1String("\r\n ");
        out += QLatin1String(
            plain.constData() + start, qMin<qsizetype>(lineLength, plain.size() - start));
    }
}

QString encodeFolded(const QByteArray& bytes, int lineLength)
{
    QString folded;
    appendFolded(folded, bytes, lineLength);
    return folded;
}

} // namespace vCardBase64
