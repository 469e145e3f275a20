/*
 * Turns address text into a QUrl, lets only http and https pages through to DesktopOpener, and
 * tells the user when a page did not open. ShowWebPage runs the whole path: WebPageUrl reads the
 * text, OpenWebPage checks and opens it, and a false answer leads to TellPageNotOpened. That reads
 * the same text again and chooses between a plain warning and the box with the address to copy.
 */
#include "application/WebPage.h"

#include <QCoreApplication>
#include <QObject>
#include <QWidget>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("WebPage", text);
}

} // namespace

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

void ShowWebPage(QWidget* parent, const QString& address, std::function<void(PageShown)> done)
{
    // The answer may come after this function has returned, so address is captured by value;
    // parent is also the receiver, so the answer is dropped before the pointer could dangle.
    OpenWebPage(WebPageUrl(address), parent, [parent, address, done](bool opened) {
        const PageShown shown = opened ? PageShown::InBrowser : TellPageNotOpened(parent, address);
        if (done)
            done(shown);
    });
}

PageShown TellPageNotOpened(QWidget* parent, const QString& address)
{
    const QUrl url = WebPageUrl(address);
    if (!IsWebPage(url)) {
        // Nothing to offer: whatever the address would start, it is not a page to open.
        HostDialogService::Current().ShowWarning(parent, BaseGraphicsApplication::ProductName(),
                                                 Text("Unable to open '%1'.").arg(url.isValid() ? url.toString()
                                                                                                : address));
        return PageShown::NotShown;
    }
    // The fully encoded form is plain ASCII that survives copying: an "é" in the path becomes
    // "%C3%A9".
    return OfferAddressToOpen(parent, url.toString(QUrl::FullyEncoded)) ? PageShown::AddressTaken
                                                                         : PageShown::NotShown;
}

bool OfferAddressToOpen(QWidget* parent, const QString& address)
{
    return HostDialogService::Current().AskToOpenAddress(
        parent, BaseGraphicsApplication::ProductName(),
        Text("No web browser could be opened to show this page. Open its address in a web browser yourself: "
             "Copy Address puts it on the clipboard."),
        address);
}
