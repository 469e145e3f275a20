#include <cstdio>
#include <optional>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "dialog/selection/UploadOutcome.h"
#include "output/batch/TerminationRequest.h"
#include "product/RegisterProductDialog.h"
#include "product/dialog/OutputDialogs.h"
#include "sharing/FlickrDialogFixture.h"
#include "sharing/PicturesLink.h"
#include "support/ClickLink.h"
#include "support/EveryOtherPhotoDamaged.h"
#include "support/ScopedHome.h"
#include "support/TestImageFiles.h"

namespace {

class ToFlickrDialogUploadTest : public FlickrDialogFixture
{
protected:
    // The error report the dialog shows as it closes; empty when it shows none.
    QString ReportOnClose(std::unique_ptr<ToFlickrDialog>& dialog)
    {
        const int before = sandbox.dialogs.warnings.size() + sandbox.dialogs.informations.size();
        dialog.reset();
        return (sandbox.dialogs.warnings + sandbox.dialogs.informations).mid(before).join('\n');
    }
    // The run's last words in the dialog.
    static UploadOutcome& Outcome(const ToFlickrDialog& dialog)
    {
        auto* outcome = Child<UploadOutcome>(dialog, "uploadOutcome");
        if (outcome->isHidden())
            throw std::runtime_error("the dialog shows no outcome");
        return *outcome;
    }
};

// A TERM or an INT stops the dialog's renders as its Cancel does, so the program ends
// without rendering the rest first. In a child process: the request is never withdrawn.
TEST_F(ToFlickrDialogUploadTest, ARequestToEndTheProgramStopsTheRenders)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto dialog = Open();
            const bool before = dialog->IsAborted();
            TerminationRequest::Request();
            std::_Exit(!before && dialog->IsAborted() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ToFlickrDialogUploadTest, ThreePhotosGoIntoANewSetAndTheGroupWithProgress)
{
    sandbox.AddPhotos(3);
    auto dialog = OpenSignedIn();
    auto* bar = Child<QProgressBar>(*dialog, "progressBar");
    int highest = 0;
    // While the run serves events, nothing may start another sign-in (and with it Upload).
    bool changeEnabledInRun = false;
    QObject::connect(bar, &QProgressBar::valueChanged, [&](int value) {
        if (bar->format().startsWith("Uploading"))
            highest = std::max(highest, value);
        changeEnabledInRun |= Child<QPushButton>(*dialog, "changeButton")->isEnabled();
    });
    const QString setName = QStringLiteral("Trip ü + 東京");
    ASSERT_TRUE(Upload(*dialog, setName));

    EXPECT_EQ(service.uploadedTitles, QStringList({"photo0", "photo1", "photo2"}));
    for (const FakeFlickrService::Call& upload : service.CallsOf("upload")) {
        EXPECT_TRUE(upload.signatureValid);
        EXPECT_EQ(upload.parameters.value("is_public"), "1");
        EXPECT_TRUE(upload.parameters.value("tags").startsWith(" Ombrel")) << upload.parameters.value("tags").toStdString();
    }
    // The first photo answered is the new set's cover; the others join it one by one.
    ASSERT_EQ(service.CallsOf("flickr.photosets.create").size(), 1);
    EXPECT_EQ(service.photosets.value(0).second, setName);
    EXPECT_EQ(service.setPhotos.value(service.photosets.value(0).first), QStringList({"1001", "1002", "1003"}));
    EXPECT_EQ(service.poolPhotos, QStringList({"1001", "1002", "1003"}));
    for (const FakeFlickrService::Call& add : service.CallsOf("flickr.groups.pools.add"))
        EXPECT_EQ(add.parameters.value("group_id"), GroupId);
    EXPECT_EQ(highest, 600);
    EXPECT_FALSE(changeEnabledInRun);
    EXPECT_EQ(bar->format(), "Done");
    EXPECT_EQ(Outcome(*dialog).Summary(), "3 of 3 photos uploaded.");
    EXPECT_EQ(Outcome(*dialog).ShownTone(), UploadOutcome::Tone::Information);
    EXPECT_FALSE(Child<QLabel>(*dialog, "doneLabel")->isHidden());
    EXPECT_TRUE(dialog->UploadedEveryPhoto());
    EXPECT_FALSE(Child<QPushButton>(*dialog, "uploadButton")->isEnabled());

    // Each rendered file went with its upload's answer, the private folder with the dialog.
    for (const QString& left : LeftInTemporaryArea())
        EXPECT_TRUE(QFileInfo(left).isDir()) << left.toStdString();
    EXPECT_EQ(ReportOnClose(dialog), QString());
    EXPECT_TRUE(LeftInTemporaryArea().isEmpty());
}

// A photo still being written when its render ends is uploaded once its file is whole.
TEST_F(ToFlickrDialogUploadTest, PhotosWrittenBehindAreUploadedOnceWritten)
{
    writingBehind = true;
    sandbox.AddPhotos(2);
    auto dialog = OpenSignedIn();
    ASSERT_TRUE(Upload(*dialog, "Trip"));

    EXPECT_EQ(service.uploadedTitles, QStringList({"photo0", "photo1"}));
    for (const FakeFlickrService::Call& upload : service.CallsOf("upload"))
        EXPECT_TRUE(upload.fileBytes.startsWith("\xFF\xD8") && upload.fileBytes.endsWith("\xFF\xD9"))
            << "a whole JPEG file";
    EXPECT_EQ(ReportOnClose(dialog), QString());
}

TEST_F(ToFlickrDialogUploadTest, AnExistingSetReceivesEveryPhotoAndNonMembersAddNothingToThePool)
{
    service.photosets = {{"500", "Trip"}};
    service.groups.clear();
    sandbox.AddPhotos(2);
    auto dialog = OpenSignedIn();
    ASSERT_TRUE(Upload(*dialog, "  Trip "));
    EXPECT_TRUE(service.CallsOf("flickr.photosets.create").isEmpty());
    EXPECT_EQ(service.setPhotos.value("500"), QStringList({"1001", "1002"}));
    EXPECT_TRUE(service.CallsOf("flickr.groups.pools.add").isEmpty());
    EXPECT_EQ(ReportOnClose(dialog), QString());
}

TEST_F(ToFlickrDialogUploadTest, EveryFailedCallIsReportedAndTheRunStillEnds)
{
    const auto always = [](FakeHttpServer::Reply reply) {
        return [reply](const FakeFlickrService::Call&) { return reply; };
    };
    FakeHttpServer::Reply truncated = FakeFlickrService::Rsp("ok", "<photoid>1001</photoid>");
    truncated.body.chop(12);
    struct Case
    {
        const char* name;
        const char* method;
        FakeFlickrService::Answering answer;
        const char* report;
    } cases[] = {
        {"upload with stat fail", "upload", always(FakeFlickrService::Fail(105, "Service currently unavailable")),
         "Failed to upload photo photo0.jpg. Service currently unavailable"},
        {"upload without stat", "upload", always(FakeFlickrService::Rsp("", "<photoid>7</photoid>")),
         "Failed to upload photo photo0.jpg."},
        {"truncated upload reply", "upload", always(truncated), "Failed to upload photo photo1.jpg."},
        {"set creation", "flickr.photosets.create", always(FakeFlickrService::Fail(3, "Set full")),
         "Error creating Trip Photoset. Set full"},
        {"adding to the set", "flickr.photosets.addPhoto", always(FakeFlickrService::Fail(2, "Photo not found")),
         "Failed to add photo photo1.jpg to the Trip photoset. Photo not found"},
        {"adding to the pool", "flickr.groups.pools.add", always(FakeFlickrService::Fail(5, "Pool limit")),
         "Failed to add photo photo0.jpg to the group pool. Pool limit"},
    };
    sandbox.AddPhotos(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        service.Answer(c.method, c.answer);
        auto dialog = OpenSignedIn();
        ASSERT_TRUE(Upload(*dialog, "Trip"));
        const QString report = Outcome(*dialog).Failures();
        EXPECT_TRUE(report.contains(QLatin1String(c.report))) << report.toStdString();
        EXPECT_EQ(Outcome(*dialog).ShownTone() == UploadOutcome::Tone::Information, false);
        EXPECT_TRUE(Child<QLabel>(*dialog, "doneLabel")->isHidden()) << "nothing says all done";
        EXPECT_EQ(ReportOnClose(dialog), QString()) << "said in the dialog, not again as it closes";
        EXPECT_TRUE(LeftInTemporaryArea().isEmpty());
        service.Answer(c.method, nullptr);
    }
}

TEST_F(ToFlickrDialogUploadTest, TheLinkToThePicturesClosesTheDialogOnlyOnceThePicturesCanBeSeen)
{
    sandbox.AddPhotos(1);
    ExpectThePicturesLinkClosesOnlyOnceThePicturesCanBeSeen<ToFlickrDialog>(
        [this] {
            auto dialog = OpenSignedIn();
            return Upload(*dialog, "Trip") ? std::move(dialog) : nullptr;
        },
        QUrl(FlickrService::HomePageUrl()), sandbox.dialogs);
}

// "See what others are doing!", shown while the photos go up, only shows more: without a
// browser its address is offered to copy, and the run goes on in the dialog.
TEST_F(ToFlickrDialogUploadTest, WithoutABrowserThePagesOfOthersAreOfferedToCopyAndTheRunGoesOn)
{
    sandbox.AddPhotos(2);
    RecordingUrlHandler noBrowser(false);
    auto dialog = OpenSignedIn();
    // Clicked as the run first moves its bar, while it shows the link.
    auto* bar = Child<QProgressBar>(*dialog, "progressBar");
    const QMetaObject::Connection clicking = QObject::connect(bar, &QProgressBar::valueChanged, [&] {
        QObject::disconnect(clicking);
        ClickLink(*Child<QLabel>(*dialog, "seeOthersLabel"));
    });
    ASSERT_TRUE(Upload(*dialog, "Trip"));


    EXPECT_EQ(sandbox.dialogs.addresses, QStringList(QUrl(FlickrService::GroupPoolUrl()).toString(QUrl::FullyEncoded)));
    EXPECT_EQ(Outcome(*dialog).Summary(), "2 of 2 photos uploaded.") << Outcome(*dialog).Failures().toStdString();
    EXPECT_TRUE(dialog->isVisible());
}

// An upload answers while the next photos render, and photos that could not be read fail
// as the run goes: the failures are listed in the order the photos were given all the same.
TEST_F(ToFlickrDialogUploadTest, FailuresAreListedInTheOrderOfThePhotos)
{
    const QStringList paths = WriteEveryOtherPhotoDamaged(sandbox.folders.path());
    sandbox.host->AddFiles(paths);
    service.Answer("upload", [](const FakeFlickrService::Call&) {
        return FakeFlickrService::Fail(105, "Service currently unavailable");
    });
    auto dialog = OpenSignedIn();
    ASSERT_TRUE(Upload(*dialog, "Trip"));

    EXPECT_EQ(NamesInTheOrderTold(Outcome(*dialog).Failures(), paths), "a.jpg b.jpg c.jpg d.jpg")
        << Outcome(*dialog).Failures().toStdString();
    service.Answer("upload", nullptr);
}

// On the smallest screen the program is made for (800 x 630, less a title bar), the dialog
// fits with its buttons in every state: signed out, signed in, and after a run that names
// photos left out with long names.
TEST_F(ToFlickrDialogUploadTest, TheDialogFitsTheSmallestScreenInEveryState)
{
    const QSize smallestScreen(800, 600);
    const auto expectFits = [&](ToFlickrDialog& dialog, const char* state) {
        SCOPED_TRACE(state);
        dialog.adjustSize();
        EXPECT_LE(dialog.width(), smallestScreen.width());
        EXPECT_LE(dialog.height(), smallestScreen.height());
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            const QRect place(button->mapTo(&dialog, QPoint()), button->size());
            if (button->isVisibleTo(&dialog)) {
                EXPECT_TRUE(QRect(QPoint(), smallestScreen).contains(place)) << button->text().toStdString();
            }
        }
    };
    sandbox.dialogs.answers << QMessageBox::Cancel;
    auto signedOut = Open();
    expectFits(*signedOut, "signed out");
    signedOut.reset();

