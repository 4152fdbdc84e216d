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
        load(StoreFile::Missing::Away);
    return *mStore;
}

void OutlookSimulation::load(StoreFile::Missing missing)
{
    const Busy busy(*this);
    mStore = mFile->read([this](OutlookStore& read) { read.makeRoom(mRoom); }, {}, missing);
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
    refreshWith(StoreFile::Missing::Away);
}

void OutlookSimulation::refreshWith(StoreFile::Missing missing)
{
    // A nested call while the file is read or written keeps to what is in memory.
    if (!mFile || mBusy)
        return;
    if (!mStore) {
        load(missing);
        return;
    }
    // Only a file whose fingerprint moved can hold other bytes; whether it does takes a read of
    // them, done on a thread of its own.
    if (!mFile->lookChanged())
        return;
    // Moved away, perhaps for a moment, while a run goes on: its saves go on in the store as it
    // was and wait for the file to come back.
    if (mRunDepth > 0 && mFile->away())
        return;
    const Busy busy(*this);
    if (!LiveWait::run([this] { return mFile->changed(); }))
        return;
    try {
        mergeWithFile(missing);
    } catch (const StoreException& e) {
        // Gone in the moment since the look above.
        if (e.kind() != StoreException::Kind::Away || mRunDepth == 0)
            throw;
    }
}

void OutlookSimulation::mergeWithFile(StoreFile::Missing missing)
{
    // All of it takes time with the size of the store or of what is owed, so all of it is done
    // on a thread of its own while the window goes on (saves wait: they are refused while the
    // store is busy).
    try {
        mStore = LiveWait::run([this, missing] {
            std::optional<OutlookStore> owed;
            StoreChanges::Merge merge;
            OutlookStore theirs = mFile->read(
                [this, &owed, &merge](OutlookStore& read) {
                    merge = mChanges.layOver(*owed, read);
                    read.makeRoom(mRoom);
                },
                [this, &owed] {
                    // Only what is owed is kept of this copy, and the rest goes before the file
                    // is read, so a large store is never twice in memory. A file that cannot
                    // even be opened takes nothing of it.
                    OutlookStore old = std::move(*mStore);
                    mStore.reset();
                    owed = mChanges.owedOf(old);
                    old = OutlookStore();
                    handBackFreedMemory();
                },
                missing);
            // What was saved here is in the merged store and still owed to the file, under
            // the entry IDs it has now.
            mChanges.adopt(merge);
            mReissued.insert(merge.reissued);
            tally(merge);
            mTally.keptIn(theirs);
            return theirs;
        });
    } catch (const StoreException& e) {
        // Away: the store and what it owes stay as they were, for when the file is back.
        if (e.kind() == StoreException::Kind::Away && mStore)
            throw e.ofFile(mFilePath);
        // Nothing owed is kept without its store: the store is read afresh at the next use,
        // and what was owed is told as not written.
        if (std::optional<OutlookStore> old = std::exchange(mStore, std::nullopt))
            retire(std::move(*old));
        dropOwed();
        throw e.ofFile(mFilePath);
    }
}

void OutlookSimulation::tally(const StoreChanges::Merge& merge)
{
    for (const QString& entryId : merge.deletedIds)
        mTally.deletedMeanwhile(entryId);
    for (auto match = merge.matched.cbegin(); match != merge.matched.cend(); ++match)
        mTally.matched(match.key(), match->updated);
    mTally.renamed(merge.renamed);
}

void OutlookSimulation::dropOwed()
{
    mChanges.clear();
    mTally.lost();
}

void OutlookSimulation::checkUsable()
{
    refuseWhileBusy();
    // A request begins: a store that is missing now is an empty one, as at first use (the user
    // may have removed it on purpose), whatever was read before.
    refreshWith(StoreFile::Missing::Empty);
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
    const bool isNew = item.entryId.isEmpty();
    if (isNew) {
        try {
            item.entryId = saved.takeFreeEntryId();
        } catch (const StoreException& e) {
            throw e.ofFile(mFilePath);
        }
        item.localId = ++mLastLocalId;
        copy = item.clone();
        mChanges.itemSaved(
            item.entryId, nullptr, mRunDepth > 0 ? mSameNames : SameNames::KeepBoth);
        if (mRoom > 0)
            --mRoom;
    } else {
        // Deleted in the file meanwhile, or its entry ID given to another contact there.
        const std::shared_ptr<StoredContactItem> current = saved.findByEntryId(item.entryId);
        if (!current || !StoreChanges::sameContact(read ? *read : item, *current)) {
            mChanges.updateOfDeletedItem();
            if (mRunDepth > 0)
                mTally.deletedBeforeSave(item.reportName());
            writeOwed();
            return nullptr;
        }
        copy = read ? ItemChanges(*read, item).appliedTo(*current) : item.clone();
        mChanges.itemSaved(item.entryId, current);
    }
    saved.save(copy);
    if (mRunDepth > 0)
        mTally.saved(copy, isNew);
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
    writeStore(false);
}

