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

bool DateBeforeMonth()
{
    static std::optional<bool> answer;
    if (!answer) {
        // 27 May 2020: its year holds neither "27" nor "5".
        const QString text = QLocale().toString(QDate(2020, 5, 27), QLocale::ShortFormat);
        answer = text.indexOf(QLatin1String("27")) < text.indexOf(QLatin1Char('5'));
    }
    return *answer;
}

} // namespace SystemInformation
