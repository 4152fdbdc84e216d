#include "OutlookSimulation.h"

#include <QFile>
#include <QSaveFile>

#include "platform/base/Exceptions.h"
#include "platform/ole/Dispatch.h"
#include "platform/ole/SimulatedObject.h"

namespace ole
{

namespace
{

std::shared_ptr<OutlookSimulation>& installedSlot()
{
    static std::shared_ptr<OutlookSimulation> installed;
    return installed;
}

std::shared_ptr<OutlookSimulation>& fileInstanceSlot()
{
    static std::shared_ptr<OutlookSimulation> fromFile;
    return fromFile;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// What the call log keeps of an object: its kind. Holding the object itself would keep the
// simulation alive through its own log.
class LoggedObject final : public Dispatch
{
public:
    explicit LoggedObject(QString kind)
        : mKind(std::move(kind))
    {
    }
    QString kind() const override { return mKind; }
    Value get(const QString& member, const Args&) override { refuse(member); }
    void set(const QString& member, const Args&, const Value&) override { refuse(member); }
    void call(const QString& member, const Args&) override { refuse(member); }

private:
    [[noreturn]] void refuse(const QString& member) const
    {
        throw OLEException(
            QStringLiteral("%1 in the call log cannot answer \"%2\"").arg(mKind, member));
    }

    QString mKind;
};

Value forLog(const Value& value)
{
    if (!value.isObject())
        return value;
    return Object(std::make_shared<LoggedObject>(value.toObject().kind()));
}

Args forLog(const Args& args)
{
    Args logged;
    logged.reserve(args.size());
    for (const Value& arg : args)
        logged.append(forLog(arg));
    return logged;
}

} // namespace

OutlookSimulation::OutlookSimulation(OutlookStore store)
    : mStore(std::move(store))
{
}

OutlookSimulation::~OutlookSimulation() = default;

std::shared_ptr<OutlookSimulation> OutlookSimulation::forFile(const QString& path)
{
    auto simulation = std::make_shared<OutlookSimulation>();
    simulation->mStore.reset();
    simulation->mFilePath = path;
    return simulation;
}

std::shared_ptr<OutlookSimulation> OutlookSimulation::active()
{
    if (const auto& installed = installedSlot())
        return installed;
    const QString path = qEnvironmentVariable("TOLVANE_OUTLOOK_STORE");
    auto& fromFile = fileInstanceSlot();
    if (path.isEmpty())
        return nullptr;
    if (!fromFile || fromFile->filePath() != path)
        fromFile = forFile(path);
    return fromFile;
}

std::shared_ptr<OutlookSimulation> OutlookSimulation::install(
    std::shared_ptr<OutlookSimulation> simulation)
{
    std::swap(installedSlot(), simulation);
    return simulation;
}

void OutlookSimulation::resetFileInstance()
{
    fileInstanceSlot().reset();
}

OutlookStore& OutlookSimulation::store()
{
    if (mStore)
        return *mStore;
    QFile file(mFilePath);
    if (!file.exists()) {
        mStore.emplace();
        return *mStore;
    }
    if (!file.open(QIODevice::ReadOnly))
        throw OLEException(QStringLiteral("Cannot read the Outlook store \"%1\": %2")
                               .arg(mFilePath, file.errorString()));
    QString error;
    auto loaded = OutlookStore::fromJson(file.readAll(), &error);
    if (!loaded)
        throw OLEException(
            QStringLiteral("The Outlook store \"%1\" does not parse: %2").arg(mFilePath, error));
    mStore = std::move(loaded);
    return *mStore;
}

void OutlookSimulation::persist()
{
    if (mFilePath.isEmpty() || !mStore)
        return;
    QSaveFile file(mFilePath);
    if (!file.open(QIODevice::WriteOnly) || file.write(mStore->toJson()) < 0 || !file.commit())
        throw OLEException(QStringLiteral("Cannot write the Outlook store \"%1\": %2")
                               .arg(mFilePath, file.errorString()));
}

void OutlookSimulation::addFault(const Fault& fault)
{
    mFaults.append({ fault, 0 });
}

void OutlookSimulation::clearFaults()
{
    mFaults.clear();
}

QStringList OutlookSimulation::callLogText() const
{
    QStringList lines;
    for (const CallLogEntry& entry : mLog)
        lines.append(entry.text());
    return lines;
}

void OutlookSimulation::openRegistration() const
{
    if (mRegistrationFault)
        std::rethrow_exception(mRegistrationFault);
    if (!mRegistered)
        throw RegistryAccessErrorException(
            QStringLiteral("No registration for \"Outlook.Application\""));
}

Object OutlookSimulation::createApplication(const QString& programId)
{
    enter(QString(), Operation::Create, programId, Args());
    store();
    return newApplication(shared_from_this());
}

std::optional<qsizetype> OutlookSimulation::enter(const QString& kind, Operation operation,
    const QString& member, const Args& args, const Value& value)
{
    mLog.append({ kind, operation, member, forLog(args), forLog(value) });
    const qsizetype index = mLog.size() - 1;
    bool answerNil = false;
    for (ActiveFault& active : mFaults) {
        const Fault& fault = active.fault;
        if (fault.operation != operation || !sameName(fault.member, member)
            || (!fault.kind.isEmpty() && !sameName(fault.kind, kind)))
            continue;
        ++active.seen;
        if (fault.nth != 0 && active.seen != fault.nth)
            continue;
        if (fault.effect == Fault::Effect::RaiseOLEException)
            throw OLEException(QStringLiteral("Injected failure: %1").arg(mLog.at(index).text()));
        answerNil = operation == Operation::Get;
    }
    if (answerNil)
        return std::nullopt;
    return index;
}

void OutlookSimulation::recordResult(qsizetype entry, const Value& value)
{
    if (entry >= 0 && entry < mLog.size())
        mLog[entry].value = forLog(value);
}

} // namespace ole
