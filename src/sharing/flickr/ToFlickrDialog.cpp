#include "sharing/flickr/ToFlickrDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "application/WebPage.h"
#include "dialog/selection/OutputDialogParts.h"
#include "dialog/selection/SelectingFiles.h"
#include "dialog/selection/UploadOutcome.h"
#include "sharing/flickr/FlickrService.h"
#include "sharing/flickr/QtFlickr.h"

namespace {

const char* const SettingsGroup = "Flickr";
// Each size's long side in pixels; -1 keeps the photo's own size.
const struct
{
    const char* text;
    int longSide;
} OutputSizes[] = {
    {QT_TRANSLATE_NOOP("ToFlickrDialog", "Original"), -1},
    {QT_TRANSLATE_NOOP("ToFlickrDialog", "Large (1600 pixels long)"), 1600},
    {QT_TRANSLATE_NOOP("ToFlickrDialog", "Medium (640 pixels long)"), 640},
    {QT_TRANSLATE_NOOP("ToFlickrDialog", "Small (320 pixels long)"), 320},
};
constexpr int DefaultSizeIndex = 2;
constexpr int MembershipPollMilliseconds = 2000;

QString Link(const QString& address, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text);
}

QLabel* LinkLabel(const QString& richText)
{
    auto* label = new QLabel(richText);
    label->setTextFormat(Qt::RichText);
    label->hide();
    return label;
}

} // namespace

ToFlickrDialog::ToFlickrDialog(QWidget* parent, QList<int> selectedImages)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      flickr(new QtFlickr(FlickrService::ApiKey(), FlickrService::SharedSecret(), this)),
      groupId(FlickrService::GroupId()),
      selectedIds(std::move(selectedImages))
{
    setWindowTitle(BaseGraphicsApplication::ProductName() + tr(": Upload to Flickr"));
    connect(flickr, &QtFlickr::requestFinished, this, &ToFlickrDialog::requestFinished);
    BuildForm();
    RestoreSettings();
    // Closing the window (Escape, the title bar) during a run stops the run too.
    connect(this, &QDialog::rejected, this, [this] { cancelRequested = true; });
    StartSignIn();
}

ToFlickrDialog::~ToFlickrDialog()
{
    StoreSettings();
    // A run that ended showed its failures in the dialog; one stopped before its end did not.
    if (!failures.IsEmpty() && !done)
        HostDialogService::Current().ShowWarning(this, BaseGraphicsApplication::ProductName() + tr(": Upload Errors"),
                                                 failures.Text());
}

void ToFlickrDialog::BuildForm()
{
    auto* grid = new QGridLayout;
    // Room between the rows, little enough that the dialog keeps its buttons on the
    // smallest screen once a run has named the photos it left out.
    grid->setVerticalSpacing(12);

    userLabel = new QLabel;
    // The name comes from the service: shown as the text it is, never as markup.
    userLabel->setTextFormat(Qt::PlainText);
    changeButton = new QPushButton(tr("Change"));
    changeButton->setAutoDefault(false);
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(userLabel, 1);
    userRow->addWidget(changeButton);
    welcomeLabel = RowLabel(QString());
    grid->addWidget(welcomeLabel, 0, 0);
    grid->addLayout(userRow, 0, 1);

    photoChoice = new SelectingFiles(selectedIds.size());
    grid->addWidget(RowLabel(QStringLiteral("Uploading:"), Qt::AlignRight | Qt::AlignTop), 1, 0);
    grid->addWidget(photoChoice, 1, 1);

    photoSetCombo = new QComboBox;
    photoSetCombo->setEditable(true);
    // A typed name is a set still to be made, never an item without a set behind it.
    photoSetCombo->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(RowLabel(tr("Photoset:")), 2, 0);
    grid->addWidget(photoSetCombo, 2, 1);

    grid->addWidget(RowLabel(tr("Permission:"), Qt::AlignRight | Qt::AlignTop), 3, 0);
    grid->addWidget(BuildPermissions(), 3, 1);

    sizeChoice = new QComboBox;
    for (const auto& size : OutputSizes)
        sizeChoice->addItem(tr(size.text), size.longSide);
    sizeChoice->setSizePolicy(QSizePolicy::Maximum, sizeChoice->sizePolicy().verticalPolicy());
    grid->addWidget(RowLabel(tr("Size:")), 4, 0);
    grid->addWidget(sizeChoice, 4, 1);

    tagsEdit = new QLineEdit;
    autoTagCheck = new QCheckBox(tr("Auto"));
    autoTagCheck->setToolTip(tr("Tag your pictures with \"%1\".").arg(BaseGraphicsApplication::ProductName()));
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(tagsEdit);
    tagRow->addWidget(autoTagCheck);
    grid->addWidget(RowLabel(tr("Tag:")), 5, 0);
    grid->addLayout(tagRow, 5, 1);

    cancelButton = new QPushButton(tr("Cancel"));
    uploadButton = new QPushButton(tr("Upload"));
    uploadButton->setEnabled(false);
    cancelButton->setDefault(true);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addWidget(cancelButton);
    buttonRow->addStretch();
    buttonRow->addWidget(uploadButton);
    grid->addLayout(buttonRow, 6, 1);

    waitLabel = RowLabel(QStringLiteral("While you\n  wait..."));
    waitLabel->hide();
    seeOthersLabel = LinkLabel(Link(FlickrService::GroupPoolUrl(), tr("See what others are doing!")));
    // Its address comes from a setting: only a web page may go to the browser.
    connect(seeOthersLabel, &QLabel::linkActivated, this, [this](const QString& link) { ShowWebPage(this, link); });
    grid->addWidget(waitLabel, 7, 0);
    grid->addWidget(seeOthersLabel, 7, 1);

    // The run's end takes the place of the rows that served while it ran, so that the
    // dialog still fits the smallest screen the camera does.
    doneLabel = RowLabel(QStringLiteral("All done!"), Qt::AlignRight | Qt::AlignTop);
    doneLabel->hide();
    seePicturesLabel =
        LinkLabel(Link(FlickrService::HomePageUrl(), QStringLiteral("Click here to see your pictures in Flickr!")));
    outcome = new UploadOutcome;
    auto* end = new QVBoxLayout;
    end->addWidget(outcome);
    end->addWidget(seePicturesLabel);
    grid->addWidget(doneLabel, 8, 0);
    grid->addLayout(end, 8, 1);

    progressLabel = RowLabel(tr("Progress:"));
    progressLabel->hide();
    progressBar = new QProgressBar;
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    progressBar->hide();
    grid->addWidget(progressLabel, 9, 0);
    grid->addWidget(progressBar, 9, 1);

    QLabel* header = HeaderPicture(QStringLiteral(":/Flickr-header.png"));
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(10);
    outer->addWidget(header);
    outer->addLayout(grid);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    NameControls();
    ShowSignedOut();
    connect(flickr, &QtFlickr::uploadProgress, this, &ToFlickrDialog::uploadUpdateSlot);
    connect(changeButton, &QPushButton::clicked, this, &ToFlickrDialog::ChangeUser);
    connect(cancelButton, &QPushButton::clicked, this, &ToFlickrDialog::cancelUpload);
    connect(uploadButton, &QPushButton::clicked, this, &ToFlickrDialog::ProcessAndUpload);
    connect(joinGroupLabel, &QLabel::linkActivated, this, &ToFlickrDialog::launchGroupPage);
    connect(seePicturesLabel, &QLabel::linkActivated, this, &ToFlickrDialog::linkClicked);
}

