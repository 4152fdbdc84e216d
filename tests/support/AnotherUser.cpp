#include "AnotherUser.h"

#include <QDirIterator>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <unistd.h>

namespace
{

QString systemReason(const char* call)
{
    return QString::fromLatin1(call) + QStringLiteral(": ")
        + QString::fromLocal8Bit(std::strerror(errno));
}

bool handOver(const QString& path, QString& problem)
{
    if (::lchown(QFile::encodeName(path).constData(), AnotherUser::kId, AnotherUser::kId) != 0) {
        problem = systemReason("lchown") + QStringLiteral(" (") + path + u')';
        return false;
    }
    return true;
}

} // namespace

AnotherUser::AnotherUser(const QStringList& folders)
{
    if (::geteuid() != 0)
        return;
    for (const QString& folder : folders) {
        if (!handOver(folder, mProblem))
            return;
        QDirIterator it(folder,
            QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (it.hasNext())
            if (!handOver(it.next(), mProblem))
                return;
    }
    const int count = ::getgroups(0, nullptr);
    mGroups.resize(size_t(std::max(count, 0)));
    if (count > 0 && ::getgroups(count, mGroups.data()) < 0) {
        mProblem = systemReason("getgroups");
        return;
    }
    // The groups first: once the user is no longer root it may not change them.
    const gid_t none[] = { kId };
    if (::setgroups(1, none) != 0) {
        mProblem = systemReason("setgroups");
        return;
    }
    // The real ids too, as in a program that user runs (access() asks the real one); the saved
    // ones stay root's, so that root can come back.
    if (::setresgid(kId, kId, 0) != 0) {
        mProblem = systemReason("setresgid");
        ::setgroups(mGroups.size(), mGroups.data());
        return;
    }
    if (::setresuid(kId, kId, 0) != 0) {
        mProblem = systemReason("setresuid");
        ::setresgid(0, 0, 0);
        ::setgroups(mGroups.size(), mGroups.data());
        return;
    }
    mSwitched = true;
}

AnotherUser::~AnotherUser()
{
    if (!mSwitched)
        return;
    // Back to root in the opposite order: only root may set the group and the groups.
    if (::setresuid(0, 0, 0) != 0 || ::setresgid(0, 0, 0) != 0
        || ::setgroups(mGroups.size(), mGroups.data()) != 0)
        qFatal("could not become root again: %s", std::strerror(errno));
}
