#pragma once

#include <QByteArrayView>

namespace Utf8Validity
{

// Whether bytes are whole UTF-8 characters, judged as the system's iconv judges them: no
// overlong forms, no surrogates, nothing cut off at the end; the old five- and six-byte forms
// up to U+7FFFFFFF pass, as they always have for the encoding guess. Runs of ASCII are
// checked 16 bytes at a time, so a file of tens of megabytes costs a few milliseconds.
bool isValid(QByteArrayView bytes);

} // namespace Utf8Validity
