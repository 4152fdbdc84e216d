#pragma once

#include <memory>
#include <optional>

#include "platform/ole/Dispatch.h"
#include "platform/ole/OutlookSimulation.h"

namespace ole
{

// The base of every object the simulated Outlook hands out: each call is logged and checked
// against the injected faults before the object does its work. Member names are matched
// ignoring case, as automation servers do.
class SimulatedObject : public Dispatch
{
public:
    explicit SimulatedObject(std::shared_ptr<OutlookSimulation> simulation);

    Value get(const QString& member, const Args& args) final;
    void set(const QString& member, const Args& args, const Value& value) final;
    void call(const QString& member, const Args& args) final;

protected:
    virtual Value answer(const QString& member, const Args& args) = 0;
    // Both refuse every member unless a kind says otherwise.
    virtual void assign(const QString& member, const Args& args, const Value& value);
    virtual void invoke(const QString& member, const Args& args);

    [[noreturn]] void unknown(const QString& member) const;
    static bool is(const QString& member, const char* name);
    // OLEException unless args holds from min to max values.
    void requireArgs(const QString& member, const Args& args, int min, int max) const;
    // A 1-based position into a collection of count elements, as a 0-based index.
    qsizetype position(const QString& member, const Args& args, qsizetype count) const;
    // The argument as a text; OLEException for anything that is no text.
    QString textArgument(const QString& member, const Args& args, int index) const;

    // "Count" and the 1-based "Item" of a collection, each element handed out through wrap;
    // nothing for any other member.
    template <typename List, typename Wrap>
    std::optional<Value> answerCollection(
        const QString& member, const Args& args, const List& list, Wrap wrap) const
    {
        if (is(member, "Count")) {
            requireArgs(member, args, 0, 0);
            return Value::fromInt32(qint32(list.size()));
        }
        if (is(member, "Item"))
            return wrap(list.at(position(member, args, list.size())));
        return std::nullopt;
    }

    OutlookSimulation& simulation() const { return *mSimulation; }
    const std::shared_ptr<OutlookSimulation>& simulationPtr() const { return mSimulation; }

private:
    std::shared_ptr<OutlookSimulation> mSimulation;
};

// An object standing for one element of the store (an item, a category, an attachment ...).
template <typename Element> class SimulatedElement : public SimulatedObject
{
public:
    SimulatedElement(
        std::shared_ptr<OutlookSimulation> simulation, std::shared_ptr<Element> element)
        : SimulatedObject(std::move(simulation))
        , mElement(std::move(element))
    {
    }

protected:
    Element& element() const { return *mElement; }
    const std::shared_ptr<Element>& elementPtr() const { return mElement; }

private:
    std::shared_ptr<Element> mElement;
};

// A new object of the simulated kind T, handed out as an automation object.
template <typename T, typename... Args> Object simulated(Args&&... args)
{
    return Object(std::make_shared<T>(std::forward<Args>(args)...));
}

// The objects of the simulated Outlook, one factory per kind.
Object newApplication(std::shared_ptr<OutlookSimulation> simulation);
Object newNameSpace(std::shared_ptr<OutlookSimulation> simulation);
Object newContactsFolder(std::shared_ptr<OutlookSimulation> simulation);
Object newItems(std::shared_ptr<OutlookSimulation> simulation);
// A contact item working on item, a copy of read (the store's item; nullptr for a new one).
Object newContactItem(std::shared_ptr<OutlookSimulation> simulation,
    std::shared_ptr<StoredContactItem> item, std::shared_ptr<StoredContactItem> read = nullptr);
Object newCategories(std::shared_ptr<OutlookSimulation> simulation);
Object newAccounts(std::shared_ptr<OutlookSimulation> simulation);

} // namespace ole
