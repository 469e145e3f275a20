/*
 * Takes the upload dialog through sign-in, its lists and its closing, against the fake service and
 * with the browser, message boxes and secret store replaced by recorders. Without a stored token
 * the dialog gets a frob, sends the user to the browser, trades the frob for a token and checks
 * that token; with a stored one it starts at the check. Tests prepare the service, the secrets and
 * the first answers before opening the dialog, because showing it sets this course going. They
 * then wait for something the user would see, such as the upload button being enabled, before they
 * compare.
 */
#include <QFile>
#include <QNetworkReply>
#include <QSettings>
#include <QUrlQuery>

#include "sharing/FlickrDialogFixture.h"
#include "support/ClickLink.h"

namespace {

using ToFlickrDialogSignInTest = FlickrDialogFixture;

// The settings file as it lies on disk.
QByteArray SettingsFileBytes()
{
    QSettings settings;
    // Writes out what other QSettings objects of this process may still hold for the same file, so
    // that the bytes read next are current.
    settings.sync();
    QFile file(settings.fileName());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(ToFlickrDialogSignInTest, FirstSignInGoesFromFrobThroughTheBrowserToUploading)
{
    auto dialog = Open();
    ASSERT_TRUE(WaitUntil([&] { return Child<QPushButton>(*dialog, "uploadButton")->isEnabled(); }));

    EXPECT_EQ(sandbox.dialogs.titles.value(0), "Authorize for Flickr Access");
    // The set and group lists are asked for together after these three, so the calls beyond them
    // are not compared by position.
    EXPECT_EQ(service.Methods().mid(0, 3),
              QStringList({"flickr.auth.getFrob", "flickr.auth.getToken", "flickr.auth.checkToken"}));
    for (const FakeFlickrService::Call& call : service.calls)
        EXPECT_TRUE(call.signatureValid) << call.method.toStdString();
    // The steps must hand on what they got: the frob the service gave is traded for a token, and
    // that token is the one checked.
    EXPECT_EQ(service.CallsOf("flickr.auth.getToken").value(0).parameters.value("frob"), service.frob);
    EXPECT_EQ(service.CallsOf("flickr.auth.checkToken").value(0).parameters.value("auth_token"), service.token);

    // The browser got the signed sign-in page for the frob, asking for write access.
    ASSERT_EQ(browser.opened.size(), 1);
    const QUrlQuery page(browser.opened.at(0));
    EXPECT_EQ(browser.opened.at(0).path(), "/services/auth/");
    EXPECT_EQ(page.queryItemValue("frob"), service.frob);
    EXPECT_EQ(page.queryItemValue("perms"), "write");
    EXPECT_EQ(page.queryItemValue("api_sig"),
              FakeFlickrService::Sign({{"api_key", FakeFlickrService::ApiKey}, {"frob", service.frob}, {"perms", "write"}}));
    EXPECT_EQ(sandbox.dialogs.informations.size(), 1); // "Press Ok ... when you have completed"

    EXPECT_EQ(Child<QLabel>(*dialog, "userLabel")->text(), service.username);
    EXPECT_EQ(secrets.secrets.value("Flickr/token"), service.token);
    EXPECT_EQ(secrets.secrets.value("Flickr/username"), service.username);
    // The dialog stores its choices when it closes, so it has to be gone before the settings file
    // is searched for the token and the name.
    dialog.reset();
    const QByteArray stored = SettingsFileBytes();
    // A file that could not be opened gives empty bytes, and the two searches below would then
    // pass without having looked at anything.
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(service.token.toUtf8()));
    EXPECT_FALSE(stored.contains("Ana"));
}

// What the user is told after the sign-in page went to the desktop depends on whether a
// browser showed it: without one, nothing was confirmed, and the address is offered instead.
TEST_F(ToFlickrDialogSignInTest, TheSignInStepSaysWhetherTheBrowserShowedThePage)
{
    const struct
    {
        const char* name;
        bool browserStarts;
        bool goOn;
    } cases[] = {
        {"browser showed the page", true, true},
        {"no browser, the user opens the address elsewhere", false, true},
        {"no browser, the user gives up", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Stands in for the fixture's browser during this round, so opened holds the pages of this
        // round alone. With browserStarts false it records nothing.
        RecordingUrlHandler desktop(c.browserStarts);
        service.calls.clear();
        // A token kept from the round before would let the dialog skip the sign-in step this test
        // is about.
        secrets.secrets.clear();
        sandbox.dialogs.informations.clear();
        sandbox.dialogs.addresses.clear();
        sandbox.dialogs.addressTexts.clear();
        // Used in the two cases without a browser, where the address is offered; in the first case
        // that question never comes up.
        sandbox.dialogs.addressAnswers = {c.goOn};
        auto dialog = Open();
        if (c.goOn) {
            ASSERT_TRUE(WaitUntil([&] { return Child<QPushButton>(*dialog, "uploadButton")->isEnabled(); }));
        } else {
            // Giving up closes the dialog by itself; it does not stay open without a user.
            ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
        }

        EXPECT_EQ(desktop.opened.size(), c.browserStarts ? 1 : 0);
        if (c.browserStarts) {
            ASSERT_EQ(sandbox.dialogs.informations.size(), 1);
            EXPECT_TRUE(sandbox.dialogs.informations.at(0).contains("Allow it there"));
            EXPECT_TRUE(sandbox.dialogs.addresses.isEmpty());
        } else {
            // Nothing claims the browser was used; the very page it was given is offered.
            EXPECT_TRUE(sandbox.dialogs.informations.isEmpty()) << sandbox.dialogs.informations.value(0).toStdString();
            ASSERT_EQ(sandbox.dialogs.addresses.size(), 1);
            const QUrl offered(sandbox.dialogs.addresses.at(0));
            EXPECT_EQ(offered.path(), "/services/auth/");
            EXPECT_EQ(QUrlQuery(offered).queryItemValue("frob"), service.frob);
            EXPECT_EQ(QUrlQuery(offered).queryItemValue("perms"), "write");
            EXPECT_TRUE(sandbox.dialogs.addressTexts.at(0).contains("could not be opened"));
        }
        // After giving up, nobody can have allowed the frob, so no token may be asked for with it.
        EXPECT_EQ(service.CallsOf("flickr.auth.getToken").size(), c.goOn ? 1 : 0);
        if (c.goOn) {
            EXPECT_EQ(Child<QLabel>(*dialog, "welcomeLabel")->text(), "Welcome:");
            EXPECT_EQ(Child<QLabel>(*dialog, "userLabel")->text(), service.username);
        } else {
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
            EXPECT_TRUE(secrets.secrets.isEmpty());
        }
    }
}

// Only a user the service has taken the token of is greeted, by the name it gave.
TEST_F(ToFlickrDialogSignInTest, OnlyASignedInUserIsGreeted)
{
    sandbox.dialogs.answers << QMessageBox::Cancel;
    auto before = Open();
    EXPECT_NE(Child<QLabel>(*before, "welcomeLabel")->text(), "Welcome:");
    EXPECT_EQ(Child<QLabel>(*before, "userLabel")->text(), "Not signed in");
    ASSERT_TRUE(WaitUntil([&] { return !before->isVisible(); }));
    before.reset();

    // A name shown as markup would let what the service named the user dress the dialog.
    RememberSignIn();
    // Replaces the name RememberSignIn has just stored. The token is still a good one, so the
    // dialog signs in and shows this name.
    secrets.secrets.insert("Flickr/username", "<b>Ana</b>");
    auto signedIn = Open();
    ASSERT_TRUE(WaitUntil([&] { return Child<QPushButton>(*signedIn, "uploadButton")->isEnabled(); }));
    EXPECT_EQ(Child<QLabel>(*signedIn, "welcomeLabel")->text(), "Welcome:");
    EXPECT_EQ(Child<QLabel>(*signedIn, "userLabel")->text(), "<b>Ana</b>");
    // text() returns the tags either way, so the format has to be checked too: by default a QLabel
    // guesses, and would show this text as bold.
    EXPECT_EQ(Child<QLabel>(*signedIn, "userLabel")->textFormat(), Qt::PlainText);

    // Changing the user forgets the greeting with the token.
    Child<QPushButton>(*signedIn, "changeButton")->click();
    // Checked without waiting: the click itself has to reset both labels, not some later reply
    // from the service.
    EXPECT_NE(Child<QLabel>(*signedIn, "welcomeLabel")->text(), "Welcome:");
    EXPECT_EQ(Child<QLabel>(*signedIn, "userLabel")->text(), "Not signed in");
}

TEST_F(ToFlickrDialogSignInTest, CancelAtTheFirstQuestionClosesWithoutAskingTheService)
{
    sandbox.dialogs.answers << QMessageBox::Cancel;
    auto dialog = Open();
    ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    // A request the dialog had made would be in flight (a reply under the dialog until it
    // has been read) or answered (a call the service saw).
    EXPECT_TRUE(dialog->findChildren<QNetworkReply*>().isEmpty());
    EXPECT_TRUE(service.calls.isEmpty());
}

TEST_F(ToFlickrDialogSignInTest, WithoutASecretStoreTheSessionWorksAndNothingIsKept)
{
    // The token can then live in memory alone. It must not go to the settings file instead, which
    // is read at the end, once the dialog has closed.
    secrets.reachable = false;
    auto dialog = Open();
    ASSERT_TRUE(WaitUntil([&] { return Child<QPushButton>(*dialog, "uploadButton")->isEnabled(); }));
    EXPECT_TRUE(secrets.secrets.isEmpty());
    dialog.reset();
    EXPECT_FALSE(SettingsFileBytes().contains(service.token.toUtf8()));
}

TEST_F(ToFlickrDialogSignInTest, RejectedOrReadOnlyTokenAsksToSignInAgain)
{
    struct Case
    {
        const char* name;
        // The service itself refuses "stale". It accepts "token-1" but reports read permission for
        // it, and there the dialog has to refuse.
        QString storedToken;
        QString perms;
        QMessageBox::StandardButton answer;
        const char* reason;
    } cases[] = {
        {"token the service rejects, sign in again", "stale", "write", QMessageBox::Yes, "Invalid auth token"},
        {"read permission only, give up", "token-1", "read", QMessageBox::No, "Not authorized to write."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.calls.clear();
        service.perms = c.perms;
        secrets.secrets = {{"Flickr/token", c.storedToken}, {"Flickr/username", "old name"}};
        sandbox.dialogs.questions.clear();
        sandbox.dialogs.answers = {c.answer};
        auto dialog = Open();
        // The question comes only after the service has answered the token check, so there is
        // nothing to compare right after opening.
        ASSERT_TRUE(WaitUntil([&] { return !sandbox.dialogs.questions.isEmpty(); }));
        EXPECT_TRUE(sandbox.dialogs.questions.at(0).contains(c.reason)) << sandbox.dialogs.questions.at(0).toStdString();
        if (c.answer == QMessageBox::Yes) {
            // The old token is forgotten and a new frob sign-in follows.
            service.perms = "write";
            ASSERT_TRUE(WaitUntil([&] { return Child<QPushButton>(*dialog, "uploadButton")->isEnabled(); }));
            // The first checkToken is for the stored token that was refused; the other three calls
            // are the same as in a first sign-in.
            EXPECT_EQ(service.Methods().mid(0, 4), QStringList({"flickr.auth.checkToken", "flickr.auth.getFrob",
                                                               "flickr.auth.getToken", "flickr.auth.checkToken"}));
            // An auth_token here would mean that the refused token was still in use when the new
            // sign-in began.
            EXPECT_FALSE(service.CallsOf("flickr.auth.getFrob").value(0).parameters.contains("auth_token"));
            EXPECT_EQ(secrets.secrets.value("Flickr/token"), service.token);
        } else {
            ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
            EXPECT_EQ(dialog->result(), QDialog::Rejected);
            // The dialog object outlives its closing, so the button can still be read: a token
            // without write permission must not have enabled it.
            EXPECT_FALSE(Child<QPushButton>(*dialog, "uploadButton")->isEnabled());
        }
    }
}

TEST_F(ToFlickrDialogSignInTest, ListsPhotosetsAndShowsTheGroupChoiceOnlyToMembers)
{
    service.photosets = {{"11", "Summer"}, {"12", "Trip"}, {"13", "Trip"}};
    // The chosen set is remembered by its title, not its id, so Trip fits both 12 and 13.
    sandbox.settings.Set("Flickr/Photoset", "Trip");
    auto member = OpenSignedIn();
    auto* sets = Child<QComboBox>(*member, "photoSetCombo");
    ASSERT_EQ(sets->count(), 3);
    // Of two sets with one title the first is chosen.
    EXPECT_EQ(sets->currentData().toString(), "12");
    EXPECT_TRUE(Child<QCheckBox>(*member, "groupCheck")->isVisible());
    EXPECT_FALSE(Child<QLabel>(*member, "joinGroupLabel")->isVisible());
    // A closing dialog stores its own choice of set. It has to go before the setting is changed
    // below, or it would write over "Not listed".
    member.reset();

    service.groups.clear();
    sandbox.settings.Set("Flickr/Photoset", "Not listed");
    auto stranger = OpenSignedIn();
    // A remembered title that matches no listed set is kept as the text of the box and not
    // dropped.
    EXPECT_EQ(Child<QComboBox>(*stranger, "photoSetCombo")->currentText(), "Not listed");
    EXPECT_FALSE(Child<QCheckBox>(*stranger, "groupCheck")->isVisible());
    EXPECT_TRUE(Child<QLabel>(*stranger, "joinGroupLabel")->isVisible());
}

TEST_F(ToFlickrDialogSignInTest, JoiningTheGroupIsPolledUntilTheUserIsAMember)
{
    // Emptied before the dialog opens, so that its first look at the groups finds no membership
    // and shows the link to join.
    service.groups.clear();
    auto dialog = OpenSignedIn();
    auto* join = Child<QLabel>(*dialog, "joinGroupLabel");
    ASSERT_TRUE(join->isVisible());
    // Sends the label's signal directly, which has the effect of a click on its link.
    emit join->linkActivated(FlickrService::GroupPageUrl());
    EXPECT_EQ(browser.opened.value(0).path(), "/groups/4242@N20/");
    // The user joins while the dialog waits; the next poll, 2 seconds on, shows the choice.
    service.groups << QLatin1String(GroupId);
    // 5000 ms leaves room for the 2 seconds until the poll and for its answer.
    ASSERT_TRUE(WaitUntil([&] { return Child<QCheckBox>(*dialog, "groupCheck")->isVisible(); }, 5000));
    EXPECT_FALSE(join->isVisible());
    // One call was made when the dialog opened and one by the poll, which already finds the user a
    // member.
    EXPECT_EQ(service.CallsOf("flickr.groups.pools.getGroups").size(), 2);
}

// Without a browser the group's page is offered to copy; the dialog stays, and waits for
// the user to join only when they took the address.
TEST_F(ToFlickrDialogSignInTest, WithoutABrowserTheGroupsPageIsOfferedToCopy)
{
    service.groups.clear();
    auto dialog = OpenSignedIn();
    auto* join = Child<QLabel>(*dialog, "joinGroupLabel");
    ASSERT_TRUE(join->isVisible());
    // Takes the place of the fixture's browser from here on and reports that no page could be
    // opened.
    RecordingUrlHandler noBrowser(false);
    sandbox.dialogs.addressAnswers = {true};

    ClickLink(*join);

    EXPECT_EQ(sandbox.dialogs.addresses, QStringList(QUrl(FlickrService::GroupPageUrl()).toString(QUrl::FullyEncoded)));
    EXPECT_TRUE(dialog->isVisible());
    service.groups << QLatin1String(GroupId);
    // The dialog can learn of the membership only from a new call, so this shows that taking the
    // address started the polling.
    ASSERT_TRUE(WaitUntil([&] { return Child<QCheckBox>(*dialog, "groupCheck")->isVisible(); }, 5000));
}

TEST_F(ToFlickrDialogSignInTest, ChoicesAreStoredWhenTheDialogClosesAndComeBack)
{
    // With photo 1 selected, processing the selection alone is possible too, so the choice of all
    // photos made next is a real one that has to come back.
    auto dialog = OpenSignedIn({1});
    Child<SelectingFiles>(*dialog, "selectingFiles")->SetProcessSelection(false);
    Child<QComboBox>(*dialog, "photoSetCombo")->setEditText("Holidays");
    Child<QCheckBox>(*dialog, "publicCheck")->setChecked(false);
    Child<QCheckBox>(*dialog, "familyCheck")->setChecked(true);
    Child<QCheckBox>(*dialog, "autoTagCheck")->setChecked(false);
    Child<QComboBox>(*dialog, "sizeCombo")->setCurrentIndex(0);
    Child<QLineEdit>(*dialog, "tagsEdit")->setText("sea, sun");
    // Nothing was uploaded: closing the dialog is enough to store the choices.
    dialog.reset();

    auto again = OpenSignedIn({1});
    EXPECT_TRUE(Child<SelectingFiles>(*again, "selectingFiles")->allRadio->isChecked());
    EXPECT_FALSE(again->ProcessSelectionOnly());
    EXPECT_EQ(Child<QComboBox>(*again, "photoSetCombo")->currentText(), "Holidays");
    EXPECT_FALSE(Child<QCheckBox>(*again, "publicCheck")->isChecked());
    EXPECT_TRUE(Child<QCheckBox>(*again, "familyCheck")->isChecked());
    // This box was not touched above, while the family box was: the two must not be mixed up when
    // they are stored or read.
    EXPECT_FALSE(Child<QCheckBox>(*again, "friendsCheck")->isChecked());
    EXPECT_FALSE(Child<QCheckBox>(*again, "autoTagCheck")->isChecked());
    // Index 0 was chosen above; the entry is recognised by the data it carries, which does not
    // depend on its wording or place.
    EXPECT_EQ(Child<QComboBox>(*again, "sizeCombo")->currentData().toInt(), -1);
    EXPECT_EQ(Child<QLineEdit>(*again, "tagsEdit")->text(), "sea, sun");
}

TEST_F(ToFlickrDialogSignInTest, AFailedFrobOrTokenCallClosesTheDialogAndStoresNothing)
{
    const struct
    {
        const char* method;
        // The text is made of a prefix for the step that failed, the message from the service's
        // reply and a request to try again.
        const char* text;
    } cases[] = {
        {"flickr.auth.getFrob", "getFrob:Service currently unavailable.\n Please try again.\n"},
        {"flickr.auth.getToken", "token:Service currently unavailable.\n Please try again.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        // Changes the answer to this one method. In the second round getFrob therefore succeeds,
        // and the dialog gets as far as the token call.
        service.Answer(c.method, [](const FakeFlickrService::Call&) {
            return FakeFlickrService::Fail(105, "Service currently unavailable");
        });
        sandbox.dialogs.criticals.clear();
        auto dialog = Open();
        ASSERT_TRUE(WaitUntil([&] { return !dialog->isVisible(); }));
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        // Comparing the whole list also shows that a failure is reported once and not again while
        // the dialog closes.
        EXPECT_EQ(sandbox.dialogs.criticals, QStringList({c.text}));
        EXPECT_TRUE(secrets.secrets.isEmpty());
        // A null handler brings back the usual answer. Otherwise getFrob would fail in the second
        // round as well, and getToken would never be reached.
        service.Answer(c.method, nullptr);
    }
}

} // namespace

