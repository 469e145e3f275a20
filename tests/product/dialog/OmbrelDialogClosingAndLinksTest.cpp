#include "product/dialog/ProductDialogFixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSettings>
#include <QSignalSpy>
#include <QToolTip>
#include <QWindow>
#include <functional>

#include "application/BaseGraphicsApplication.h"
#include "filters/SettingXml.h"
#include "product/dialog/RecordingOutputDialog.h"
#include "support/DesktopHelperStandIns.h"

namespace {

// A feed of one item, dated 14 January 2026.
void ServeOneNewsItem(FakeHttpServer& news)
{
    news.Route("/feeds/caskel/Ombrel",
               {200,
                "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Caskel</title>"
                "<link>https://caskel.example/news</link><item><title>New</title>"
                "<pubDate>Wed, 14 Jan 2026 10:00:00 +0000</pubDate></item></channel></rss>",
                {},
                false});
}

// Right after the photos arrived nothing was changed: the question says what is lost.
// The question about the one photo these tests open.
const char* const NotSavedYetQuestion = "The photo has not been saved yet, and its effects will be discarded.";

TEST_F(ProductDialogTest, ExitWithoutPhotosClosesAtOnce)
{
    Open();
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    Button(CameraButtons::Exit)->click();
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished[0][0].toInt(), int(QDialog::Rejected));
    EXPECT_TRUE(sandbox.dialogs.questions.isEmpty());
    // Stored as on acceptance: the last parameters, marked as the user's own changes.
    QSettings settings;
    EXPECT_EQ(settings.value("FilterDialog/Last Mode"), QVariant("ColorFilm"));
    ParameterMap lastUsed;
    // (Read as the next start reads it; a setting without names still gives its values.)
    SettingXml::ReadString(settings.value("FilterDialog/ColorFilm/last used").toString(), lastUsed);
    EXPECT_EQ(lastUsed.value(ParameterCodes::SettingModified), QVariant(true));
}

// With photos the work counts as unsaved from the start: Exit and Escape ask first, saying
// that the photos were not saved; only Discard closes.
TEST_F(ProductDialogTest, ExitWithUnsavedWorkAsksFirst)
{
    Open(1);
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    sandbox.dialogs.answers = {QMessageBox::Cancel};
    Button(CameraButtons::Exit)->click();
    EXPECT_EQ(sandbox.dialogs.questions, QStringList({NotSavedYetQuestion}));
    EXPECT_EQ(sandbox.dialogs.titles.last(), "Ombrel");
    EXPECT_EQ(sandbox.dialogs.warningQuestions, 1);
    EXPECT_TRUE(finished.isEmpty());
    EXPECT_TRUE(dialog->isVisible());

    sandbox.dialogs.answers = {QMessageBox::Discard};
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
    // The shortcut clicks Exit the way a click looks, a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&finished] { return !finished.isEmpty(); }, 10000));
    EXPECT_EQ(sandbox.dialogs.questions.size(), 2);
    EXPECT_EQ(finished[0][0].toInt(), int(QDialog::Rejected));
}

