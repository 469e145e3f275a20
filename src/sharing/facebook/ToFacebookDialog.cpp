// The Facebook upload dialog: its window, its stored choices and its life.

#include "sharing/facebook/ToFacebookDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSettings>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebView>

#include "application/BaseGraphicsApplication.h"
#include "application/WebPage.h"
#include "dialog/selection/OutputDialogParts.h"
#include "dialog/selection/SelectingFiles.h"
#include "dialog/selection/UploadOutcome.h"
#include "sharing/facebook/FacebookService.h"
#include "sharing/facebook/GraphClient.h"
#include "sharing/facebook/PhotoTransfers.h"
#include "sharing/facebook/SignInPage.h"
#include "sharing/facebook/myProgressBar.h"

namespace {

// ReadSettings and WriteSettings open this group, while the sign-in code stores the user's name
// under the full key "Facebook/name". A new group name here must be made there too, or the stored
// name is no longer found at the next start.
const char* const SettingsGroup = "Facebook";
// The sign-in page's view at its largest, and the least it shrinks to on a small screen.
const QSize LargestSignInView(600, 500);
constexpr int SmallestSignInViewHeight = 200;
// Kept free above the dialog for the window manager's title bar.
constexpr int TitleBarAllowance = 30;

struct SizeChoice
{
    const char* text;
    int longerSide; // -1: the photo's own size
};

// The setting "resizeIndex" stores a position in this table, not a size, and its default 2 is the
// 640 pixel entry. Inserting or reordering entries changes what an already stored index selects.
// The context "ToFacebookDialog" has to match the class, because BuildMainPanel looks the texts up
// with its tr.
const SizeChoice SizeChoices[] = {{QT_TRANSLATE_NOOP("ToFacebookDialog", "Original"), -1},
                                  {QT_TRANSLATE_NOOP("ToFacebookDialog", "Large (1600 pixels long)"), 1600},
                                  {QT_TRANSLATE_NOOP("ToFacebookDialog", "Medium (640 pixels long)"), 640},
                                  {QT_TRANSLATE_NOOP("ToFacebookDialog", "Small (320 pixels long)"), 320}};

// Both parts are escaped, so an address with a query stays one whole attribute: "?a=1&b=2" is
// written as "?a=1&amp;b=2", and the label hands the plain form back when the link is activated.
QString Link(const QString& address, const QString& text)
{
    return QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), text.toHtmlEscaped());
}

} // namespace

// The same key reads, writes and removes the token. Under another value a token stored earlier
// would not be found, and the user would have to sign in again.
const char* const ToFacebookDialog::TokenKey = "Facebook access token";

// The order matters. The reply handlers and ReadSettings use widgets that BuildWindow creates, and
// RestoreSignIn can lead to Authorize, which loads authorizationUrl, so the address is set before
// it.
ToFacebookDialog::ToFacebookDialog(QWidget* parent, QList<int> selectedImages)
    : QDialog(parent), selectedImages(std::move(selectedImages))
{
    setWindowTitle(BaseGraphicsApplication::ProductName() + tr(": Upload to Facebook"));
    graph = new GraphClient(this);
    connect(graph, &GraphClient::UserReplied, this, &ToFacebookDialog::OnUserReply);
    // A failed album request leaves the box as it is: the stored or typed album name stays, and a
    // name can still be typed.
    connect(graph, &GraphClient::AlbumsReplied, this,
            [this](QNetworkReply::NetworkError error, const QString& body) {
                if (error == QNetworkReply::NoError)
                    HandleAlbumListReply(body);
            });
    connect(graph, &GraphClient::AlbumCreated, this, &ToFacebookDialog::OnAlbumCreated);
    transfers = new PhotoTransfers(this);
    connect(transfers, &PhotoTransfers::Ended, this, &ToFacebookDialog::uploadFinished);

    BuildWindow();
    ReadSettings();
    authorizationUrl = FacebookService::AuthorizationUrl();
    RestoreSignIn();
}

ToFacebookDialog::~ToFacebookDialog()
{
    // The widgets are still alive here, since Qt deletes child widgets only in the base class
    // destructor. Saving at this point keeps the choices however the dialog was closed, cancelled
    // or not.
    WriteSettings();
    // Before the upload folder goes: no transfer may outlive the files it sends.
    transfers->Cancel();
}

