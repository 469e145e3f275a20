#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QUrlQuery>
#include <QTcpServer>
#include <QWebFrame>
#include <QWebView>
#include <optional>

#include "application/BaseGraphicsApplication.h"
#include "application/WebPage.h"
#include "dialog/selection/SelectingFiles.h"
#include "dialog/selection/UploadOutcome.h"
#include "filters/CreateFilter.h"
#include "output/batch/TerminationRequest.h"
#include "sharing/PicturesLink.h"
#include "sharing/facebook/FacebookService.h"
#include "sharing/facebook/ToFacebookDialog.h"
#include "sharing/facebook/myProgressBar.h"
#include "support/ClickLink.h"
#include "support/EveryOtherPhotoDamaged.h"
#include "support/FakeHttpServer.h"
#include "support/FakeProgramOnPath.h"
#include "support/FilterBridgeSandbox.h"
#include "support/MemorySecretStore.h"
#include "support/QtPrinters.h"
#include "support/RecordingUrlHandler.h"
#include "support/ScopedHome.h"

namespace {

// Distinctive enough to be searched for in request addresses.
const QString Token = QStringLiteral("token-for-tests");

FakeHttpServer::Reply Json(const QByteArray& body, int status = 200)
{
    FakeHttpServer::Reply reply;
    reply.status = status;
    reply.body = body;
    reply.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json; charset=UTF-8")));
    return reply;
}

// The program with a filter bridge and photos, its secret store in memory, the browser
// recorded and a Graph service on 127.0.0.1 that knows one user and two albums.
class ToFacebookDialogTest : public ::testing::Test
{
protected:
    // The old TMPDIR is read in the initialiser list, before the body replaces it. The body can
    // use the private folder because all members are built by then.
    ToFacebookDialogTest() : sandbox(OmbrelFilterType), previousTemp(qgetenv("TMPDIR"))
    {
        // Rendered photos wait in the system's temporary area: a private one shows what stays.
        qputenv("TMPDIR", temporary.path().toUtf8());
        // Both addresses lead to the one fake server; the /web/ prefix keeps its pages apart from
        // the Graph paths.
        sandbox.settings.Set(FacebookService::GraphAddressKey, graph.Address("/"));
        sandbox.settings.Set(FacebookService::WebAddressKey, graph.Address("/web/"));
        // The raw string leaves the escapes to the program's JSON reader, which has to turn them
        // into Åsa "Q".
        graph.Route("/me", Json(R"({"name":"\u00c5sa \"Q\"","id":"55"})"));
        // The album list and a new album share the path; each request reads its own field.
        graph.Route("/me/albums",
                    Json(QString::fromUtf8(R"({"data":[{"name":"Caf\u00e9 \"Ø\"","id":"a1"},)"
                                           R"({"name":"Trip","id":"a2"}],"id":"a3"})")
                             .toUtf8()));
        // a1 and a2 are the listed albums, a3 is the id a new album gets.
        for (const char* album : {"/a1/photos", "/a2/photos", "/a3/photos", "/me/photos"})
            graph.Route(album, Json(R"({"id":"900"})"));
    }

    // Has to run before Open, so that the dialog finds a token and goes straight to the user and
    // album requests.
    void SignedIn()
    {
        secrets.secrets.insert(ToFacebookDialog::TokenKey, Token);
        // Differs from the name the service gives, so a test can see it replaced.
        sandbox.settings.Set("Facebook/name", "Someone");
    }

    // The dialog has no parent, so the caller owns it. An empty list means that no photo is
    // selected.
    std::unique_ptr<ToFacebookDialog> Open(const QList<int>& selected)
    {
        auto dialog = std::make_unique<ToFacebookDialog>(nullptr, selected);
        dialog->show();
        return dialog;
    }

    // Found by position: the album box has to stay the first combo box among the dialog's
    // children.
    static QComboBox* AlbumBox(ToFacebookDialog& dialog) { return dialog.findChildren<QComboBox*>().value(0); }

    // Finds a button by its exact text and gives null if none has it. Done relies on the null to
    // tell a running upload from an ended one.
    static QPushButton* Button(ToFacebookDialog& dialog, const QString& text)
    {
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    // Compares the address with its query included: "/me/albums" finds listing and creation,
    // "/me/albums?" only requests with a query, which creation has and listing has not.
    QList<FakeHttpServer::Request> RequestsTo(const QByteArray& prefix) const
    {
        QList<FakeHttpServer::Request> found;
        for (const FakeHttpServer::Request& request : graph.requests)
            if (request.target.startsWith(prefix))
                found << request;
        return found;
    }

    // The environment belongs to the whole process, so later tests would otherwise use a folder
    // that is gone.
    ~ToFacebookDialogTest() override { qputenv("TMPDIR", previousTemp); }

    // Every rendered photo left in the temporary area.
    QStringList TemporaryFiles() const
    {
        QStringList files;
        QDirIterator it(temporary.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        // The filter looks at the full path, so a file counts if its folder or its own name holds
        // "-upload-".
        return files.filter("-upload-", Qt::CaseInsensitive);
    }

    FilterBridgeSandbox sandbox;
    TempFolder temporary;
    QByteArray previousTemp;
    // Holds what the dialog would keep in the system's secret store, so tests can put a token in
    // and look one up.
    MemorySecretStore secrets;
    RecordingUrlHandler browser;
    FakeHttpServer graph;
};

// A TERM or an INT stops the dialog's renders as its Cancel does, so the program ends
// without rendering the rest first. In a child process: the request is never withdrawn.
TEST_F(ToFacebookDialogTest, ARequestToEndTheProgramStopsTheRenders)
{
    // This style starts the child as a fresh run of the test program; a plain fork would carry
    // over only the calling thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits with 0 only if the dialog was not aborted before the request and is after
    // it. _Exit skips destructors and exit handlers, so nothing else can change the code.
    EXPECT_EXIT(
        {
            auto dialog = Open({});
            const bool before = dialog->IsAborted();
            TerminationRequest::Request();
            std::_Exit(!before && dialog->IsAborted() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ToFacebookDialogTest, StoredTokenSignsInAndListsAlbumsWithTheirRealNames)
{
    SignedIn();
    auto dialog = Open({});
    QComboBox* albums = AlbumBox(*dialog);
    // Two entries mean that the album reply has been handled; the user request has its own reply.
    ASSERT_TRUE(QTest::qWaitFor([&] { return albums->count() == 2; }, 5000));
    EXPECT_EQ(albums->itemText(0), QString::fromUtf8("Café \"Ø\""));
    // The item's data carries the album id, which later forms the upload address.
    EXPECT_EQ(albums->itemData(0).toString(), "a1");
    EXPECT_TRUE(Button(*dialog, "Upload")->isEnabled());
    // The stored "Someone" has given way to the name from the service.
    EXPECT_EQ(QSettings().value("Facebook/name").toString(), QString::fromUtf8("Åsa \"Q\""));

    // The token travels in a header, never in an address.
    for (const FakeHttpServer::Request& request : graph.requests) {
        EXPECT_FALSE(request.target.contains(Token.toUtf8())) << request.target.toStdString();
        // One matching header is enough, but each request needs it.
        bool authorized = false;
        for (const auto& header : request.headers)
            authorized |= header.first == "authorization" && header.second == "Bearer " + Token.toUtf8();
        EXPECT_TRUE(authorized) << request.target.toStdString();
    }
}

TEST_F(ToFacebookDialogTest, AnAlbumTypedBeforeTheListArrivesStaysTyped)
{
    SignedIn();
    // Declared before the route, whose handler captures it by reference and uses it when the album
    // request comes in. The pointer has to be set by then.
    std::unique_ptr<ToFacebookDialog> dialog;
    graph.Route("/me/albums", [&](const FakeHttpServer::Request&) {
        // Typing inside the handler puts the text exactly between the request and its reply.
        AlbumBox(*dialog)->setEditText("Beach");
        return Json(R"({"data":[{"name":"Trip","id":"a2"}]})");
    });
    dialog = Open({});
    QComboBox* albums = AlbumBox(*dialog);
    ASSERT_TRUE(QTest::qWaitFor([&] { return albums->count() == 1; }, 5000));
    // Filling an editable combo box can select its first entry, which would have replaced the
    // typed name with "Trip".
    EXPECT_EQ(albums->currentText(), "Beach");
}

TEST_F(ToFacebookDialogTest, SignInPageHandsOverTheToken)
{
    // Plays a user who has already agreed: the sign-in page redirects at once to the success page,
    // with the token in the fragment.
    FakeHttpServer::Reply redirect;
    redirect.status = 302;
    redirect.headers.append(qMakePair(
        QByteArray("Location"),
        graph.Address("/web/connect/login_success.html#access_token=" + Token + "&expires_in=0").toUtf8()));
    // Without a stored token the dialog loads this page as it opens, so the route comes first.
    graph.Route("/oauth/authorize", redirect);
    FakeHttpServer::Reply page;
    page.body = "<html><body>Success</body></html>";
    graph.Route("/web/connect/login_success.html", page);

    auto dialog = Open({});
    QComboBox* albums = AlbumBox(*dialog);
    // The albums arrive only if the token was read from the redirect and then used for the Graph
    // requests.
    ASSERT_TRUE(QTest::qWaitFor([&] { return albums->count() == 2; }, 10000));
    EXPECT_EQ(secrets.secrets.value(ToFacebookDialog::TokenKey), Token);
    EXPECT_TRUE(Button(*dialog, "Upload")->isEnabled());

    const QList<FakeHttpServer::Request> signIn = RequestsTo("/oauth/authorize");
    ASSERT_EQ(signIn.size(), 1);
    const QUrlQuery query(signIn.at(0).Url());
    // The redirect address follows the web address in the settings, which is why the success page
    // is expected on the fake server.
    EXPECT_EQ(query.queryItemValue("redirect_uri", QUrl::FullyDecoded),
              graph.Address("/web/connect/login_success.html"));
    EXPECT_EQ(query.queryItemValue("type"), "user_agent");
    // The token belongs in the secret store; no key in the plain settings may even mention one.
    EXPECT_TRUE(QSettings().allKeys().filter("token", Qt::CaseInsensitive).isEmpty());
}

TEST_F(ToFacebookDialogTest, RefusedSignInShowsTheReason)
{
    // A refusal comes back to the same success page, with a reason in the query in place of a
    // token.
    FakeHttpServer::Reply redirect;
    redirect.status = 302;
    redirect.headers.append(qMakePair(
        QByteArray("Location"), graph.Address("/web/connect/login_success.html?error_reason=user_denied").toUtf8()));
    graph.Route("/oauth/authorize", redirect);
    graph.Route("/web/connect/login_success.html", FakeHttpServer::Reply());

    auto dialog = Open({});
    QWebView* view = dialog->findChild<QWebView*>();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->page()->mainFrame()->toPlainText().contains("Error : user_denied"); },
                                10000));
    // A refusal must leave no token behind, or the next dialog would try to sign in with it.
    EXPECT_TRUE(secrets.secrets.isEmpty());
}

// Offline, or with the service's port closed, the view says so in a few words that fit it:
// no error number, no sign-in address, nothing to scroll sideways.
TEST_F(ToFacebookDialogTest, AServiceOutOfReachGetsAPlainPageThatSaysWhatToDo)
{
    // Listening for a moment gets a free port number from the system; once closed, a connection to
    // it is refused at once instead of timing out.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString address = QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    // Replaces the fake server's addresses that the fixture set.
    sandbox.settings.Set(FacebookService::GraphAddressKey, address);
    sandbox.settings.Set(FacebookService::WebAddressKey, address);

    auto dialog = Open({});
    QWebView* view = dialog->findChild<QWebView*>();
    QWebFrame* frame = view->page()->mainFrame();
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->toPlainText().contains("could not be reached"); }, 10000))
        << frame->toPlainText().toStdString();
    const QString text = frame->toPlainText();
    EXPECT_TRUE(text.contains("Facebook could not be reached.")) << text.toStdString();
    EXPECT_TRUE(text.contains("connected to the Internet")) << text.toStdString();
    EXPECT_FALSE(text.contains("Error")) << text.toStdString();
    EXPECT_FALSE(text.contains("127.0.0.1")) << text.toStdString();
    // A maximum of 0 means that the page is no wider than the view.
    EXPECT_EQ(frame->scrollBarMaximum(Qt::Horizontal), 0);

    auto* bar = dialog->findChild<myProgressBar*>();
    ASSERT_NE(bar, nullptr);
    // The bar still knows the full address, but its text is hidden, so the user does not see it.
    EXPECT_EQ(bar->Caption(), address + "oauth/authorize");
    EXPECT_FALSE(bar->isTextVisible());
}