// Every way of closing the camera asks about unsaved work before it ends the run, the
// window manager's close (its title bar, Alt+F4) as well as Exit and Escape; Cancel keeps
// the camera open, Discard closes it.
TEST_F(ProductDialogTest, EveryWayOfClosingAsksAboutUnsavedWork)
{
    const struct
    {
        const char* name;
        std::function<void(TestOmbrelDialog&)> close;
    } ways[] = {
        {"Exit", [this](TestOmbrelDialog&) { Button(CameraButtons::Exit)->click(); }},
        {"Escape", [](TestOmbrelDialog& camera) { QTest::keyClick(camera.windowHandle(), Qt::Key_Escape); }},
        // The close the window manager asks for reaches the window through the platform.
        {"the window manager's close", [](TestOmbrelDialog& camera) { camera.windowHandle()->close(); }},
        {"close()", [](TestOmbrelDialog& camera) { camera.close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        sandbox.host->RemoveImages(sandbox.host->GetImageIds());
        sandbox.dialogs.questions.clear();
        Open(1);
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        QSignalSpy finished(dialog.get(), &QDialog::finished);

        sandbox.dialogs.answers = {QMessageBox::Cancel};
        way.close(*dialog);
        // Escape clicks Exit the way a click looks, a moment later.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !sandbox.dialogs.questions.isEmpty(); }, 10000));
        EXPECT_EQ(sandbox.dialogs.questions, QStringList({NotSavedYetQuestion}));
        EXPECT_TRUE(finished.isEmpty());
        EXPECT_TRUE(dialog->isVisible());

        sandbox.dialogs.answers = {QMessageBox::Discard};
        way.close(*dialog);
        ASSERT_TRUE(QTest::qWaitFor([&finished] { return !finished.isEmpty(); }, 10000));
        EXPECT_EQ(sandbox.dialogs.questions.size(), 2);
        EXPECT_EQ(finished[0][0].toInt(), int(QDialog::Rejected));
        EXPECT_FALSE(dialog->isVisible());
        // Closed, it has nothing left to ask about.
        dialog->close();
        EXPECT_EQ(sandbox.dialogs.questions.size(), 2);
    }
}

// A save or upload dialog that covered every photo clears the unsaved work; one that was
// cancelled, or covered only some photos, does not.
TEST_F(ProductDialogTest, SavesAndUploadsOfEveryPhotoEndTheQuestion)
{
    const struct
    {
        const char* name;
        CameraButtons::Button key;
        OutputDialogs::Kind kind;
        bool accepted, coveredAll;
        int selected;
        bool unsaved;
    } cases[] = {
        {"Flickr, all photos", CameraButtons::Flickr, OutputDialogs::Flickr, true, true, 1, false},
        {"Flickr, cancelled", CameraButtons::Flickr, OutputDialogs::Flickr, false, true, 3, true},
        {"Facebook, the selection being all", CameraButtons::Facebook, OutputDialogs::Facebook, true, false, 3, false},
        {"Facebook, part of the photos", CameraButtons::Facebook, OutputDialogs::Facebook, true, false, 2, true},
        {"save, all photos", CameraButtons::SaveToDisk, OutputDialogs::SaveToDisk, true, true, 1, false},
        {"save, part of the photos", CameraButtons::SaveToDisk, OutputDialogs::SaveToDisk, true, false, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sandbox.host->RemoveImages(sandbox.host->GetImageIds());
        Open(3);
        RecordingOutputDialog output(c.kind);
        output.answer.accepted = c.accepted;
        output.answer.coveredAllPhotos = c.coveredAll;
        SelectPhotos(ids.mid(0, c.selected));
        Button(c.key)->click();
        ASSERT_EQ(output.runs.size(), 1);
        EXPECT_EQ(output.runs[0], ids.mid(0, c.selected));
        EXPECT_EQ(dialog->HasUnsavedChanges(), c.unsaved);
        // The Facebook dialog belongs to the camera, the others to the active window.
        if (c.kind == OutputDialogs::Facebook) {
            EXPECT_EQ(output.parents[0], dialog.get());
        }
    }
    // With nothing to save Exit then closes without asking.
    sandbox.dialogs.questions.clear();
    dialog->unsavedChanges = false;
    QSignalSpy finished(dialog.get(), &QDialog::finished);
    Button(CameraButtons::Exit)->click();
    EXPECT_TRUE(sandbox.dialogs.questions.isEmpty());
    EXPECT_EQ(finished.size(), 1);
}

TEST_F(ProductDialogTest, WithoutPhotosTheSaveAndUploadKeysOpenNothing)
{
    Open();
    RecordingOutputDialog save(OutputDialogs::SaveToDisk), flickr(OutputDialogs::Flickr),
        facebook(OutputDialogs::Facebook);
    for (auto key : {CameraButtons::SaveToDisk, CameraButtons::Flickr, CameraButtons::Facebook})
        Button(key)->click();
    EXPECT_TRUE(save.runs.isEmpty());
    EXPECT_TRUE(flickr.runs.isEmpty());
    EXPECT_TRUE(facebook.runs.isEmpty());
}

// The help key's menu, in its order, and where each entry goes.
TEST_F(ProductDialogTest, TheHelpMenuOpensTheProductsPagesAndTheAboutBox)
{
    Open();
    QMenu* menu = Button(CameraButtons::Help)->menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->title(), "Help");
    EXPECT_EQ(Button(CameraButtons::Help)->popupMode(), QToolButton::InstantPopup);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << (action->isSeparator() ? QStringLiteral("--") : action->text());
    EXPECT_EQ(entries, QStringList({"Ombrel Manual...", "Ombrel Website...", "Facebook...", "Flickr...", "Twitter...",
                                    "--", "About Ombrel..."}));
    EXPECT_EQ(menu->actions()[0]->shortcut(), QKeySequence(QKeySequence::HelpContents));

    for (int i = 1; i < 5; ++i)
        menu->actions()[i]->trigger();
    EXPECT_EQ(browser.opened,
              QList<QUrl>({QUrl(BaseGraphicsApplication::ProductWebSiteUrl()),
                           QUrl(BaseGraphicsApplication::FacebookPageUrl()),
                           QUrl(BaseGraphicsApplication::FlickrGroupUrl()),
                           QUrl(BaseGraphicsApplication::TwitterPageUrl())}));
    EXPECT_TRUE(sandbox.dialogs.warnings.isEmpty());
}

// F1 opens the manual the program ships, which needs no network, from anywhere in the
// window; only where it was not installed does it fall back on the web site.
TEST_F(ProductDialogTest, F1OpensTheInstalledManualAndOtherwiseTheWebSite)
{
    const QString manual =
        QDir::fromNativeSeparators(qEnvironmentVariable("XDG_DATA_DIRS")) + "/Brevane/Ombrel/Product Manual.pdf";
    Open();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    QTest::keyClick(dialog->windowHandle(), Qt::Key_F1);
    EXPECT_EQ(browser.opened, QList<QUrl>({QUrl(BaseGraphicsApplication::ProductWebSiteUrl())}));

    browser.opened.clear();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(manual).path()));
    QFile file(manual);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
    file.close();
    QTest::keyClick(dialog->windowHandle(), Qt::Key_F1);
    Button(CameraButtons::Help)->menu()->actions()[0]->trigger();
    EXPECT_EQ(browser.opened, QList<QUrl>({QUrl::fromLocalFile(manual), QUrl::fromLocalFile(manual)}));
    EXPECT_TRUE(sandbox.dialogs.warnings.isEmpty());
}