bool OutlookSimulation::writeStore(bool canWait)
{
    refuseWhileBusy();
    if (!mStore)
        return true;
    // Nothing owed, or no file to owe it to: what the saves found is told all the same.
    if (!mFile || mChanges.isEmpty()) {
        mChanges.written();
        mTally.written();
        return true;
    }
    QElapsedTimer writing;
    writing.start();
    try {
        const Busy busy(*this);
        // Waiting for another program's lock (whose taking syncs it to the disk), reading what
        // it wrote and writing all take time: a thread of their own does them while the window
        // goes on.
        LiveWait::run([this] { writeLocked(); });
    } catch (const StoreException& e) {
        mSinceWrite.start();
        // Away for a moment, or changed again and again while it was written: what is owed
        // stays in the store as it is, for the next write.
        if (canWait && e.canWait() && mStore)
            return false;
        // Nothing of the failed write counts as saved: the store is what its file holds, read
        // afresh at the next use.
        std::optional<OutlookStore> old = std::exchange(mStore, std::nullopt);
        dropOwed();
        if (old)
            retire(std::move(*old));
        throw;
    }
    mChanges.written();
    mTally.written();
    if (mFolderSyncError == 0)
        mFolderSyncError = mFile->folderSyncError();
    mLastWriteMs = writing.elapsed();
    mSinceWrite.start();
    return true;
}

QString OutlookSimulation::storeFolder() const
{
    return mFilePath.isEmpty() ? QString()
                               : QFileInfo(FileCommit::writeTarget(mFilePath)).absolutePath();
}

void OutlookSimulation::writeLocked()
{
    // A store moved away gets no new file in its place, nor a lock beside it: it may be back in
    // a moment, with everything it held.
    const auto away = [this] {
        return StoreException(StoreException::Kind::Away, mFilePath, StoreFile::awayReason());
    };
    if (mFile->away())
        throw away();
    std::optional<StoreFile::Lock> lock;
    try {
        lock.emplace(mFilePath, mLockWaitMs);
    } catch (const StoreException&) {
        if (mFile->away())
            throw away();
        throw;
    }
    // An editor takes no lock: what it saves up to the moment of the replace is merged in, and
    // the write made again. One that saves again every time is not waited for without end.
    constexpr int kAttempts = 8;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Another program wrote meanwhile: ours goes over theirs, not in place of it. A save
        // of the same bytes is no change, and where the file's times cannot tell, its bytes do.
        if (mFile->changed(StoreFile::Look::Thorough))
            mergeWithFile(StoreFile::Missing::Away);
        if (mFile->write(*mStore))
            return;
    }
    throw StoreException(StoreException::Kind::Changing, mFilePath,
        QStringLiteral("another program changed it again each of the %1 times it was about to "
                       "be written (a sync client, or an editor that saves it again and again)")
            .arg(kAttempts));
}

void OutlookSimulation::beginRun(qint64 expectedItems, SameNames sameNames)
{
    if (mRunDepth++ == 0) {
        mSinceWrite.start();
        mTally.clear();
        mSameNames = sameNames;
    }
    if (expectedItems <= 0 || mBusy || !mStore)
        return;
    // Made now, on a thread of its own: grown item by item, the store's tables would stop the
    // window now and then to move into larger ones.
    mRoom = expectedItems;
    const Busy busy(*this);
    LiveWait::run([this] {
        mStore->makeRoom(mRoom);
        mChanges.reserve(mRoom);
        mTally.reserve(mRoom);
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
    if (mRunWriteIntervalMs > 0 && mSinceWrite.isValid()
        && mSinceWrite.elapsed() < std::max(mRunWriteIntervalMs, kWritesShare * mLastWriteMs))
        return false;
    return writeStore(true);
}

void OutlookSimulation::endRun()
{
    if (mRunDepth > 0 && --mRunDepth == 0) {
        mRoom = 0;
        mSameNames = SameNames::KeepBoth;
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
