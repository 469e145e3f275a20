// Signing in to the photo service: a stored token is checked; without one the service
// hands out a frob, the user confirms it in the browser, and the frob is exchanged for a
// token. Token and user name are kept only in the desktop's secret store.

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "application/SecretStore.h"
#include "application/WebPage.h"
#include "sharing/flickr/QtFlickr.h"
#include "sharing/flickr/ToFlickrDialog.h"

namespace {

const QString TokenKey = QStringLiteral("Flickr/token");
const QString UserNameKey = QStringLiteral("Flickr/username");

QtfCall AuthCall(const char* method, const QMap<QString, QString>& arguments = {})
{
    return QtfCall{QLatin1String(method), arguments};
}

// The store may answer after the dialog has gone; its answer is then dropped.
template <typename Callback> auto WhileAlive(QObject* dialog, Callback callback)
{
    return [alive = QPointer<QObject>(dialog), callback](auto&&... arguments) {
        if (alive)
            callback(arguments...);
    };
}

} // namespace

void ToFlickrDialog::StartSignIn()
{
    SecretStore::Current().Read(TokenKey, WhileAlive(this, [this](bool found, const QString& token) {
                                    if (found && !token.isEmpty())
                                        QTimer::singleShot(0, this, &ToFlickrDialog::Authenticate);
                                    else
                                        AskToAuthorize();
                                }));
}

void ToFlickrDialog::AskToAuthorize()
{
    const QMessageBox::StandardButton answer = HostDialogService::Current().Ask(
        parentWidget(), tr("Authorize for Flickr Access"),
        tr("You need to authorize this product on Flickr so it can upload your photos.\n"
           "Press OK to launch the authorization or Cancel to go back."),
        QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok);
    ContinueOrClose(answer == QMessageBox::Ok, &ToFlickrDialog::Authenticate);
}

void ToFlickrDialog::Authenticate()
{
    if (!sessionToken.isEmpty()) {
        CheckToken(sessionToken);
        return;
    }
    SecretStore::Current().Read(TokenKey, WhileAlive(this, [this](bool found, const QString& token) {
                                    if (!found || token.isEmpty()) {
                                        getFrobRequest = flickr->Get(AuthCall("flickr.auth.getFrob"),
                                                                     {{QStringLiteral("frob"), QString()}}, nullptr);
                                        return;
                                    }
                                    sessionToken = token;
                                    SecretStore::Current().Read(UserNameKey,
                                                                WhileAlive(this, [this](bool, const QString& name) {
                                                                    userName = name;
                                                                    CheckToken(sessionToken);
                                                                }));
                                }));
}

void ToFlickrDialog::CheckToken(const QString& token)
{
    flickr->SetAuthToken(token);
    checkTokenRequest = flickr->Get(AuthCall("flickr.auth.checkToken"), {{QStringLiteral("perms"), QString()}}, nullptr);
}

bool ToFlickrDialog::SignInStepFailed(const QtfError& err, const QString& text)
{
    if (!err.Failed())
        return false;
    HostDialogService::Current().ShowCritical(this, tr("Error in Flickr Upload"), text.arg(err.message));
    reject();
    return true;
}

void ToFlickrDialog::getFrobDone(const QtfError& err, const QtfResponse& data)
{
    if (SignInStepFailed(err, tr("getFrob:%1.\n Please try again.\n")))
        return;
    const QString frob = data.value(QStringLiteral("frob")).text;
    const QUrl page = flickr->AuthorizationUrl(frob, QStringLiteral("write"));
    userLabel->setText(tr("Waiting for the web browser…"));
    // What the user is asked next depends on whether a browser really showed the page:
    // without one there is nothing to confirm in, only an address to open elsewhere.
    OpenWebPage(page, this, [this, frob, page](bool opened) {
        if (opened)
            AskToConfirmInBrowser(frob);
        else
            AskToOpenElsewhere(frob, page);
    });
}

void ToFlickrDialog::AskToConfirmInBrowser(const QString& frob)
{
    HostDialogService::Current().ShowInformation(
        this, QCoreApplication::applicationName(),
        tr("Your web browser shows Flickr's page that asks whether %1 may upload your photos.\n"
           "Allow it there, then press OK here.")
            .arg(BaseGraphicsApplication::ProductName()));
    RequestToken(frob);
}

