#pragma once

#include "platform/base/WriteCalls.h"

#include <QFileInfo>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

// The steps the writes of files the user keeps take, as the system sees them, while this lives;
// and, where a test sets them, the answers of a file system unlike this one: locks refused, a
// sync or a move that fails. Steps read "lock NAME", "sync NAME SIZE", "syncfs NAME SIZE",
// "syncFolder FOLDER", "replace FROM TO", "move FROM TO" with file names only.
class WriteRecorder
{
public:
    // Answers given in place of the system's; none: the system's own.
    std::optional<int> lockAnswer;
    std::optional<int> syncAnswer;
    std::optional<int> syncFolderAnswer;
    std::optional<int> replaceAnswer;

    WriteRecorder()
        : mOverride(calls())
    {
    }

    QStringList steps() const
    {
        const QMutexLocker locker(&mMutex);
        return mSteps;
    }
    // The steps whose call is one of calls, in order.
    QStringList steps(const QStringList& calls) const
    {
        QStringList kept;
        for (const QString& step : steps())
            if (calls.contains(step.section(QLatin1Char(' '), 0, 0)))
                kept << step;
        return kept;
    }
    void clear()
    {
        const QMutexLocker locker(&mMutex);
        mSteps.clear();
    }

    static QString nameOf(int handle)
    {
        return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/fd/%1").arg(handle)))
            .fileName();
    }
    static qint64 sizeOf(int handle)
    {
        struct stat info {
        };
        return ::fstat(handle, &info) == 0 ? qint64(info.st_size) : -1;
    }

private:
    void record(const QString& step)
    {
        const QMutexLocker locker(&mMutex);
        mSteps << step;
    }

    WriteCalls calls()
    {
        const WriteCalls system = WriteCalls::system();
        WriteCalls calls = system;
        calls.lock = [this, system](int handle) {
            record(QStringLiteral("lock ") + nameOf(handle));
            return lockAnswer ? *lockAnswer : system.lock(handle);
        };
        calls.syncFile = [this, system](int handle) {
            record(QStringLiteral("sync %1 %2").arg(nameOf(handle)).arg(sizeOf(handle)));
            return syncAnswer ? *syncAnswer : system.syncFile(handle);
        };
        calls.syncFileSystem = [this, system](int handle) {
            record(QStringLiteral("syncfs %1 %2").arg(nameOf(handle)).arg(sizeOf(handle)));
            return syncAnswer ? *syncAnswer : system.syncFileSystem(handle);
        };
        calls.syncFolder = [this, system](int handle) {
            record(QStringLiteral("syncFolder ") + nameOf(handle));
            return syncFolderAnswer ? *syncFolderAnswer : system.syncFolder(handle);
        };
        calls.replace = [this, system](const QByteArray& from, const QByteArray& to) {
            record(QStringLiteral("replace %1 %2").arg(name(from), name(to)));
            return replaceAnswer ? *replaceAnswer : system.replace(from, to);
        };
        calls.moveToFree = [this, system](const QByteArray& from, const QByteArray& to) {
            record(QStringLiteral("move %1 %2").arg(name(from), name(to)));
            return system.moveToFree(from, to);
        };
        return calls;
    }
    static QString name(const QByteArray& path)
    {
        return QFileInfo(QFile::decodeName(path)).fileName();
    }

    mutable QMutex mMutex;
    QStringList mSteps;
    WriteCalls::Override mOverride;
};