TEST_F(ProductDialogTest, APageThatCannotOpenIsOfferedToCopy)
{
    Open();
    RecordingUrlHandler noBrowser(false);
    Button(CameraButtons::Help)->menu()->actions()[4]->trigger();
    EXPECT_EQ(sandbox.dialogs.addresses, QStringList({BaseGraphicsApplication::TwitterPageUrl()}));
    EXPECT_TRUE(sandbox.dialogs.warnings.isEmpty());
}

// The grip lets the mouse through, so the window shows its tool tip; elsewhere on the
// camera none shows.
TEST_F(ProductDialogTest, TheGripsToolTipIsTheWindows)
{
    Open();
    const QPoint grip = Button(CameraButtons::ResizeGrip)->geometry().center();
    QHelpEvent onGrip(QEvent::ToolTip, grip, dialog->mapToGlobal(grip));
    QApplication::sendEvent(dialog.get(), &onGrip);
    EXPECT_EQ(QToolTip::text(), "Press and drag to resize the camera");
    QHelpEvent elsewhere(QEvent::ToolTip, OnTheBody(), dialog->mapToGlobal(OnTheBody()));
    QApplication::sendEvent(dialog.get(), &elsewhere);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::text().isEmpty(); }, 10000));
}

// A feed that never loads leaves the news lamp checkable and unlit; a click opens the news
// page and the lamp stays unlit from then on.
TEST_F(ProductDialogTest, TheNewsLampOpensTheNewsPage)
{
    Open();
    myPushButton* lamp = Button(CameraButtons::News);
    EXPECT_TRUE(lamp->isCheckable());
    EXPECT_FALSE(lamp->isChecked());
    EXPECT_EQ(lamp->toolTip(), "Click here to see new messages from Caskel.");
    lamp->click();
    EXPECT_EQ(browser.opened, QList<QUrl>({QUrl(BaseGraphicsApplication::NewsPageUrl())}));
    EXPECT_FALSE(lamp->isCheckable());
    lamp->click();
    EXPECT_FALSE(lamp->isChecked());
}

