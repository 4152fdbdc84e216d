#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <sqlite3.h>

// Another program's exclusive lock on an SQLite file, held through a second connection until
// released (from any thread) or destroyed.
class HeldDatabaseLock
{
public:
    explicit HeldDatabaseLock(const QString& file)
    {
        if (sqlite3_open_v2(
                QFile::encodeName(file).constData(), &mDb, SQLITE_OPEN_READWRITE, nullptr)
            == SQLITE_OK)
            mHeld = sqlite3_exec(mDb, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~HeldDatabaseLock()
    {
        release();
        sqlite3_close(mDb);
    }
    HeldDatabaseLock(const HeldDatabaseLock&) = delete;
    HeldDatabaseLock& operator=(const HeldDatabaseLock&) = delete;

    bool held() const { return mHeld; }
    void release()
    {
        if (mHeld.exchange(false))
            sqlite3_exec(mDb, "ROLLBACK;", nullptr, nullptr, nullptr);
    }

private:
    sqlite3* mDb = nullptr;
    std::atomic<bool> mHeld = false;
};
