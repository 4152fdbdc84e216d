#pragma once

#include <utility>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

#include "platform/ole/CallLogEntry.h"
#include "platform/ole/OutlookStore.h"
#include "platform/ole/RunTally.h"
#include "platform/ole/StoreChanges.h"
#include "platform/ole/StoreFile.h"

namespace ole
{

// The Outlook the program drives through "Outlook.Application": one shared store behind
// every object it hands out, faults that tests inject, and a call log that tests switch on.
//
// The program uses it when the environment variable TOLVANE_OUTLOOK_STORE names a JSON file.
// The file is read at first use (a missing file is an empty store) and read again when its
// bytes changed on disk since; it is written after a save outside a run, at the end of a run,
// and every few seconds during one, always under its lock and over what the file holds then, so
// another program's items are kept. A file that was there and is missing later is not an empty
// store: a run's saves wait for it, and it never gets a new file in its place. Without that
// variable and without an instance installed by a test, no Outlook is registered.
class OutlookSimulation : public std::enable_shared_from_this<OutlookSimulation>
{
public:
    using Operation = CallLogEntry::Operation;

    // A call that fails or answers nil instead of doing its work.
    struct Fault {
        enum class Effect { RaiseOLEException, AnswerNil };

        QString kind; // object kind; empty for every kind
        Operation operation = Operation::Get;
        QString member; // letter case ignored; the program identifier for a creation
        int nth = 0; // 1 for the first matching call only, 2 for the second ...; 0 for every one
        Effect effect = Effect::RaiseOLEException;
    };

    // An instance over an in-memory store, for tests.
    explicit OutlookSimulation(OutlookStore store = OutlookStore());
    // An instance over a JSON file, loaded at first use.
    static std::shared_ptr<OutlookSimulation> forFile(const QString& path);
    ~OutlookSimulation();
    OutlookSimulation(const OutlookSimulation&) = delete;
    OutlookSimulation& operator=(const OutlookSimulation&) = delete;

    // The instance "Outlook.Application" reaches: one a test installed, else the one over
    // the file TOLVANE_OUTLOOK_STORE names, else none.
    static std::shared_ptr<OutlookSimulation> active();
    // Installs an instance in place of the file (nullptr removes it); answers the one
    // installed before.
    static std::shared_ptr<OutlookSimulation> install(
        std::shared_ptr<OutlookSimulation> simulation);
    // Forgets the instance over the file, so the next use loads the file afresh (tests).
    static void resetFileInstance();

    // The store, read from its file at first use. StoreException naming the file when the
    // file cannot be read or does not parse; the file is left as it is. OLEException while the
    // file is read or written (events run meanwhile).
    OutlookStore& store();
    QString filePath() const { return mFilePath; }
    // Reads the file again when it changed on disk since it was last read or written here;
    // what was saved here since stays, laid over it. A file that was there and is missing now
    // is StoreException (Away), except during a run, whose saves go on in memory meanwhile.
    void refresh();
    // The start of a request: StoreException when the store cannot be read, or its file cannot
    // be written (a missing folder, a read-only folder or file). A missing file is an empty
    // store here, also where one was read before.
    void checkUsable();

    // ---- Saving ----
    // Puts the item into the store and, outside a run, writes the store. A new item gets its
    // entry ID (written into item too; StoreException (Full) when none is left). Of an item read
    // from the store, what changed since read goes over the store's item as it is now (another
    // program's changes may have reached it meanwhile); an item the store no longer holds,
    // deleted in the file meanwhile, is not brought back. Answers the store's copy, or nullptr.
    std::shared_ptr<StoredContactItem> saveItem(
        StoredContactItem& item, const std::shared_ptr<StoredContactItem>& read);
    // Gives item the entry ID its item has now, where that was given again since item was made.
    void follow(StoredContactItem& item) const;
    // Adds a category and, outside a run, writes the store.
    std::shared_ptr<StoredCategory> addCategory(const QString& name);
    // Writes what was saved here since the file was last written: under the file's lock, over
    // the file as it is then, through a verified replace. Whatever another program (or a hand,
    // which takes no lock) writes until the moment of the replace is merged too: the file is
    // looked at again once the new one is on the disk, and merged and written again if it
    // moved. StoreException when that fails (also when the file is away, or kept changing);
    // the store then holds again what its file holds (it is read afresh at the next use), and
    // what was owed counts as not written.
    void persist();
    // The file read again, with what is saved here and still owed to it laid over it. When the
    // file cannot be read, what was owed counts as not written and the store is read afresh at
    // the next use; when it is away (see StoreFile::Missing), StoreException (Away) and the
    // store and what it owes stay as they are.
    void mergeWithFile(StoreFile::Missing missing = StoreFile::Missing::Away);
    // What the merges of the writes so far found, since the last call: saves of items deleted
    // in the file meanwhile, and the items another program changed as well.
    StoreChanges::Merge takeMergeFindings() { return mChanges.takeFound(); }
    // Why the store's folder could not be synced after a write since the last call (the store
    // was written all the same): the error number, 0 when every such sync succeeded.
    int takeFolderSyncError() { return std::exchange(mFolderSyncError, 0); }
    // The folder the store file is written in.
    QString storeFolder() const;