// On the smallest screen the program is made for (800 x 630, less a title bar), the dialog
// fits with its buttons, the sign-in page's Stop Authorization among them, which its own
// text tells the user to press.
TEST_F(ToFacebookDialogTest, TheDialogFitsTheSmallestScreenSignedOutAndIn)
{
    // 630 less 30 for a title bar.
    const QSize smallestScreen(800, 600);
    // An empty page redirects nowhere, so the signed-out dialog stays at the sign-in step.
    graph.Route("/oauth/authorize", FakeHttpServer::Reply());
    // Signed out has to come first: the stored token would stay for a later round.
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn ? "signed in" : "signing in");
        if (signedIn)
            SignedIn();
        auto dialog = Open({});
        if (signedIn) {
            // Upload becomes enabled only after signing in, so the size is measured with the
            // upload page showing.
            ASSERT_TRUE(QTest::qWaitFor([&] { return Button(*dialog, "Upload")->isEnabled(); }, 5000));
        }
        QPushButton* reachable = Button(*dialog, signedIn ? "Upload" : "Stop Authorization");
        ASSERT_TRUE(reachable);
        EXPECT_TRUE(reachable->isVisible());
        EXPECT_LE(dialog->width(), smallestScreen.width());
        EXPECT_LE(dialog->height(), smallestScreen.height());
        // The button sits inside nested widgets; mapTo gives its corner in the dialog's
        // coordinates.
        const QRect button(reachable->mapTo(dialog.get(), QPoint()), reachable->size());
        // Checks the button's whole rectangle, since a dialog of the right size could still cut it
        // off.
        EXPECT_TRUE(QRect(QPoint(), smallestScreen).contains(button));
    }
}