    const QString longName = QString(236, 'n') + ".jpg";
    WriteTestJpeg(sandbox.folders.filePath(longName), TestJpegOptions{});
    sandbox.host->AddFiles({sandbox.folders.filePath(longName)});
    sandbox.AddPhotos(2);
    service.Answer("upload", [](const FakeFlickrService::Call&) {
        return FakeFlickrService::Fail(105, "Service currently unavailable");
    });
    auto dialog = OpenSignedIn();
    expectFits(*dialog, "signed in");
    ASSERT_TRUE(Upload(*dialog, "Trip"));
    expectFits(*dialog, "after a run with failures");
    service.Answer("upload", nullptr);
}

// A photo whose file changed on disk since it was added is left out, and the run's last
// words say so in the dialog itself: how many went up, which was left out and why, under a
// warning; nothing says "All done", and nothing more is said as it closes.
TEST_F(ToFlickrDialogUploadTest, APhotoChangedOnDiskIsLeftOutAndTheDialogCountsIt)
{
    const QList<int> ids = sandbox.AddPhotos(3);
    const QString changed = sandbox.host->GetImageRecord(ids[1]).fileName;
    TestJpegOptions other;
    other.width = 48;
    WriteTestJpeg(changed + ".new", other);
    ASSERT_EQ(std::rename(QFile::encodeName(changed + ".new").constData(), QFile::encodeName(changed).constData()), 0);
    auto dialog = OpenSignedIn();
    ASSERT_TRUE(Upload(*dialog, "Trip"));

    EXPECT_EQ(service.uploadedTitles, QStringList({"photo0", "photo2"}));
    EXPECT_EQ(Outcome(*dialog).Summary(), "2 of 3 photos uploaded; 1 left out:");
    EXPECT_EQ(Outcome(*dialog).Failures(),
              QString("'%1' was left out: its file has changed since it was added, and the photo is still shown as it "
                      "was then. Remove it and add it again to upload it as it is now.")
                  .arg(changed));
    EXPECT_EQ(Outcome(*dialog).ShownTone(), UploadOutcome::Tone::Warning);
    EXPECT_TRUE(Child<QLabel>(*dialog, "doneLabel")->isHidden());
    EXPECT_FALSE(Child<QLabel>(*dialog, "seePicturesLabel")->isHidden());
    EXPECT_EQ(Child<QProgressBar>(*dialog, "progressBar")->format(), "Ended: 2 of 3 uploaded");
    // Closed, the run does not count as one that sent every photo: their changes stay unsaved.
    EXPECT_FALSE(dialog->UploadedEveryPhoto());
    EXPECT_EQ(ReportOnClose(dialog), QString());
}

