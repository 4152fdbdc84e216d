// A second program on the simulated Outlook's store, for the tests that run two at once: it
// exports contacts into the store named on its command line as the program's Outlook export
// does (one run, written at its end), changes one property of a contact, deletes a contact, or
// holds the store's lock for a while.
//
//   tolvane_outlook_writer STORE export PREFIX COUNT [GOFILE]
//       exports COUNT contacts named PREFIX1 Helper ... PREFIXn Helper; with GOFILE it makes
//       GOFILE.ready once they are saved in its memory and ends the run (writes) only once
//       GOFILE exists.
//   tolvane_outlook_writer STORE set FIRST LAST PROPERTY VALUE
//       finds the contact of those names through Outlook, sets the property and saves it.
//   tolvane_outlook_writer STORE delete FIRST LAST
//       takes the contact of those names out of the store file, under its lock, as a program
//       that deletes contacts would.
//   tolvane_outlook_writer STORE lock MILLISECONDS READYFILE
//       holds the lock beside the store, makes READYFILE once it has it, and lets go after
//       MILLISECONDS; says whether the store file stayed untouched meanwhile.
//   tolvane_outlook_writer STORE add GOFILE FIRST LAST [FIRST LAST ...]
//       exports contacts of those names as the program's export does with duplicates off and
//       matches updated; with GOFILE (not "-") as export does.
//   tolvane_outlook_writer STORE claim GOFILE FIRST LAST
//       takes the store's lock as QLockFile takes it, step by step: makes the lock file, makes
//       GOFILE.ready, waits for GOFILE (at most two seconds) before it locks the file and writes
//       its name into it, then adds a contact of those names to the store, lets go and makes
//       GOFILE.done. Says whether its lock file was still its own when it let go.
//
// Prints what it did, or the failure; exits with 0 when it did it.
#include "contact/Contact.h"
#include "outlook/ContactOutlookExport.h"
#include "outlook/cMSOutlook.h"
#include "platform/base/Exceptions.h"
#include "platform/base/FileCommit.h"
#include "platform/ole/OutlookStore.h"
#include "platform/ole/WriteRun.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QThread>

#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

void touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
}

void waitFor(const QString& path)
{
    while (!QFile::exists(path))
        QThread::msleep(10);
}

int exportContacts(const QString& prefix, int count, const QString& goFile)
{
    ole::WriteRun run;
    int created = 0;
    for (int i = 1; i <= count; ++i) {
        Contact contact;
        contact.firstName = prefix + QString::number(i);
        contact.lastName = QStringLiteral("Helper");
        if (writeToOutlook(contact, false, true, QString()) == OutlookWrite::Created)
            ++created;
    }
    if (!goFile.isEmpty()) {
        touch(goFile + QStringLiteral(".ready"));
        waitFor(goFile);
    }
    run.finish();
    std::printf("created %d\n", created);
    return created == count ? 0 : 1;
}

// A run of the program's own export with duplicates off and matches updated.
int addContacts(const QStringList& names, const QString& goFile)
{
    ole::WriteRun run(0, ole::SameNames::Update);
    QStringList done;
    for (qsizetype i = 0; i + 1 < names.size(); i += 2) {
        Contact contact;
        contact.firstName = names.at(i);
        contact.lastName = names.at(i + 1);
        const OutlookWrite written = writeToOutlook(contact, false, true, QString());
        done.append(written == OutlookWrite::Created ? QStringLiteral("created")
                                                     : QStringLiteral("updated"));
    }
    if (goFile != u"-") {
        touch(goFile + QStringLiteral(".ready"));
        waitFor(goFile);
    }
    run.finish();
    const ole::RunTally::Counts counts = run.findings().counts;
    std::printf("%s; the store holds %lld new, %lld updated, %lld left alone\n",
        qPrintable(done.join(u',')), counts.created, counts.updated, counts.leftAlone);
    return 0;
}

