#include "application/WebPage.h"

#include <QDesktopServices>

bool IsWebPage(const QUrl& url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
           && !url.host().isEmpty();
}

QUrl WebPageUrl(const QString& address)
{
    const QString trimmed = address.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.scheme().isEmpty())
        return url;
    return QUrl(QStringLiteral("https://") + trimmed, QUrl::StrictMode);
}

bool OpenWebPage(const QUrl& url)
{
    return IsWebPage(url) && QDesktopServices::openUrl(url);
}
