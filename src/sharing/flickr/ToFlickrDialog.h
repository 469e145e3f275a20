#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "sharing/PrivateUploadFolder.h"
#include "sharing/UploadDelegate.h"
#include "sharing/flickr/QtfError.h"
#include "sharing/flickr/QtfResponse.h"
#include "sharing/flickr/QtfUploadPhoto.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QUrl;
class QtFlickr;
class SelectingFiles;
class UploadOutcome;

// The dialog that sends photos to the photo service. It signs the user in (the service's
// frob sign-in in the browser, the token kept in the desktop's secret store), lists the
// user's photosets and the publisher's group, then renders the chosen photos with their
// own effects and uploads each as soon as it is written, while the next one renders. The
// uploaded photos then go into the chosen photoset and the group's pool. Every failure of
// a run is collected and shown once, in the dialog, with the count of what went up, when
// the run ends; a run cancelled before its end shows them as the dialog closes. Modal, GUI
// thread.
class ToFlickrDialog : public QDialog, public UploadDelegate
{
    Q_OBJECT

public:
    ToFlickrDialog(QWidget* parent, QList<int> selectedImages);
    ~ToFlickrDialog() override;

    // A request id no reply carries: the client numbers requests from 1 and gives 0 to a
    // reply it cannot match; -1 means "the photoset exists" for the create request.
    static constexpr int NoRequest = -2;
    static constexpr int ExistingPhotoset = -1;

    // The batch loop's calls.
    void BeginFile(int index, const QString& path, const ParameterMap& parameters) override;
    SaveOutcome SaveImage(const boost::shared_ptr<BVImageBuffer>& rendered, BVResult result,
                          QString& messages) override;
    void EndRendering(QString& messages) override;

private slots:
    void requestFinished(int reqId, QtfResponse data, QtfError err, void* userData);
    void addToGroupDone();
    void RequestGroupList();
    void Authenticate();
    void ChangeUser();
    void ProcessAndUpload();
    void cancelUpload();
    void uploadUpdateSlot(int percent);
    void launchGroupPage(const QString& link);
    void AddToOurGroup();
    void linkClicked(const QString& link);

private:
    void BuildForm();
    QWidget* BuildPermissions();
    void NameControls();
    void RestoreSettings();
    void StoreSettings();

    // Sign-in.
    void StartSignIn();
    void AskToAuthorize();
    void CheckToken(const QString& token);
    // Tells of a failed frob or token call (text with %1 for its message) and closes the
    // dialog; false when the call succeeded.
    bool SignInStepFailed(const QtfError& err, const QString& text);
    void getFrobDone(const QtfError& err, const QtfResponse& data);
    // Once the browser was given the sign-in page for frob: where it showed the page the
    // user confirms there, else the user is offered the address to open elsewhere.
    void AskToConfirmInBrowser(const QString& frob);
    void AskToOpenElsewhere(const QString& frob, const QUrl& page);
    void RequestToken(const QString& frob);
    // The account row while no one is signed in: no greeting, no name.
    void ShowSignedOut();
    void getTokenDone(const QtfError& err, const QtfResponse& data);
    void checkTokenDone(const QtfError& err, const QtfResponse& data);
    void SignInFailed(const QString& message);
    // Runs next once the event loop is back when the user said go on, else closes rejected.
    void ContinueOrClose(bool goOn, void (ToFlickrDialog::*next)());
    void SignedIn();

    // Lists.
    void getPhotoSetListDone(const QtfError& err, const QtfResponse& data);
    void getGroupListDone(const QtfError& err, const QtfResponse& data);

    // The run.
    QtfUploadPhoto UploadOf(const QString& file) const;
    void UploadNextPhoto();
    void uploadPhotoDone(const QtfError& err, const QtfResponse& data);
    void EndUploadingWhenDone();
    // Files the run into the set of its name when the service listed one.
    void AdoptListedPhotoset();
    void AddToPhotoSet(const QString& photoId);
    void createPhotoSetDone(const QtfError& err, const QtfResponse& data);
    void addToPhotoSetDone(const QtfError& err);
    void SetStep();
    void GroupStep(const QtfError& err);
    void EndOrganizingWhenDone();
    void ShowAllDone();
    QString PhotoName(const QString& photoId) const;
    bool ShowsRunProgress() const override;
    void RunBegins() override;

    QtFlickr* flickr;
    QLabel* welcomeLabel;
    QLabel* userLabel;
    QPushButton* changeButton;
    QComboBox* photoSetCombo;
    QLineEdit* tagsEdit;
    QCheckBox* autoTagCheck;
    QCheckBox* publicCheck;
    QCheckBox* friendsCheck;
    QCheckBox* familyCheck;
    QCheckBox* groupCheck;
    QPushButton* uploadButton;
    QPushButton* cancelButton;
    QLabel* joinGroupLabel;
    QLabel* waitLabel;
    QLabel* seeOthersLabel;
    QLabel* doneLabel;
    QLabel* seePicturesLabel;
    UploadOutcome* outcome;

    int uploadRequest = NoRequest;
    int createSetRequest = NoRequest;
    int addToSetRequest = NoRequest;
    int getFrobRequest = NoRequest;
    int getTokenRequest = NoRequest;
    int checkTokenRequest = NoRequest;
    int getSetListRequest = NoRequest;
    int getGroupsRequest = NoRequest;
    int addToGroupRequest = NoRequest;

    QString photoSetId;
    // The set the run files into, fixed when Upload is pressed: a photoset list that
    // arrives later refills the box and must not change where the photos go.
    QString runPhotoSetName;
    QList<QtfUploadPhoto> uploadQueue;
    QString currentUploadFile;
    QStringList setQueue;
    QStringList groupQueue;
    QString groupId;
    bool waitingForJoin = false;
    QString photoTags;
    QList<int> selectedIds;

    // The token and user name of this dialog's sign-in: they serve the dialog even where
    // no secret store keeps them for the next time.
    QString sessionToken;
    QString userName;
    // The photos of the run: where they render to, the name each uploaded photo came from
    // (for the error report), whether the batch loop has returned and which organizing
    // calls are still out.
    std::unique_ptr<PrivateUploadFolder> uploadFolder;
    QHash<QString, QString> photoNames;
    // The place in the run of each rendered file, for the failure of its upload.
    QHash<QString, int> photoPlaces;
    bool renderingDone = false;
    bool organizing = false;
    bool setCallInFlight = false;
    bool groupCallInFlight = false;
    bool done = false;
};
