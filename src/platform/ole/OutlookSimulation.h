#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <memory>
#include <optional>

#include "platform/ole/CallLogEntry.h"
#include "platform/ole/OutlookStore.h"

namespace ole
{

// The Outlook the program drives through "Outlook.Application": one shared store behind
// every object it hands out, every call recorded in a log, and faults that tests inject.
//
// The program uses it when the environment variable TOLVANE_OUTLOOK_STORE names a JSON file
// (loaded at first use, a missing file being an empty store, written on every "Save");
// without that variable and without an instance installed by a test, no Outlook is
// registered.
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

    // The store, loaded when it is bound to a file (OLEException naming the file when the
    // file cannot be read or does not parse; the file is left as it is).
    OutlookStore& store();
    QString filePath() const { return mFilePath; }
    // Writes the store to its file, if it has one, through a temporary file moved into place.
    void persist();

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
    const QList<CallLogEntry>& callLog() const { return mLog; }
    QStringList callLogText() const;
    void clearCallLog() { mLog.clear(); }

    // ---- Used by the server side ----
    // Raises what the registration lookup should raise, if anything.
    void openRegistration() const;
    Object createApplication(const QString& programId);
    // Records a call and applies the faults that match it. Answers the log index of the
    // entry, or nothing when a fault says the get answers nil.
    std::optional<qsizetype> enter(const QString& kind, Operation operation, const QString& member,
        const Args& args, const Value& value = Value());
    void recordResult(qsizetype entry, const Value& value);

private:
    struct ActiveFault {
        Fault fault;
        int seen = 0;
    };

    std::optional<OutlookStore> mStore;
    QString mFilePath;
    QList<CallLogEntry> mLog;
    QList<ActiveFault> mFaults;
    bool mRegistered = true;
    std::exception_ptr mRegistrationFault;
};

} // namespace ole
