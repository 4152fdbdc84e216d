#pragma once

#include <QString>
#include <exception>

// One hierarchy for every failure the program raises: a message and an error number,
// the way the rest of the program reports and catches them.
class RuntimeException : public std::exception {
public:
    explicit RuntimeException(QString message = {}, int errorNumber = 0);
    ~RuntimeException() override;

    const QString& message() const noexcept { return mMessage; }
    int errorNumber() const noexcept { return mErrorNumber; }
    // Name of the concrete class, for the debug log.
    virtual const char* typeName() const noexcept { return "RuntimeException"; }
    const char* what() const noexcept override;

private:
    QString mMessage;
    int mErrorNumber;
    mutable QByteArray mWhat;
};

#define TOLVANE_DECLARE_EXCEPTION(Name, Base)                                      \
    class Name : public Base {                                                   \
    public:                                                                      \
        using Base::Base;                                                        \
        const char* typeName() const noexcept override { return #Name; }         \
    };

// A dictionary or lookup had no entry for the key.
TOLVANE_DECLARE_EXCEPTION(KeyNotFoundException, RuntimeException)
// An object that must exist was missing (a picture not found, a null reference used).
TOLVANE_DECLARE_EXCEPTION(NilObjectException, RuntimeException)
// The operation cannot be carried out here (for example one that needs macOS).
TOLVANE_DECLARE_EXCEPTION(UnsupportedOperationException, RuntimeException)
// Reading or writing a file or stream failed.
TOLVANE_DECLARE_EXCEPTION(IOException, RuntimeException)
// A value was not of the kind the caller needed.
TOLVANE_DECLARE_EXCEPTION(TypeMismatchException, RuntimeException)
// A call into an automation object failed.
TOLVANE_DECLARE_EXCEPTION(OLEException, RuntimeException)
// A registration the program looked up (an automation server's class) is not there.
TOLVANE_DECLARE_EXCEPTION(RegistryAccessErrorException, RuntimeException)
// Bad argument values handed to a function.
TOLVANE_DECLARE_EXCEPTION(InvalidArgumentException, RuntimeException)
// Index outside a list or grid.
TOLVANE_DECLARE_EXCEPTION(OutOfBoundsException, RuntimeException)

// Raises the nil-object error with the standard text when ptr is null.
template <typename T>
T& requireObject(T* ptr, const char* what = "object")
{
    if (!ptr)
        throw NilObjectException(QStringLiteral("Nil %1").arg(QLatin1String(what)));
    return *ptr;
}
