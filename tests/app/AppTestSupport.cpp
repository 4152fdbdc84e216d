/*
 * Test helpers shared by the app tests. ScopedDataHome points XDG_DATA_HOME at a temporary folder
 * for its own lifetime and puts the old value back when it is destroyed. The PrefsFile functions
 * open a preferences SQLite database directly: rows and tables read through the read-only query
 * helper, and exec runs statements read-write.
 */
#include "AppTestSupport.h"

#include <QFile>
#include <QTest>

#include <sqlite3.h>

ScopedDataHome::ScopedDataHome()
    : mPrevious(qgetenv("XDG_DATA_HOME"))
{
    // Set in the constructor, so code that reads the data folder after this point sees the
    // temporary folder.
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDir.path()));
}

ScopedDataHome::~ScopedDataHome()
{
    qputenv("XDG_DATA_HOME", mPrevious);
}

namespace PrefsFile
{

namespace
{
// Returns column 0 of each result row as text. On failure it returns a single marker entry, so a
// comparison with an expected list fails where it would otherwise see an empty result.
QStringList query(const QString& file, const char* sql)
{
    QStringList out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        // sqlite3_open_v2 can hand back a handle even when it fails, so the handle is closed here
        // as well.
        sqlite3_close(db);
        return { QStringLiteral("<cannot open>") };
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK) {
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    } else {
        out << QStringLiteral("<error: %1>").arg(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return out;
}
} // namespace

QStringList rows(const QString& file)
{
    // Each row comes back as "key=value" in id order, for example "exportFormat=3.0".
    return query(file, "SELECT key || '=' || value FROM tblPreferences ORDER BY id");
}

QStringList tables(const QString& file)
{
    // Leaves out SQLite's own internal tables, so only the file's own schema is compared.
    return query(file,
        "SELECT sql FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY "
        "name");
}

void exec(const QString& file, const char* sql)
{
    sqlite3* db = nullptr;
    // Creates the file if it is absent; a failed QCOMPARE returns from this helper.
    QCOMPARE(sqlite3_open_v2(QFile::encodeName(file).constData(), &db,
                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    // Checked only after the database is closed, so a failure leaves no handle open.
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

} // namespace PrefsFile
