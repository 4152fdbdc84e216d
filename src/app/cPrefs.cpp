#include "app/cPrefs.h"

#include "platform/base/Exceptions.h"
#include "platform/base/LineEnd.h"
#include "platform/base/UiServices.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>
#include <limits>
#include <sqlite3.h>

namespace
{

// Finalises a prepared statement on every way out.
class Statement
{
public:
    Statement(sqlite3* db, const char* sql)
    {
        if (sqlite3_prepare_v2(db, sql, -1, &mStmt, nullptr) != SQLITE_OK)
            mStmt = nullptr;
    }
    ~Statement() { sqlite3_finalize(mStmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return mStmt != nullptr; }
    void bind(int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(mStmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    int step() { return sqlite3_step(mStmt); }
    QString columnText(int column) const
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
        return QString::fromUtf8(text, sqlite3_column_bytes(mStmt, column));
    }

private:
    sqlite3_stmt* mStmt = nullptr;
};

QString errorText(sqlite3* db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

QString dataFolderPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        throw NilObjectException(QStringLiteral("Can't locate app data folder"));
    return base;
}

} // namespace

cPrefs::cPrefs(const QString& name, QObject* parent)
    : QObject(parent)
{
    const QString base = dataFolderPath();
    const QString folder = QDir(base).filePath(name);
    QDir().mkpath(folder); // a failure shows up when the file is created or opened
    mFilePath = QDir(folder).filePath(name + QStringLiteral(".preferences"));

    if (!QFileInfo::exists(mFilePath)) {
        if (!createPrefsFile()) {
            report(QStringLiteral("Error creating preferences file"));
            return;
        }
    }
    if (!connect())
        report(QStringLiteral("Error connecting to preferences file"));
}

cPrefs::~cPrefs()
{
    sqlite3_close(prefDB);
}

bool cPrefs::createPrefsFile()
{
    sqlite3* db = nullptr;
    const QByteArray path = QFile::encodeName(mFilePath);
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const int rc = sqlite3_exec(db,
        "CREATE TABLE tblPreferences(id integer PRIMARY KEY AUTOINCREMENT,key varchar,value "
        "varchar);",
        nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    prefDB = db;
    return true;
}

bool cPrefs::connect()
{
    if (prefDB)
        return true;
    // Never create the file here: a store whose file was not made stays unconnected
    // instead of working on a file without its table.
    const QByteArray path = QFile::encodeName(mFilePath);
    sqlite3* db = nullptr;
    if (mFilePath.isEmpty()
        || sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // Opening is lazy; reading the schema proves the file is an SQLite database.
    if (sqlite3_exec(db, "PRAGMA schema_version;", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    sqlite3_busy_timeout(db, 2000);
    prefDB = db;
    return true;
}

void cPrefs::report(const QString& text)
{
    if (mReported.contains(text))
        return;
    mReported.insert(text);
    UiServices::instance().showMessage(text);
}

bool cPrefs::lookUp(const QString& key, QString* value)
{
    Statement select(prefDB, "SELECT value FROM tblPreferences WHERE key=?1");
    if (!select.ok()) {
        const QString message = errorText(prefDB);
        report(message);
        throw NilObjectException(message);
    }
    select.bind(1, key.toUpper());
    const int rc = select.step();
    if (rc == SQLITE_ROW) {
        if (value)
            *value = select.columnText(0);
        return true;
    }
    if (rc != SQLITE_DONE) {
        const QString message = errorText(prefDB);
        report(message);
        throw NilObjectException(message);
    }
    return false;
}

QString cPrefs::getValue(const QString& key, const QString* defaultValue)
{
    if (!connect())
        return {};
    QString value;
    if (lookUp(key, &value))
        return value;
    if (defaultValue)
        return *defaultValue;
    throw KeyNotFoundException(key);
}

void cPrefs::setValue(const QString& key, const QString& value)
{
    if (!connect())
        return;
    const QString upper = key.toUpper();
    if (lookUp(key, nullptr)) {
        Statement update(prefDB, "UPDATE tblPreferences SET value=?1 WHERE key=?2");
        if (update.ok()) {
            update.bind(1, value);
            update.bind(2, upper);
        }
        if (!update.ok() || update.step() != SQLITE_DONE)
            report(errorText(prefDB));
    } else {
        Statement insert(prefDB, "INSERT INTO tblPreferences (key,value) VALUES (?1,?2)");
        if (insert.ok()) {
            insert.bind(1, upper);
            insert.bind(2, value);
        }
        if (!insert.ok() || insert.step() != SQLITE_DONE)
            report(errorText(prefDB));
    }
    emit PreferencesChanged();
}

bool cPrefs::hasKey(const QString& key)
{
    if (!connect())
        return false;
    return lookUp(key, nullptr);
}

void cPrefs::deleteValue(const QString& key)
{
    if (!connect())
        return;
    if (!lookUp(key, nullptr))
        throw KeyNotFoundException(key);
    Statement remove(prefDB, "DELETE FROM tblPreferences WHERE key=?1");
    if (remove.ok()) {
        remove.bind(1, key.toUpper());
        if (remove.step() == SQLITE_DONE)
            return;
    }
    report(errorText(prefDB));
}

// --- text forms -------------------------------------------------------------------------

QString cPrefs::booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool cPrefs::booleanFromText(const QString& text)
{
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
    const QString def = booleanText(defaultValue);
    return booleanFromText(getValue(key, &def));
}

QColor cPrefs::getColorValue(const QString& key, const QColor& defaultValue)
{
    const QString def = defaultValue.name(QColor::HexArgb);
    return colorFromText(getValue(key, &def));
}

double cPrefs::getDoubleValue(const QString& key, double defaultValue)
{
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
