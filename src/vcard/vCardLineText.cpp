#include "vcard/vCardLineText.h"

namespace vCardLineText
{

bool isVerbatim(QStringView identifier)
{
    // Asked for every line: ASCII folding is enough, as no other character folds to these.
    const char16_t* u = identifier.utf16();
    return identifier.size() == 3 && (u[0] | 0x20) == u'g' && (u[1] | 0x20) == u'e'
        && (u[2] | 0x20) == u'o';
}

} // namespace vCardLineText
