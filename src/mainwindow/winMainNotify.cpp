// Results reported outside dialogs: the notification after a finished command and the links
// to support and the web site.
#include "mainwindow/winMain.h"

#include "app/App.h"
#include "app/AppStrings.h"
#include "app/Language.h"
#include "platform/base/UiServices.h"
#include "platform/notify/Notifier.h"
#include "platform/ui/Picture.h"

#include <QFileInfo>
#include <QUrl>

void winMain::notifyUser(const QString& message)
{
    setBottomBarText(message);
    Notifier& notifier = Notifier::instance();
    if (!notifier.available())
        return;
    const QString appName = Language::kAppName();
    const QString identifier = Notifier::configureAUMI(
        QUrl(AppStrings::AppURL()).host(), appName, QStringLiteral("Tolvane"), App::shortVersion());
    // Without the resources folder or the picture the notification goes out without one.
    const QString picture = Picture::resourcesFolder() + QStringLiteral("/Tolvane_32.png");
    const QString imagePath = QFileInfo(picture).isFile() ? picture : QString();
    notifier.show(appName, identifier, QStringList { appName, message }, imagePath);
}

void winMain::mailToSupport(const QString& body, const QString& subject)
{
    QUrl url(QStringLiteral("mailto:") + AppStrings::AppEmail());
    // Encoded so that "&", "?" or "#" in a subject or body cannot cut the link short.
    const QString query = QStringLiteral("subject=")
        + QString::fromLatin1(QUrl::toPercentEncoding(subject)) + QStringLiteral("&body=")
        + QString::fromLatin1(QUrl::toPercentEncoding(body));
    url.setQuery(query, QUrl::StrictMode);
    UiServices::instance().openUrl(url);
}

void winMain::visitWebsite()
{
    UiServices::instance().openUrl(QUrl(AppStrings::AppURL()));
}
