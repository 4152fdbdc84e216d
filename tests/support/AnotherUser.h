#pragma once

#include <QString>
#include <QStringList>
#include <sys/types.h>
#include <vector>

// Permissions do not bind the administrator, and CI runs the tests as root. A test of what the
// program says when it is refused runs, from the moment one of these is made until it goes, with
// the effective user and group of an unprivileged user: the folders named are handed to that
// user first (everything in them), so its own files are its own. Run by anyone else, it changes
// nothing: permissions already bind.
class AnotherUser
{
public:
    // An id no account uses, so no file of the machine is this user's by chance.
    static constexpr uid_t kId = 4242;

    explicit AnotherUser(const QStringList& folders);
    ~AnotherUser();
    AnotherUser(const AnotherUser&) = delete;
    AnotherUser& operator=(const AnotherUser&) = delete;

    // Empty once permissions bind; else why they do not.
    QString problem() const { return mProblem; }

private:
    bool mSwitched = false;
    std::vector<gid_t> mGroups;
    QString mProblem;
};
