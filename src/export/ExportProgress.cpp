#include "export/ExportProgress.h"

#include "app/Language.h"
#include "export/ExportWindow.h"

ExportProgress::ExportProgress(ExportWindow& window, qint64 total)
    : mWindow(window)
    , mWork([&window](const QString& text) { window.exportSetStatusText(text); }, &progressText,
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
    return Language::LoadString(QStringLiteral("Exporting: ^1 of ^2 rows"),
        { QString::number(done), QString::number(total) });
}

QString ExportProgress::stoppedText(qint64 done, bool nothingWritten)
{
    return Language::LoadString(nothingWritten
            ? QStringLiteral("Export stopped after ^1 rows. No file was written.")
            : QStringLiteral("Export stopped after ^1 rows."),
        { QString::number(done) });
}
