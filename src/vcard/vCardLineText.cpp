#include "vcard/vCardLineText.h"

namespace vCardLineText
{

bool isVerbatim(QStringView identifier)
{
    return identifier.compare(QLatin1String("GEO"), Qt::CaseInsensitive) == 0;
}

} // namespace vCardLineText
