#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

struct sqlite3;

// The user's preferences: key/value text rows of one table in an SQLite file
// "<name>/<name>.preferences" under the per-user data folder. Nothing is cached: every
// read queries the file and every write is on disk when the setter returns.
//
// Keys are stored upper-case, so "exportFormat" and "EXPORTFORMAT" name one row. Keys and
// values travel as bound parameters, never as SQL text.
class cPrefs : public QObject
{
    Q_OBJECT

public:
    // Opens the store, creating its folder, file and table when the file is new. Throws
    // NilObjectException when the per-user data folder cannot be found; a file that cannot
    // be created or opened is reported to the user and the store stays in use unconnected.
    explicit cPrefs(const QString& name, QObject* parent = nullptr);
    ~cPrefs() override;

    // Removes the key's row; KeyNotFoundException when there is none.
    void deleteValue(const QString& key);
    bool hasKey(const QString& key);

    bool getBooleanValue(const QString& key, bool defaultValue);
    QColor getColorValue(const QString& key, const QColor& defaultValue);
    double getDoubleValue(const QString& key, double defaultValue);
    qint64 getIntegerValue(const QString& key, qint64 defaultValue);
    // KeyNotFoundException for a missing key when no default picture is given. A stored
    // text that is no image yields a null image.
    QImage getPictureValue(const QString& key, const QImage* defaultValue = nullptr);
    float getSingleValue(const QString& key, float defaultValue);
    QString getStringValue(const QString& key, const QString& defaultValue);

    void setBooleanValue(const QString& key, bool value);
    void setColorValue(const QString& key, const QColor& value);
    void setDoubleValue(const QString& key, double value);
    void setIntegerValue(const QString& key, qint64 value);
    // NilObjectException for a null image; nothing is stored then.
    void setPictureValue(const QString& key, const QImage& value);
    void setSingleValue(const QString& key, float value);
    void setStringValue(const QString& key, const QString& value);

    // The database file this store is bound to.
    QString filePath() const { return mFilePath; }

    // Text forms shared by setters and getters.
    static QString booleanText(bool value);
    static bool booleanFromText(const QString& text);
    static qint64 integerFromText(const QString& text);
    static QString pictureText(const QImage& picture);
    // A null image when the text is no Base64 PNG.
    static QImage pictureFromText(const QString& text);
    // Black when the text is no colour.
    static QColor colorFromText(const QString& text);
    // 0 when the text is no number.
    static double numberFromText(const QString& text);

signals:
    void PreferencesChanged();

private:
    bool createPrefsFile();
    bool connect();
    // The stored text, or defaultValue when the key has no row; empty when unconnected.
    QString getValue(const QString& key, const QString* defaultValue);
    void setValue(const QString& key, const QString& value);
    // Whether the key has a row; throws NilObjectException when the lookup itself fails.
    bool lookUp(const QString& key, QString* value);
    // Shows a database error once per store: a broken file would otherwise report on
    // every read, and grid painting reads preferences for every cell.
    void report(const QString& text);

    sqlite3* prefDB = nullptr;
    QString mFilePath;
    QSet<QString> mReported;
};
