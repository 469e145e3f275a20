#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <functional>
#include <memory>

#include "dialog/selection/SelectingFiles.h"
#include "product/dialog/ProductDialogFixture.h"
#include "product/save/SaveDialogFixture.h"
#include "support/TestImageFiles.h"

namespace {

// Does what the user does in the next save dialog that opens, polling for it a while.
void AnswerSaveDialog(std::function<void(SaveDialog&)> answer, int attempts = 500)
{
    QTimer::singleShot(10, [answer, attempts] {
        if (auto* dialog = qobject_cast<SaveDialog*>(QApplication::activeModalWidget())) {
            answer(*dialog);
            return;
        }
        if (attempts > 0)
            AnswerSaveDialog(answer, attempts - 1);
        else
            ADD_FAILURE() << "no save dialog opened";
    });
}

// The camera's save key opens the real save dialog: a save of every photo ends the
// unsaved-changes question, a save that wrote nothing does not.
TEST_F(ProductDialogTest, OnlyASaveThatWroteEveryPhotoEndsTheUnsavedQuestion)
{
    const struct {
        const char* name;
        bool folderExists;
        // Left open: the folder that is gone is said before anything is rendered.
        bool stayedOpen;
        bool unsavedAfter;
    } cases[] = {
        {"every photo written", true, false, false},
        {"the output folder is gone", false, true, true},
    };
    OutputDialogs::Register(OutputDialogs::SaveToDisk, &SaveDialog::Run);
    Open(2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->unsavedChanges = true;
        const QString out = sandbox.folders.filePath(QStringLiteral("out-%1").arg(c.folderExists));
        if (c.folderExists)
            QDir().mkpath(out);
        sandbox.dialogs.folder = out;
        SummaryAnswerer summaries;
        bool stayedOpen = false;
        AnswerSaveDialog([&stayedOpen](SaveDialog& save) {
            save.findChild<SelectingFiles*>("selectingFiles")->SetProcessSelection(false);
            save.findChild<QComboBox*>("presetCombo")->setCurrentIndex(4);
            save.OnPresetChanged(4);
            save.OnBrowseClicked(false);
            save.findChild<QPushButton*>("saveButton")->click();
            stayedOpen = save.isVisible();
            if (stayedOpen)
                save.findChild<QPushButton*>("cancelButton")->click();
        });

        Button(CameraButtons::SaveToDisk)->click();

        EXPECT_EQ(stayedOpen, c.stayedOpen);
        EXPECT_TRUE(summaries.summaries.isEmpty());
        EXPECT_EQ(sandbox.dialogs.warnings.size(), c.stayedOpen ? 1 : 0);
        sandbox.dialogs.warnings.clear();
        EXPECT_EQ(dialog->HasUnsavedChanges(), c.unsavedAfter);
        EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), c.folderExists ? 2 : 0);
    }
    OutputDialogs::Register(OutputDialogs::SaveToDisk, nullptr);
}

// After a save that wrote some of the photos (one was left out, its file having been
// written over since it was added), closing counts those not saved; a change made after it
// counts the photos it reached as well.
TEST_F(ProductDialogTest, ClosingAfterASaveOfSomeOfThePhotosCountsTheUnsavedOnes)
{
    OutputDialogs::Register(OutputDialogs::SaveToDisk, &SaveDialog::Run);
    Open(4);
    WaitForTheStartingSetting();
    TestJpegOptions storm;
    storm.width = 48;
    WriteTestJpeg(sandbox.host->GetImageRecord(ids.at(2)).fileName, storm);
    const QString out = sandbox.folders.filePath("out");
    QDir().mkpath(out);
    sandbox.dialogs.folder = out;
    sandbox.dialogs.answers = {QMessageBox::No};
    SummaryAnswerer summaries;
    AnswerSaveDialog([](SaveDialog& save) {
        save.findChild<SelectingFiles*>("selectingFiles")->SetProcessSelection(false);
        save.findChild<QComboBox*>("presetCombo")->setCurrentIndex(4);
        save.OnPresetChanged(4);
        save.OnBrowseClicked(false);
        save.findChild<QPushButton*>("saveButton")->click();
        if (save.isVisible())
            save.findChild<QPushButton*>("cancelButton")->click();
    });
    Button(CameraButtons::SaveToDisk)->click();
    ASSERT_EQ(QDir(out).entryList(QDir::Files).size(), 3);

    const auto closingQuestion = [this] {
        sandbox.dialogs.questions.clear();
        sandbox.dialogs.answers = {QMessageBox::Cancel};
        Button(CameraButtons::Exit)->click();
        return sandbox.dialogs.questions;
    };
    EXPECT_EQ(closingQuestion(), QStringList("1 of 4 photos has not been saved yet, and its effects will be discarded."));
    // The random key changes the photo shown, which the save had written.
    ASSERT_EQ(StripIds().size(), 4);
    ASSERT_EQ(Strip().GetSelectedImageIndexes().size(), 1);
    Button(CameraButtons::Random)->click();
    EXPECT_EQ(closingQuestion(), QStringList("2 of 4 photos have changes that have not been saved and will be discarded."));
    EXPECT_TRUE(dialog->isVisible());
    OutputDialogs::Register(OutputDialogs::SaveToDisk, nullptr);
}

