/*
 * Test helpers around a simulated Outlook. OutlookScope clears the installed-check cache and the
 * export caches both when it starts and when it ends, so nothing one test caches reaches the next.
 * addContact saves a contact item with the given properties into a store. ScopedTemporaryFolder
 * points TMPDIR at its own directory and puts the previous value back.
 */
#include "OutlookFixture.h"

#include <QDir>

OutlookScope::OutlookScope(ole::OutlookStore store)
    : mSimulation(std::move(store))
{
    cMSOutlook::resetInstalledCache();
    resetOutlookExportCaches();
}

OutlookScope::~OutlookScope()
{
    cMSOutlook::resetInstalledCache();
    resetOutlookExportCaches();
}

QStringList OutlookScope::logLines(const QString& fragment) const
{
    return mSimulation->callLogText().filter(fragment);
}

std::shared_ptr<ole::StoredContactItem> addContact(
    ole::OutlookStore& store, const QList<std::pair<QString, QString>>& properties)
{
    auto item = std::make_shared<ole::StoredContactItem>();
    for (const auto& [name, value] : properties)
        item->set(name, ole::Value(value));
    store.save(item);
    return item;
}

ScopedTemporaryFolder::ScopedTemporaryFolder()
    : mPrevious(qgetenv("TMPDIR"))
    , mHadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
{
    qputenv("TMPDIR", QFile::encodeName(mDir.path()));
}

ScopedTemporaryFolder::~ScopedTemporaryFolder()
{
    // mHadPrevious makes a TMPDIR that was unset before end up unset again, not set to an empty
    // value.
    if (mHadPrevious)
        qputenv("TMPDIR", mPrevious);
    else
        qunsetenv("TMPDIR");
}

QStringList ScopedTemporaryFolder::files() const
{
    return QDir(mDir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name);
}
