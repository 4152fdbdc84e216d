/*
 * Creates automation objects and forwards member access to the Dispatch behind each one. The
 * server-related functions recognise only the Outlook program identifier, letter case ignored, and
 * route it to the active OutlookSimulation. get, set and call pass the member name and arguments
 * unchanged to the target once target() has checked for nil.
 */
#include "Object.h"

#include "platform/base/Exceptions.h"
#include "platform/ole/Dispatch.h"
#include "platform/ole/OutlookSimulation.h"

namespace ole
{

namespace
{

bool isOutlook(const QString& programId)
{
    return programId.compare(QLatin1String("Outlook.Application"), Qt::CaseInsensitive) == 0;
}

} // namespace

Dispatch::~Dispatch() = default;

Object::Object(std::shared_ptr<Dispatch> target)
    : mTarget(std::move(target))
{
}

Object Object::create(const QString& programId)
{
    if (isOutlook(programId)) {
        // An active simulation that is not registered still refuses creation, with the same error
        // as when none is active.
        if (const auto simulation = OutlookSimulation::active();
            simulation && simulation->registered())
            return simulation->createApplication(programId);
    }
    throw OLEException(
        QStringLiteral("Cannot create the automation object \"%1\": no server is registered for it")
            .arg(programId));
}

void openServerRegistration(const QString& programId)
{
    if (isOutlook(programId)) {
        // Any active simulation decides, registered or not; its openRegistration() raises when it
        // is unregistered or holds a fault to rethrow.
        if (const auto simulation = OutlookSimulation::active()) {
            simulation->openRegistration();
            return;
        }
    }
    throw RegistryAccessErrorException(QStringLiteral("No registration for \"%1\"").arg(programId));
}

void checkServerWritable(const QString& programId)
{
    if (!isOutlook(programId))
        return;
    // Without an active simulation there is no store to check, so the call returns normally.
    if (const auto simulation = OutlookSimulation::active())
        simulation->checkUsable();
}

QString Object::kind() const
{
    return mTarget ? mTarget->kind() : QString();
}

Dispatch& Object::target(const QString& member, const char* operation) const
{
    if (!mTarget)
        throw NilObjectException(
            QStringLiteral("Nil object: %1 of \"%2\"").arg(QLatin1String(operation), member));
    return *mTarget;
}

Value Object::get(const QString& member) const
{
    return get(member, Args());
}

Value Object::get(const QString& member, const Args& args) const
{
    return target(member, "get").get(member, args);
}

void Object::set(const QString& member, const Args& args, const Value& value) const
{
    target(member, "set").set(member, args, value);
}

void Object::call(const QString& member) const
{
    call(member, Args());
}

void Object::call(const QString& member, const Args& args) const
{
    target(member, "call").call(member, args);
}

} // namespace ole