void ToFlickrDialog::AskToOpenElsewhere(const QString& frob, const QUrl& page)
{
    const bool goOn = HostDialogService::Current().AskToOpenAddress(
        this, tr("Authorize for Flickr Access"),
        tr("The web browser could not be opened. Open this address in a web browser, sign in to Flickr and allow "
           "%1 to upload your photos, then press OK here. Cancel gives up signing in.")
            .arg(BaseGraphicsApplication::ProductName()),
        page.toString(QUrl::FullyEncoded));
    if (goOn)
        RequestToken(frob);
    else
        QTimer::singleShot(0, this, &QDialog::reject);
}

void ToFlickrDialog::RequestToken(const QString& frob)
{
    ShowSignedOut();
    getTokenRequest = flickr->Get(AuthCall("flickr.auth.getToken", {{QStringLiteral("frob"), frob}}),
                                  {{QStringLiteral("token"), QString()},
                                   {QStringLiteral("user"), QStringLiteral("username,fullname")}},
                                  nullptr);
}

void ToFlickrDialog::ShowSignedOut()
{
    welcomeLabel->setText(tr("Account:"));
    userLabel->setText(tr("Not signed in"));
}

void ToFlickrDialog::getTokenDone(const QtfError& err, const QtfResponse& data)
{
    if (SignInStepFailed(err, tr("token:%1.\n Please try again.\n")))
        return;
    sessionToken = data.value(QStringLiteral("token")).text;
    userName = data.value(QStringLiteral("user")).attributes.value(QStringLiteral("username"));
    flickr->SetAuthToken(sessionToken);
    // Where no store keeps them, the user signs in again next time: never a clear copy.
    SecretStore::Current().Write(UserNameKey, userName, [](bool) {});
    SecretStore::Current().Write(TokenKey, sessionToken, [](bool) {});
    QTimer::singleShot(0, this, &ToFlickrDialog::Authenticate);
}

void ToFlickrDialog::checkTokenDone(const QtfError& err, const QtfResponse& data)
{
    if (err.Failed())
        SignInFailed(err.message);
    else if (!data.value(QStringLiteral("perms")).text.contains(QLatin1String("write")))
        SignInFailed(tr("Not authorized to write."));
    else
        SignedIn();
}

void ToFlickrDialog::SignedIn()
{
    // Greeted only now: a name from the store or the token reply is no sign-in until the
    // service has taken the token.
    welcomeLabel->setText(tr("Welcome:"));
    userLabel->setText(userName);
    uploadButton->setEnabled(true);
    uploadButton->setDefault(true);
    getSetListRequest = flickr->Get(AuthCall("flickr.photosets.getList"),
                                    {{QStringLiteral("photoset"), QStringLiteral("id")}, {QStringLiteral("title"), QString()}},
                                    nullptr);
    RequestGroupList();
}

void ToFlickrDialog::SignInFailed(const QString& message)
{
    const QMessageBox::StandardButton answer = HostDialogService::Current().Ask(
        this, QCoreApplication::applicationName(),
        tr("Failed to authenticate with Flickr.\n\"%1\"\nDo you want to try again?").arg(message),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    ContinueOrClose(answer == QMessageBox::Yes, &ToFlickrDialog::ChangeUser);
}

void ToFlickrDialog::ContinueOrClose(bool goOn, void (ToFlickrDialog::*next)())
{
    // After the handler that asked has returned, so that no step runs inside another.
    if (goOn)
        QTimer::singleShot(0, this, next);
    else
        QTimer::singleShot(0, this, &QDialog::reject);
}

void ToFlickrDialog::ChangeUser()
{
    // The old token goes from the client too: the new sign-in must not carry it.
    sessionToken.clear();
    flickr->SetAuthToken(QString());
    uploadButton->setEnabled(false);
    ShowSignedOut();
    SecretStore::Current().Remove(UserNameKey, [](bool) {});
    SecretStore::Current().Remove(TokenKey, WhileAlive(this, [this](bool) { Authenticate(); }));
}
