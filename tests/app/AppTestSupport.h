#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

struct sqlite3;

// Points the per-user data folder at a fresh empty folder for one test and restores the
// previous setting afterwards.
class ScopedDataHome
{
public:
    ScopedDataHome();
    ~ScopedDataHome();
    ScopedDataHome(const ScopedDataHome&) = delete;
    ScopedDataHome& operator=(const ScopedDataHome&) = delete;

    QString path() const { return mDir.path(); }
    QString prefsFile() const
    {
        return mDir.path() + QStringLiteral("/Tolvane/Tolvane.preferences");
    }

private:
    QTemporaryDir mDir;
    QByteArray mPrevious;
};

// Reads a preference file directly, bypassing the store.
namespace PrefsFile
{
// Rows as "KEY=value", in id order.
QStringList rows(const QString& file);
// The CREATE statements of every table in the file.
QStringList tables(const QString& file);
// Runs statements on the file.
void exec(const QString& file, const char* sql);
} // namespace PrefsFile
