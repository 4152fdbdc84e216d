// The session side of the simulated Outlook: the application, its "MAPI" namespace, the
// default contacts folder and the folder's item collection.

#include "SimulatedObject.h"

#include "platform/base/Exceptions.h"
#include "platform/ole/FindFilter.h"

namespace ole
{

namespace
{

constexpr qint64 kContactItemType = 2; // olContactItem
constexpr qint64 kContactsFolder = 10; // olFolderContacts

// Outlook's own numbers for items and folders arrive as integers.
qint64 requireNumber(const QString& kind, const QString& member, const Value& value, qint64 wanted)
{
    // Only the single supported constant passes, and a Bool is refused even where it would count
    // as a number.
    if (!value.isNumber() || value.type() == Value::Type::Bool || value.toInt64() != wanted)
        throw OLEException(QStringLiteral("%1.%2: %3 is not supported here (only %4)")
                               .arg(kind, member, value.debugText())
                               .arg(wanted));
    return wanted;
}

// The root object. GetNamespace gives the namespace, CreateItem gives a new contact item, and Name
// gives a fixed text; no member can be assigned or invoked.
class SimApplication final : public SimulatedObject
{
public:
    using SimulatedObject::SimulatedObject;
    QString kind() const override { return QStringLiteral("Application"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        if (is(member, "GetNamespace")) {
            requireArgs(member, args, 1, 1);
            // The compare result is nonzero for any other name, with letter case ignored, so
            // "mapi" is accepted.
            if (textArgument(member, args, 0).compare(QLatin1String("MAPI"), Qt::CaseInsensitive))
                throw OLEException(QStringLiteral("Only the \"MAPI\" namespace exists"));
            return newNameSpace(simulationPtr());
        }
        if (is(member, "CreateItem")) {
            requireArgs(member, args, 1, 1);
            requireNumber(kind(), member, args.at(0), kContactItemType);
            // No read item is passed, so the contact starts from an empty stored item and counts
            // as a new one.
            return newContactItem(simulationPtr(), std::make_shared<StoredContactItem>());
        }
        if (is(member, "Name")) {
            requireArgs(member, args, 0, 0);
            return Value(QStringLiteral("Outlook"));
        }
        // Unknown never returns, so no value follows it.
        unknown(member);
    }
};

// GetDefaultFolder accepts only the contacts folder number; Categories and Accounts each give a
// fresh object sharing the simulation.
class SimNameSpace final : public SimulatedObject
{
public:
    using SimulatedObject::SimulatedObject;
    QString kind() const override { return QStringLiteral("NameSpace"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        if (is(member, "GetDefaultFolder")) {
            requireArgs(member, args, 1, 1);
            requireNumber(kind(), member, args.at(0), kContactsFolder);
            return newContactsFolder(simulationPtr());
        }
        if (is(member, "Categories")) {
            requireArgs(member, args, 0, 0);
            return newCategories(simulationPtr());
        }
        if (is(member, "Accounts")) {
            requireArgs(member, args, 0, 0);
            return newAccounts(simulationPtr());
        }
        unknown(member);
    }

    // Logon is the only member that can be invoked, and it changes nothing.
    void invoke(const QString& member, const Args& args) override
    {
        if (!is(member, "Logon"))
            unknown(member);
        // Profile, password, show dialog, new session: there is one profile and no dialog.
        requireArgs(member, args, 0, 4);
    }
};

class SimFolder final : public SimulatedObject
{
public:
    using SimulatedObject::SimulatedObject;
    QString kind() const override { return QStringLiteral("Folder"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        // The argument count is checked before the name, so an unknown member given arguments
        // fails on the count rather than as unknown.
        requireArgs(member, args, 0, 0);
        if (is(member, "Items"))
            return newItems(simulationPtr());
        if (is(member, "Name"))
            return Value(QStringLiteral("Contacts"));
        unknown(member);
    }
};

class SimItems final : public SimulatedObject
{
public:
    using SimulatedObject::SimulatedObject;
    QString kind() const override { return QStringLiteral("Items"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        // The store is read anew on each get, so Count, Item and Find reflect saves made since
        // this object was handed out.
        const OutlookStore& store = simulation().store();
        // Each object handed out works on a copy of its item.
        auto wrap = [this](const std::shared_ptr<StoredContactItem>& item) {
            // The clone is the working item and the original is passed as read, so edits touch the
            // store only when the contact item saves them.
            return newContactItem(simulationPtr(), item->clone(), item);
        };
        // Count and Item are answered here; any other member falls through to Find.
        if (auto answered = answerCollection(member, args, store.contacts, wrap))
            return *answered;
        if (is(member, "Find")) {
            requireArgs(member, args, 1, 1);
            const FindFilter filter(textArgument(member, args, 0));
            // A match is wrapped like an Item result; no match gives an empty Value rather than an
            // error.
            if (const auto found = store.find(filter))
                return wrap(found);
            return Value();
        }
        unknown(member);
    }
};

} // namespace

// Each factory call makes a new object, and all of them share the one simulation.
Object newApplication(std::shared_ptr<OutlookSimulation> simulation)
{
    return simulated<SimApplication>(std::move(simulation));
}

Object newNameSpace(std::shared_ptr<OutlookSimulation> simulation)
{
    return simulated<SimNameSpace>(std::move(simulation));
}

Object newContactsFolder(std::shared_ptr<OutlookSimulation> simulation)
{
    return simulated<SimFolder>(std::move(simulation));
}

Object newItems(std::shared_ptr<OutlookSimulation> simulation)
{
    return simulated<SimItems>(std::move(simulation));
}

} // namespace ole
