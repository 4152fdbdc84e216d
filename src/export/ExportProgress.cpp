#include "export/ExportProgress.h"

#include "app/Language.h"
#include "export/ExportWindow.h"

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

QString ExportProgress::progressText(qint64 done, qint64 total)
{
    return Language::LoadString(
        Language::kExportingRows(), { QString::number(done), QString::number(total) });
}

QString ExportProgress::progressTextWithStopHint(qint64 done, qint64 total)
{
    return progressText(done, total) + u' ' + Language::kEscapeStopsTheExport();
}

QString ExportProgress::stoppedText(qint64 done, bool nothingWritten)
{
    return Language::LoadString(nothingWritten ? Language::kExportStoppedNoFileWritten()
                                               : Language::kExportStoppedAfterRows(),
        { QString::number(done) });
}
