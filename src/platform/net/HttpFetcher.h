#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace net
{

// The outcome of one GET. ok is true only for a completed transfer with a 2xx status whose
// body fit the size cap; body then holds it exactly as received.
struct HttpResponse {
    bool ok = false;
    long status = 0;
    QByteArray body;
    QString error;
};

// One blocking HTTP(S) GET. An interface so that callers (the contact photo download) can be
// given a double in tests.
class HttpFetcher
{
public:
    virtual ~HttpFetcher() = default;
    virtual HttpResponse get(const QString& url) = 0;
};

} // namespace net