// The web view and its load bar come first because BuildSignInPanel places them in its layout.
// Widgets made without a parent get one when their panel's layout takes them in.
void ToFacebookDialog::BuildWindow()
{
    webView = new QWebView;
    // The view does not take ownership of a page set on it, so the page gets the view as its
    // parent and goes with it.
    webView->setPage(new SignInPage(webView));
    webView->setMaximumSize(LargestSignInView);
    pageLoadBar = new myProgressBar;
    connect(webView, &QWebView::loadProgress, pageLoadBar, &QProgressBar::setValue);
    // This is how a sign-in inside the dialog ends: each new address goes to urlHasChanged, which
    // acts only on the success page.
    connect(webView, &QWebView::urlChanged, this, &ToFacebookDialog::urlHasChanged);
    // The shortcut belongs to the whole dialog, but ManualAuthorization returns at once unless the
    // web view is visible, so it does nothing over the main panel.
    new QShortcut(QKeySequence(QStringLiteral("Ctrl+M")), this, this, &ToFacebookDialog::ManualAuthorization);

    BuildMainPanel();
    BuildSignInPanel();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    QLabel* header = HeaderPicture(QStringLiteral(":/FB-header.png"));
    layout->addWidget(header, 0, Qt::AlignCenter);
    layout->addWidget(mainPanel);
    layout->addWidget(signInPanel);
    // The window takes the size of whichever panel shows.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ToFacebookDialog::BuildMainPanel()
{
    mainPanel = new QWidget;
    gridLayout = new QGridLayout(mainPanel);
    gridLayout->setVerticalSpacing(20);

    userNameLabel = new QLabel;
    // The name comes from the service: shown as the text it is, never as markup.
    userNameLabel->setTextFormat(Qt::PlainText);
    changeButton = new QPushButton(tr("Change"));
    // Authorize forgets the stored token and name before the new sign-in begins, so stopping that
    // sign-in does not bring the former user back.
    connect(changeButton, &QPushButton::clicked, this, &ToFacebookDialog::Authorize);
    auto* welcome = new QHBoxLayout;
    welcome->addWidget(userNameLabel, 1);
    welcome->addWidget(changeButton);
    gridLayout->addWidget(RowLabel(tr("Welcome:")), 0, 0);
    gridLayout->addLayout(welcome, 0, 1);

    photoChoice = new SelectingFiles(selectedImages.size());
    gridLayout->addWidget(RowLabel(QStringLiteral("Posting:"), Qt::AlignRight | Qt::AlignTop), 1, 0);
    gridLayout->addWidget(photoChoice, 1, 1);

    albumBox = new QComboBox;
    // Editable, so that the stored album can show before the list arrives and a new name can be
    // typed. Listed albums carry their service id as item data; typed text has none of its own.
    albumBox->setEditable(true);
    gridLayout->addWidget(RowLabel(QStringLiteral("Album:")), 2, 0);
    gridLayout->addWidget(albumBox, 2, 1);

    sizeChoice = new QComboBox;
    for (const SizeChoice& choice : SizeChoices)
        sizeChoice->addItem(tr(choice.text), choice.longerSide);
    // Maximum makes the preferred width the widest the box may get, so it does not stretch across
    // the column as the album box can. The vertical policy stays as it was.
    sizeChoice->setSizePolicy(QSizePolicy::Maximum, sizeChoice->sizePolicy().verticalPolicy());
    gridLayout->addWidget(RowLabel(tr("Size:")), 3, 0);
    gridLayout->addWidget(sizeChoice, 3, 1);

    captionBox = new QCheckBox(QStringLiteral("Automatically add filename and settings."));
    gridLayout->addWidget(RowLabel(tr("Autotag:")), 4, 0);
    gridLayout->addWidget(captionBox, 4, 1);

    cancelButton = new QPushButton(tr("Cancel"));
    // Enter means Cancel until the service has confirmed the user; HandleUserReply then enables
    // Upload and makes it the default. Authorize disables Upload again.
    cancelButton->setDefault(true);
    connect(cancelButton, &QPushButton::clicked, this, &ToFacebookDialog::cancelUpload);
    uploadButton = new QPushButton(tr("Upload"));
    uploadButton->setEnabled(false);
    connect(uploadButton, &QPushButton::clicked, this, &ToFacebookDialog::ProcessAndUpload);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    buttons->addWidget(uploadButton);
    gridLayout->addLayout(buttons, 5, 1);

    waitLabel = RowLabel(QStringLiteral("While you\nwait..."));
    linkLabel = new QLabel(Link(BaseGraphicsApplication::FacebookPageUrl(), tr("See what others are doing!")));
    linkLabel->setObjectName(QStringLiteral("seeOthersLabel"));
    connect(linkLabel, &QLabel::linkActivated, this, [this](const QString& link) { ShowWebPage(this, link); });
    gridLayout->addWidget(waitLabel, 6, 0);
    gridLayout->addWidget(linkLabel, 6, 1);

    // The run's end takes the place of the rows that served while it ran, so that the
    // dialog still fits the smallest screen the camera does.
    doneLabel = RowLabel(QStringLiteral("All done!"), Qt::AlignRight | Qt::AlignTop);
    resultLabel = new QLabel;
    resultLabel->setObjectName(QStringLiteral("seePicturesLabel"));
    connect(resultLabel, &QLabel::linkActivated, this, &ToFacebookDialog::linkClicked);
    outcome = new UploadOutcome;
    outcome->setObjectName(QStringLiteral("uploadOutcome"));
    auto* end = new QVBoxLayout;
    end->addWidget(outcome);
    end->addWidget(resultLabel);
    gridLayout->addWidget(doneLabel, 7, 0);
    gridLayout->addLayout(end, 7, 1);

    progressLabel = RowLabel(tr("Progress:"));
    progressBar = new QProgressBar;
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    gridLayout->addWidget(progressLabel, 8, 0);
    gridLayout->addWidget(progressBar, 8, 1);

    // The casts give the list one element type, without which it would not compile. Hidden widgets
    // take no room in the grid, so the fixed-size window starts without these rows.
    for (QWidget* hidden : {static_cast<QWidget*>(waitLabel), static_cast<QWidget*>(linkLabel),
                            static_cast<QWidget*>(doneLabel), static_cast<QWidget*>(resultLabel),
                            static_cast<QWidget*>(progressLabel), static_cast<QWidget*>(progressBar)})
        hidden->hide();
}

void ToFacebookDialog::BuildSignInPanel()
{
    signInPanel = new QWidget;
    signInLayout = new QVBoxLayout(signInPanel);
    signInLayout->addWidget(new QLabel(tr("Please authorize Ombrel to upload photos to Facebook.")));
    signInLayout->addWidget(pageLoadBar);
    signInLayout->addWidget(webView);
    auto* stopButton = new QPushButton(tr("Stop Authorization"));
    // Ends the sign-in and the dialog; nothing was uploaded, so the dialog is not accepted.
    connect(stopButton, &QPushButton::clicked, this, [this] {
        webView->stop();
        reject();
    });
    signInLayout->addWidget(stopButton, 0, Qt::AlignHCenter);
}

// The stored name alone picks the first panel, before the token has been checked. With a name the
// main panel shows at once, and if the token turns out to be missing, Authorize switches to the
// sign-in panel. Both panels must exist by now.
void ToFacebookDialog::ReadSettings()
{
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    const QString name = settings.value(QStringLiteral("name")).toString();
    userNameLabel->setText(QStringLiteral("%1").arg(name));
    photoChoice->SetProcessSelection(settings.value(QStringLiteral("Process Selection"), true).toBool());
    albumBox->setEditText(settings.value(QStringLiteral("Album")).toString());
    // The stored index is forced into the list: with four sizes, 7 becomes 3 and -1 becomes 0.
    // Text that is no number reads as 0, the original size.
    sizeChoice->setCurrentIndex(qBound(0, settings.value(QStringLiteral("resizeIndex"), 2).toInt(), sizeChoice->count() - 1));
    captionBox->setChecked(settings.value(QStringLiteral("AddTags"), true).toBool());
    ShowSignInPanel(name.isEmpty());
}

// The user's name is not written here: the sign-in code stores or clears it as soon as it changes.
void ToFacebookDialog::WriteSettings() const
{
    QSettings settings;
    settings.beginGroup(QLatin1String(SettingsGroup));
    settings.setValue(QStringLiteral("Album"), albumBox->currentText());
    settings.setValue(QStringLiteral("AddTags"), captionBox->isChecked());
    settings.setValue(QStringLiteral("resizeIndex"), sizeChoice->currentIndex());
    settings.setValue(QStringLiteral("Process Selection"), ProcessSelectionOnly());
}

void ToFacebookDialog::ShowSignInPanel(bool signIn)
{
    mainPanel->setVisible(!signIn);
    signInPanel->setVisible(signIn);
    if (signIn)
        FitSignInViewToScreen();
}

// Measures the dialog with the view at full height, then takes the excess off the view. With 600
// pixels of usable screen, 570 are available; a dialog wanting 640 is 70 over, so the view gets
// 430. If it were 350 over, 150 would be left, and the minimum of 200 applies instead.
void ToFacebookDialog::FitSignInViewToScreen()
{
    // The parent's screen is used where there is one, as the dialog may not have been placed on a
    // screen yet.
    const QWidget* shownOver = parentWidget() ? parentWidget() : this;
    const int available = shownOver->screen()->availableGeometry().height() - TitleBarAllowance;
    // An earlier call may have shrunk the view. Without going back to full height first, the
    // excess would be measured from the smaller view but subtracted from 500.
    SetSignInViewHeight(LargestSignInView.height());
    const int over = layout()->sizeHint().height() - available;
    if (over > 0)
        SetSignInViewHeight(qMax(SmallestSignInViewHeight, LargestSignInView.height() - over));
    // The fixed size follows at once, not after the next layout request: the dialog may be
    // on the screen already.
    layout()->activate();
}

void ToFacebookDialog::SetSignInViewHeight(int height)
{
    webView->setMaximumHeight(height);
    // Every size the layouts keep of the panel goes: they are asked again before the
    // event loop would tell them.
    signInLayout->invalidate();
    signInPanel->updateGeometry();
    layout()->invalidate();
}

// Escape and the window's close button end here as well as Stop Authorization. The cancel flag is
// raised before the transfers stop, and since Cancel sends no Ended, uploadFinished is not called
// for the transfers it kills.
void ToFacebookDialog::reject()
{
    cancelRequested = true;
    transfers->Cancel();
    QDialog::reject();
}

void ToFacebookDialog::linkClicked(const QString& link)
{
    // The dialog is done once the user can see the pictures; a link that showed nothing
    // leaves it open to try again.
    ShowWebPage(this, link, [this](PageShown shown) {
        // Closing with accept bypasses reject, so a finished run is not marked as cancelled.
        if (shown != PageShown::NotShown)
            accept();
    });
}
