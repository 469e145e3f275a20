#include "sharing/facebook/SignInPage.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QWebFrame>

#include "application/BaseGraphicsApplication.h"

namespace {

QString Text(const char* text)
{
    return QCoreApplication::translate("ToFacebookDialog", text);
}

// The web engine's own code for a port it refuses to connect to.
constexpr int BlockedPortError = 103;

// Failures to reach the service at all. A load the dialog stopped or replaced itself is
// none, and an answer of the service (an HTTP error) shows as the service sent it.
bool CouldNotReach(const QWebPage::ErrorPageExtensionOption& error)
{
    switch (error.domain) {
    case QWebPage::QtNetwork:
        return error.error != QNetworkReply::OperationCanceledError;
    case QWebPage::WebKit:
        return error.error == BlockedPortError;
    default:
        return false;
    }
}

} // namespace

SignInPage::SignInPage(QObject* parent) : QWebPage(parent) {}

bool SignInPage::supportsExtension(Extension extension) const
{
    return extension == ErrorPageExtension || QWebPage::supportsExtension(extension);
}

bool SignInPage::extension(Extension extension, const ExtensionOption* option, ExtensionReturn* output)
{
    if (extension != ErrorPageExtension || !option || !output)
        return QWebPage::extension(extension, option, output);
    const auto& error = *static_cast<const ErrorPageExtensionOption*>(option);
    // Parts of the service's page that fail to load leave the page alone.
    if (error.frame != mainFrame() || !CouldNotReach(error))
        return false;
    auto& page = *static_cast<ErrorPageExtensionReturn*>(output);
    page.content = UnreachableHtml().toUtf8();
    page.contentType = QStringLiteral("text/html");
    page.encoding = QStringLiteral("utf-8");
    // Not the failed address: the dialog watches the view's address for the sign-in's end.
    page.baseUrl = QUrl(QStringLiteral("about:blank"));
    return true;
}

QString SignInPage::UnreachableHtml()
{
    const QString product = BaseGraphicsApplication::ProductName().toHtmlEscaped();
    return QStringLiteral("<html><head><meta charset=\"utf-8\"></head>"
                          "<body style=\"font-family: sans-serif; font-size: 10pt; margin: 16px;\">"
                          "<h3>%1</h3><p>%2</p><p>%3</p></body></html>")
        .arg(Text("Facebook could not be reached."),
             Text("%1 could not connect to Facebook to ask for your permission.").arg(product),
             Text("Check that this computer is connected to the Internet, then press Stop Authorization "
                  "and open this window again."));
}
