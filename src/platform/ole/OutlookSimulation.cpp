#include "OutlookSimulation.h"

#include <QFileInfo>
#include <algorithm>

#include "platform/base/Exceptions.h"
#include "platform/base/FileCommit.h"
#include "platform/base/LiveWait.h"
#include "platform/ole/Dispatch.h"
#include "platform/ole/ItemChanges.h"
#include "platform/ole/SimulatedObject.h"
#include "platform/ole/StoreException.h"
#include "platform/ole/StoreFile.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace ole
{

namespace
{

// The store just let go was made on another thread than the one about to read the file again,
// and glibc keeps freed memory in the arena of the thread that freed it: without handing it back
// the store would in effect be twice in memory.
void handBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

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

class OutlookSimulation::Busy
{
public:
    explicit Busy(OutlookSimulation& simulation)
        : mSimulation(simulation)
    {
        mSimulation.refuseWhileBusy();
        mSimulation.mBusy = true;
    }
    ~Busy() { mSimulation.mBusy = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    OutlookSimulation& mSimulation;
};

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
    simulation->mFile = std::make_unique<StoreFile>(path);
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
    // The store may be half merged on the thread doing the file work: not even read meanwhile.
    refuseWhileBusy();
    if (!mStore)
        load();
    return *mStore;
}

void OutlookSimulation::load()
{
    const Busy busy(*this);
    mStore = mFile->read([this](OutlookStore& read) { read.makeRoom(mRoom); });
    mChanges.clear();
}

void OutlookSimulation::retire(OutlookStore&& old)
{
    LiveWait::run([gone = std::move(old)]() mutable { gone = OutlookStore(); });
}

void OutlookSimulation::refuseWhileBusy() const
{
    if (mBusy)
        throw OLEException(
            QStringLiteral("The Outlook store \"%1\" is being read or written").arg(mFilePath));
}

void OutlookSimulation::refresh()
{
    // A nested call while the file is read or written keeps to what is in memory.
    if (!mFile || mBusy)
        return;
    if (!mStore) {
        load();
        return;
    }
    if (!mFile->changedSinceKnown())
        return;
    const Busy busy(*this);
    mergeWithFile();
}

void OutlookSimulation::mergeWithFile()
{
    // All of it takes time with the size of the store or of what is owed, so all of it is done
    // on a thread of its own while the window goes on (saves wait: they are refused while the
    // store is busy). Only what is owed is kept of this copy, and the rest goes before the
    // file is read, so a large store is never twice in memory.
    OutlookStore old = std::move(*mStore);
    mStore.reset();
    try {
        mStore = LiveWait::run([this, old = std::move(old)]() mutable {
            const OutlookStore owed = mChanges.owedOf(old);
            old = OutlookStore();
            handBackFreedMemory();
            StoreChanges::Merge merge;
            OutlookStore theirs = mFile->read([this, &owed, &merge](OutlookStore& read) {
                merge = mChanges.layOver(owed, read);
                read.makeRoom(mRoom);
            });
            // What was saved here is in the merged store and still owed to the file, under
            // the entry IDs it has now.
            mChanges.adopt(merge);
            mReissued.insert(merge.reissued);
            return theirs;
        });
    } catch (const StoreException& e) {
        // Nothing owed is kept without its store: the store is read afresh at the next use.
        mChanges.clear();
        throw e.ofFile(mFilePath);
    }
}

void OutlookSimulation::checkUsable()
{
    store();
    refresh();
    if (!mFile)
        return;
    if (const QString refusal = mFile->writeRefusal(); !refusal.isEmpty())
        throw StoreException(StoreException::Kind::Write, mFilePath, refusal);
}

void OutlookSimulation::follow(StoredContactItem& item) const
{
    // While the file is read or written, the entry IDs given again are being added to: the
    // item follows at its next use.
    if (item.localId == 0 || mBusy)
        return;
    if (const auto reissued = mReissued.constFind(item.localId); reissued != mReissued.cend())
        item.entryId = *reissued;
}

std::shared_ptr<StoredContactItem> OutlookSimulation::saveItem(
    StoredContactItem& item, const std::shared_ptr<StoredContactItem>& read)
{
    OutlookStore& saved = store();
    follow(item);
    // The store keeps its own copy: later changes to the item reach it only by another save.
    std::shared_ptr<StoredContactItem> copy;
    if (item.entryId.isEmpty()) {
        try {
            item.entryId = saved.takeFreeEntryId();
        } catch (const StoreException& e) {
            throw e.ofFile(mFilePath);
        }
        item.localId = ++mLastLocalId;
        copy = item.clone();
        mChanges.itemSaved(item.entryId, nullptr);
        if (mRoom > 0)
            --mRoom;
    } else {
        const std::shared_ptr<StoredContactItem> current = saved.findByEntryId(item.entryId);
        if (!current) {
            mChanges.updateOfDeletedItem();
            writeOwed();
            return nullptr;
        }
        copy = read ? ItemChanges(*read, item).appliedTo(*current) : item.clone();
        mChanges.itemSaved(item.entryId, current);
    }
    saved.save(copy);
    writeOwed();
    return copy;
}

std::shared_ptr<StoredCategory> OutlookSimulation::addCategory(const QString& name)
{
    OutlookStore& saved = store();
    auto category = saved.addCategory(name);
    mChanges.categoryAdded(category->name);
    writeOwed();
    return category;
}

void OutlookSimulation::writeOwed()
{
    if (mRunDepth == 0)
        persist();
}

void OutlookSimulation::persist()
{
    refuseWhileBusy();
    if (!mStore)
        return;
    // Nothing owed, or no file to owe it to: what the saves found is told all the same.
    if (!mFile || mChanges.isEmpty()) {
        mChanges.written();
        return;
    }
    QElapsedTimer writing;
    writing.start();
    try {
        const Busy busy(*this);
        // Waiting for another program's lock (whose taking syncs it to the disk), reading what
        // it wrote and writing all take time: a thread of their own does them while the window
        // goes on.
        LiveWait::run([this] {
            const StoreFile::Lock lock(mFilePath);
            // Another program wrote meanwhile: ours goes over theirs, not in place of it.
            if (mFile->changedSinceKnown())
                mergeWithFile();
            mFile->write(*mStore);
        });
    } catch (const StoreException&) {
        // Nothing of the failed write counts as saved: the store is what its file holds, read
        // afresh at the next use.
        std::optional<OutlookStore> old = std::exchange(mStore, std::nullopt);
        mChanges.clear();
        mSinceWrite.start();
        if (old)
            retire(std::move(*old));
        throw;
    }
    mChanges.written();
    if (mFolderSyncError == 0)
        mFolderSyncError = mFile->folderSyncError();
    mLastWriteMs = writing.elapsed();
    mSinceWrite.start();
}

QString OutlookSimulation::storeFolder() const
{
    return mFilePath.isEmpty() ? QString()
                               : QFileInfo(FileCommit::writeTarget(mFilePath)).absolutePath();
}

void OutlookSimulation::beginRun(qint64 expectedItems)
{
    if (mRunDepth++ == 0)
        mSinceWrite.start();
    if (expectedItems <= 0 || mBusy || !mStore)
        return;
    // Made now, on a thread of its own: grown item by item, the store's tables would stop the
    // window now and then to move into larger ones.
    mRoom = expectedItems;
    const Busy busy(*this);
    LiveWait::run([this] {
        mStore->makeRoom(mRoom);
        mChanges.reserve(mRoom);
    });
}

bool OutlookSimulation::writeIfDue()
{
    // A write under way (events run while it waits) is not over yet.
    if (mBusy)
        return false;
    if (mChanges.isEmpty())
        return true;
    if (!mFile)
        return true;
    // A store that takes long to write is written less often, so the writes stay a small part
    // of the run however large the store grows.
    constexpr qint64 kWritesShare = 8;
    if (mSinceWrite.isValid()
        && mSinceWrite.elapsed() < std::max(mRunWriteIntervalMs, kWritesShare * mLastWriteMs))
        return false;
    persist();
    return true;
}

void OutlookSimulation::endRun()
{
    if (mRunDepth > 0 && --mRunDepth == 0) {
        mRoom = 0;
        persist();
    }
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
    // Each session sees the file as it is now, also when another program changed it.
    refresh();
    return newApplication(shared_from_this());
}

std::optional<qsizetype> OutlookSimulation::enter(const QString& kind, Operation operation,
    const QString& member, const Args& args, const Value& value)
{
    qsizetype index = -1;
    if (mLogEnabled) {
        mLog.append({ kind, operation, member, forLog(args), forLog(value) });
        index = mLog.size() - 1;
    }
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
            throw OLEException(
                QStringLiteral("Injected failure: %1")
                    .arg(CallLogEntry { kind, operation, member, args, value }.text()));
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