    // A run of saves (one export): writes wait until the run ends, or are made every few
    // seconds while it lasts: every two, or eight times as long as the last write took, so
    // that writing a large store takes a small part of the run. Runs nest. Room for the new
    // items expected is made at the start. sameNames says what becomes of a new item of the
    // run when another program saved one of the same names meanwhile.
    void beginRun(qint64 expectedItems = 0, SameNames sameNames = SameNames::KeepBoth);
    // Writes when the last write is a few seconds old. True when every save so far is in the
    // file. A file that is away, or changed again every time it was about to be written, is
    // written at a later call: its saves wait. StoreException as persist() otherwise.
    bool writeIfDue();
    // Ends a run; the outermost writes what is still owed (StoreException as persist()).
    void endRun();
    // How often a run writes what it saved: every two seconds unless a test says otherwise (0:
    // at every writeIfDue(), however long the last write took).
    void setRunWriteInterval(qint64 milliseconds) { mRunWriteIntervalMs = milliseconds; }
    // How long another program's lock is waited for (StoreFile::Lock::kWaitMs unless a test
    // says otherwise).
    void setLockWait(int milliseconds) { mLockWaitMs = milliseconds; }
    // What became of the saves of the current run, or of the last one once it ended, as far as
    // the file holds them.
    RunTally::Counts runCounts() const { return mTally.counts(); }

    // ---- Faults ----
    void addFault(const Fault& fault);
    void clearFaults();
    // Shortcuts for the usual ones.
    void failLogon()
    {
        addFault({ QStringLiteral("NameSpace"), Operation::Call, QStringLiteral("Logon") });
    }
    void answerNilForDefaultFolder()
    {
        addFault({ QStringLiteral("NameSpace"), Operation::Get, QStringLiteral("GetDefaultFolder"),
            0, Fault::Effect::AnswerNil });
    }
    // Whether the server counts as registered (true unless a test says otherwise).
    void setRegistered(bool registered) { mRegistered = registered; }
    bool registered() const { return mRegistered; }
    // An exception the registration lookup raises instead of answering.
    void setRegistrationFault(std::exception_ptr fault) { mRegistrationFault = std::move(fault); }

    // ---- Call log ----
    // Off unless a test switches it on: a run of thousands of rows would fill it.
    void setCallLogEnabled(bool enabled) { mLogEnabled = enabled; }
    const QList<CallLogEntry>& callLog() const { return mLog; }
    QStringList callLogText() const;
    void clearCallLog() { mLog.clear(); }

    // ---- Used by the server side ----
    // Raises what the registration lookup should raise, if anything.
    void openRegistration() const;
    Object createApplication(const QString& programId);
    // Records a call and applies the faults that match it. Answers the log index of the
    // entry (-1 with the log off), or nothing when a fault says the get answers nil.
    std::optional<qsizetype> enter(const QString& kind, Operation operation, const QString& member,
        const Args& args, const Value& value = Value());
    void recordResult(qsizetype entry, const Value& value);

private:
    struct ActiveFault {
        Fault fault;
        int seen = 0;
    };
    // Marks file work under way: events run while it waits, and must not start more of it.
    class Busy;

    void load(StoreFile::Missing missing);
    void refreshWith(StoreFile::Missing missing);
    void writeOwed();
    // persist(); where canWait, a file that is away or keeps changing leaves what is owed for
    // the next write (false).
    bool writeStore(bool canWait);
    // Writes the store under the file's lock, merging again what moved meanwhile.
    void writeLocked();
    // What a merge found, for the run's tally.
    void tally(const StoreChanges::Merge& merge);
    // What is owed is gone with a failed read or write.
    void dropOwed();
    // Events run while the file is read or written: a save meanwhile would change the store
    // the reading thread merges with, and even a look at it would race that thread. OLEException
    // then.
    void refuseWhileBusy() const;
    // Lets the old store go on a thread of its own: a large one takes a while to free.
    static void retire(OutlookStore&& old);

    std::optional<OutlookStore> mStore;
    QString mFilePath;
    std::unique_ptr<StoreFile> mFile;
    StoreChanges mChanges;
    RunTally mTally;
    SameNames mSameNames = SameNames::KeepBoth;
    // Entry IDs given again when another program had given them first, by the item's local
    // ID: for the whole run, whatever holds one of those items follows it there.
    QHash<quint64, QString> mReissued;
    quint64 mLastLocalId = 0;
    bool mBusy = false;
    int mRunDepth = 0;
    qint64 mRoom = 0; // new items the run still expects

    qint64 mRunWriteIntervalMs = 2000;
    int mLockWaitMs = 30000;
    qint64 mLastWriteMs = 0;
    int mFolderSyncError = 0;
    QElapsedTimer mSinceWrite;

    QList<CallLogEntry> mLog;
    bool mLogEnabled = false;
    QList<ActiveFault> mFaults;
    bool mRegistered = true;
    std::exception_ptr mRegistrationFault;
};

} // namespace ole