QWidget* ToFlickrDialog::BuildPermissions()
{
    publicCheck = new QCheckBox(QStringLiteral("Public"));
    friendsCheck = new QCheckBox(QStringLiteral("Friends"));
    familyCheck = new QCheckBox(QStringLiteral("Family"));
    auto* privacyRow = new QHBoxLayout;
    privacyRow->addWidget(publicCheck);
    privacyRow->addSpacing(20);
    privacyRow->addWidget(friendsCheck);
    privacyRow->addSpacing(20);
    privacyRow->addWidget(familyCheck);
    privacyRow->addStretch();

    const QString product = BaseGraphicsApplication::ProductName();
    groupCheck = new QCheckBox(tr("Add to %1 group pool").arg(product));
    groupCheck->setToolTip(tr("Add your photos to the %1 group pool").arg(product));
    groupCheck->hide();
    joinGroupLabel = LinkLabel(tr("Share your pictures! ") + Link(FlickrService::GroupPageUrl(), tr("Join our Group!")));

    auto* permissions = new QWidget;
    auto* column = new QVBoxLayout(permissions);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(privacyRow);
    column->addWidget(groupCheck);
    column->addWidget(joinGroupLabel);
    return permissions;
}

void ToFlickrDialog::NameControls()
{
    // Names for accessibility tools and tests, which find the controls by them.
    const std::pair<QWidget*, const char*> named[] = {
        {welcomeLabel, "welcomeLabel"},   {userLabel, "userLabel"},         {changeButton, "changeButton"},       {photoSetCombo, "photoSetCombo"},
        {tagsEdit, "tagsEdit"},           {autoTagCheck, "autoTagCheck"},       {publicCheck, "publicCheck"},
        {friendsCheck, "friendsCheck"},   {familyCheck, "familyCheck"},         {groupCheck, "groupCheck"},
        {uploadButton, "uploadButton"},   {cancelButton, "cancelButton"},       {progressBar, "progressBar"},
        {sizeChoice, "sizeCombo"},         {joinGroupLabel, "joinGroupLabel"},   {seePicturesLabel, "seePicturesLabel"},
        {doneLabel, "doneLabel"},         {photoChoice, "selectingFiles"},   {outcome, "uploadOutcome"},
        {seeOthersLabel, "seeOthersLabel"},
    };
    for (const auto& control : named)
        control.first->setObjectName(QLatin1String(control.second));
}

