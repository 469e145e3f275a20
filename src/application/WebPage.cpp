#include "application/WebPage.h"

#include <QObject>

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

void OpenWebPage(const QUrl& url, QObject* receiver, DesktopOpener::Done done)
{
    if (!IsWebPage(url)) {
        done(false);
        return;
    }
    DesktopOpener::Current().Open(url, receiver, std::move(done));
}

void OpenWebPage(const QUrl& url)
{
    // The desktop's opener outlives every page it opens; nobody listens for the answer.
    static QObject* const nobody = new QObject;
    OpenWebPage(url, nobody, [](bool) {});
}
