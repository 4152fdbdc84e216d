#include "vcard/vCardFileCharset.h"

#include "platform/text/TextDetection.h"
#include "vcard/cvCardLine.h"
#include "vcard/vCardLineReader.h"

namespace
{

// A detector needs no more than this to decide, and a large file is not read twice in full.
constexpr qsizetype kSampleLimit = 64 * 1024;

// Adds to sample every value of the bytes that is 8-bit text in no declared charset, one per
// line: the text the detector has to tell apart, without the property names and parameters
// around it. False once the sample is large enough.
bool addUndeclaredValues(QByteArrayView bytes, QByteArray& sample)
{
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
    return sample.size() < kSampleLimit;
}

} // namespace

vCardFileCharset::vCardFileCharset(QByteArrayView fileBytes)
    : mReread([fileBytes](const std::function<bool(QByteArrayView)>& take) { take(fileBytes); })
{
}

vCardFileCharset::vCardFileCharset(Reread reread)
    : mReread(std::move(reread))
{
}

const TextEncoding& vCardFileCharset::encoding()
{
    if (!mDetected) {
        QByteArray sample;
        mReread([&sample](QByteArrayView piece) { return addUndeclaredValues(piece, sample); });
        mEncoding = TextDetection::codePageOf(sample);
        mDetected = true;
    }
    return mEncoding;
}