void ToFlickrDialog::RestoreSettings()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    photoChoice->SetProcessSelection(settings.value(QStringLiteral("Process Selection"), true).toBool());
    photoSetCombo->setEditText(settings.value(QStringLiteral("Photoset")).toString());
    publicCheck->setChecked(settings.value(QStringLiteral("Public"), true).toBool());
    friendsCheck->setChecked(settings.value(QStringLiteral("Friends"), false).toBool());
    familyCheck->setChecked(settings.value(QStringLiteral("Family"), false).toBool());
    groupCheck->setChecked(settings.value(QStringLiteral("AddToOurGroup"), true).toBool());
    sizeChoice->setCurrentIndex(settings.value(QStringLiteral("resizeIndex"), DefaultSizeIndex).toInt());
    tagsEdit->setText(settings.value(QStringLiteral("tags")).toString());
    autoTagCheck->setChecked(settings.value(QStringLiteral("AddOurTag"), true).toBool());
}

void ToFlickrDialog::StoreSettings()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    settings.setValue(QStringLiteral("Process Selection"), ProcessSelectionOnly());
    settings.setValue(QStringLiteral("Family"), familyCheck->isChecked());
    settings.setValue(QStringLiteral("Friends"), friendsCheck->isChecked());
    settings.setValue(QStringLiteral("Public"), publicCheck->isChecked());
    settings.setValue(QStringLiteral("AddOurTag"), autoTagCheck->isChecked());
    settings.setValue(QStringLiteral("AddToOurGroup"), groupCheck->isChecked());
    settings.setValue(QStringLiteral("resizeIndex"), sizeChoice->currentIndex());
    settings.setValue(QStringLiteral("Photoset"), photoSetCombo->currentText());
    settings.setValue(QStringLiteral("tags"), tagsEdit->text());
}

void ToFlickrDialog::requestFinished(int reqId, QtfResponse data, QtfError err, void*)
{
    if (reqId == uploadRequest)
        uploadPhotoDone(err, data);
    else if (reqId == createSetRequest)
        createPhotoSetDone(err, data);
    else if (reqId == addToSetRequest)
        addToPhotoSetDone(err);
    else if (reqId == getFrobRequest)
        getFrobDone(err, data);
    else if (reqId == getTokenRequest)
        getTokenDone(err, data);
    else if (reqId == checkTokenRequest)
        checkTokenDone(err, data);
    else if (reqId == getSetListRequest)
        getPhotoSetListDone(err, data);
    else if (reqId == getGroupsRequest)
        getGroupListDone(err, data);
    else if (reqId == addToGroupRequest)
        GroupStep(err);
}

void ToFlickrDialog::getPhotoSetListDone(const QtfError& err, const QtfResponse& data)
{
    if (err.Failed())
        return;
    // The box opened with the stored set; what it shows now may be what the user typed
    // while the list was on its way, and adding items would replace it.
    const QString shown = photoSetCombo->currentText();
    // The reply holds same-named elements latest first: prepending restores document order.
    QStringList titles;
    for (const QtfElement& title : data.values(QStringLiteral("title")))
        titles.prepend(title.text);
    QStringList ids;
    for (const QtfElement& set : data.values(QStringLiteral("photoset")))
        ids.prepend(set.attributes.value(QStringLiteral("id")));
    if (titles.size() == ids.size()) {
        for (int i = 0; i < titles.size(); ++i)
            photoSetCombo->addItem(titles.at(i), ids.at(i));
        photoSetCombo->setCurrentIndex(-1);
    }
    photoSetCombo->setCurrentIndex(photoSetCombo->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive));
    photoSetCombo->setEditText(shown);
    // A run that started before the list came has not made its set yet (sets are filled
    // once every photo is up): it files into the listed set of that name, not a second one.
    if (!runPhotoSetName.isEmpty() && createSetRequest == NoRequest && !cancelRequested)
        AdoptListedPhotoset();
}

void ToFlickrDialog::RequestGroupList()
{
    getGroupsRequest = flickr->Get(QtfCall{QStringLiteral("flickr.groups.pools.getGroups"), {}},
                                   {{QStringLiteral("group"), QStringLiteral("nsid")}}, nullptr);
}

void ToFlickrDialog::getGroupListDone(const QtfError& err, const QtfResponse& data)
{
    if (err.Failed())
        return;
    bool member = false;
    for (const QtfElement& group : data.values(QStringLiteral("group")))
        member = member || group.attributes.value(QStringLiteral("nsid")) == groupId;
    if (member)
        waitingForJoin = false;
    groupCheck->setVisible(member);
    joinGroupLabel->setVisible(!member);
    if (waitingForJoin)
        QTimer::singleShot(MembershipPollMilliseconds, this, &ToFlickrDialog::RequestGroupList);
}

void ToFlickrDialog::launchGroupPage(const QString& link)
{
    // The user can join only once they have the page, in a browser or as its address.
    ShowWebPage(this, link, [this](PageShown shown) {
        if (shown == PageShown::NotShown)
            return;
        waitingForJoin = true;
        QTimer::singleShot(MembershipPollMilliseconds, this, &ToFlickrDialog::RequestGroupList);
    });
}

void ToFlickrDialog::linkClicked(const QString& link)
{
    // The dialog is done once the user can see the pictures; a link that showed nothing
    // leaves it open to try again.
    ShowWebPage(this, link, [this](PageShown shown) {
        if (shown != PageShown::NotShown)
            accept();
    });
}
