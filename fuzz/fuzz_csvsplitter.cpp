// Arbitrary bytes, decoded as UTF-8, through the CSV splitter with each usual delimiter:
// it must end, never read outside the text, and account for every character.
#include "platform/text/CsvSplitter.h"
#include "platform/text/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = TextEncoding::utf8().decode(QByteArrayView(data, qsizetype(size)));
    for (QChar delimiter : { QChar(u','), QChar(u';'), QChar(u'\t') }) {
        CsvSplitter splitter(text, delimiter);
        QStringList fields;
        qsizetype characters = 0;
        while (splitter.next(fields)) {
            if (fields.isEmpty())
                std::abort();
            for (const QString& field : fields)
                characters += field.size();
        }
        if (characters > text.size() || splitter.position() != text.size())
            std::abort();
    }
    return 0;
}