TEST_F(ToFacebookDialogTest, StopAuthorizationDoesNotCountAsUpload)
{
    // The authorization gets no token from this empty page, so it is still open when the button is
    // clicked.
    graph.Route("/oauth/authorize", FakeHttpServer::Reply());
    auto dialog = Open({});
    // Stopped while the authorization is under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RequestsTo("/oauth/authorize").isEmpty(); }, 5000));
    Button(*dialog, "Stop Authorization")->click();
    // Rejected tells the caller that nothing was uploaded; Accepted is the result of a finished
    // run.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(ToFacebookDialogTest, ManualAuthorizationTakesThePastedAddress)
{
    graph.Route("/oauth/authorize", FakeHttpServer::Reply());
    auto dialog = Open({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RequestsTo("/oauth/authorize").isEmpty(); }, 5000));
    // Answers are used up in order: the empty one brings the notice checked below and a second
    // question, which gets the address.
    sandbox.dialogs.textAnswers << "" << graph.Address("/web/connect/login_success.html#access_token=" + Token);
    dialog->ManualAuthorization();

    // The browser opens once, although the address is asked for twice.
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.at(0).path(), "/oauth/authorize");
    EXPECT_EQ(sandbox.dialogs.informations,
              QStringList{"You need to paste the authorization URL here, or hit Cancel to exit"});
    EXPECT_EQ(secrets.secrets.value(ToFacebookDialog::TokenKey), Token);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Button(*dialog, "Upload")->isEnabled(); }, 5000));

    // Signed in, the key does nothing.
    dialog->ManualAuthorization();
    // Still the one opening from before.
    EXPECT_EQ(browser.opened.size(), 1);
}

