// The file names of cards exported one file per contact, from any names a contact can have:
// every candidate the export may try has no control character, fits 255 bytes in UTF-8, holds
// no path separator, is neither "." nor "..", is no hidden file, and ends in ".vcf".
#include "FuzzBytes.h"
#include "FuzzCheck.h"
#include "contact/Contact.h"
#include "export/ExportFiles.h"

#include <cstddef>
#include <cstdint>

namespace vcardfilename
{

// A name as characters, or now and then as raw UTF-16 code units (lone surrogates included,
// as a workbook's "_xD800_" escape can give them).
QString nameText(FuzzBytes& in, bool units)
{
    if (!units)
        return in.text(160);
    QString out;
    const int length = in.byte() % 161;
    for (int i = 0; i < length && !in.atEnd(); ++i)
        out += QChar(char16_t(in.u16()));
    return out;
}

void checkName(const QString& name)
{
    const auto shown = [&] { return fuzzVisible(name); };
    fuzzRequire(!name.isEmpty() && name != QLatin1String(".") && name != QLatin1String(".."),
        "a file name is empty, \".\" or \"..\"", shown);
    fuzzRequire(name.endsWith(QLatin1String(".vcf")), "a file name does not end in .vcf", shown);
    fuzzRequire(!name.startsWith(u'.'), "a file name starts with a dot (a hidden file)", shown);
    fuzzRequire(name.toUtf8().size() <= 255, "a file name takes more than 255 bytes", shown);
    for (const QChar c : name) {
        fuzzRequire(c != u'/' && c != u'\\', "a file name holds a path separator", shown);
        fuzzRequire(
            c.category() != QChar::Other_Control, "a file name holds a control character", shown);
    }
}

} // namespace vcardfilename

inline int fuzzvCardFileName(const uint8_t* data, size_t size)
{
    using namespace vcardfilename;
    FuzzBytes in(data, size);
    const bool units = in.flag();
    Contact contact;
    contact.firstName = nameText(in, units);
    contact.lastName = nameText(in, units);
    contact.businessName = nameText(in, units);
    const qint64 row = in.u32();
    const qint64 cardIndex = in.flag() ? qint64(in.u32()) : qint64(in.byte());
    // The bases the export chooses from in turn when a name is taken.
    const QString plain = contact.getvCardFileName();
    const QString bases[]
        = { plain, contact.getvCardFileNameWithBusiness(), plain + u'_' + QString::number(row) };
    for (const QString& base : bases)
        for (qint64 n : { 0, 1, 2, 3, 1000000 })
            checkName(ExportFiles::candidateName(base, cardIndex, n));
    return 0;
}

#ifndef TOLVANE_FUZZ_REPLAY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzvCardFileName(data, size);
}
#endif
