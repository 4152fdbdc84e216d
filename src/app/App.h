#pragma once

#include "app/SystemInformation.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class cPrefs;
class DocumentWindow;
class QEvent;

// The one application object of the program. It is a QObject beside the QApplication
// (the core links no Widgets): main() creates it before the main window, and it watches
// the application for QFileOpenEvent.
class App : public QObject
{
    Q_OBJECT

public:
    App();
    ~App() override;

    // The application object; valid from its construction to its destruction. Code run
    // without main() (tests, tools) gets one made on first use.
    static App& instance();

    // Application name, version and organisation, handed to Qt.
    static void applyVersionData();
    static QString shortVersion() { return QStringLiteral("4.1.1"); }

    // The fixed build moment, the same wall-clock reading in every time zone.
    static QDateTime BuildDate();

    // --- events -------------------------------------------------------------------------
    // The application starts: runs Init.
    void Open();
    // A document handed over by the shell or the command line. A path that is no existing
    // file changes nothing but a message naming it.
    void OpenDocument(const QString& path);
    // Every exception that escapes an event handler counts as handled.
    bool UnhandledException(const std::exception& error);
    // The application quits: the recent-files list is saved.
    void Close();

    // --- start-up -----------------------------------------------------------------------
    // Workbook layer, auto-quit, recent files; an exception ends it at the failing step.
    void Init();
    // The workbook layer is linked into the program, so this always succeeds silently.
    void registerLibXL();
    // True once Init has switched auto-quit on in this process.
    bool RecentItemsAreSupported() const { return mRecentItemsSupported; }
    void InitRecentItemsStuff();
    void SaveRecentItemsStuff();
    // "RecentItems2" in AppSupportFolder(true); IOException when that folder is unknown.
    QString RecentItemsFile();

    // The per-user data folder ".../Tolvane". A null string when the application-data
    // folder itself cannot be found; every problem with "Tolvane" is logged and the path
    // answered all the same. create=false never creates anything.
    QString AppSupportFolder(bool create);

    // Whether the current locale's name begins with "de".
    static bool languageIsGerman();

    // The preference store, created on first use ("Tolvane/Tolvane.preferences"). A
    // failing construction leaves no store, so the next read tries again.
    cPrefs& Prefs();

    // --- export preferences -------------------------------------------------------------
    bool getIsSingleFileExportPreferred();
    SystemInformation::evCardFormatVersion getPreferredExportFormat();
    bool getUserWantsCustomFieldsExportedToNotesField();

    // --- hooks set by the layers above --------------------------------------------------
    // The main window's accessor: opens the window when none is open. May answer nullptr
    // while no window can take documents.
    void setWindowAccess(std::function<DocumentWindow*()> access)
    {
        mWindowAccess = std::move(access);
    }
    // The recent-files set-up and saving of the File menu.
    void setRecentItemsHooks(std::function<void()> init, std::function<void()> save);

    // Whether name's extension makes it a CSV file, or a vCard file ("vcf", "vcard"), any case.
    static bool isCSVFileName(const QString& name);
    static bool isvCardFileName(const QString& name);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<cPrefs> mPrefs;
    bool mRecentItemsSupported = false;
    std::function<DocumentWindow*()> mWindowAccess;
    std::function<void()> mInitRecentItems;
    std::function<void()> mSaveRecentItems;
};