TEST_F(ToFacebookDialogTest, CancelledManualAuthorizationLeavesTheDialog)
{
    graph.Route("/oauth/authorize", FakeHttpServer::Reply());
    auto dialog = Open({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RequestsTo("/oauth/authorize").isEmpty(); }, 5000));
    // No text answer is queued, so the question for the address counts as cancelled.
    dialog->ManualAuthorization();
    EXPECT_EQ(sandbox.dialogs.textQuestions, QStringList{"Please paste text here"});
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_F(ToFacebookDialogTest, RefusedUserAsksAgainAndNoClosesTheDialog)
{
    SignedIn();
    // The reply has a reason where the name should be, so the stored token has to be treated as
    // refused.
    graph.Route("/me", Json(R"({"error_reason":"expired"})"));
    // Queued before the dialog opens, because the question comes up while the test waits.
    sandbox.dialogs.answers << QMessageBox::No;
    auto dialog = Open({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isVisible(); }, 5000));
    ASSERT_EQ(sandbox.dialogs.questions.size(), 1);
    EXPECT_EQ(sandbox.dialogs.questions.at(0),
              "Failed to authenticate with Facebook.\n\"expired\"\nDo you want to try again?");
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

// Photos rendered and sent by the real curl to the stand-in service.
class ToFacebookDialogRunTest : public ToFacebookDialogTest
{
protected:
    // Waits for the album list, since a typed name is looked up in it to decide between a known
    // album and a new one.
    std::unique_ptr<ToFacebookDialog> SignedInDialog(const QList<int>& selected)
    {
        SignedIn();
        auto dialog = Open(selected);
        // An ASSERT would not compile here, as it returns without a value; a failure is noted and
        // the dialog still returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return AlbumBox(*dialog)->count() == 2; }, 5000));
        return dialog;
    }

    // A button named Close exists only after the run; while it goes on there is a Cancel button.
    static bool Done(ToFacebookDialog& dialog) { return Button(dialog, "Close") != nullptr; }
    // The run's last words in the dialog.
    static UploadOutcome& Outcome(ToFacebookDialog& dialog)
    {
        auto* outcome = dialog.findChild<UploadOutcome*>("uploadOutcome");
        // Throws instead of returning null, because a reference must refer to something;
        // GoogleTest reports the exception as a failure of the test.
        if (!outcome || outcome->isHidden())
            throw std::runtime_error("the dialog shows no outcome");
        return *outcome;
    }

    // Matches the end of the address, so it finds uploads to whichever album, including a wrong
    // one.
    QList<FakeHttpServer::Request> Uploads() const
    {
        QList<FakeHttpServer::Request> uploads;
        for (const FakeHttpServer::Request& request : graph.requests)
            if (request.target.endsWith("/photos"))
                uploads << request;
        return uploads;
    }
};

