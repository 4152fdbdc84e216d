#pragma once

#include <QMap>
#include <QStringList>
#include <memory>

namespace ole
{

class OutlookSimulation;

// A run of many saves into Outlook, as one export is. A real Outlook keeps each saved item
// itself and this changes nothing; the simulated one writes its store file when the run ends
// and every few seconds while it lasts, instead of at every save, so an export costs the same
// per row however many rows came before.
class WriteRun
{
public:
    // Room for the new items expected (the rows to export) is made before the first.
    explicit WriteRun(qint64 expectedItems = 0);
    // Ends the run if finish() did not; a write that fails here is dropped, since finish()
    // is where the caller hears of it.
    ~WriteRun();
    WriteRun(const WriteRun&) = delete;
    WriteRun& operator=(const WriteRun&) = delete;

    // Writes what was saved when the last write is a few seconds old. True when everything
    // saved so far is kept (in the file, or in a store that has none). StoreException naming
    // the file and the reason when the write fails; the saves since the last write are then
    // gone from the store as well.
    bool checkpoint();
    // Writes what the run saved and ends it. StoreException as checkpoint().
    void finish();

    // What the writes of the run found in the file, over what another program did meanwhile.
    struct Findings {
        // Saves of items another program deleted meanwhile: they are not brought back.
        qint64 deletedMeanwhile = 0;
        // The items another program changed as well, where both changed the same property
        // (the run's value is kept): their full names, else their names or entry IDs.
        QStringList changedByBoth;
        // Why the store's folder could not be synced after a write (the error number, 0 when
        // every sync succeeded), and that folder; the write counts all the same.
        int folderSyncError = 0;
        QString storeFolder;
    };
    // Of the writes so far (only written saves count: a failed write's are gone).
    Findings findings();

private:
    std::shared_ptr<OutlookSimulation> mSimulation;
    bool mOpen = false;
    qint64 mDeletedMeanwhile = 0;
    QMap<QString, QString> mChangedByBoth; // names by entry ID
    int mFolderSyncError = 0;
};

} // namespace ole
