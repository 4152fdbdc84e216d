/*
 * Common behaviour for every simulated automation object. Get, set and call first report the
 * access to the simulation through enter, and then hand the member to the kind's answer, assign or
 * invoke. Only get looks at what enter returns. When there is no entry, get returns an empty Value
 * without asking answer; otherwise the answer is recorded against that entry. The protected
 * helpers check argument counts, turn 1-based positions into 0-based indexes and demand text
 * arguments, and each throws an OLEException that names the kind and the member.
 */
#include "SimulatedObject.h"

#include "platform/base/Exceptions.h"

namespace ole
{

SimulatedObject::SimulatedObject(std::shared_ptr<OutlookSimulation> simulation)
    : mSimulation(std::move(simulation))
{
}

Value SimulatedObject::get(const QString& member, const Args& args)
{
    const auto entry = mSimulation->enter(kind(), CallLogEntry::Operation::Get, member, args);
    // With no log entry the kind is never asked, so a get that enter turns away yields an empty
    // Value.
    if (!entry)
        return Value();
    const Value result = answer(member, args);
    mSimulation->recordResult(*entry, result);
    return result;
}

void SimulatedObject::set(const QString& member, const Args& args, const Value& value)
{
    mSimulation->enter(kind(), CallLogEntry::Operation::Set, member, args, value);
    // Set and call run the kind's code whatever enter returns.
    assign(member, args, value);
}

void SimulatedObject::call(const QString& member, const Args& args)
{
    mSimulation->enter(kind(), CallLogEntry::Operation::Call, member, args);
    invoke(member, args);
}

void SimulatedObject::assign(const QString& member, const Args&, const Value&)
{
    unknown(member);
}

void SimulatedObject::invoke(const QString& member, const Args&)
{
    unknown(member);
}

void SimulatedObject::unknown(const QString& member) const
{
    throw OLEException(QStringLiteral("%1 has no member \"%2\" for this use").arg(kind(), member));
}

bool SimulatedObject::is(const QString& member, const char* name)
{
    return member.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

void SimulatedObject::requireArgs(const QString& member, const Args& args, int min, int max) const
{
    if (args.size() < min || args.size() > max)
        throw OLEException(QStringLiteral("%1.%2: wrong number of arguments (%3)")
                               .arg(kind(), member)
                               .arg(args.size()));
}

qsizetype SimulatedObject::position(const QString& member, const Args& args, qsizetype count) const
{
    requireArgs(member, args, 1, 1);
    const Value& index = args.at(0);
    // A Bool is refused even where it would pass as a number.
    if (!index.isNumber() || index.type() == Value::Type::Bool)
        throw OLEException(QStringLiteral("%1.%2: the index must be a number, not %3")
                               .arg(kind(), member, index.debugText()));
    qint64 number = 0;
    try {
        number = index.toInt64();
    } catch (const TypeMismatchException&) {
        // A number that toInt64 cannot convert becomes 0, so the range check below rejects it as
        // out of range.
        number = 0;
    }
    if (number < 1 || number > count)
        throw OLEException(QStringLiteral("%1.%2: index %3 is outside 1 to %4")
                               .arg(kind(), member, index.toText())
                               .arg(count));
    // For example, Item(3) in a collection of 3 gives index 2, while Item(0) or Item(4) throws
    // above.
    return qsizetype(number - 1);
}

QString SimulatedObject::textArgument(const QString& member, const Args& args, int index) const
{
    // The caller must first check that args holds this index, because at() is not guarded here.
    const Value& argument = args.at(index);
    if (argument.type() != Value::Type::Text)
        throw OLEException(QStringLiteral("%1.%2: argument %3 must be a text, not %4")
                               .arg(kind(), member)
                               .arg(index + 1)
                               .arg(argument.debugText()));
    return argument.toText();
}

} // namespace ole