// The dialog writing its photos behind, as the save dialog writes its own; the photo of
// index unwritable finds its private folder gone as it begins, so that its write fails.
class WritingBehindDialog : public ToFacebookDialog
{
public:
    // An index of -1 matches no photo, so then every write succeeds.
    WritingBehindDialog(const QList<int>& selected, int unwritable)
        : ToFacebookDialog(nullptr, selected), unwritable(unwritable)
    {
        // The switch is a member of the base dialog, which otherwise leaves it to the derived
        // class to turn on.
        writeBehind = true;
    }

    void BeginFile(int index, const QString& path, const ParameterMap& parameters) override
    {
        // The base class sees the file first; the folder is removed straight after, while the
        // photo's write is still to come.
        ToFacebookDialog::BeginFile(index, path, parameters);
        if (index == unwritable)
            QDir(outputFolder).removeRecursively();
    }

private:
    int unwritable;
};

// A photo is sent once its file is written whole, however late the write ends; one whose
// write failed is reported and never sent.
TEST_F(ToFacebookDialogRunTest, PhotosWrittenBehindAreSentOnceWrittenAndFailedOnesNever)
{
    const QList<int> ids = sandbox.AddPhotos(2);
    const struct
    {
        int unwritable;
        int uploads;
    } cases[] = {{-1, 2}, {0, 1}};
    // First both photos are written and sent; then photo 0 fails and photo 1 alone arrives.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "unwritable photo " << c.unwritable);
        // The server and the message log outlive the round, so old entries would spoil the counts.
        graph.requests.clear();
        sandbox.dialogs.informations.clear();
        SignedIn();
        WritingBehindDialog dialog(ids, c.unwritable);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return AlbumBox(dialog)->count() == 2; }, 5000));
        // "Trip" is in the list, so the photos go to a2 and no album is made.
        AlbumBox(dialog)->setEditText("Trip");
        dialog.ProcessAndUpload();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Done(dialog); }, 30000));

        const QList<FakeHttpServer::Request> uploads = Uploads();
        ASSERT_EQ(uploads.size(), c.uploads);
        // curl takes this type from the .jpg ending of the file it sends.
        for (const FakeHttpServer::Request& upload : uploads)
            EXPECT_TRUE(upload.body.contains("Content-Type: image/jpeg"));
        const QString report = Outcome(dialog).Failures();
        // Fails both if a lost photo goes unmentioned and if a clean run reports one.
        EXPECT_EQ(report.contains("Unable to save"), c.unwritable >= 0) << report.toStdString();
        EXPECT_TRUE(sandbox.dialogs.informations.isEmpty());
        Button(dialog, "Close")->click();
    }
}

TEST_F(ToFacebookDialogRunTest, SendsTheSelectedPhotosToTheChosenAlbum)
{
    // One photo more than is selected, so that three uploads show the selection was kept.
    const QList<int> ids = sandbox.AddPhotos(4);
    auto dialog = SignedInDialog(ids.mid(0, 3));
    // The spaces around the name have to be dropped before it is compared with the list, or a
    // second album would be made.
    AlbumBox(*dialog)->setEditText(QString::fromUtf8(" Café \"Ø\" "));
    // While the run serves events, nothing may start another sign-in (and with it Upload).
    bool changeEnabledInRun = false;
    // The bars move during the run, so their signals give moments inside it at which the button
    // can be checked.
    for (QProgressBar* bar : dialog->findChildren<QProgressBar*>())
        QObject::connect(bar, &QProgressBar::valueChanged,
                         [&] { changeEnabledInRun |= Button(*dialog, "Change")->isEnabled(); });
    dialog->ProcessAndUpload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Done(*dialog); }, 30000));
    EXPECT_FALSE(changeEnabledInRun);

    // The single request is the listing made at sign-in; creating an album would be a second one
    // on the same path.
    EXPECT_TRUE(RequestsTo("/me/albums").size() == 1) << "an album of that name exists: none is made";
    const QList<FakeHttpServer::Request> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 3);
    for (const FakeHttpServer::Request& upload : uploads) {
        EXPECT_EQ(upload.target, "/a1/photos");
        // The caption's first line is the photo's name, right after the blank line that ends the
        // part's headers.
        EXPECT_TRUE(upload.body.contains("name=\"message\"\r\n\r\nphoto")) << upload.body.left(400).toStdString();
        EXPECT_TRUE(upload.body.contains("Film: ")) << upload.body.left(400).toStdString();
    }
    EXPECT_TRUE(sandbox.dialogs.informations.isEmpty()) << sandbox.dialogs.informations.join('|').toStdString();
    EXPECT_EQ(Outcome(*dialog).Summary(), "3 of 3 photos uploaded.");
    EXPECT_EQ(Outcome(*dialog).ShownTone(), UploadOutcome::Tone::Information);
    // The rendered copies have to be gone by the end of the run, not just when the dialog closes.
    EXPECT_EQ(TemporaryFiles(), QStringList());

    Button(*dialog, "Close")->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(dialog->ProcessSelectionOnly());
}

