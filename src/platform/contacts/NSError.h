#pragma once

#include <QString>
#include <QtGlobal>

// An error the address book reports beside its result.
class NSError
{
public:
    NSError() = default;
    NSError(const QString& domain, qint64 code, const QString& localizedDescription)
        : domain(domain)
        , code(code)
        , localizedDescription(localizedDescription)
    {
    }

    QString domain;
    qint64 code = 0;
    QString localizedDescription;
};
