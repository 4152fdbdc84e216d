#include "vcard/vCardFileCharset.h"

#include "platform/text/TextDetection.h"
#include "vcard/cvCardLine.h"
#include "vcard/vCardLineReader.h"

namespace
{

// A detector needs no more than this to decide, and a large file is not read twice in full.
constexpr qsizetype kSampleLimit = 64 * 1024;

// Every value of the bytes that is 8-bit text in no declared charset, one per line: the text
// the detector has to tell apart, without the property names and parameters around it.
QByteArray undeclaredValues(QByteArrayView bytes)
{
    QByteArray sample;
    vCardLineReader lines(bytes);
    QByteArrayView line;
    while (sample.size() < kSampleLimit && lines.next(line)) {
        const cvCardLine contentLine(line);
        const cvCardLabel& label = contentLine.label();
        if (label.isBase64Encoded() || !label.GetCurEncoding().isNull())
            continue;
        const QByteArrayView value = contentLine.valueBytes();
        if (value.isEmpty() || value.isValidUtf8())
            continue;
        sample.append(value.data(), value.size());
        sample.append('\n');
    }
    return sample;
}

} // namespace

const TextEncoding& vCardFileCharset::encoding()
{
    if (!mDetected) {
        mEncoding = TextDetection::codePageOf(undeclaredValues(mFileBytes));
        mDetected = true;
    }
    return mEncoding;
}
