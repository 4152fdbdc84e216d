#pragma once

#include <QtGlobal>

class QLocale;

namespace SystemInformation
{

// The vCard version passed between the export settings, the export and the writer; the
// values are those stored by the settings ("2.1", "3.0", "4.0" map to 0, 1, 2).
enum class evCardFormatVersion : qint64 {
    version21 = 0,
    version30 = 1,
    version40 = 2,
};

// The operating system's last error code of the calling thread (errno here).
qint64 GetLastErrorCode();

// Whether the user's locale writes the day before the month in a short date. Worked out
// once per run from a probe date and then kept, even if the locale changes meanwhile.
bool DateBeforeMonth();
// Forgets the remembered answer, so that the next call works it out for the locale then in
// force (tests that switch locales).
void resetDateBeforeMonth();
// The same test for a given locale, not remembered.
bool dateBeforeMonthIn(const QLocale& locale);

} // namespace SystemInformation
