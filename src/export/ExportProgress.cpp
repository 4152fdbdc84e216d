/*
 * Builds the status texts of an export and keeps its progress running. The constructors connect a
 * WorkProgress that writes into the window's status text with a DownloadScope whose waits step
 * that same work. The report methods replace the progress with a sentence about a stop or a
 * failure. The static helpers format counts in grouped form for these sentences and for other
 * reports.
 */
#include "export/ExportProgress.h"

#include "app/IntegerExtensions.h"
#include "app/Language.h"
#include "contact/Contact.h"
#include "export/ExportWindow.h"
#include "platform/base/LineEnd.h"

#include <QFileInfo>

ExportProgress::ExportProgress(ExportWindow& window, qint64 total)
    : ExportProgress(window, total, &progressText)
{
}

ExportProgress::ExportProgress(ExportWindow& window, qint64 total, WorkProgress::Text text)
    : mWindow(window)
    , mWork([&window](const QString& shown) { window.exportSetStatusText(shown); }, std::move(text),
          total)
    , mDownloads([this] { return mWork.step(mDone); })
{
}

void ExportProgress::reportStopped(qint64 done, bool nothingWritten)
{
    mWindow.exportSetStatusText(stoppedText(done, nothingWritten));
}

void ExportProgress::reportFailed(const QString& path, const QString& reason, qint64 filesBefore)
{
    mWindow.exportSetStatusText(failedText(path, reason, filesBefore));
}

QString ExportProgress::failedText(const QString& path, const QString& reason, qint64 filesBefore)
{
    // The name alone: the message box before it gave the whole path.
    const QString name = QFileInfo(path).fileName();
    // The reason is one line of the status text.
    QString why = QString(reason).replace(LineEnd::text(), QStringLiteral(" ")).simplified();
    // It stands in brackets before the text's own full stop.
    if (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    // A negative filesBefore picks the sentence for a single file; zero or more adds the count of
    // files written before it, in grouped form.
    if (filesBefore < 0)
        return Language::LoadString(Language::kExportFailed(), { name, why });
    return Language::LoadString(
        Language::kExportFailedAfterFiles(), { name, why, IntegerExtensions::toGroupedText(filesBefore) });
}

QString ExportProgress::progressText(qint64 done, qint64 total)
{
    return Language::LoadString(Language::kExportingRows(),
        { IntegerExtensions::toGroupedText(done), IntegerExtensions::toGroupedText(total) });
}

QString ExportProgress::progressTextWithStopHint(qint64 done, qint64 total)
{
    return progressText(done, total) + u' ' + Language::kEscapeStopsTheExport();
}

QString ExportProgress::stoppedText(qint64 done, bool nothingWritten)
{
    return Language::LoadString(nothingWritten ? Language::kExportStoppedNoFileWritten()
                                               : Language::kExportStoppedAfterRows(),
        { IntegerExtensions::toGroupedText(done) });
}

QString ExportProgress::exportedText(qint64 written)
{
    // Zero gets a fixed sentence without a count, so the report never calls an export that wrote
    // nothing successful.
    if (written == 0)
        return Language::kNoRowExported();
    return Language::LoadString(
        Language::kSuccessfullyExported(), { IntegerExtensions::toGroupedText(written) });
}

QString ExportProgress::contactName(const Contact& contact)
{
    // Each part is trimmed before and after joining: first " Ann " and an empty last name give
    // "Ann". Two empty names join to " ", which trims to empty, so the business name is used, and
    // it may be empty too.
    const QString names = (contact.firstName.trimmed() + u' ' + contact.lastName.trimmed()).trimmed();
    return names.isEmpty() ? contact.businessName.trimmed() : names;
}

QString ExportProgress::rowText(qint64 row)
{
    // Grid rows count from 0 and the text counts from 1: row 0 reads as row 1.
    return Language::LoadString(Language::kRowNumber(), { IntegerExtensions::toGroupedText(row + 1) });
}
