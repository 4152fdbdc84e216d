#include "app/SystemInformation.h"

#include <QDate>
#include <QLocale>

#include <cerrno>
#include <optional>

namespace SystemInformation
{

qint64 GetLastErrorCode()
{
    return qint64(errno);
}

bool dateBeforeMonthIn(const QLocale& locale)
{
    // 27 May 2020: its year holds neither "27" nor "5". A month written as a word holds
    // no "5", so such a locale answers false.
    const QString text = locale.toString(QDate(2020, 5, 27), QLocale::ShortFormat);
    return text.indexOf(QLatin1String("27")) < text.indexOf(QLatin1Char('5'));
}

namespace
{
std::optional<bool>& rememberedDateBeforeMonth()
{
    static std::optional<bool> answer;
    return answer;
}
} // namespace

bool DateBeforeMonth()
{
    std::optional<bool>& answer = rememberedDateBeforeMonth();
    if (!answer)
        answer = dateBeforeMonthIn(QLocale());
    return *answer;
}

void resetDateBeforeMonth()
{
    rememberedDateBeforeMonth().reset();
}

} // namespace SystemInformation
