#pragma once

#include <QDialog>
#include <QList>
#include <QNetworkReply>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "sharing/PrivateUploadFolder.h"
#include "sharing/UploadDelegate.h"

class GraphClient;
class PhotoTransfers;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QWebView;
class SelectingFiles;
class UploadOutcome;
class myProgressBar;

// The modal dialog of the camera's Facebook key. It signs the user in on the service's own
// page inside the dialog, shows who is signed in, lets the user choose the photos (all or
// the selected ones), the album (an existing one or a new name), the size and whether each
// photo gets a caption, then renders the photos through the batch loop into a private
// temporary folder and sends each with curl while the next one renders. The run's end says
// in the dialog how many photos went up and what went wrong.
//
// The access token lives in the desktop's secret store, never in the settings file; the
// dialog's choices live in the settings group "Facebook". The dialog is the batch loop's
// delegate. GUI thread.
class ToFacebookDialog : public QDialog, public UploadDelegate
{
    Q_OBJECT

public:
    // The key of the token in the secret store.
    static const char* const TokenKey;

    ToFacebookDialog(QWidget* parent, QList<int> selectedImages);
    ~ToFacebookDialog() override;

    // Batch loop delegate.
    void BeginFile(int index, const QString& path, const ParameterMap& parameters) override;
    SaveOutcome SaveImage(const boost::shared_ptr<BVImageBuffer>& rendered, BVResult result,
                          QString& messages) override;
    void EndRendering(QString& messages) override;
    void RunBegins() override;

public slots:
    // Cancels a run (stopping its transfers) before closing the dialog.
    void reject() override;

    // Sign-in.
    void Authorize();
    void urlHasChanged(const QUrl& url);
    void ManualAuthorization();
    // The run.
    void ProcessAndUpload();
    void cancelUpload();
    void UploadAPhoto();
    // One transfer has ended: curl's exit code and status, the line that reports a failed
    // one, and the photo's place in the run.
    void uploadFinished(int exitCode, QProcess::ExitStatus exitStatus, const QString& failureLine, int place);
    void linkClicked(const QString& link);

private:
    void BuildWindow();
    void BuildMainPanel();
    void BuildSignInPanel();
    void ReadSettings();
    void WriteSettings() const;
    void ShowSignInPanel(bool signIn);
    // The sign-in page scrolls in its view: the view gives up height until the dialog, its
    // Stop button with it, fits the screen.
    void FitSignInViewToScreen();
    void SetSignInViewHeight(int height);
    // Takes the token from the secret store and asks for the user, or signs in.
    void RestoreSignIn();
    void RequestUser();
    void AcceptToken(const QString& token);
    // Asks for the address the browser ended at after a sign-in outside the dialog.
    void AskForAddressAfterSignIn();
    void ShowSignInRefusal(const QString& errorReason);
    void AskToSignInAgain(const QString& reason);
    void OnUserReply(QNetworkReply::NetworkError error, const QString& body);
    void HandleUserReply(const QString& body);
    void HandleAlbumListReply(const QString& body);
    void OnAlbumCreated(QNetworkReply::NetworkError error, const QString& body);
    QString SelectedAlbumId() const;
    QUrl TransferTarget() const;
    void FinishRun();

    QUrl authorizationUrl;
    bool albumRequestPending = false;
    QGridLayout* gridLayout = nullptr;
    QVBoxLayout* signInLayout = nullptr;
    QWidget* mainPanel = nullptr;
    QWidget* signInPanel = nullptr;
    QLabel* userNameLabel = nullptr;
    QPushButton* changeButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QPushButton* uploadButton = nullptr;
    QWebView* webView = nullptr;
    myProgressBar* pageLoadBar = nullptr;
    GraphClient* graph = nullptr;
    QComboBox* albumBox = nullptr;
    QString userId;
    UploadOutcome* outcome = nullptr;
    QString albumId;
    QString currentCaption;
    QCheckBox* captionBox = nullptr;
    bool captionsOn = false;
    QLabel* waitLabel = nullptr;
    QLabel* linkLabel = nullptr;
    QLabel* doneLabel = nullptr;
    QLabel* resultLabel = nullptr;
    QList<int> selectedImages;
    // The rendered photos of a run until they are sent; the transfers work inside it.
    PrivateUploadFolder uploadFolder;
    PhotoTransfers* transfers = nullptr;
    // The batch loop has returned: the run ends with its last transfer.
    bool renderingDone = false;
    // The run has ended: Cancel reads "Close" and accepts.
    bool runDone = false;
};
