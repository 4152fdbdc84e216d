#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <Qt>
#include <memory>

class QAbstractButton;
class QDialog;
class QMenu;
class QMessageBox;

// Everything the program asks of the user or the desktop goes through this one seam, so code
// below the widget layer can report, and tests can answer and record what would have been shown.
// The program installs the Qt implementation at start; without one, messages go to the debug log
// and every question is answered as cancelled.
class UiServices
{
public:
    enum class MessageIcon { None, Information, Warning, Critical, Question };

    virtual ~UiServices();

    // A modal message box with one OK button.
    virtual void showMessage(
        const QString& text, const QString& explanation = {}, MessageIcon icon = MessageIcon::None)
        = 0;
    // Runs a message box that the caller built; answers the button pressed, nullptr when the
    // box was closed without one.
    virtual QAbstractButton* runMessageBox(QMessageBox* box) = 0;
    // Runs a dialog modally; answers QDialog::exec's result.
    virtual int runDialog(QDialog* dialog) = 0;
    // Shows a context menu; answers the chosen action's text, empty when dismissed.
    virtual QString popupMenu(QMenu* menu, const QPoint& globalPos) = 0;

    // File dialogs. An empty answer (or list) means cancelled. nameFilter uses Qt's
    // "vCard (*.vcf *.vcard);;CSV (*.csv)" form.
    virtual QStringList chooseFilesToOpen(
        const QString& title, const QString& nameFilter, bool multiple)
        = 0;
    virtual QString chooseSaveFile(
        const QString& title, const QString& suggestedName, const QString& nameFilter)
        = 0;
    // prompt: the question above the list; acceptCaption: the choosing button's caption;
    // startFolder: where the dialog starts. Empty texts leave the dialog's own.
    virtual QString chooseFolder(const QString& title, const QString& prompt,
        const QString& acceptCaption, const QString& startFolder)
        = 0;

    // Hands a web or mailto address to the desktop; answers whether that succeeded.
    virtual bool openUrl(const QUrl& url) = 0;
    // Whether the user is holding Escape (long loops offer cancelling this way).
    virtual bool escapePressed() = 0;
    virtual Qt::KeyboardModifiers keyboardModifiers() = 0;

    static UiServices& instance();
    // Installs services; answers the ones they replace (nullptr for the built-in default).
    static std::unique_ptr<UiServices> install(std::unique_ptr<UiServices> services);
};

// Installs services for the lifetime of this object and restores the previous ones after it.
class ScopedUiServices
{
public:
    explicit ScopedUiServices(std::unique_ptr<UiServices> services);
    ~ScopedUiServices();
    ScopedUiServices(const ScopedUiServices&) = delete;
    ScopedUiServices& operator=(const ScopedUiServices&) = delete;

private:
    std::unique_ptr<UiServices> mPrevious;
};
