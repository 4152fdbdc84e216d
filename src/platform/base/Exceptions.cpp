/*
 * what() builds the UTF-8 text on its first call and keeps it as long as the exception lives.
 */
#include "Exceptions.h"

RuntimeException::RuntimeException(QString message, int errorNumber)
    : mMessage(std::move(message)), mErrorNumber(errorNumber)
{
}

RuntimeException::~RuntimeException() = default;

const char* RuntimeException::what() const noexcept
{
    if (mWhat.isEmpty())
        mWhat = mMessage.toUtf8();
    return mWhat.constData();
}
