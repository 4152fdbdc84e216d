#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>

struct sqlite3;

// The user's preferences: key/value text rows of one table in an SQLite file
// "<name>/<name>.preferences" under the per-user data folder. Nothing is cached: every
// read queries the file and every write is on disk when the setter returns.
//
// Keys are stored upper-case, so "exportFormat" and "EXPORTFORMAT" name one row. Keys and
// values travel as bound parameters, never as SQL text.
//
// A store file that cannot be opened or read (no database, another schema, damaged pages) is
// renamed to "<name>.preferences.damaged-<time>" and a new one is started. When the file stays
// locked by another program, cannot be made, or fails later in the run, the store goes on in
// memory: the defaults (or what could still be read) hold for this run, and changes made in
// it keep working until the program quits. Each store tells the user about such a problem
// once, naming the file.
class cPrefs : public QObject
{
    Q_OBJECT

public:
    // Opens the store, creating its folder, file and table when the file is new. Throws
    // NilObjectException when the per-user data folder cannot be found.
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
    // True once the store works on an in-memory copy that never reaches the file.
    bool isInMemory() const { return mInMemory; }
    // How long a store waits for another program's lock on its file before going on in
    // memory.
    static constexpr int kLockWaitMilliseconds = 1000;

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
    void open();
    bool createPrefsFile(QString* reason);
    // Opens and checks an existing file; false with the database's result code and reason
    // when it cannot be used.
    bool openExisting(int* code, QString* reason);
    // Renames the file (and any journal beside it) to a free "damaged" name.
    bool setAside(QString* movedTo, QString* reason);
    // Goes on with an in-memory store: a copy of the current one's rows when copy is set and
    // they can be read, else the table alone.
    void continueInMemory(bool copy);
    // A statement that failed after the store was opened: on the file, the run continues in
    // memory and the user is told; answers whether the statement is worth running again.
    bool recover(bool writing, int code, const QString& reason);
    // The stored text, or defaultValue when the key has no row.
    QString getValue(const QString& key, const QString* defaultValue);
    void setValue(const QString& key, const QString& value);
    // Whether the key has a row.
    bool lookUp(const QString& key, QString* value);
    enum class Change { Done, Recovered, Failed };
    // Runs one statement with the key (?1) and an optional value (?2).
    Change change(const char* sql, const QString& key, const QString* value);
    // One message per store: grid painting reads preferences for every cell, and a broken
    // file must not answer each of them with a message box.
    void tell(const QString& text, const QString& explanation);

    sqlite3* prefDB = nullptr;
    QString mFilePath;
    bool mInMemory = false;
    bool mTold = false;
};