TEST_F(ToFacebookDialogRunTest, NewAlbumIsMadeFirstAndPhotosGoThere)
{
    const QList<int> ids = sandbox.AddPhotos(2);
    auto dialog = SignedInDialog(ids);
    // The first check box switches the captions; without it the uploads below have no message
    // field.
    dialog->findChild<QCheckBox*>()->setChecked(false);
    // Outer spaces are dropped. The inner & and + must be percent-encoded, as a bare & would end
    // the name in the query and a + could be read as a space.
    AlbumBox(*dialog)->setEditText(QString::fromUtf8("  trip & more + Ærø  "));
    dialog->ProcessAndUpload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Done(*dialog); }, 30000));

    const QList<FakeHttpServer::Request> created = RequestsTo("/me/albums?");
    ASSERT_EQ(created.size(), 1);
    EXPECT_EQ(created.at(0).method, "POST");
    EXPECT_EQ(QUrlQuery(created.at(0).Url()).queryItemValue("name", QUrl::FullyDecoded),
              QString::fromUtf8("trip & more + Ærø"));
    const QList<FakeHttpServer::Request> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 2);
    for (const FakeHttpServer::Request& upload : uploads) {
        // The id comes from the reply to the creation request, so no upload can start before that
        // reply.
        EXPECT_EQ(upload.target, "/a3/photos");
        EXPECT_FALSE(upload.body.contains("name=\"message\""));
    }
}

// A photo whose file is gone since it was added is named before anything is sent, in the
// question a save asks, on a line of its own as the save names it: without the home folder
// it lies in, in full outside it, as the line that leaves it out names it too; declined, no
// album is made and Upload is ready again.
TEST_F(ToFacebookDialogRunTest, APhotoGoneFromDiskIsNamedBeforeTheRun)
{
    const struct {
        const char* name;
        QMessageBox::StandardButton answer;
        int uploads;
        bool underHome;
    } cases[] = {
        {"the others go up", QMessageBox::Yes, 1, false},
        {"declined", QMessageBox::No, 0, false},
        {"under the home folder, the others go up", QMessageBox::Yes, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends with the round, so the changed home folder does not reach the next one.
        std::optional<ScopedHome> home;
        if (c.underHome)
            home.emplace(sandbox.folders.path());
        graph.requests.clear();
        sandbox.dialogs.questions.clear();
        const QList<int> ids = sandbox.AddPhotos(2);
        // The path is read and the file removed after the photo was added: the program still lists
        // it.
        const QString gone = sandbox.host->GetImageRecord(ids.at(0)).fileName;
        ASSERT_TRUE(QFile::remove(gone));
        auto dialog = SignedInDialog(ids);
        // In no list, so going on means a creation request, which the declined round must not
        // show.
        AlbumBox(*dialog)->setEditText("A new album");
        sandbox.dialogs.answers = {c.answer};

        dialog->ProcessAndUpload();

        ASSERT_EQ(sandbox.dialogs.questions.size(), 1);
        // The photos lie directly in the folder used as home, so without it the bare file name is
        // left.
        const QString shown = c.underHome ? QFileInfo(gone).fileName() : QDir::toNativeSeparators(gone);
        EXPECT_TRUE(sandbox.dialogs.questions.first().split('\n').contains(shown))
            << sandbox.dialogs.questions.first().toStdString();
        if (c.uploads == 0) {
            EXPECT_TRUE(Button(*dialog, "Upload")->isEnabled());
            EXPECT_TRUE(RequestsTo("/me/albums?").isEmpty()) << "no album made for nothing";
            EXPECT_TRUE(Uploads().isEmpty());
            continue;
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return Done(*dialog); }, 30000));
        EXPECT_EQ(Uploads().size(), c.uploads);
        // The missing photo is left out beforehand, not tried and then reported a second time as
        // unreadable.
        EXPECT_FALSE(Outcome(*dialog).Failures().contains("Unable to load")) << Outcome(*dialog).Failures().toStdString();
        EXPECT_TRUE(Outcome(*dialog).Failures().contains(QString("'%1' was left out: its file is gone").arg(shown)))
            << Outcome(*dialog).Failures().toStdString();
        Button(*dialog, "Close")->click();
    }
}