// QLockFile's own steps (the file made, then locked, then its name written), with a pause
// between the first two where a program that takes an empty lock file for abandoned strikes.
int claimLock(const QString& store, const QString& goFile, const QString& first,
    const QString& last)
{
    const QByteArray lockPath = QFile::encodeName(store + QStringLiteral(".lock"));
    const int handle = ::open(lockPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (handle < 0) {
        std::printf("no lock file: %s\n", std::strerror(errno));
        return 1;
    }
    struct stat made {
    };
    ::fstat(handle, &made);
    touch(goFile + QStringLiteral(".ready"));
    for (int waited = 0; waited < 2000 && !QFile::exists(goFile); waited += 10)
        QThread::msleep(10);
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
        std::printf("not locked\n");
        return 1;
    }
    const QByteArray name = QByteArray::number(QCoreApplication::applicationPid())
        + "\ntolvane_outlook_writer\n" + QSysInfo::machineHostName().toUtf8() + "\n";
    if (::write(handle, name.constData(), size_t(name.size())) != name.size())
        return 1;
    QFile file(store);
    auto read = file.open(QIODevice::ReadOnly) ? ole::OutlookStore::fromJson(file.readAll(), nullptr)
                                               : std::optional<ole::OutlookStore>(ole::OutlookStore());
    file.close();
    if (!read) {
        std::printf("unreadable\n");
        return 1;
    }
    auto item = std::make_shared<ole::StoredContactItem>();
    item->set(QStringLiteral("FirstName"), ole::Value(first));
    item->set(QStringLiteral("LastName"), ole::Value(last));
    read->save(item);
    const FileCommit::Result written = FileCommit::replaceFile(store, read->toJson());
    struct stat now {
    };
    const bool own = ::stat(lockPath.constData(), &now) == 0 && now.st_ino == made.st_ino;
    if (own)
        ::unlink(lockPath.constData());
    ::close(handle);
    std::printf("%s; its lock file was %s\n", written.ok ? "added" : "not added",
        own ? "its own to the end" : "taken over meanwhile");
    touch(goFile + QStringLiteral(".done"));
    return written.ok ? 0 : 1;
}

int setProperty(
    const QString& first, const QString& last, const QString& property, const QString& value)
{
    const ole::Object item = cMSOutlook().findContactByName(first, last);
    if (item.isNil()) {
        std::printf("no contact %s %s\n", qPrintable(first), qPrintable(last));
        return 1;
    }
    item.set(property, {}, ole::Value(value));
    item.call(QStringLiteral("Save"));
    std::printf("set %s\n", qPrintable(property));
    return 0;
}

int deleteContact(const QString& store, const QString& first, const QString& last)
{
    QLockFile lock(store + QStringLiteral(".lock"));
    if (!lock.tryLock(10000)) {
        std::printf("no lock\n");
        return 1;
    }
    QFile file(store);
    QString error;
    auto read = file.open(QIODevice::ReadOnly) ? ole::OutlookStore::fromJson(file.readAll(), &error)
                                               : std::nullopt;
    if (!read) {
        std::printf("unreadable: %s\n", qPrintable(error));
        return 1;
    }
    const qsizetype before = read->contacts.size();
    read->contacts.removeIf([&](const std::shared_ptr<ole::StoredContactItem>& item) {
        return item->get(QStringLiteral("FirstName")).toText() == first
            && item->get(QStringLiteral("LastName")).toText() == last;
    });
    if (read->contacts.size() == before) {
        std::printf("no contact %s %s\n", qPrintable(first), qPrintable(last));
        return 1;
    }
    const FileCommit::Result written = FileCommit::replaceFile(store, read->toJson());
    if (!written.ok) {
        std::printf("failed: %s\n", qPrintable(written.error));
        return 1;
    }
    std::printf("deleted\n");
    return 0;
}

int holdLock(const QString& store, int milliseconds, const QString& readyFile)
{
    QLockFile lock(store + QStringLiteral(".lock"));
    if (!lock.tryLock(10000)) {
        std::printf("no lock\n");
        return 1;
    }
    const auto state = [&store] {
        const QFileInfo info(store);
        return std::make_pair(info.lastModified(), info.size());
    };
    const auto before = state();
    touch(readyFile);
    QThread::msleep(milliseconds);
    const bool untouched = state() == before;
    std::printf("held %d ms, the store %s\n", milliseconds, untouched ? "untouched" : "changed");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() < 5) {
        std::printf("usage: STORE export PREFIX COUNT [GOFILE] | STORE set FIRST LAST PROPERTY "
                    "VALUE | STORE delete FIRST LAST | STORE lock MS READYFILE | STORE add "
                    "GOFILE|- FIRST LAST... | STORE claim GOFILE FIRST LAST\n");
        return 2;
    }
    qputenv("TOLVANE_OUTLOOK_STORE", QFile::encodeName(args.at(1)));
    try {
        if (args.at(2) == QLatin1String("export"))
            return exportContacts(args.at(3), args.at(4).toInt(), args.value(5));
        if (args.at(2) == QLatin1String("set") && args.size() == 7)
            return setProperty(args.at(3), args.at(4), args.at(5), args.at(6));
        if (args.at(2) == QLatin1String("delete"))
            return deleteContact(args.at(1), args.at(3), args.at(4));
        if (args.at(2) == QLatin1String("lock"))
            return holdLock(args.at(1), args.at(3).toInt(), args.at(4));
        if (args.at(2) == QLatin1String("add"))
            return addContacts(args.mid(4), args.at(3));
        if (args.at(2) == QLatin1String("claim") && args.size() == 6)
            return claimLock(args.at(1), args.at(3), args.at(4), args.at(5));
    } catch (const RuntimeException& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    return 2;
}
