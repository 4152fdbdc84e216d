#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>

#include "outlook/ContactOutlookExport.h"
#include "outlook/cMSOutlook.h"
#include "platform/ole/ScopedOutlookSimulation.h"

// A simulated Outlook installed for one test, with the program's per-run Outlook state
// (installation answer, kept connection and folder) forgotten before and after.
class OutlookScope
{
public:
    explicit OutlookScope(ole::OutlookStore store = ole::OutlookStore());
    ~OutlookScope();

    ole::OutlookSimulation& operator*() const { return *mSimulation; }
    ole::OutlookSimulation* operator->() const { return mSimulation.get().get(); }
    ole::OutlookStore& store() const { return mSimulation->store(); }
    // The lines of the call log that contain the fragment.
    QStringList logLines(const QString& fragment) const;

private:
    ole::ScopedOutlookSimulation mSimulation;
};

// A saved contact item with the given properties.
std::shared_ptr<ole::StoredContactItem> addContact(
    ole::OutlookStore& store, const QList<std::pair<QString, QString>>& properties);

// Points the temporary folder at a folder of the test's own for as long as it lives, so
// picture files of parallel runs never meet.
class ScopedTemporaryFolder
{
public:
    ScopedTemporaryFolder();
    ~ScopedTemporaryFolder();
    QString path() const { return mDir.path(); }
    QStringList files() const;

private:
    QTemporaryDir mDir;
    QByteArray mPrevious;
    bool mHadPrevious;
};
