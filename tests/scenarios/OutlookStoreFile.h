#pragma once
// The simulated Outlook as the scenarios use it: a store file of the test's own, and the
// settings dialog of Export to Outlook answered.
#include "ScenarioSupport.h"

#include "mainwindow/winMain.h"
#include "outlook/ContactOutlookExport.h"
#include "outlook/cMSOutlook.h"
#include "outlook/winOutlookExportSettings.h"
#include "platform/ole/OutlookSimulation.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace Scenario
{

// Points the program's Outlook at a store file of the test's own (or at none) and forgets
// what earlier runs learnt about Outlook, before and after.
class StoreFile
{
public:
    explicit StoreFile(bool installed = true)
        : StoreFile(installed ? QString() : QStringLiteral("-"))
    {
    }
    // The store in folder (a folder of the test's own when empty; "-" for no store).
    explicit StoreFile(const QString& folder)
        : mFolder(folder)
    {
        if (folder != QStringLiteral("-"))
            qputenv("TOLVANE_OUTLOOK_STORE", QFile::encodeName(path()));
        else
            qunsetenv("TOLVANE_OUTLOOK_STORE");
        forget();
    }
    ~StoreFile()
    {
        qunsetenv("TOLVANE_OUTLOOK_STORE");
        forget();
    }
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    QString folder() const { return mFolder.isEmpty() || mFolder == u"-" ? mDir.path() : mFolder; }
    QString path() const { return QDir(folder()).filePath(QStringLiteral("outlook.json")); }
    bool exists() const { return QFile::exists(path()); }

    // The whole document as the file holds it now.
    QJsonObject document() const { return QJsonDocument::fromJson(readFile(path())).object(); }
    // The saved items' first names, in folder order.
    QStringList firstNames() const
    {
        QStringList names;
        for (const QJsonObject& item : contacts())
            names.append(item.value(QStringLiteral("FirstName")).toString());
        return names;
    }
    // Whether every item's entry ID is 16 hexadecimal digits and no two are the same.
    bool entryIdsAreUnique() const
    {
        QSet<QString> seen;
        for (const QJsonValue& item : document().value(QStringLiteral("contacts")).toArray()) {
            const QString id = item.toObject().value(QStringLiteral("entryID")).toString();
            static const QRegularExpression sixteenDigits(QStringLiteral("^[0-9A-Fa-f]{16}$"));
            if (!sixteenDigits.match(id).hasMatch() || seen.contains(id.toUpper()))
                return false;
            seen.insert(id.toUpper());
        }
        return true;
    }
    // The files in the store's folder (a lock or a temporary file left behind shows here).
    QStringList folderFiles() const
    {
        return QDir(folder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // The saved items' properties, as the file holds them now.
    QList<QJsonObject> contacts() const
    {
        QFile file(path());
        require(file.open(QIODevice::ReadOnly), QStringLiteral("no store file"));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        QList<QJsonObject> items;
        for (const QJsonValue& item : root.value(QStringLiteral("contacts")).toArray())
            items.append(item.toObject().value(QStringLiteral("properties")).toObject());
        return items;
    }

    void write(const QByteArray& json) const
    {
        QFile file(path());
        require(file.open(QIODevice::WriteOnly) && file.write(json) == json.size(),
            QStringLiteral("cannot write the store file"));
    }

private:
    static void forget()
    {
        ole::OutlookSimulation::install(nullptr);
        ole::OutlookSimulation::resetFileInstance();
        cMSOutlook::resetInstalledCache();
        resetOutlookExportCaches();
    }

    QString mFolder;
    QTemporaryDir mDir;
};

// Answers the next settings dialog: what answer does to it, and whether it was modal within
// the main window when it came up.
inline void answerOutlookSettings(Program& program,
    std::function<void(winOutlookExportSettings&)> answer, std::shared_ptr<bool> windowModal = {})
{
    program.ui().dialogAnswers.push_back([answer, windowModal](QDialog* dialog) {
        auto* settings = qobject_cast<winOutlookExportSettings*>(dialog);
        require(settings, QStringLiteral("not the Outlook export settings"));
        if (windowModal)
            *windowModal = settings->windowModality() == Qt::WindowModal
                && qobject_cast<winMain*>(settings->parentWidget());
        answer(*settings);
        return settings->result();
    });
}

inline void exportToOutlookWithOk(Program& program)
{
    answerOutlookSettings(program, [](winOutlookExportSettings& s) { s.PB_OK()->click(); });
    program.choose(QStringLiteral("MI_ExportToOutlook"));
}

} // namespace Scenario