// A photo whose file is gone since it was added is named before anything is rendered or
// sent, in the one question that names a changed photo too, as a save asks it: never as a
// load error after the others went up. Declined, the run never starts and the dialog stays
// as it was, Upload ready. Each photo is named on a line of its own as the save names it,
// and so in the line that leaves it out: without the home folder it lies in, in full outside it.
TEST_F(ToFlickrDialogUploadTest, PhotosGoneOrChangedOnDiskAreNamedInOneQuestionBeforeTheRun)
{
    const struct {
        const char* name;
        QList<int> gone;
        QList<int> changed;
        QMessageBox::StandardButton answer;
        QList<int> uploaded; // empty: the run never starts
        bool underHome;
    } cases[] = {
        {"one gone, the others go up", {1}, {}, QMessageBox::Yes, {0, 2}, false},
        {"one gone and one changed, asked together", {1}, {2}, QMessageBox::Yes, {0, 2}, false},
        {"one gone and one changed under the home folder", {1}, {2}, QMessageBox::Yes, {0, 2}, true},
        {"one gone, the user declines", {1}, {}, QMessageBox::No, {}, false},
        {"one changed, cancelled", {}, {2}, QMessageBox::Cancel, {}, false},
        {"every one gone", {0, 1, 2}, {}, QMessageBox::Yes, {}, false},
        {"every one gone under the home folder", {0, 1, 2}, {}, QMessageBox::Yes, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<ScopedHome> home;
        if (c.underHome)
            home.emplace(sandbox.folders.path());
        service.uploadedTitles.clear();
        sandbox.host->RemoveImages(sandbox.host->GetImageIds());
        for (QStringList* told : {&sandbox.dialogs.titles, &sandbox.dialogs.questions, &sandbox.dialogs.warnings})
            told->clear();
        const QList<int> ids = sandbox.AddPhotos(3);
        QStringList files;
        for (const int id : ids)
            files << sandbox.host->GetImageRecord(id).fileName;
        for (const int place : c.gone)
            ASSERT_TRUE(QFile::remove(files.at(place)));
        TestJpegOptions other;
        other.width = 48;
        for (const int place : c.changed)
            WriteTestJpeg(files.at(place), other);
        auto dialog = OpenSignedIn();
        sandbox.dialogs.answers = {c.answer};
        const int setsMade = service.Methods().count("flickr.photosets.create");

        if (c.uploaded.isEmpty()) {
            Child<SelectingFiles>(*dialog, "selectingFiles")->SetProcessSelection(false);
            Child<QPushButton>(*dialog, "uploadButton")->click();
        } else {
            ASSERT_TRUE(Upload(*dialog, "Trip"));
        }

        const RecordingDialogService& asked = sandbox.dialogs;
        const bool everyOne = c.gone.size() == 3;
        ASSERT_EQ(asked.questions.size(), everyOne ? 0 : 1);
        ASSERT_EQ(asked.warnings.size(), everyOne ? 1 : 0);
        const QString told = everyOne ? asked.warnings.first() : asked.questions.first();
        EXPECT_EQ(asked.titles.value(0), "Photos Changed on Disk");
        for (const int place : c.gone + c.changed) {
            const QString shown =
                c.underHome ? QFileInfo(files.at(place)).fileName() : QDir::toNativeSeparators(files.at(place));
            EXPECT_TRUE(told.split('\n').contains(shown)) << told.toStdString();
        }
        if (!c.gone.isEmpty()) {
            EXPECT_TRUE(told.contains("are gone since they were added (moved, renamed or deleted), so they cannot be "
                                      "uploaded:"))
                << told.toStdString();
        }
        QStringList uploaded;
        for (const int place : c.uploaded)
            uploaded << QFileInfo(files.at(place)).completeBaseName();
        EXPECT_EQ(service.uploadedTitles, uploaded);
        if (c.uploaded.isEmpty()) {
            EXPECT_TRUE(Child<QPushButton>(*dialog, "uploadButton")->isEnabled()) << "Upload is ready again";
            EXPECT_EQ(Child<QPushButton>(*dialog, "cancelButton")->text(), "Cancel");
            EXPECT_TRUE(Child<QProgressBar>(*dialog, "progressBar")->isHidden());
            EXPECT_EQ(service.Methods().count("flickr.photosets.create"), setsMade) << "no set made for nothing";
            continue;
        }
        EXPECT_FALSE(Outcome(*dialog).Failures().contains("Unable to load")) << Outcome(*dialog).Failures().toStdString();
        const QString goneShown = c.underHome ? QFileInfo(files.at(1)).fileName() : files.at(1);
        EXPECT_TRUE(Outcome(*dialog).Failures().contains(
            QString("'%1' was left out: its file is gone since it was added").arg(goneShown)))
            << Outcome(*dialog).Failures().toStdString();
        EXPECT_EQ(Outcome(*dialog).Summary(), "2 of 3 photos uploaded; 1 left out:");
    }
}

TEST_F(ToFlickrDialogUploadTest, ConnectionRefusedMidRunFailsEachPhotoAndEnds)
{
    sandbox.AddPhotos(2);
    auto dialog = OpenSignedIn();
    // Nothing listens on port 9 of this machine.
    sandbox.settings.Set(QLatin1String(FlickrService::AddressKey), QStringLiteral("http://127.0.0.1:9/"));
    ASSERT_TRUE(Upload(*dialog, "Trip"));
    const QString report = Outcome(*dialog).Failures();
    EXPECT_TRUE(report.contains("Failed to upload photo photo0.jpg.")) << report.toStdString();
    EXPECT_TRUE(report.contains("Failed to upload photo photo1.jpg.")) << report.toStdString();
    EXPECT_EQ(Outcome(*dialog).Summary(), "0 of 2 photos uploaded; 2 left out:");
    EXPECT_EQ(Outcome(*dialog).ShownTone(), UploadOutcome::Tone::Critical);
    EXPECT_TRUE(Child<QLabel>(*dialog, "seePicturesLabel")->isHidden()) << "there are no pictures to see";
    EXPECT_EQ(ReportOnClose(dialog), QString());
    EXPECT_TRUE(LeftInTemporaryArea().isEmpty());
}

TEST_F(ToFlickrDialogUploadTest, CancelDuringAnUploadClosesTheDialogAndLeavesNoFile)
{
    FakeHttpServer::Reply silent;
    silent.stall = true;
    service.Answer("upload", [silent](const FakeFlickrService::Call&) { return silent; });
    sandbox.AddPhotos(2);
    auto dialog = OpenSignedIn();
    Child<SelectingFiles>(*dialog, "selectingFiles")->SetProcessSelection(false);
    Child<QPushButton>(*dialog, "uploadButton")->click();
    ASSERT_TRUE(WaitUntil([&] { return !service.CallsOf("upload").isEmpty(); }));
    Child<QPushButton>(*dialog, "cancelButton")->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    ReportOnClose(dialog);
    EXPECT_TRUE(LeftInTemporaryArea().isEmpty());
    EXPECT_EQ(service.CallsOf("upload").size(), 1);
}

TEST_F(ToFlickrDialogUploadTest, SameNamedPhotosFromTwoFoldersKeepTheirNames)
{
    QStringList paths;
    for (const char* folder : {"one", "two"}) {
        QDir().mkpath(sandbox.folders.filePath(folder));
        paths << sandbox.folders.filePath(QStringLiteral("%1/beach.jpg").arg(folder));
        WriteTestJpeg(paths.last(), TestJpegOptions{});
    }
    sandbox.host->AddFiles(paths);
    auto dialog = OpenSignedIn();
    ASSERT_TRUE(Upload(*dialog, QString()));
    ASSERT_EQ(service.CallsOf("upload").size(), 2);
    for (const FakeFlickrService::Call& upload : service.CallsOf("upload"))
        EXPECT_EQ(upload.fileName, "beach.jpg");
    EXPECT_NE(service.CallsOf("upload").at(0).fileBytes, QByteArray());
    EXPECT_TRUE(service.CallsOf("flickr.photosets.create").isEmpty());
    EXPECT_EQ(ReportOnClose(dialog), QString());
}

// A slow service: the user names a set and presses Upload before the set list comes.
// The list must neither wipe the typed name nor send the photos elsewhere, and a set of
// that name it lists takes them instead of a second one.
class ToFlickrDialogSlowListTest : public ToFlickrDialogUploadTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(ToFlickrDialogSlowListTest, ASetNamedBeforeTheListArrivesStillReceivesThePhotos)
{
    const QString typed = QString::fromUtf8(GetParam());
    service.photosets = {{"500", "Holidays"}};
    sandbox.AddPhotos(2);
    RememberSignIn();
    std::unique_ptr<ToFlickrDialog> dialog;
    service.Answer("flickr.photosets.getList", [&](const FakeFlickrService::Call&) {
        Child<SelectingFiles>(*dialog, "selectingFiles")->SetProcessSelection(false);
        Child<QComboBox>(*dialog, "photoSetCombo")->setEditText(typed);
        Child<QPushButton>(*dialog, "uploadButton")->click();
        return FakeFlickrService::Rsp("ok", "<photosets><photoset id=\"500\"><title>Holidays</title></photoset></photosets>");
    });
    dialog = Open();
    ASSERT_TRUE(WaitUntil([&] { return Child<QPushButton>(*dialog, "cancelButton")->text() == "Close"; }));

    const bool listed = typed == "Holidays";
    ASSERT_EQ(service.CallsOf("flickr.photosets.create").size(), listed ? 0 : 1);
    const QString setId = service.photosets.last().first;
    EXPECT_EQ(service.photosets.last().second, typed);
    EXPECT_EQ(service.setPhotos.value(setId), QStringList({"1001", "1002"}));
    EXPECT_EQ(Child<QComboBox>(*dialog, "photoSetCombo")->currentText(), typed);
    EXPECT_EQ(ReportOnClose(dialog), QString());
}

INSTANTIATE_TEST_SUITE_P(NewOrListed, ToFlickrDialogSlowListTest, ::testing::Values("Trip", "Holidays"));

TEST_F(ToFlickrDialogUploadTest, TheCameraWindowsFlickrKeyOpensTheDialogThatUploads)
{
    RegisterProductDialog();
    const QList<int> ids = sandbox.AddPhotos(2);
    RememberSignIn();
    // Plays the user in the modal dialog: upload every photo into "Trip", then Close.
    int step = 0;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<ToFlickrDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (step == 0 && Child<QPushButton>(*dialog, "uploadButton")->isEnabled()) {
            step = 1;
            Upload(*dialog, "Trip");
        } else if (step == 1 && Child<QPushButton>(*dialog, "cancelButton")->text() == "Close") {
            step = 2;
            Child<QPushButton>(*dialog, "cancelButton")->click();
        }
    });
    user.start(20);
    const OutputDialogs::Outcome outcome = OutputDialogs::Run(OutputDialogs::Flickr, nullptr, ids.mid(0, 1));
    OutputDialogs::Register(OutputDialogs::Flickr, nullptr);

    EXPECT_TRUE(outcome.accepted);
    EXPECT_TRUE(outcome.coveredAllPhotos);
    EXPECT_EQ(service.CallsOf("upload").size(), 2);
    EXPECT_EQ(service.setPhotos.value(service.photosets.value(0).first).size(), 2);
    EXPECT_FALSE(QSettings().value("Flickr/Process Selection").toBool());
}

} // namespace

