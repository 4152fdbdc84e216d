// The categories and accounts of the simulated Outlook's namespace.

#include "SimulatedObject.h"

namespace ole
{

namespace
{

class SimCategory final : public SimulatedElement<StoredCategory>
{
public:
    using SimulatedElement::SimulatedElement;
    QString kind() const override { return QStringLiteral("Category"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        // Both properties take no argument: the count is checked before the member, so Name with
        // an argument fails even though Name is known.
        requireArgs(member, args, 0, 0);
        if (is(member, "Name"))
            return Value(element().name);
        if (is(member, "CategoryID"))
            return Value(element().categoryId);
        unknown(member);
    }
};

class SimCategories final : public SimulatedObject
{
public:
    using SimulatedObject::SimulatedObject;
    QString kind() const override { return QStringLiteral("Categories"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        // Each call makes a new SimCategory over the stored category itself, so every object for
        // one category reads the same name and identifier.
        auto wrap = [this](std::shared_ptr<StoredCategory> category) {
            return simulated<SimCategory>(simulationPtr(), std::move(category));
        };
        // Members of the collection itself are answered here from the store's list; an empty
        // result means another member, and only Add is left.
        if (auto answered = answerCollection(member, args, simulation().store().categories, wrap))
            return *answered;
        if (is(member, "Add")) {
            // Name, colour, shortcut key.
            requireArgs(member, args, 1, 3);
            // Only the name is read; a colour or shortcut key is accepted and goes unused. The new
            // object wraps what addCategory returns.
            return wrap(simulation().addCategory(textArgument(member, args, 0)));
        }
        unknown(member);
    }
};

class SimAccount final : public SimulatedElement<StoredAccount>
{
public:
    using SimulatedElement::SimulatedElement;
    QString kind() const override { return QStringLiteral("Account"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        requireArgs(member, args, 0, 0);
        if (is(member, "Name"))
            return Value(element().name);
        unknown(member);
    }
};

class SimAccounts final : public SimulatedObject
{
public:
    using SimulatedObject::SimulatedObject;
    QString kind() const override { return QStringLiteral("Accounts"); }

protected:
    Value answer(const QString& member, const Args& args) override
    {
        auto wrap = [this](std::shared_ptr<StoredAccount> account) {
            return simulated<SimAccount>(simulationPtr(), std::move(account));
        };
        // Accounts are only read: after the collection members, any member, Add included, goes to
        // unknown.
        if (auto answered = answerCollection(member, args, simulation().store().accounts, wrap))
            return *answered;
        unknown(member);
    }
};

} // namespace

// The collection classes stay inside this file; these two calls make a new collection object over
// the given simulation each time they are called.
Object newCategories(std::shared_ptr<OutlookSimulation> simulation)
{
    return simulated<SimCategories>(std::move(simulation));
}

Object newAccounts(std::shared_ptr<OutlookSimulation> simulation)
{
    return simulated<SimAccounts>(std::move(simulation));
}

} // namespace ole