// Photos picked in the strip one by one, in any order, are saved in the order they were
// given: what the save says of them (here that their files are gone) lists them that way.
TEST_F(ProductDialogTest, PhotosPickedInAnyOrderAreListedInTheOrderGiven)
{
    OutputDialogs::Register(OutputDialogs::SaveToDisk, &SaveDialog::Run);
    Open(4);
    WaitForTheStartingSetting();
    const QList<int> picked = {ids.at(3), ids.at(0), ids.at(2)};
    SelectPhotos(picked);
    ASSERT_EQ(Strip().GetSelectedImageIndexes().size(), 3);
    for (const int id : picked)
        ASSERT_TRUE(QFile::remove(sandbox.host->GetImageRecord(id).fileName));
    bool stayedOpen = false;
    AnswerSaveDialog([&stayedOpen](SaveDialog& save) {
        save.findChild<SelectingFiles*>("selectingFiles")->SetProcessSelection(true);
        save.findChild<QPushButton*>("saveButton")->click();
        stayedOpen = save.isVisible();
        if (stayedOpen)
            save.findChild<QPushButton*>("cancelButton")->click();
    });

    Button(CameraButtons::SaveToDisk)->click();

    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(sandbox.dialogs.warnings.size(), 1) << sandbox.dialogs.warnings.join("\n---\n").toStdString();
    const QString told = sandbox.dialogs.warnings.first();
    int after = -1;
    for (const int i : {0, 2, 3}) {
        const int at = told.indexOf(QStringLiteral("photo%1.jpg").arg(i));
        EXPECT_GT(at, after) << "photo" << i << " out of order in: " << told.toStdString();
        after = at;
    }
    OutputDialogs::Register(OutputDialogs::SaveToDisk, nullptr);
}

// A photo that arrives while the save dialog is open (a second start's, a drop's) is saved
// when it came before the save began; one that came while the save ran was not in it, and
// closing still asks.
TEST_F(ProductDialogTest, APhotoThatArrivedWhileTheSaveRanKeepsTheWorkUnsaved)
{
    const struct {
        const char* name;
        bool arrivesWhileSaving;
        int written;
    } cases[] = {
        {"before the save began", false, 3},
        {"while the save ran", true, 2},
    };
    OutputDialogs::Register(OutputDialogs::SaveToDisk, &SaveDialog::Run);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Open(2);
        const QString out = sandbox.folders.filePath(QStringLiteral("out-%1").arg(c.arrivesWhileSaving));
        QDir().mkpath(out);
        sandbox.dialogs.folder = out;
        SummaryAnswerer summaries;
        AnswerSaveDialog([this, &c](SaveDialog& save) {
            save.findChild<SelectingFiles*>("selectingFiles")->SetProcessSelection(false);
            save.findChild<QComboBox*>("presetCombo")->setCurrentIndex(4);
            save.OnPresetChanged(4);
            save.OnBrowseClicked(false);
            if (c.arrivesWhileSaving) {
                auto* bar = save.findChild<QProgressBar*>("progressBar");
                auto arrived = std::make_shared<bool>(false);
                QObject::connect(bar, &QProgressBar::valueChanged, [this, arrived](int) {
                    if (!*arrived) {
                        *arrived = true;
                        sandbox.AddPhotos(1);
                    }
                });
            } else {
                sandbox.AddPhotos(1);
            }
            save.findChild<QPushButton*>("saveButton")->click();
        });

        Button(CameraButtons::SaveToDisk)->click();

        EXPECT_EQ(sandbox.host->GetImageCount(), 3);
        EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), c.written);
        EXPECT_EQ(dialog->HasUnsavedChanges(), c.arrivesWhileSaving);
        dialog.reset();
        sandbox.host->RemoveImages(sandbox.host->GetImageIds());
    }
    OutputDialogs::Register(OutputDialogs::SaveToDisk, nullptr);
}

} // namespace
