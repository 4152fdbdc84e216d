#pragma once

#include "platform/text/TextEncoding.h"

#include <QByteArrayView>
#include <functional>

// The code page of the 8-bit values a vCard file holds without naming a CHARSET (a 2.1 export
// in the sender's Windows code page, most often). It is detected once per file, from all such
// values together, and only when a value first needs it: files in UTF-8 or ASCII never pay for
// it.
class vCardFileCharset
{
public:
    // The file's bytes (UTF-8 unless lines say otherwise); they must outlive this object.
    explicit vCardFileCharset(QByteArrayView fileBytes);

    // For a file read a piece at a time: walks the file's text again from its start, handing
    // each piece (see vCardFilePieces) to take until take answers false or the text ends.
    using Reread = std::function<void(const std::function<bool(QByteArrayView piece)>& take)>;
    explicit vCardFileCharset(Reread reread);

    const TextEncoding& encoding();

private:
    Reread mReread;
    TextEncoding mEncoding;
    bool mDetected = false;
};