// With news the lamp is lit; once the news page has been opened it stays unlit.
TEST_F(ProductDialogTest, TheNewsLampLightsForNewsUntilItIsOpened)
{
    ServeOneNewsItem(news);
    sandbox.settings.Set("RSSFeed/Last Message View Time", QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC));
    Open();
    myPushButton* lamp = Button(CameraButtons::News);
    ASSERT_TRUE(QTest::qWaitFor([lamp] { return lamp->isChecked(); }, 5000));
    EXPECT_NE(lamp->toolTip(), "Click here to see new messages from Caskel.");
    lamp->click();
    EXPECT_EQ(browser.opened, QList<QUrl>({QUrl(BaseGraphicsApplication::NewsPageUrl())}));
    EXPECT_FALSE(lamp->isChecked());
    EXPECT_FALSE(lamp->isCheckable());
}

TEST_F(ProductDialogTest, ANewsPageThatCannotOpenIsOfferedToCopy)
{
    Open();
    RecordingUrlHandler noBrowser(false);
    Button(CameraButtons::News)->click();
    EXPECT_EQ(sandbox.dialogs.addresses, QStringList({BaseGraphicsApplication::NewsPageUrl()}));
    EXPECT_TRUE(sandbox.dialogs.warnings.isEmpty());
}

// The desktop's own opener in place of the recording browser, while it lives.
class DesktopsOwnOpener
{
public:
    DesktopsOwnOpener() : recording(DesktopOpener::Install(nullptr)) {}
    ~DesktopsOwnOpener() { DesktopOpener::Install(recording); }

private:
    DesktopOpener* recording;
};

// xdg-open starts whether or not a browser is installed; without one it ends with 3 ("no
// method available"). Only then is the failure known, and the news stays unseen.
TEST_F(ProductDialogTest, TheNewsCountsAsSeenOnlyOnceTheDesktopHasOpenedItsPage)
{
    ServeOneNewsItem(news);
    Open();
    myPushButton* lamp = Button(CameraButtons::News);
    ASSERT_TRUE(QTest::qWaitFor([lamp] { return lamp->isChecked(); }, 5000));
    DesktopsOwnOpener desktop;
    FakeXdgOpen opener;

    opener.SetExitCode(3);
    lamp->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sandbox.dialogs.addresses.isEmpty(); }, 10000));
    EXPECT_EQ(sandbox.dialogs.addresses, QStringList({BaseGraphicsApplication::NewsPageUrl()}));
    EXPECT_EQ(opener.Arguments(), QStringList{QUrl(BaseGraphicsApplication::NewsPageUrl()).toString(QUrl::FullyEncoded)});
    EXPECT_TRUE(lamp->isChecked());
    EXPECT_FALSE(QSettings().contains("RSSFeed/Last Message View Time"));

    sandbox.dialogs.addresses.clear();
    opener.SetExitCode(0);
    lamp->click();
    ASSERT_TRUE(QTest::qWaitFor([lamp] { return !lamp->isChecked(); }, 10000));
    EXPECT_FALSE(lamp->isCheckable());
    EXPECT_EQ(QSettings().value("RSSFeed/Last Message View Time").toDateTime(), clock.CurrentDateTime());
    EXPECT_TRUE(sandbox.dialogs.addresses.isEmpty());
}

TEST_F(ProductDialogTest, AHelpPageTheDesktopCannotOpenIsOfferedToCopy)
{
    Open();
    DesktopsOwnOpener desktop;
    FakeXdgOpen opener;
    opener.SetExitCode(3);
    Button(CameraButtons::Help)->menu()->actions()[1]->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sandbox.dialogs.addresses.isEmpty(); }, 10000));
    EXPECT_EQ(sandbox.dialogs.addresses, QStringList({BaseGraphicsApplication::ProductWebSiteUrl()}));
    EXPECT_TRUE(sandbox.dialogs.warnings.isEmpty());
}

} // namespace
