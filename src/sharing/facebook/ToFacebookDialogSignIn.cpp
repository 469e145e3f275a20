// The Facebook upload dialog's sign-in and its Graph requests for the user and the albums.

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <QWebView>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "application/SecretStore.h"
#include "application/WebPage.h"
#include "sharing/facebook/FacebookService.h"
#include "sharing/facebook/GraphClient.h"
#include "sharing/facebook/SignInRedirect.h"
#include "sharing/facebook/ToFacebookDialog.h"
#include "sharing/facebook/myProgressBar.h"
#include "sharing/json/JsonReader.h"

namespace {

// A refused sign-in starts again after this long, so that the user can read why.
constexpr int SignInRetryMilliseconds = 5000;

void StoreName(const QString& name)
{
    QSettings().setValue(QStringLiteral("Facebook/name"), name);
}

} // namespace

void ToFacebookDialog::RestoreSignIn()
{
    QPointer<ToFacebookDialog> self(this);
    SecretStore::Current().Read(QString::fromLatin1(TokenKey), [self](bool found, const QString& secret) {
        if (!self)
            return;
        self->graph->SetToken(found ? secret : QString());
        self->RequestUser();
    });
}

void ToFacebookDialog::RequestUser()
{
    if (graph->Token().isEmpty()) {
        QTimer::singleShot(0, this, &ToFacebookDialog::Authorize);
        return;
    }
    graph->RequestUser();
}

void ToFacebookDialog::Authorize()
{
    graph->SetToken(QString());
    // Forgotten for good; whether the store could do so changes nothing here.
    SecretStore::Current().Remove(QString::fromLatin1(TokenKey), [](bool) {});
    StoreName(QString());

    ShowSignInPanel(true);
    pageLoadBar->show();
    webView->show();
    uploadButton->setEnabled(false);
    userNameLabel->clear();
    webView->setHtml(tr("Please authorize Ombrel to upload photos to your Facebook account."));
    pageLoadBar->SetCaption(FacebookService::AuthorizationEndpoint());
    webView->clearFocus();
    webView->load(authorizationUrl);
}

void ToFacebookDialog::urlHasChanged(const QUrl& url)
{
    webView->setFocus();
    const SignInRedirect redirect =
        SignInRedirect::Read(url.toString(QUrl::FullyEncoded), FacebookService::SuccessPageAddress());
    if (!redirect.isSuccessPage)
        return;
    if (!redirect.token.isEmpty()) {
        AcceptToken(redirect.token);
        return;
    }
    // The page is still loading inside this signal: replacing it now would pull the
    // ground from under the web engine.
    const QString reason = redirect.errorReason;
    QTimer::singleShot(0, this, [this, reason] { ShowSignInRefusal(reason); });
}

void ToFacebookDialog::AcceptToken(const QString& token)
{
    graph->SetToken(token);
    // Kept only in the desktop's secret store; when there is none, the token lives for
    // this dialog alone and the next one signs in again.
    SecretStore::Current().Write(QString::fromLatin1(TokenKey), token, [](bool) {});
    RequestUser();
}

void ToFacebookDialog::ShowSignInRefusal(const QString& errorReason)
{
    QString html = tr("There was an error while authorizing Ombrel to post photos to your account.<br />Please try "
                      "again.<br /> ");
    if (!errorReason.isEmpty())
        html += tr("Error : ") + errorReason.toHtmlEscaped();
    webView->setHtml(html);
    QTimer::singleShot(SignInRetryMilliseconds, this, &ToFacebookDialog::Authorize);
}

void ToFacebookDialog::ManualAuthorization()
{
    if (!webView->isVisible())
        return;
    OpenWebPage(authorizationUrl, this, [this](bool opened) {
        // Without a browser the user has no page to sign in on: the address is offered to
        // open elsewhere before the one it ends at is asked for.
        if (!opened
            && !HostDialogService::Current().AskToOpenAddress(
                this, tr("Manual Authorization"),
                tr("The web browser could not be opened. Open this address in a web browser, sign in to Facebook "
                   "and allow %1 to upload your photos, then press OK and paste the address the browser ends at.")
                    .arg(BaseGraphicsApplication::ProductName()),
                authorizationUrl.toString(QUrl::FullyEncoded)))
            return;
        AskForAddressAfterSignIn();
    });
}

void ToFacebookDialog::AskForAddressAfterSignIn()
{
    const QString title = tr("Manual Authorization");
    for (;;) {
        bool ok = false;
        const QString text = HostDialogService::Current().GetText(this, title, tr("Please paste text here"), &ok);
        if (!ok) {
            reject();
            return;
        }
        if (!text.isEmpty()) {
            urlHasChanged(QUrl(text.trimmed()));
            return;
        }
        HostDialogService::Current().ShowInformation(
            this, title, tr("You need to paste the authorization URL here, or hit Cancel to exit"));
    }
}

void ToFacebookDialog::AskToSignInAgain(const QString& reason)
{
    const QString text = tr("Failed to authenticate with Facebook.\n%1\nDo you want to try again?").arg(reason);
    const QMessageBox::StandardButton answer = HostDialogService::Current().Ask(
        this, BaseGraphicsApplication::ProductName(), text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        Authorize();
    else
        QTimer::singleShot(0, this, &ToFacebookDialog::reject);
}

void ToFacebookDialog::OnUserReply(QNetworkReply::NetworkError error, const QString& body)
{
    if (error == QNetworkReply::NoError)
        HandleUserReply(body);
    else if (error == QNetworkReply::UnknownContentError)
        AskToSignInAgain(tr("Unknown Error."));
}

void ToFacebookDialog::HandleUserReply(const QString& body)
{
    bool error = false;
    const QVariantMap user = ParseJson(body, &error).toMap();
    if (error || user.contains(QStringLiteral("error_reason")) || !user.contains(QStringLiteral("name"))
        || !user.contains(QStringLiteral("id"))) {
        const QString reason = error ? tr("Failed to Parse JSON") : user.value(QStringLiteral("error_reason")).toString();
        AskToSignInAgain('"' + reason + '"');
        return;
    }
    ShowSignInPanel(false);
    const QString name = user.value(QStringLiteral("name")).toString();
    StoreName(name);
    userNameLabel->setText(QStringLiteral("%1").arg(name));
    userId = user.value(QStringLiteral("id")).toString();
    graph->RequestAlbums();
    uploadButton->setEnabled(true);
    uploadButton->setDefault(true);
}

void ToFacebookDialog::HandleAlbumListReply(const QString& body)
{
    // The box opened with the stored album; the user may have typed another one while the
    // list was on its way, and refilling the box would wipe it.
    const QString shown = albumBox->currentText();
    albumBox->clear();
    bool error = false;
    const QVariantMap reply = ParseJson(body, &error).toMap();
    if (!error && reply.contains(QStringLiteral("data"))) {
        for (const QVariant& element : reply.value(QStringLiteral("data")).toList()) {
            const QVariantMap album = element.toMap();
            albumBox->addItem(album.value(QStringLiteral("name")).toString(), album.value(QStringLiteral("id")));
        }
    }
    albumBox->setEditText(shown);
}

void ToFacebookDialog::OnAlbumCreated(QNetworkReply::NetworkError error, const QString& body)
{
    albumRequestPending = false;
    if (error != QNetworkReply::NoError)
        return;
    bool parseError = false;
    const QVariant reply = ParseJson(body, &parseError);
    if (!parseError)
        albumId = reply.toMap().value(QStringLiteral("id")).toString();
}