TEST_F(ToFacebookDialogRunTest, FormSyntaxInAPhotoNameChangesNothing)
{
    // Semicolon, equals sign and comma all have a meaning in curl's form arguments, where ";type="
    // would set the content type.
    const QString odd = sandbox.folders.filePath("a;type=text,b.jpg");
    WriteTestJpeg(odd, TestJpegOptions{});
    sandbox.host->AddFiles({odd});
    auto dialog = SignedInDialog({});
    // Nothing is selected here, so the run has to take all photos instead of the selection.
    dialog->findChild<SelectingFiles*>()->SetProcessSelection(false);
    AlbumBox(*dialog)->setEditText("Trip");
    dialog->ProcessAndUpload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Done(*dialog); }, 30000));

    EXPECT_TRUE(sandbox.dialogs.informations.isEmpty()) << sandbox.dialogs.informations.join('|').toStdString();
    const QList<FakeHttpServer::Request> uploads = Uploads();
    ASSERT_EQ(uploads.size(), 1);
    EXPECT_EQ(uploads.at(0).target, "/a2/photos");
    EXPECT_TRUE(uploads.at(0).body.contains("name=\"message\"\r\n\r\na;type=text,b\nFilm: "));
    EXPECT_TRUE(uploads.at(0).body.contains("Content-Type: image/jpeg"));
    // Transfers remove the rendered copy they sent; the user's own photo has to stay.
    EXPECT_TRUE(QFile::exists(odd));
}

// The private folder went while the dialog stood open (a temporary-area cleaner): no photo
// can be written, and above all none may be written over its source.
TEST_F(ToFacebookDialogRunTest, AVanishedPrivateFolderSendsNothingAndKeepsTheSources)
{
    sandbox.AddPhotos(2);
    // Keeps the bytes of each source, as an overwritten file would still exist under the same
    // name.
    QMap<QString, QByteArray> sources;
    for (const QFileInfo& photo : QDir(sandbox.folders.path()).entryInfoList({"*.jpg"}, QDir::Files)) {
        QFile file(photo.filePath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        sources.insert(photo.filePath(), file.readAll());
    }
    // Without both photos found, the comparison at the end could pass over an empty map.
    ASSERT_EQ(sources.size(), 2);
    auto dialog = SignedInDialog({});
    dialog->findChild<SelectingFiles*>()->SetProcessSelection(false);
    AlbumBox(*dialog)->setEditText("Trip");
    // The dialog makes its private folder on opening, so the removal has to come after that and
    // before the run.
    for (const QFileInfo& folder : QDir(temporary.path()).entryInfoList({"*-upload-*"}, QDir::Dirs))
        ASSERT_TRUE(QDir(folder.filePath()).removeRecursively());
    dialog->ProcessAndUpload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Done(*dialog); }, 30000));

    EXPECT_TRUE(Uploads().isEmpty());
    EXPECT_EQ(Outcome(*dialog).Summary(), "0 of 2 photos uploaded; 2 left out:");
    EXPECT_EQ(Outcome(*dialog).ShownTone(), UploadOutcome::Tone::Critical);
    // Two photos, two mentions: the second is tried and reported even though the first failed.
    EXPECT_EQ(Outcome(*dialog).Failures().count("Could not make a temporary folder"), 2)
        << Outcome(*dialog).Failures().toStdString();
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        QFile file(source.key());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << source.key().toStdString();
        EXPECT_EQ(file.readAll(), source.value()) << source.key().toStdString();
    }
}

TEST_F(ToFacebookDialogRunTest, FailuresAndSkinnyPhotosAreReportedAtTheEnd)
{
    FakeProgramOnPath curl("curl");
    // With each upload crashing, the report has to show the skinny notice next to a failure.
    curl.SetExitCode(FakeProgramOnPath::ExitBySignal);
    const QString wide = sandbox.folders.filePath("wide.jpg");
    TestJpegOptions options;
    // 48 = 3 x 16, exactly the proportion from which a photo counts as too skinny.
    options.width = 48;
    options.height = 16;
    WriteTestJpeg(wide, options);
    sandbox.host->AddFiles({wide});
    auto dialog = SignedInDialog({});
    dialog->findChild<SelectingFiles*>()->SetProcessSelection(false);
    // The second combo box by position; the album box is the first.
    dialog->findChildren<QComboBox*>().value(1)->setCurrentIndex(0); // "Original"
    dialog->ProcessAndUpload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Done(*dialog); }, 30000));

    EXPECT_EQ(Outcome(*dialog).Summary(), "0 of 1 photos uploaded; 1 left out:");
    // The skinny notice does not hold the photo back: it is sent, fails and gets a second line,
    // yet counts as one photo left out.
    EXPECT_EQ(Outcome(*dialog).Failures(), "File wide.jpg is too skinny.  Facebook may not accept it.\n"
                                           "Failed to upload photo wide.jpg. The uploader crashed.");
    EXPECT_TRUE(sandbox.dialogs.informations.isEmpty());
    // The dialog has more than one progress bar, so the text is looked for among all of them.
    QStringList formats;
    for (const QProgressBar* bar : dialog->findChildren<QProgressBar*>())
        formats << bar->format();
    EXPECT_TRUE(formats.contains("Ended: 0 of 1 uploaded")) << formats.join('|').toStdString();
}

