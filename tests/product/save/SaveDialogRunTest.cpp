#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

#include "dialog/selection/SelectingFiles.h"
#include "imaging/io/ImageIO.h"
#include "imaging/model/BVImageBuffer.h"
#include "output/batch/TerminationRequest.h"
#include "platform/DisplayPath.h"
#include "product/save/SaveDialogFixture.h"
#include "support/RunAgainInUserNamespace.h"
#include "support/TestXmpFiles.h"
#include "support/ThreadTmpfsMount.h"

namespace {

// How a save ended: the dialog closed as done, closed as cancelled, or stayed open.
enum Ending
{
    StaysOpen = -1,
    Rejected = QDialog::Rejected,
    Accepted = QDialog::Accepted
};

// Presses Save and tells how the dialog ended.
Ending Save(TestSaveDialog& dialog)
{
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.Control<QPushButton>("saveButton")->click();
    return finished.isEmpty() ? StaysOpen : Ending(finished.first().first().toInt());
}

QSize PictureSize(const QString& path)
{
    ImageIO file;
    file.Load(path);
    return QSize(file.pixels->bounds.Width(), file.pixels->bounds.Height());
}

void ChooseAll(TestSaveDialog& dialog, bool all = true)
{
    dialog.Control<SelectingFiles>("selectingFiles")->SetProcessSelection(!all);
}

// What a question listing a file shows of it.
QString Listed(const QString& path)
{
    return DisplayPath(path);
}

// Idle again, the dialog is as the preset left it: a catalog preset's fields stay locked,
// so that they never show a choice its name does not make.
void ExpectIdleAgain(const TestSaveDialog& dialog)
{
    EXPECT_TRUE(dialog.Control<QProgressBar>("progressBar")->isHidden());
    for (const char* control : {"saveButton", "presetCombo", "selectingFiles"})
        EXPECT_TRUE(dialog.Control<QWidget>(control)->isEnabled()) << control;
    const bool custom = dialog.Control<QComboBox>("presetCombo")->currentIndex() == SaveScene::Custom;
    for (const char* control : {"sameFolderRadio", "otherFolderRadio", "sizeCombo", "suffixEdit", "otherFolderButton"})
        EXPECT_EQ(dialog.Control<QWidget>(control)->isEnabled(), custom) << control;
}

TEST(SaveDialogRunTest, EachPresetWritesWhereItsCatalogLooks)
{
    const struct {
        const char* name;
        int preset;
        QStringList outputs; // relative to the scene's folder
        bool replacesOriginals;
    } cases[] = {
        {"Photoshop Elements", SaveScene::PhotoshopElements, {"photos/a.jpg", "photos/b.c.jpg"}, true},
        {"iPhoto", SaveScene::IPhoto, {"photos/a.jpg", "photos/b.c.jpg"}, true},
        {"Picasa", SaveScene::Picasa, {"photos/a-Ombrel.jpg", "photos/b.c-Ombrel.jpg"}, false},
        {"ACDSee Photo Manager", SaveScene::AcdSee, {"photos/a-Ombrel.jpg", "photos/b.c-Ombrel.jpg"}, false},
        {"Custom", SaveScene::Custom, {"out/a-Ombrel.jpg", "out/b.c-Ombrel.jpg"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScene scene;
        scene.AddPhotos({"a.jpg", "b.c.jpg"});
        const auto originals = scene.PhotoChecksums();
        auto dialog = scene.OpenForAll(c.preset);
        scene.sandbox.dialogs.answers = {QMessageBox::Yes};

        EXPECT_EQ(Save(*dialog), Accepted);
        EXPECT_EQ(dialog->Control<QProgressBar>("progressBar")->value(), 100 * c.outputs.size());

        // Replacing the originals is what two catalogs want, but never unasked.
        EXPECT_EQ(scene.sandbox.dialogs.warningQuestions, c.replacesOriginals ? 1 : 0);
        for (const QString& output : c.outputs)
            EXPECT_EQ(PictureSize(scene.sandbox.folders.filePath(output)), QSize(32, 16)) << output.toStdString();
        const auto now = scene.PhotoChecksums();
        for (const QString& name : originals.keys())
            EXPECT_EQ(now.value(name) != originals.value(name), c.replacesOriginals) << name.toStdString();
    }
}

TEST(SaveDialogRunTest, EveryPresetAsksBeforeAnExistingFileIsReplaced)
{
    const struct {
        int preset;
        const char* existing; // the output that is there before the save
        bool original;
    } presets[] = {
        {SaveScene::PhotoshopElements, "photos/a.jpg", true},
        {SaveScene::IPhoto, "photos/a.jpg", true},
        {SaveScene::Picasa, "photos/a-Ombrel.jpg", false},
        {SaveScene::AcdSee, "photos/a-Ombrel.jpg", false},
        {SaveScene::Custom, "out/a-Ombrel.jpg", false},
    };
    const struct {
        const char* name;
        QMessageBox::StandardButton answer;
        bool replaced;
    } answers[] = {
        {"yes", QMessageBox::Yes, true},
        {"no", QMessageBox::No, false},
        {"escape", QMessageBox::Escape, false},
    };
    for (const auto& p : presets)
        for (const auto& a : answers) {
            SCOPED_TRACE(testing::Message() << "preset " << p.preset << ", answered " << a.name);
            SaveScene scene;
            scene.AddPhotos({"a.jpg"});
            const QString existing = scene.sandbox.folders.filePath(p.existing);
            if (!p.original)
                scene.sandbox.folders.writeFile(p.existing, "the user's own file");
            const QByteArray before = SaveScene::Checksum(existing);
            auto dialog = scene.OpenForAll(p.preset);
            scene.sandbox.dialogs.answers = {a.answer};

            EXPECT_EQ(Save(*dialog), a.replaced ? Accepted : StaysOpen);

            ASSERT_EQ(scene.sandbox.dialogs.questions.size(), 1);
            EXPECT_EQ(scene.sandbox.dialogs.warningQuestions, 1);
            EXPECT_EQ(scene.sandbox.dialogs.titles.value(0), "File Overwrite Warning");
            const QString entry = p.original ? Listed(existing) + " (original photo)" : Listed(existing);
            // The two presets that replace the originals say so plainly, by name.
            const QString replaced = p.original ? "The preset \"" + dialog->Control<QComboBox>("presetCombo")->currentText()
                                                      + "\" saves each photo in place of its original: the original "
                                                        "files are replaced by the saved ones and cannot be had back.\n\n"
                                                : QString();
            EXPECT_EQ(scene.sandbox.dialogs.questions.first(),
                      replaced + "These existing files will be overwritten:\n\n" + entry + "\n\nDo you want to continue?");
            EXPECT_EQ(SaveScene::Checksum(existing) != before, a.replaced);
            if (!a.replaced) {
                EXPECT_EQ(scene.OutNames().size(), p.preset == SaveScene::Custom ? 1 : 0) << "nothing written";
                EXPECT_EQ(dialog->Control<QComboBox>("presetCombo")->currentIndex(), p.preset);
                EXPECT_EQ(dialog->Control<QLineEdit>("suffixEdit")->text(), p.original ? "" : "-Ombrel");
                ExpectIdleAgain(*dialog);
            }
        }
}

TEST(SaveDialogRunTest, TheChoiceDecidesWhichPhotosAreSaved)
{
    const struct {
        const char* name;
        bool all;
        QList<int> selectedRows;
        QStringList written;
        Ending ending;
    } cases[] = {
        {"the selected photo", false, {1}, {"b-Ombrel.jpg"}, Accepted},
        {"all photos", true, {1}, {"a-Ombrel.jpg", "b-Ombrel.jpg", "c-Ombrel.jpg"}, Accepted},
        // Nothing to save is no success: the dialog stays for another choice.
        {"the selection, being empty", false, {}, {}, StaysOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScene scene;
        SummaryAnswerer summaries;
        const QList<int> ids = scene.AddPhotos({"a.jpg", "b.jpg", "c.jpg"});
        QList<int> selected;
        for (int row : c.selectedRows)
            selected << ids.at(row);
        auto dialog = scene.Open(selected);
        ChooseAll(*dialog, c.all);
        scene.ChooseOutFolder(*dialog);

        EXPECT_EQ(Save(*dialog), c.ending);

        EXPECT_EQ(scene.OutNames(), c.written);
        EXPECT_TRUE(summaries.summaries.isEmpty());
    }
}

TEST(SaveDialogRunTest, EveryFailureIsListedAndKeepsTheDialogOpen)
{
    // Its saved name is longer than a file name may be.
    const QString tooLong = QString(245, 'd');
    const struct {
        const char* name;
        QStringList photos; // "!" marks a file that holds no photo
        std::function<void(SaveScene&)> prepare;
        QStringList written;
        // The files the summary's lines name, in order: a photo that could not be loaded, or
        // the output (an "-Ombrel" name) that could not be written, never its photo.
        QStringList failed;
    } cases[] = {
        // The last photo renders and saves well: that alone must not make the save a success.
        {"a broken photo and a blocked output before good ones",
         {"broken.jpg!", tooLong + ".jpg", "a.jpg", "c.jpg"},
         [](SaveScene&) {},
         {"a-Ombrel.jpg", "c-Ombrel.jpg"},
         {"broken.jpg", tooLong + "-Ombrel.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScene scene;
        SummaryAnswerer summaries;
        scene.AddPhotos(c.photos);
        const auto originals = scene.PhotoChecksums();
        auto dialog = scene.OpenForAll(SaveScene::Custom);
        c.prepare(scene);
        scene.sandbox.dialogs.answers = {QMessageBox::Yes};

        EXPECT_EQ(Save(*dialog), StaysOpen);

        ASSERT_EQ(summaries.summaries.size(), 1) << scene.OutNames().join(' ').toStdString();
        QStringList lines = summaries.summaries.first().split('\n', Qt::SkipEmptyParts);
        // First how many were written and where, then one line for each of the others.
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.takeFirst(), QString("%1 of %2 photos were written to '%3'.")
                                         .arg(c.written.size())
                                         .arg(c.photos.size())
                                         .arg(Listed(scene.OutPath(QString()))));
        ASSERT_EQ(lines.size(), c.failed.size()) << summaries.summaries.first().toStdString();
        for (int i = 0; i < lines.size(); ++i) {
            const QString output = scene.OutPath(c.failed[i]);
            const QString photo = scene.PhotoPath(c.failed[i]);
            EXPECT_TRUE(lines[i].contains(c.failed[i].contains("-Ombrel") ? output : photo)) << lines[i].toStdString();
        }
        EXPECT_EQ(scene.OutNames(), c.written);
        int writtenFiles = 0;
        for (const QString& name : c.written)
            writtenFiles += QFileInfo(scene.OutPath(name)).isFile() ? 1 : 0;
        EXPECT_EQ(dialog->Control<QProgressBar>("progressBar")->value(), 100 * writtenFiles)
            << "the bar ends at what was written";
        EXPECT_EQ(scene.PhotoChecksums(), originals) << "no photo changes";
        ExpectIdleAgain(*dialog);
    }
}

// A folder where a photo would be saved is no file to overwrite: the question names it as
// a folder, and the photo is saved under a numbered name beside it, which the summary tells.
TEST(SaveDialogRunTest, AFolderInTheWayIsNamedAsAFolderAndItsPhotoSavedBesideIt)
{
    SaveScene scene;
    SummaryAnswerer summaries;
    scene.AddPhotos({"a.jpg", "b.jpg"});
    auto dialog = scene.OpenForAll(SaveScene::Custom);
    QDir().mkpath(scene.OutPath("a-Ombrel.jpg"));
    scene.sandbox.folders.writeFile("out/b-Ombrel.jpg", "the user's own file");
    scene.sandbox.dialogs.answers = {QMessageBox::Yes};

    EXPECT_EQ(Save(*dialog), Accepted);

    ASSERT_EQ(scene.sandbox.dialogs.questions.size(), 1);
    EXPECT_EQ(scene.sandbox.dialogs.questions.first(),
              "These existing files will be overwritten:\n\n" + Listed(scene.OutPath("b-Ombrel.jpg"))
                  + "\n\nThese folders have the names of photos to save, which are saved under numbered names beside "
                    "them instead:\n\n"
                  + Listed(scene.OutPath("a-Ombrel.jpg")) + "\n\nDo you want to continue?");
    EXPECT_TRUE(QFileInfo(scene.OutPath("a-Ombrel.jpg")).isDir());
    EXPECT_EQ(PictureSize(scene.OutPath("a-Ombrel (2).jpg")), QSize(32, 16));
    EXPECT_EQ(PictureSize(scene.OutPath("b-Ombrel.jpg")), QSize(32, 16));
    ASSERT_EQ(summaries.summaries.size(), 1);
    EXPECT_EQ(summaries.summaries.first(), QString("All 2 photos were written to '%1'.\n\n"
                                                   "'%2' is saved as '%3', because '%4' is a folder.\n")
                                               .arg(Listed(scene.OutPath(QString())), scene.PhotoPath("a.jpg"),
                                                    scene.OutPath("a-Ombrel (2).jpg"), scene.OutPath("a-Ombrel.jpg")));
}

// Two photos of one name from two folders, saved into one folder twice: the second save
// takes the names the first took, numbered ones too, and replaces those files after a
// question that lists every one of them, instead of adding new ones beside them. The number
// follows the batch, not what the folder holds; the summary says why it was used.
TEST(SaveDialogRunTest, SavingTheSameBatchAgainReplacesTheFilesOfTheSaveBefore)
{
    const struct {
        const char* name;
        bool folderInTheWay; // a folder of the first photo's own output name
        QStringList outputs; // x's, then y's
    } cases[] = {
        {"two photos of one name", false, {"IMG_0001-Ombrel.jpg", "IMG_0001-Ombrel (2).jpg"}},
        {"and a folder in the way", true, {"IMG_0001-Ombrel (2).jpg", "IMG_0001-Ombrel (3).jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScene scene;
        SummaryAnswerer summaries;
        QDir(scene.PhotoPath(QString())).mkpath("x");
        QDir(scene.PhotoPath(QString())).mkpath("y");
        scene.AddPhotos({"x/IMG_0001.jpg", "y/IMG_0001.jpg"});
        const QString own = scene.OutPath("IMG_0001-Ombrel.jpg");
        if (c.folderInTheWay)
            QDir().mkpath(own);
        const QString x = scene.PhotoPath("x/IMG_0001.jpg"), y = scene.PhotoPath("y/IMG_0001.jpg");
        const QString first = scene.OutPath(c.outputs[0]), second = scene.OutPath(c.outputs[1]);
        const QString whyX = c.folderInTheWay ? QString("'%1' is a folder").arg(own) : QString();
        // One reason each: why the name just before its own is taken.
        const QString whyY = QString("'%1' is the name this save gives the copy of '%2'").arg(first, x);
        QString summary = QString("All 2 photos were written to '%1'.\n\n").arg(Listed(scene.OutPath(QString())));
        if (c.folderInTheWay)
            summary += QString("'%1' is saved as '%2', because %3.\n").arg(x, first, whyX);
        summary += QString("'%1' is saved as '%2', because %3.\n").arg(y, second, whyY);
        const QString folders = c.folderInTheWay ? "\n\nThese folders have the names of photos to save, which are saved "
                                                   "under numbered names beside them instead:\n\n"
                                                       + Listed(own)
                                                 : QString();
        QStringList expectedNames = c.outputs;
        if (c.folderInTheWay)
            expectedNames << "IMG_0001-Ombrel.jpg";
        expectedNames.sort();

        for (const char* save : {"first save", "second save"}) {
            SCOPED_TRACE(save);
            scene.sandbox.dialogs.questions.clear();
            scene.sandbox.dialogs.answers = {QMessageBox::Yes};
            auto dialog = scene.OpenForAll(SaveScene::Custom);
            const bool again = QString(save) == "second save";
            EXPECT_EQ(Save(*dialog), Accepted);

            EXPECT_EQ(scene.OutNames(), expectedNames);
            EXPECT_EQ(scene.sandbox.dialogs.questions,
                      again ? QStringList("These existing files will be overwritten:\n\n" + Listed(first) + "\n"
                                          + Listed(second) + folders + "\n\nDo you want to continue?")
                            : QStringList());
            ASSERT_FALSE(summaries.summaries.isEmpty());
            EXPECT_EQ(summaries.summaries.takeFirst(), summary);
            EXPECT_EQ(PictureSize(first), QSize(32, 16));
            EXPECT_EQ(PictureSize(second), QSize(32, 16));
        }
    }
}

// A numbered name may hold a file that is none of the save's: it is replaced only after
// the question has named it.
TEST(SaveDialogRunTest, AFileAtANumberedNameIsReplacedOnlyAfterTheQuestionNamedIt)
{
    for (const QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        SCOPED_TRACE(answer == QMessageBox::Yes ? "yes" : "no");
        SaveScene scene;
        SummaryAnswerer summaries;
        QDir(scene.PhotoPath(QString())).mkpath("x");
        QDir(scene.PhotoPath(QString())).mkpath("y");
        scene.AddPhotos({"x/IMG_0001.jpg", "y/IMG_0001.jpg"});
        const QString users = scene.sandbox.folders.writeFile("out/IMG_0001-Ombrel (2).jpg", "the user's own file");
        const QByteArray before = SaveScene::Checksum(users);
        auto dialog = scene.OpenForAll(SaveScene::Custom);
        scene.sandbox.dialogs.answers = {answer};

        Save(*dialog);

        EXPECT_EQ(scene.sandbox.dialogs.questions,
                  QStringList("These existing files will be overwritten:\n\n" + Listed(users)
                              + "\n\nDo you want to continue?"));
        EXPECT_EQ(SaveScene::Checksum(users) != before, answer == QMessageBox::Yes);
        EXPECT_EQ(scene.OutNames().size(), answer == QMessageBox::Yes ? 2 : 1);
    }
}

// A photo whose file is gone since it was added (moved, renamed, deleted) is named before
// any photo is read, in the one question that names the changed ones, never found missing
// halfway through the save.
TEST(SaveDialogRunTest, APhotoWhoseFileIsGoneIsNamedBeforeTheSave)
{
    const struct {
        const char* name;
        QStringList gone;
        QStringList changed;
        QMessageBox::StandardButton answer;
        QStringList written;
        Ending ending;
    } cases[] = {
        {"one gone, the others saved", {"b.jpg"}, {}, QMessageBox::Yes, {"a-Ombrel.jpg", "c-Ombrel.jpg"}, StaysOpen},
        {"one gone, the user declines", {"b.jpg"}, {}, QMessageBox::No, {}, StaysOpen},
        {"one gone and one changed, asked together", {"b.jpg"}, {"c.jpg"}, QMessageBox::Yes,
         {"a-Ombrel.jpg", "c-Ombrel.jpg"}, StaysOpen},
        {"every one gone", {"a.jpg", "b.jpg", "c.jpg"}, {}, QMessageBox::Yes, {}, StaysOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScene scene;
        SummaryAnswerer summaries;
        scene.AddPhotos({"a.jpg", "b.jpg", "c.jpg"});
        for (const QString& name : c.gone)
            ASSERT_TRUE(QFile::remove(scene.PhotoPath(name)));
        TestJpegOptions storm;
        storm.width = 48;
        for (const QString& name : c.changed)
            WriteTestJpeg(scene.PhotoPath(name), storm);
        auto dialog = scene.OpenForAll(SaveScene::Custom);
        scene.sandbox.dialogs.answers = {c.answer};

        EXPECT_EQ(Save(*dialog), c.ending);

        const RecordingDialogService& asked = scene.sandbox.dialogs;
        const bool everyOne = c.gone.size() == 3;
        ASSERT_EQ(asked.questions.size(), everyOne ? 0 : 1);
        ASSERT_EQ(asked.warnings.size(), everyOne ? 1 : 0);
        const QString told = everyOne ? asked.warnings.first() : asked.questions.first();
        EXPECT_EQ(asked.titles.value(0), "Photos Changed on Disk");
        EXPECT_TRUE(told.contains("are gone since they were added (moved, renamed or deleted), so they cannot be "
                                  "saved:\n\n"))
            << told.toStdString();
        for (const QString& name : c.gone)
            EXPECT_TRUE(told.contains(Listed(scene.PhotoPath(name)) + "\n") || told.endsWith(Listed(scene.PhotoPath(name))))
                << told.toStdString();
        for (const QString& name : c.changed)
            EXPECT_TRUE(told.contains(Listed(scene.PhotoPath(name)))) << told.toStdString();
        EXPECT_EQ(scene.OutNames(), c.written);
        for (const QString& summary : summaries.summaries) {
            EXPECT_FALSE(summary.contains("Unable to load")) << summary.toStdString();
            EXPECT_TRUE(summary.contains(QString("'%1' was left out: its file is gone since it was added")
                                             .arg(scene.PhotoPath("b.jpg"))))
                << summary.toStdString();
        }
        EXPECT_EQ(summaries.summaries.size(), c.written.isEmpty() ? 0 : 1);
    }
}

// Ten photos with names about as long as a name can be: every question the save asks about
// them lists them, and still fits the smallest screen with its buttons on it.
TEST(SaveDialogRunTest, AQuestionListingTenLongNamesFitsTheSmallestScreen)
{
    enum Trouble
    {
        OutputNameTooLong,
        Gone,
        OutputsExist
    };
    const struct {
        const char* name;
        Trouble trouble;
        QString title;
    } cases[] = {
        {"names the folder cannot take", OutputNameTooLong, "Photos That Cannot Be Saved"},
        {"photos gone from disk", Gone, "Photos Changed on Disk"},
        {"files to be replaced", OutputsExist, "File Overwrite Warning"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScene scene;
        SummaryAnswerer summaries;
        QStringList names;
        // 240 bytes, whose outputs the folder cannot take, or 238, whose outputs it can.
        const int longest = c.trouble == OutputNameTooLong ? 234 : 232;
        for (int i = 0; i < 10; ++i)
            names << QString::number(10 + i) + QString(longest, 'n') + ".jpg";
        scene.AddPhotos(names + QStringList{"short.jpg"});
        for (const QString& name : names) {
            if (c.trouble == Gone) {
                ASSERT_TRUE(QFile::remove(scene.PhotoPath(name)));
            }
            if (c.trouble == OutputsExist)
                scene.sandbox.folders.writeFile("out/" + QString(name).replace(".jpg", "-Ombrel.jpg"), "a file");
        }
        auto dialog = scene.OpenForAll(SaveScene::Custom);
        scene.sandbox.dialogs.answers = {QMessageBox::No};
        scene.sandbox.dialogs.showRealBoxes = true;

        EXPECT_EQ(Save(*dialog), StaysOpen);

        const RecordingDialogService& asked = scene.sandbox.dialogs;
        ASSERT_EQ(asked.realBoxes.size(), 1);
        const ShownModal& box = asked.realBoxes.first();
        EXPECT_EQ(box.title, c.title);
        EXPECT_TRUE(box.FitsTheSmallestScreen())
            << box.size.width() << " × " << box.size.height() << ", buttons " << box.buttons.join(", ").toStdString()
            << ", of them on it " << box.buttonsInside.join(", ").toStdString();
        for (const QString& name : names) {
            EXPECT_TRUE(asked.questions.value(0).contains(name.chopped(4))) << "every name is listed";
        }
    }
}

// A photo whose file was replaced after it was added (the strip and the preview still show
// it as it was) is never saved from the new bytes unasked: the save names it and asks. No
// leaves it out, with a line; Yes saves it as it is now; Cancel saves nothing. The file
// itself is never touched.
TEST(SaveDialogRunTest, APhotoWhoseFileChangedSinceItWasAddedIsNamedAndAskedAbout)
{
    const struct {
        const char* name;
        bool inPlace; // written over in place, else another file renamed over it
        QMessageBox::StandardButton answer;
        QStringList written;
        Ending ending;
    } cases[] = {
        {"another file in its place, left out", false, QMessageBox::No, {"a-Ombrel.jpg"}, StaysOpen},
        {"written over in place, saved as it is now", true, QMessageBox::Yes, {"a-Ombrel.jpg", "b-Ombrel.jpg"},
         Accepted},
        {"cancelled", false, QMessageBox::Cancel, {}, StaysOpen},
        {"escaped", true, QMessageBox::Escape, {}, StaysOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScene scene;
        SummaryAnswerer summaries;
        scene.AddPhotos({"a.jpg", "b.jpg"});
        const QString b = scene.PhotoPath("b.jpg");
        TestJpegOptions storm;
        storm.width = 48;
        storm.height = 24;
        if (c.inPlace) {
            WriteTestJpeg(b, storm);
        } else {
            WriteTestJpeg(b + ".new", storm);
            ASSERT_EQ(std::rename(QFile::encodeName(b + ".new").constData(), QFile::encodeName(b).constData()), 0);
        }
        const auto photos = scene.PhotoChecksums();
        auto dialog = scene.OpenForAll(SaveScene::Custom);
        scene.sandbox.dialogs.answers = {c.answer};

        EXPECT_EQ(Save(*dialog), c.ending);

        ASSERT_EQ(scene.sandbox.dialogs.questions.size(), 1);
        EXPECT_EQ(scene.sandbox.dialogs.titles.value(0), "Photos Changed on Disk");
        EXPECT_EQ(scene.sandbox.dialogs.questions.first(),
                  "The files of these photos have changed since they were added: another program, or an earlier save "
                  "in their place, has written over them. The strip and the preview still show them as they were.\n\n"
                      + Listed(b) + "\n\nSave them from their files as they are now? No leaves them out of this save.");
        EXPECT_EQ(scene.OutNames(), c.written);
        if (c.written.contains("b-Ombrel.jpg")) {
            EXPECT_EQ(PictureSize(scene.OutPath("b-Ombrel.jpg")), QSize(48, 24));
        }
        const QString leftOut = QString("'%1' was left out: its file has changed since it was added, and the photo is "
                                        "still shown as it was then. Remove it and add it again to save it as it is now.\n")
                                    .arg(b);
        const QString counted = QString("1 of 2 photos was written to '%1'.\n\n").arg(Listed(scene.OutPath(QString())));
        EXPECT_EQ(summaries.summaries, c.answer == QMessageBox::No ? QStringList(counted + leftOut) : QStringList());
        EXPECT_EQ(scene.PhotoChecksums(), photos) << "no photo changes";
        ExpectIdleAgain(*dialog);
    }
}

// A chosen folder that cannot be written is said in words, naming it, before any photo
// is rendered in vain; the dialog stays open for another choice.
// A folder no photo can be written into is named, with why, before any photo renders:
// gone, read-only or full, for the superuser too (a read-only mount and a full small disk,
// not file permissions, which root passes over). Saved beside the photos, a read-only
// photos folder is said the same way.
TEST(SaveDialogRun, AFolderThatCannotBeWrittenIsNamedBeforeAnyPhotoRenders)
{
    enum Problem
    {
        Gone,
        ReadOnly,
        Full
    };
    const struct {
        const char* name;
        Problem problem;
        bool besidePhotos;
        const char* sentence; // "%1": the folder
    } cases[] = {
        {"a folder that is gone", Gone, false, "The folder '%1' does not exist."},
        {"a read-only folder", ReadOnly, false, "The folder '%1' is read-only."},
        {"a full disk", Full, false, "No space is left on the disk of the folder '%1'."},
        {"a read-only folder of photos, saved beside them", ReadOnly, true, "The folder '%1' is read-only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScene scene;
        SummaryAnswerer summaries;
        const QString folder = QDir::cleanPath(c.besidePhotos ? scene.PhotoPath(QString()) : scene.OutPath(QString()));
        std::unique_ptr<ThreadTmpfsMount> disk;
        if (c.problem != Gone) {
            disk = std::make_unique<ThreadTmpfsMount>(folder, 256 * 1024);
            if (!disk->Mounted()) {
                RunAgainInUserNamespace();
                return;
            }
        }
        scene.AddPhotos({"a.jpg", "b.jpg"});
        const auto originals = scene.PhotoChecksums();
        auto dialog = scene.OpenForAll(SaveScene::Custom);
        if (c.besidePhotos)
            dialog->Control<QRadioButton>("sameFolderRadio")->click();
        int renders = 0;
        dialog->rendering = [&renders](int) { ++renders; };
        if (c.problem == Gone)
            QDir(folder).removeRecursively();
        else if (c.problem == Full)
            disk->Fill();
        else
            ASSERT_TRUE(disk->MakeReadOnly());

        EXPECT_EQ(Save(*dialog), StaysOpen);

        const QString sentence = QString(c.sentence).arg(QDir::toNativeSeparators(folder));
        ASSERT_EQ(scene.sandbox.dialogs.warnings.size(), 1);
        const QString warning = scene.sandbox.dialogs.warnings.first();
        if (c.besidePhotos) {
            EXPECT_EQ(warning, QString("No photo can be saved:\n\nUnable to save '%1' as '%2': %3\nUnable to save "
                                       "'%4' as '%5': %3")
                                   .arg(scene.PhotoPath("a.jpg"), scene.PhotoPath("a-Ombrel.jpg"), sentence,
                                        scene.PhotoPath("b.jpg"), scene.PhotoPath("b-Ombrel.jpg")));
        } else {
            EXPECT_EQ(warning, sentence + " No photo can be saved there: choose another folder.");
        }
        EXPECT_EQ(renders, 0) << "said before any work";
        EXPECT_TRUE(summaries.summaries.isEmpty());
        EXPECT_TRUE(dialog->Control<QPushButton>("saveButton")->isEnabled());
        EXPECT_EQ(scene.PhotoChecksums(), originals);
        if (c.problem == ReadOnly && !c.besidePhotos) {
            EXPECT_TRUE(scene.OutNames().isEmpty());
        }
    }
}

// The suffix is a part of a file name: one that holds a separator would take the files
// into another folder (over the very photo being saved, past the overwrite question,
// which looked elsewhere). It is refused where it is typed, the field says why, and Save
// stays disabled until it is mended; nothing is written, the originals keep their bytes.
TEST(SaveDialogRunTest, ASuffixWithAPathSeparatorIsRefusedWhereItIsTypedAndWritesNothing)
{
    const struct {
        const char* name;
        bool besidePhotos;
        const char* suffix;
    } cases[] = {
        {"over the original, beside the photos", true, "/../storm"},
        {"over an earlier copy in the chosen folder", false, "-x/../storm-Ombrel"},
        {"into the folder above the chosen one", false, "/../../escaped2"},
        {"into a folder that does not exist", false, "-2024/06"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveScene scene;
        SummaryAnswerer summaries;
        scene.AddPhotos({"storm.JPEG", QString::fromUtf8("Été à la plage.jpg")});
        scene.sandbox.folders.writeFile("out/storm-Ombrel.JPEG", "an earlier copy");
        const auto originals = scene.PhotoChecksums();
        const QStringList around = QDir(scene.sandbox.folders.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        auto dialog = scene.OpenForAll(SaveScene::Custom);
        if (c.besidePhotos)
            dialog->Control<QRadioButton>("sameFolderRadio")->click();
        scene.sandbox.dialogs.answers = {QMessageBox::Yes, QMessageBox::Yes};

        dialog->Control<QLineEdit>("suffixEdit")->setText(c.suffix);

        auto* save = dialog->Control<QPushButton>("saveButton");
        EXPECT_FALSE(save->isEnabled());
        EXPECT_TRUE(dialog->Control<QLabel>("exampleLabel")->text().contains("cannot contain \"/\""))
            << dialog->Control<QLabel>("exampleLabel")->text().toStdString();
        // Neither the button nor a call past it saves.
        EXPECT_EQ(Save(*dialog), StaysOpen);
        dialog->OnSaveClicked(false);
        EXPECT_EQ(scene.PhotoChecksums(), originals) << "the originals keep their bytes";
        EXPECT_EQ(ReadFileBytes(scene.OutPath("storm-Ombrel.JPEG")), "an earlier copy");
        EXPECT_EQ(scene.OutNames(), QStringList{"storm-Ombrel.JPEG"});
        EXPECT_EQ(QDir(scene.sandbox.folders.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), around);
        EXPECT_TRUE(scene.sandbox.dialogs.questions.isEmpty());
        EXPECT_TRUE(summaries.summaries.isEmpty());

        // Mended, the suffix saves again.
        dialog->Control<QLineEdit>("suffixEdit")->setText("-storm");
        EXPECT_TRUE(save->isEnabled());
        EXPECT_EQ(dialog->Control<QLabel>("exampleLabel")->text(), "Example: Photo-storm.jpg");
    }
}

// A photo whose saved name is longer than its folder takes (counting the temporary name
// the file is first written under) is named before any photo renders, in plain words;
// the user saves the others, and it is never rendered.
TEST(SaveDialogRunTest, ANameTheFolderCannotTakeIsSaidBeforeAnyPhotoRenders)
{
    SaveScene scene;
    SummaryAnswerer summaries;
    const QString longName = QString(240, 'a');
    scene.AddPhotos({longName + ".jpg", "b.jpg"});
    auto dialog = scene.OpenForAll(SaveScene::Custom);
    QList<int> rendered;
    dialog->rendering = [&rendered](int index) {
        if (!rendered.contains(index))
            rendered << index;
    };
    scene.sandbox.dialogs.answers = {QMessageBox::Yes};

    EXPECT_EQ(Save(*dialog), StaysOpen);

    ASSERT_EQ(scene.sandbox.dialogs.questions.size(), 1);
    const QString question = scene.sandbox.dialogs.questions.first();
    EXPECT_TRUE(question.startsWith("These photos cannot be saved:\n\nUnable to save '" + scene.PhotoPath(longName + ".jpg")
                                    + "' as '" + scene.OutPath(longName + "-Ombrel.jpg") + "': The name '"))
        << question.toStdString();
    EXPECT_TRUE(question.contains("is too long for the folder")) << question.toStdString();
    EXPECT_FALSE(question.contains("Error code")) << question.toStdString();
    EXPECT_TRUE(question.endsWith("Save the other photos?")) << question.toStdString();
    EXPECT_EQ(rendered, QList<int>{1}) << "the photo that cannot be saved is never rendered";
    EXPECT_EQ(scene.OutNames(), QStringList{"b-Ombrel.jpg"});
    ASSERT_EQ(summaries.summaries.size(), 1);
    EXPECT_TRUE(summaries.summaries.first().contains("is too long for the folder"));
}

// The window closes with the cancel, so its summary tells what was written, where, and which
// photos were not.
TEST_F(SaveDialogTest, CancelDuringTheSaveKeepsTheFinishedPhotosAndLeavesNoPartOfTheRest)
{
    SummaryAnswerer summaries;
    AddPhotos({"a.jpg", "b.jpg", "c.jpg"});
    const auto originals = PhotoChecksums();
    auto dialog = OpenForAll(Custom);
    auto* cancel = dialog->Control<QPushButton>("cancelButton");
    // The first photo is written: the user cancels as the second begins. Meanwhile the
    // dialog serves events with its choices disabled.
    bool choiceEnabledInRun = false;
    dialog->beginningFile = [&](int index) {
        choiceEnabledInRun |= dialog->Control<SelectingFiles>("selectingFiles")->isEnabled();
        if (index == 1)
            cancel->click();
    };

    EXPECT_EQ(Save(*dialog), Rejected);
    EXPECT_FALSE(choiceEnabledInRun);

    EXPECT_EQ(OutNames(), QStringList{"a-Ombrel.jpg"}) << "no partial or temporary file";
    EXPECT_EQ(PictureSize(OutPath("a-Ombrel.jpg")), QSize(32, 16));
    EXPECT_EQ(PhotoChecksums(), originals);
    EXPECT_EQ(summaries.summaries,
              QStringList{"The save was cancelled. 1 of 3 photos was written to '" + Listed(OutPath(QString()))
                          + "'.\n\nNot written:\n" + Listed(PhotoPath("b.jpg")) + "\n" + Listed(PhotoPath("c.jpg"))
                          + "\n\n"});
}

// A TERM or an INT while the dialog saves stops the save at once, as its Cancel does: the
// program ends as soon as the batch has removed its unfinished file, not after the rest of
// the photos. In a child process: the request is never withdrawn.
TEST(SaveDialogRunDeathTest, ARequestToEndTheProgramStopsTheSaveAsCancelDoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SaveScene scene;
            scene.AddPhotos({"a.jpg", "b.jpg", "c.jpg"});
            auto dialog = scene.OpenForAll(SaveScene::Custom);
            dialog->beginningFile = [](int index) {
                if (index == 1)
                    TerminationRequest::Request();
            };
            dialog->Control<QPushButton>("saveButton")->click();
            const QStringList written = scene.OutNames();
            std::fprintf(stderr, "written: %s\n", qPrintable(written.join(", ")));
            std::_Exit(written == QStringList{"a-Ombrel.jpg"} ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "written: a-Ombrel.jpg\n");
}

// A photo whose metadata was partly left out, cancelled as it renders, is never written:
// the summary says nothing of its metadata, but that the save was cancelled and how far it came,
// with the lines of the photos before.
TEST_F(SaveDialogTest, TheSummaryOfACancelledSaveCountsWhatWasWrittenAndKeepsNoLineOfTheUnreached)
{
    SummaryAnswerer summaries;
    AddPhotos({"a.jpg!", "b.jpg", "c.jpg", "d.jpg"});
    const QString deep = PhotoPath("c.jpg");
    const QByteArray withDeepXmp = WithTestXmp(ReadFileBytes(deep), QByteArray(), NestedTestXmpBody(50000));
    QFile file(deep);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(withDeepXmp);
    file.close();
    auto dialog = OpenForAll(Custom);
    // Written after it was added: taken as it is now.
    sandbox.dialogs.answers = {QMessageBox::Yes};
    auto* cancel = dialog->Control<QPushButton>("cancelButton");
    bool cancelled = false;
    dialog->rendering = [&](int index) {
        if (index == 2 && !cancelled) {
            cancelled = true;
            cancel->click();
        }
    };

    EXPECT_EQ(Save(*dialog), Rejected);
    ASSERT_TRUE(cancelled) << "the third photo never rendered";
    EXPECT_EQ(OutNames(), QStringList{"b-Ombrel.jpg"});
    ASSERT_EQ(summaries.summaries.size(), 1);
    const QString summary = summaries.summaries.first();
    EXPECT_TRUE(summary.startsWith("The save was cancelled. 1 of 4 photos was written to '")) << summary.toStdString();
    EXPECT_TRUE(summary.contains("Unable to load '" + PhotoPath("a.jpg") + "'")) << summary.toStdString();
    EXPECT_FALSE(summary.contains("metadata of '" + deep)) << summary.toStdString();
}

TEST_F(SaveDialogTest, EscapeDuringTheSaveCancelsItInsteadOfHidingTheWindow)
{
    SummaryAnswerer summaries;
    AddPhotos({"a.jpg", "b.jpg"});
    auto dialog = OpenForAll(Custom);
    bool visibleWhenCancelled = false;
    dialog->beginningFile = [&dialog, &visibleWhenCancelled](int index) {
        if (index != 1)
            return;
        dialog->reject();
        visibleWhenCancelled = !dialog->Control<QProgressBar>("progressBar")->isHidden();
    };

    EXPECT_EQ(Save(*dialog), Rejected);
    EXPECT_TRUE(visibleWhenCancelled) << "the run goes on showing until it has stopped";
    EXPECT_EQ(OutNames(), QStringList{"a-Ombrel.jpg"});
    ASSERT_EQ(summaries.summaries.size(), 1);
    EXPECT_TRUE(summaries.summaries.first().startsWith("The save was cancelled. 1 of 2 photos was written"))
        << summaries.summaries.first().toStdString();
}

TEST_F(SaveDialogTest, TheProgressBarCountsAHundredPerPhoto)
{
    auto dialog = Open();
    SummaryAnswerer summaries;
    auto* bar = dialog->Control<QProgressBar>("progressBar");

    ASSERT_TRUE(dialog->BeginRendering({PhotoPath("a.jpg"), PhotoPath("b.jpg"), PhotoPath("c.jpg")}));
    EXPECT_EQ(bar->maximum(), 300);
    EXPECT_EQ(bar->value(), 0);
    dialog->BeginFile(1, PhotoPath("b.jpg"), ParameterMap());
    EXPECT_EQ(bar->value(), 100);
    const struct {
        double fraction;
        int value;
    } cases[] = {{0.5, 150}, {0.004, 100}, {0.996, 200}, {-1.0, 100}, {3.0, 200}};
    for (const auto& c : cases) {
        dialog->SetProgress(c.fraction);
        EXPECT_EQ(bar->value(), c.value) << c.fraction;
    }
    QString none;
    dialog->EndRendering(none);
    EXPECT_EQ(bar->value(), 0) << "no photo was written here: the bar ends empty, not full";
    QCoreApplication::processEvents();
    EXPECT_TRUE(summaries.summaries.isEmpty()) << "a save without failures shows no summary";
}

TEST_F(SaveDialogTest, TheSizesReduceButNeverEnlarge)
{
    TestJpegOptions options;
    options.width = 800;
    options.height = 400;
    AddPhotos({"a.jpg"}, options);
    const struct {
        int sizeIndex;
        QSize written;
    } cases[] = {
        {0, QSize(800, 400)}, // the original
        {1, QSize(800, 400)}, // 1600 would enlarge it
        {2, QSize(640, 320)},
        {3, QSize(320, 160)},
    };
    for (const auto& c : cases) {
        auto dialog = OpenForAll(Custom);
        dialog->Control<QComboBox>("sizeCombo")->setCurrentIndex(c.sizeIndex);
        sandbox.dialogs.answers = {QMessageBox::Yes};

        ASSERT_EQ(Save(*dialog), Accepted) << c.sizeIndex;

        EXPECT_EQ(PictureSize(OutPath("a-Ombrel.jpg")), c.written) << c.sizeIndex;
    }
}

} // namespace
