#pragma once

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// A property a fuzz target checks: when it does not hold, the input is a finding. Under
// libFuzzer the message goes to stderr and the process aborts, which it records as a crash;
// a test replaying the inputs (TOLVANE_FUZZ_REPLAY) gets the message as an exception. The
// detail is made only for a finding: detail() returns a QString.
template <typename Detail> inline void fuzzRequire(bool holds, const char* what, Detail&& detail)
{
    if (holds)
        return;
    const QString message
        = QStringLiteral("fuzz property failed: %1\n%2").arg(QString::fromUtf8(what), detail());
#ifdef TOLVANE_FUZZ_REPLAY
    throw std::runtime_error(message.toStdString());
#else
    std::fprintf(stderr, "%s\n", qPrintable(message));
    std::abort();
#endif
}

inline void fuzzRequire(bool holds, const char* what)
{
    fuzzRequire(holds, what, [] { return QString(); });
}

// A text with every character outside printable ASCII as \uXXXX, for the messages above.
inline QString fuzzVisible(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}