TEST_F(ToFacebookDialogRunTest, TheLinkToThePicturesClosesTheDialogOnlyOnceThePicturesCanBeSeen)
{
    const QList<int> ids = sandbox.AddPhotos(1);
    // The helper receives a function that makes a dialog with its run ended, or null if the run
    // takes too long. The 55 in the expected address is the user id from the fake reply to /me.
    ExpectThePicturesLinkClosesOnlyOnceThePicturesCanBeSeen<ToFacebookDialog>(
        [this, &ids] {
            auto dialog = SignedInDialog(ids);
            dialog->ProcessAndUpload();
            return QTest::qWaitFor([&] { return Done(*dialog); }, 30000) ? std::move(dialog) : nullptr;
        },
        FacebookService::PhotoPageUrl("55"), sandbox.dialogs);
}

// "See what others are doing!", shown while the photos go up, only shows more: without a
// browser its address is offered to copy, and the run goes on in the dialog.
TEST_F(ToFacebookDialogRunTest, WithoutABrowserThePagesOfOthersAreOfferedToCopyAndTheRunGoesOn)
{
    const QList<int> ids = sandbox.AddPhotos(2);
    // Made after the fixture's handler, it answers in its place for this test and reports that the
    // page could not be opened.
    RecordingUrlHandler noBrowser(false);
    auto dialog = SignedInDialog(ids);
    AlbumBox(*dialog)->setEditText("Trip");
    // Clicked as the first photo arrives, while the run shows the link.
    int uploads = 0;
    // Replaces the fixture's plain reply for a2. The upload is held until the handler returns, so
    // the click surely falls within the run.
    graph.Route("/a2/photos", [&](const FakeHttpServer::Request&) {
        if (uploads++ == 0)
            ClickLink(*dialog->findChild<QLabel*>("seeOthersLabel"));
        return Json(R"({"id":"900"})");
    });
    dialog->ProcessAndUpload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Done(*dialog); }, 30000));

    // Exactly one address is offered, since only the first upload clicks the link.
    EXPECT_EQ(sandbox.dialogs.addresses,
              QStringList(WebPageUrl(BaseGraphicsApplication::FacebookPageUrl()).toString(QUrl::FullyEncoded)));
    EXPECT_EQ(Outcome(*dialog).Summary(), "2 of 2 photos uploaded.");
    // The link to the user's own pictures may close the dialog; this one must not.
    EXPECT_TRUE(dialog->isVisible());
}

// Transfers run side by side and end in any order, and photos that could not be read fail
// as the run goes: the failures are listed in the order the photos were given all the same.
TEST_F(ToFacebookDialogRunTest, FailuresAreListedInTheOrderOfThePhotos)
{
    FakeProgramOnPath curl("curl");
    // Readable photos fail too, in curl, so all four have a place in the report.
    curl.SetExitCode(FakeProgramOnPath::ExitBySignal);
    // Damaged photos fail on reading and the others only when their upload ends, so listing
    // failures as they happen could mix up the order.
    const QStringList paths = WriteEveryOtherPhotoDamaged(sandbox.folders.path());
    sandbox.host->AddFiles(paths);
    auto dialog = SignedInDialog({});
    dialog->findChild<SelectingFiles*>()->SetProcessSelection(false);
    dialog->ProcessAndUpload();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Done(*dialog); }, 30000));

    EXPECT_EQ(NamesInTheOrderTold(Outcome(*dialog).Failures(), paths), "a.jpg b.jpg c.jpg d.jpg")
        << Outcome(*dialog).Failures().toStdString();
}

TEST_F(ToFacebookDialogRunTest, CancelStopsHangingTransfers)
{
    FakeProgramOnPath curl("curl");
    // The transfer cannot end by itself, so what follows is the work of Cancel alone.
    curl.SetExitCode(FakeProgramOnPath::HangForever);
    const QList<int> ids = sandbox.AddPhotos(2);
    auto dialog = SignedInDialog(ids);
    dialog->ProcessAndUpload();
    // Waits until an uploader really runs; cancelling earlier would test nothing but an empty or
    // waiting queue.
    ASSERT_TRUE(QTest::qWaitFor([&] { return curl.WasRun(); }, 10000));
    EXPECT_FALSE(Done(*dialog));

    Button(*dialog, "Cancel")->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // Cancel itself has to remove the rendered copies, including any that a hanging uploader was
    // given.
    EXPECT_EQ(TemporaryFiles(), QStringList());
    // The user asked for the stop, so no message about unsent photos may follow.
    EXPECT_TRUE(sandbox.dialogs.informations.isEmpty());
}

} // namespace
