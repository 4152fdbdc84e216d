/*
 * Keeps the preferences in an SQLite table, reached through the Statement wrapper, which finalises
 * each prepared statement when its block ends. The constructor calls open(), which creates a
 * missing file, or checks an existing one and sets a damaged one aside before starting a new file.
 * When none of that works, the store goes on in an in-memory database. Later reads and writes go
 * through lookUp() and change(). When one of their statements fails on the file, recover() moves
 * the store to memory once and the statement is run again there. The typed getters and setters
 * only turn values into text and back, through getValue() and setValue().
 */
#include "app/cPrefs.h"

#include "platform/base/Exceptions.h"
#include "platform/base/FileCommit.h"
#include "platform/base/Guarded.h"
#include "platform/base/LineEnd.h"
#include "platform/base/UiServices.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sqlite3.h>

namespace
{

// The key column has no UNIQUE constraint, so setValue() looks a key up first and then chooses
// UPDATE or INSERT.
const char kCreateTable[] = "CREATE TABLE tblPreferences(id integer PRIMARY KEY "
                            "AUTOINCREMENT,key varchar,value varchar);";

// Finalises a prepared statement on every way out.
class Statement
{
public:
    // mStmt is declared before mResult, so it is already nullptr when mResult's initializer hands
    // its address to prepare.
    Statement(sqlite3* db, const char* sql)
        : mResult(sqlite3_prepare_v2(db, sql, -1, &mStmt, nullptr))
    {
        // A failed prepare leaves no usable statement; ok() then answers false and callers skip
        // bind and step, while result() still reports the prepare code.
        if (mResult != SQLITE_OK) {
            sqlite3_finalize(mStmt);
            mStmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(mStmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return mStmt != nullptr; }
    // The result of preparing, then of the last step.
    int result() const { return mResult; }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is destroyed when
    // bind returns.
    void bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(mStmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    // The step's code is kept, so that result() can report a failed step as well as a failed
    // prepare.
    int step() { return mResult = sqlite3_step(mStmt); }
    QString columnText(int column) const
    {
        // The text is fetched before its byte count, so the count describes the same UTF-8 form; a
        // NULL column gives an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(mStmt, column));
    }

private:
    sqlite3_stmt* mStmt = nullptr;
    int mResult;
};

// The database's message with the system's reason behind it ("unable to open database file:
// Permission denied").
QString errorText(sqlite3* db)
{
    // sqlite3_open_v2 hands back no connection at all only when it could not allocate one.
    if (!db)
        return QStringLiteral("out of memory");
    QString text = QString::fromUtf8(sqlite3_errmsg(db));
    if (const int error = sqlite3_system_errno(db); error != 0)
        text += QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
    return text;
}

// Extended result codes keep the primary code in their low byte: SQLITE_BUSY_SNAPSHOT (517) & 0xff
// gives 5, which is SQLITE_BUSY.
bool isLock(int code)
{
    code &= 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

QString dataFolderPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        throw NilObjectException(QStringLiteral("Can't locate app data folder"));
    return base;
}

// The connection, or nullptr with the result code and reason.
sqlite3* openFile(const QString& path, int flags, int* code = nullptr, QString* reason = nullptr)
{
    // On failure SQLite may still return a connection; its message is read before that connection
    // is closed.
    sqlite3* db = nullptr;
    const int opened = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr);
    if (opened != SQLITE_OK) {
        if (code)
            *code = opened;
        if (reason)
            *reason = errorText(db);
        sqlite3_close(db);
        return nullptr;
    }
    // Another copy of the program writing its preferences holds the lock for moments only.
    sqlite3_busy_timeout(db, cPrefs::kLockWaitMilliseconds);
    return db;
}

// SQLITE_OK when db holds an intact database with the preference table; else the failing
// result code, with the reason.
int checkStore(sqlite3* db, QString* reason)
{
    {
        // Every page is read now, so damage shows at the start and not in the middle of a run.
        Statement check(db, "PRAGMA quick_check");
        if (check.ok() && check.step() == SQLITE_ROW) {
            const QString verdict = check.columnText(0);
            if (verdict != QLatin1String("ok")) {
                *reason = verdict;
                return SQLITE_CORRUPT;
            }
        }
        // Also reached when prepare failed or the step failed, so every failure returns its own
        // code, with the reason from the connection.
        if (check.result() != SQLITE_ROW) {
            *reason = errorText(db);
            return check.result();
        }
    }
    // Other columns may come with a later version; these two must be there.
    Statement probe(db, "SELECT key, value FROM tblPreferences LIMIT 1");
    if (probe.ok())
        probe.step();
    // An empty table answers SQLITE_DONE, which proves the columns exist just as a row does.
    if (probe.result() == SQLITE_ROW || probe.result() == SQLITE_DONE)
        return SQLITE_OK;
    *reason = errorText(db);
    return probe.result();
}

// Used by recover(), where the rows may have been copied into memory, unlike the defaults-only
// message used by open().
QString forThisRun()
{
    return QStringLiteral(
        "Tolvane keeps its settings in memory until it quits; changes are not saved.");
}

QString defaultsForThisRun()
{
    return QStringLiteral(
        "Tolvane uses its default settings until it quits; changes are not saved.");
}

QString fileAndReason(const QString& path, const QString& reason)
{
    return QDir::toNativeSeparators(path) + LineEnd::text() + reason;
}

} // namespace

// For name "App" the file becomes <data folder>/App/App.preferences.
cPrefs::cPrefs(const QString& name, QObject* parent)
    : QObject(parent)
{
    const QString base = dataFolderPath();
    const QString folder = QDir(base).filePath(name);
    QDir().mkpath(folder); // a failure shows up when the file is created or opened
    mFilePath = QDir(folder).filePath(name + QStringLiteral(".preferences"));
    open();
}

// prefDB is null when even the in-memory store could not be opened, and closing null does nothing.
cPrefs::~cPrefs()
{
    sqlite3_close(prefDB);
}

// Locks and out-of-memory are not damage, so in those cases the file stays where it is. Any other
// failure of an existing file sets it aside and starts a new one.
void cPrefs::open()
{
    QString reason;
    QString text;
    QString explanation;
    if (!QFileInfo::exists(mFilePath)) {
        if (createPrefsFile(&reason))
            return;
        text = QStringLiteral("Error creating preferences file");
        explanation = fileAndReason(mFilePath, reason);
    } else {
        int code = SQLITE_OK;
        if (openExisting(&code, &reason))
            return;
        explanation = fileAndReason(mFilePath, reason);
        QString movedTo;
        QString error;
        if (isLock(code)) {
            text = QStringLiteral("The preferences file is in use by another program.");
        } else if ((code & 0xff) == SQLITE_NOMEM) {
            text = QStringLiteral("The preferences file could not be read.");
        } else if (!setAside(&movedTo, &error)) {
            text = QStringLiteral("The preferences file is damaged and could not be set aside.");
            explanation += LineEnd::text() + error;
        } else if (!createPrefsFile(&error)) {
            text = QStringLiteral("Error creating preferences file");
            explanation = fileAndReason(mFilePath, error);
        } else {
            // Here the store works on the new file, so the user is told, but the run does not go
            // on in memory.
            tell(QStringLiteral("The preferences file was damaged and has been set aside."),
                explanation + LineEnd::text()
                    + QStringLiteral(
                        "It is kept as %1. Tolvane starts again with its default settings.")
                          .arg(QDir::toNativeSeparators(movedTo)));
            return;
        }
    }
    // prefDB is still null on every path that reaches here, so copy has no effect and the memory
    // store starts with the table alone.
    continueInMemory(false);
    tell(text, explanation + LineEnd::text() + defaultsForThisRun());
}

bool cPrefs::createPrefsFile(QString* reason)
{
    // prefDB is set only once the table exists, so a half-made file never becomes the store.
    sqlite3* db = openFile(mFilePath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr, reason);
    if (!db)
        return false;
    if (sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        *reason = errorText(db);
        sqlite3_close(db);
        return false;
    }
    prefDB = db;
    return true;
}

bool cPrefs::openExisting(int* code, QString* reason)
{
    // Opening is lazy: only the check below proves the file is a database with the table. A
    // file made read-only stays so also for the administrator, whom the system would let
    // write: its first write fails as anybody else's does.
    const int flags = FileCommit::refusalReason(mFilePath).isEmpty() ? SQLITE_OPEN_READWRITE
                                                                     : SQLITE_OPEN_READONLY;
    sqlite3* db = openFile(mFilePath, flags, code, reason);
    if (!db)
        return false;
    *code = checkStore(db, reason);
    if (*code != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    prefDB = db;
    return true;
}

bool cPrefs::setAside(QString* movedTo, QString* reason)
{
    // The first candidate is the stem itself; the next ones add "-2", "-3" and so on, up to "-99".
    const QString stem = mFilePath + QStringLiteral(".damaged-")
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // A journal left beside the file belongs to it: beside a new file of the same name it
    // would be rolled back into that one. Journals go first, so the file is never left
    // without its own.
    static const char* const kSideFiles[] = { "-journal", "-wal", "-shm" };
    for (int n = 1; n < 100; ++n) {
        const QString candidate = n == 1 ? stem : stem + u'-' + QString::number(n);
        // QFileInfo::exists follows links and is false for a dangling link, so isSymLink also
        // counts such a name as taken.
        bool taken = QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink();
        // A candidate counts as taken when any of its side-file names exists, so no journal can be
        // renamed over another file's journal.
        for (const char* side : kSideFiles)
            taken = taken || QFileInfo::exists(candidate + QLatin1String(side));
        if (taken)
            continue;
        for (const char* side : kSideFiles) {
            const QString from = mFilePath + QLatin1String(side);
            if (QFileInfo::exists(from)
                && std::rename(QFile::encodeName(from).constData(),
                       QFile::encodeName(candidate + QLatin1String(side)).constData())
                    != 0) {
                *reason = QStringLiteral("Renaming %1 failed: %2")
                              .arg(QDir::toNativeSeparators(from),
                                  QString::fromLocal8Bit(std::strerror(errno)));
                return false;
            }
        }
        // The file itself is renamed last. If an earlier journal rename fails, the file keeps its
        // name and stays beside the journals it still has.
        if (std::rename(
                QFile::encodeName(mFilePath).constData(), QFile::encodeName(candidate).constData())
            != 0) {
            *reason = QStringLiteral("Renaming it failed: ")
                + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        *movedTo = candidate;
        return true;
    }
    *reason = QStringLiteral("No free name to keep it under.");
    return false;
}

void cPrefs::continueInMemory(bool copy)
{
    // ":memory:" opens a new, private in-memory database for this connection only.
    sqlite3* memory = openFile(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE);
    bool filled = false;
    if (memory && prefDB && copy) {
        // What can still be read keeps this run's settings; a lock or damage leaves defaults.
        if (sqlite3_backup* backup = sqlite3_backup_init(memory, "main", prefDB, "main")) {
            // A step count of -1 copies every page in one step.
            filled = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            // The finish call comes first in this expression, so it runs and frees the backup even
            // when the step failed.
            filled = sqlite3_backup_finish(backup) == SQLITE_OK && filled;
        }
        QString unused;
        filled = filled && checkStore(memory, &unused) == SQLITE_OK;
        if (!filled) {
            sqlite3_close(memory);
            // A copy that failed or lacks the table may hold partial pages, so a fresh empty
            // database replaces it.
            memory = openFile(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE);
        }
    }
    // If the memory database cannot be opened, prefDB ends up null: getters then give their
    // defaults and setters store nothing.
    if (memory && !filled
        && sqlite3_exec(memory, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(memory);
        memory = nullptr;
    }
    // The file connection is closed in every case, and mInMemory is set even when memory is null,
    // so recover() never runs twice.
    sqlite3_close(prefDB);
    prefDB = memory;
    mInMemory = true;
}

bool cPrefs::recover(bool writing, int code, const QString& reason)
{
    // Once in memory, a failure is final, and lookUp() and change() stop retrying there.
    if (mInMemory || !prefDB)
        return false;
    // A file still locked after the wait cannot be read either.
    continueInMemory(!isLock(code));
    tell(writing ? QStringLiteral("Your settings could not be saved.")
                 : QStringLiteral("The preferences file could not be read."),
        fileAndReason(mFilePath, reason) + LineEnd::text() + forThisRun());
    // True tells the caller to run its statement again, now against the in-memory store.
    return prefDB != nullptr;
}

void cPrefs::tell(const QString& text, const QString& explanation)
{
    if (mTold)
        return;
    mTold = true;
    // The texts are captured by value because a queued call runs after tell() has returned.
    const auto show = [text, explanation] {
        guarded("preferences message", [&] {
            UiServices::instance().showMessage(text, explanation, UiServices::MessageIcon::Warning);
        });
    };
    // The store is often first read while a grid paints its cells: a modal box must wait
    // until that event is over.
    if (QCoreApplication* application = QCoreApplication::instance())
        QMetaObject::invokeMethod(application, show, Qt::QueuedConnection);
    else
        show();
}

// The loop runs at most twice: a failure on the file switches the store to memory, and a second
// failure there makes recover() answer false.
bool cPrefs::lookUp(const QString& key, QString* value)
{
    for (;;) {
        int code;
        QString reason;
        {
            Statement select(prefDB, "SELECT value FROM tblPreferences WHERE key=?1");
            if (select.ok()) {
                // Keys are upper-cased in every statement, so the lookup matches however the
                // caller spelled the key.
                select.bind(1, key.toUpper());
                if (select.step() == SQLITE_ROW) {
                    if (value)
                        *value = select.columnText(0);
                    return true;
                }
                if (select.result() == SQLITE_DONE)
                    return false;
            }
            code = select.result();
            reason = errorText(prefDB);
        }
        if (!recover(false, code, reason))
            return false;
    }
}

// With no store at all, or no row for the key, the default is returned, or KeyNotFoundException is
// thrown when there is none.
QString cPrefs::getValue(const QString& key, const QString* defaultValue)
{
    QString value;
    if (prefDB && lookUp(key, &value))
        return value;
    if (defaultValue)
        return *defaultValue;
    throw KeyNotFoundException(key);
}

cPrefs::Change cPrefs::change(const char* sql, const QString& key, const QString* value)
{
    int code;
    QString reason;
    {
        Statement statement(prefDB, sql);
        if (statement.ok()) {
            statement.bind(1, key.toUpper());
            if (value)
                statement.bind(2, *value);
            if (statement.step() == SQLITE_DONE)
                return Change::Done;
        }
        code = statement.result();
        reason = errorText(prefDB);
    }
    return recover(true, code, reason) ? Change::Recovered : Change::Failed;
}

// Example: writing to a read-only file fails, recover() copies the rows into memory, and the
// second attempt looks up and writes there. The signal is emitted even when the write failed.
void cPrefs::setValue(const QString& key, const QString& value)
{
    // After a failed write the store holds other rows: whether to update or insert is
    // decided again there.
    for (int attempt = 0; prefDB && attempt < 2; ++attempt) {
        const bool exists = lookUp(key, nullptr);
        if (change(exists ? "UPDATE tblPreferences SET value=?2 WHERE key=?1"
                          : "INSERT INTO tblPreferences (key,value) VALUES (?1,?2)",
                key, &value)
            != Change::Recovered)
            break;
    }
    emit PreferencesChanged();
}

bool cPrefs::hasKey(const QString& key)
{
    return prefDB && lookUp(key, nullptr);
}

void cPrefs::deleteValue(const QString& key)
{
    // A Recovered result repeats the lookup on the memory copy, which may no longer hold the key,
    // and then throws.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!prefDB || !lookUp(key, nullptr))
            throw KeyNotFoundException(key);
        if (change("DELETE FROM tblPreferences WHERE key=?1", key, nullptr) != Change::Recovered)
            return;
    }
}

// --- text forms -------------------------------------------------------------------------

QString cPrefs::booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool cPrefs::booleanFromText(const QString& text)
{
    // Only "true" in any case is true; "1" or "yes" read as false.
    return text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
}

qint64 cPrefs::integerFromText(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(value))
        return 0;
    // Out-of-range values saturate instead of overflowing the conversion.
    if (value >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (value <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(value));
}

QString cPrefs::pictureText(const QImage& picture)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QByteArray base64 = png.toBase64();
    QString text;
    // Example: 200 Base64 characters become lines of 76, 76 and 48, joined by two line ends. The
    // reserve allows two characters for each of them.
    text.reserve(base64.size() + base64.size() / 76 * 2);
    for (qsizetype i = 0; i < base64.size(); i += 76) {
        if (i > 0)
            text += LineEnd::text();
        text += QLatin1String(base64.mid(i, 76));
    }
    return text;
}

QImage cPrefs::pictureFromText(const QString& text)
{
    // fromBase64 skips the line breaks between the 76-character lines.
    return QImage::fromData(QByteArray::fromBase64(text.toLatin1()), "PNG");
}

QColor cPrefs::colorFromText(const QString& text)
{
    // Accepts colour names and hex forms, including the "#AARRGGBB" written by setColorValue().
    const QColor color = QColor::fromString(text.trimmed());
    return color.isValid() ? color : QColor(Qt::black);
}

double cPrefs::numberFromText(const QString& text)
{
    return text.trimmed().toDouble(); // 0 when no number
}

// --- typed getters and setters ----------------------------------------------------------

bool cPrefs::getBooleanValue(const QString& key, bool defaultValue)
{
    // The default goes through the same text form as a stored value, so both paths read it the
    // same way.
    const QString def = booleanText(defaultValue);
    return booleanFromText(getValue(key, &def));
}

QColor cPrefs::getColorValue(const QString& key, const QColor& defaultValue)
{
    // HexArgb keeps the alpha, e.g. "#80ff0000" for half-transparent red.
    const QString def = defaultValue.name(QColor::HexArgb);
    return colorFromText(getValue(key, &def));
}

double cPrefs::getDoubleValue(const QString& key, double defaultValue)
{
    // 17 significant digits give back the same double when read again; getSingleValue() uses 9 for
    // a float.
    const QString def = QString::number(defaultValue, 'g', 17);
    return numberFromText(getValue(key, &def));
}

qint64 cPrefs::getIntegerValue(const QString& key, qint64 defaultValue)
{
    const QString def = QString::number(defaultValue);
    return integerFromText(getValue(key, &def));
}

QImage cPrefs::getPictureValue(const QString& key, const QImage* defaultValue)
{
    QString text;
    if (defaultValue) {
        // The default picture is turned into PNG text even when the key has a row.
        const QString def = pictureText(*defaultValue);
        text = getValue(key, &def);
    } else {
        text = getValue(key, nullptr);
    }
    return pictureFromText(text);
}

float cPrefs::getSingleValue(const QString& key, float defaultValue)
{
    const QString def = QString::number(double(defaultValue), 'g', 9);
    return float(numberFromText(getValue(key, &def)));
}

QString cPrefs::getStringValue(const QString& key, const QString& defaultValue)
{
    return getValue(key, &defaultValue);
}

void cPrefs::setBooleanValue(const QString& key, bool value)
{
    setValue(key, booleanText(value));
}

void cPrefs::setColorValue(const QString& key, const QColor& value)
{
    setValue(key, value.name(QColor::HexArgb));
}

void cPrefs::setDoubleValue(const QString& key, double value)
{
    setValue(key, QString::number(value, 'g', 17));
}

void cPrefs::setIntegerValue(const QString& key, qint64 value)
{
    setValue(key, QString::number(value));
}

void cPrefs::setPictureValue(const QString& key, const QImage& value)
{
    if (value.isNull())
        throw NilObjectException(QStringLiteral("Nil picture"));
    setValue(key, pictureText(value));
}

void cPrefs::setSingleValue(const QString& key, float value)
{
    setValue(key, QString::number(double(value), 'g', 9));
}

void cPrefs::setStringValue(const QString& key, const QString& value)
{
    setValue(key, value);
}
