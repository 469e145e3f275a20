/*
 * Drives a save dialog through its named child controls and checks what it shows and what it keeps
 * in QSettings. A test lists photos with AddPhotos where it needs them, makes a dialog with Open
 * or OpenForAll, changes controls and then compares: ShownBy takes the state of the controls,
 * ExpectShown holds it against the expected one, and Stored reads back what was written. The
 * settings outlive a dialog object, so the tests of what is remembered save with one dialog and
 * look at the next. The file choosers are stood in for by the sandbox, which the tests load with
 * answers beforehand.
 */
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>

#include "dialog/selection/SelectingFiles.h"
#include "product/save/SaveDialogFixture.h"
#include "product/save/SaveSummaryWindow.h"

namespace {

// Every value comes back as text, so the callers compare with "false" or "3" whatever type was
// stored; a key that is absent gives an empty string.
QString Stored(const char* key)
{
    return QSettings().value(QStringLiteral("FilterDialog/ColorFilm/") + key).toString();
}

// What the controls show, for comparing whole states.
struct Shown
{
    bool sameFolder;
    QString suffix;
    // The index of the entry in the size list, not a number of pixels.
    int size;
    // Read from one radio button; ShownBy checks that the other four controls agree with it.
    bool choicesEnabled;
    // Kept apart from choicesEnabled because the two can differ: after Picasa and then Custom the
    // choices are free, yet the folder field stays disabled while the same folder is chosen.
    bool folderFieldEnabled;
};

Shown ShownBy(const TestSaveDialog& dialog)
{
    const bool enabled = dialog.Control<QRadioButton>("sameFolderRadio")->isEnabled();
    // EXPECT_ rather than ASSERT_, since the fatal form can only be used in functions that return
    // void.
    for (const char* control : {"otherFolderRadio", "otherFolderButton", "suffixEdit", "sizeCombo"})
        EXPECT_EQ(dialog.Control<QWidget>(control)->isEnabled(), enabled) << control << " follows the others";
    return {dialog.Control<QRadioButton>("sameFolderRadio")->isChecked(),
            dialog.Control<QLineEdit>("suffixEdit")->text(), dialog.Control<QComboBox>("sizeCombo")->currentIndex(),
            enabled, dialog.Control<QLineEdit>("folderEdit")->isEnabled()};
}

// Compares field by field, so a failure tells which control is wrong; the name tells which case of
// a table it was.
void ExpectShown(const Shown& actual, const Shown& expected, const char* name)
{
    EXPECT_EQ(actual.sameFolder, expected.sameFolder) << name;
    EXPECT_EQ(actual.suffix, expected.suffix) << name;
    EXPECT_EQ(actual.size, expected.size) << name;
    EXPECT_EQ(actual.choicesEnabled, expected.choicesEnabled) << name;
    EXPECT_EQ(actual.folderFieldEnabled, expected.folderFieldEnabled) << name;
}

// On the smallest screen the program is made for (800 x 630, less a title bar) the dialog
// and its summary show whole, with a long suffix typed and a long list of long names, the
// names wrapping instead of running past the edge.
TEST_F(SaveDialogTest, TheDialogAndItsSummaryFitTheSmallestScreen)
{
    const QSize smallestScreen(800, 600);
    AddPhotos({"a.jpg"});
    auto dialog = OpenForAll(Custom);
    // The 200 letters have no space among them, so wrapping at words alone could not keep them
    // inside the label.
    dialog->Control<QLineEdit>("suffixEdit")->setText("-" + QString(200, 's'));
    // Resizes the dialog to what its layout wants for the new text; the width and height are
    // measured only after that.
    dialog->adjustSize();
    EXPECT_LE(dialog->width(), smallestScreen.width());
    EXPECT_LE(dialog->height(), smallestScreen.height());
    auto* example = dialog->Control<QLabel>("exampleLabel");
    EXPECT_LE(example->minimumSizeHint().width(), example->width()) << "the suffix runs past the label's edge";

    QString lines;
    // The longest file name here has 236 letters, two digits and ".jpg", 242 characters in all,
    // again without a space.
    for (int i = 0; i < 40; ++i)
        lines += QString("Unable to load '/home/someone/Pictures/%1%2.jpg': The file is empty.\n")
                     .arg(QString(236, 'n'))
                     .arg(i);
    SaveSummaryWindow summary(dialog.get(), lines);
    summary.adjustSize();
    EXPECT_LE(summary.width(), smallestScreen.width());
    EXPECT_LE(summary.height(), smallestScreen.height());
}

TEST_F(SaveDialogTest, TheFirstOpeningOffersCustomIntoTheDesktopFolder)
{
    const QList<int> ids = AddPhotos({"a.jpg", "b.jpg", "c.jpg"});
    // Opens with the second of three photos selected, which gives the "1 selected out of 3"
    // checked below.
    auto dialog = Open({ids[1]});

    EXPECT_EQ(dialog->windowTitle(), "Ombrel: Save To Disk");
    auto* choice = dialog->Control<SelectingFiles>("selectingFiles");
    EXPECT_TRUE(choice->selectedRadio->isChecked());
    EXPECT_EQ(choice->selectedRadio->text(), "1 selected out of 3 pictures");
    EXPECT_EQ(dialog->Control<QComboBox>("presetCombo")->currentText(), "Custom");
    EXPECT_TRUE(dialog->Control<QRadioButton>("otherFolderRadio")->isChecked());
    EXPECT_EQ(dialog->Control<QLineEdit>("folderEdit")->text(), "Desktop");
    EXPECT_EQ(dialog->Control<QLabel>("exampleLabel")->text(), "Example: Photo-Ombrel.jpg");
    ExpectShown(ShownBy(*dialog), {false, "-Ombrel", 0, true, true}, "first opening");
    // isHidden tells of the widget's own state, whereas isVisible would also be false if only the
    // window around it were not shown.
    EXPECT_TRUE(dialog->Control<QLabel>("progressLabel")->isHidden());
    EXPECT_TRUE(dialog->Control<QProgressBar>("progressBar")->isHidden());
    EXPECT_TRUE(dialog->Control<QPushButton>("saveButton")->isDefault());
}

TEST_F(SaveDialogTest, EachPresetSetsFolderSuffixAndSize)
{
    const struct {
        const char* name;
        int preset;
        Shown expected;
    } cases[] = {
        // The catalog presets fix all three and lock them.
        {"Photoshop Elements", PhotoshopElements, {true, "", 0, false, false}},
        {"iPhoto", IPhoto, {true, "", 0, false, false}},
        {"Picasa", Picasa, {true, "-Ombrel", 0, false, false}},
        {"ACDSee Photo Manager", AcdSee, {true, "-Ombrel", 0, false, false}},
        // "Custom" keeps the folder choice and size the user made, not the suffix.
        {"Custom", Custom, {false, "-Ombrel", 2, true, true}},
    };
    for (const auto& c : cases) {
        auto dialog = Open();
        // Both values differ from what any preset sets, so the comparison shows which of them a
        // preset replaced and which it left: Custom puts "-Ombrel" in place of "_x" but keeps size
        // 2.
        dialog->Control<QLineEdit>("suffixEdit")->setText("_x");
        dialog->Control<QComboBox>("sizeCombo")->setCurrentIndex(2);

        dialog->ChoosePreset(c.preset);

        EXPECT_EQ(dialog->Control<QComboBox>("presetCombo")->currentData().toString(), c.name);
        ExpectShown(ShownBy(*dialog), c.expected, c.name);
        // The example follows the suffix: Picasa gives "Photo-Ombrel.jpg", iPhoto with its empty
        // suffix "Photo.jpg".
        EXPECT_EQ(dialog->Control<QLabel>("exampleLabel")->text(), "Example: Photo" + c.expected.suffix + ".jpg")
            << c.name;
    }

    // Back to "Custom" after a catalog preset: free again, the same-folder choice kept.
    auto dialog = Open();
    dialog->ChoosePreset(Picasa);
    dialog->ChoosePreset(Custom);
    // Picasa had checked the same folder and set size 0. Custom unlocks both without changing
    // them, so the folder field remains disabled.
    ExpectShown(ShownBy(*dialog), {true, "-Ombrel", 0, true, false}, "Picasa, then Custom");
}

// The suffix typed for "Custom" is what the next opening shows; a catalog preset's fixed
// suffix saved with later does not replace it.
TEST_F(SaveDialogTest, SavingStoresTheChoicesAndReopeningBringsThemBack)
{
    const QList<int> ids = AddPhotos({"a.jpg"});
    {
        // This dialog is gone at the end of the block, so what is checked afterwards can only come
        // from the settings.
        auto dialog = Open(ids);
        ChooseOutFolder(*dialog);
        dialog->Control<SelectingFiles>("selectingFiles")->allRadio->setChecked(true);
        dialog->Control<QLineEdit>("suffixEdit")->setText("_x");
        dialog->Control<QComboBox>("sizeCombo")->setCurrentIndex(3);
        dialog->SaveSettings();
    }
    EXPECT_EQ(Stored("Process Selection"), "false");
    EXPECT_EQ(Stored("Save To Original Folder"), "false");
    // The folder is stored with a slash at its end, while the reopened dialog shows it without one
    // and with the platform's separators.
    EXPECT_EQ(Stored("Save Folder"), sandbox.folders.filePath("out") + '/');
    EXPECT_EQ(Stored("Save File Suffix"), "_x");
    EXPECT_EQ(Stored("Save Size Index"), "3");
    // The index of "Custom" in the preset list, which the dialog had opened with.
    EXPECT_EQ(Stored("Preset"), "4");

    auto reopened = Open(ids);
    EXPECT_TRUE(reopened->Control<SelectingFiles>("selectingFiles")->allRadio->isChecked());
    EXPECT_EQ(reopened->Control<QLineEdit>("folderEdit")->text(),
              QDir::toNativeSeparators(sandbox.folders.filePath("out")));
    ExpectShown(ShownBy(*reopened), {false, "_x", 3, true, true}, "reopened");
    EXPECT_EQ(reopened->Control<QLabel>("exampleLabel")->text(), "Example: Photo_x.jpg");

    // Picasa's own suffix is "-Ombrel". Had this save written it over the stored one, the last
    // check would find it instead of "_x".
    reopened->ChoosePreset(Picasa);
    reopened->SaveSettings();
    reopened.reset();
    auto again = Open(ids);
    again->ChoosePreset(Custom);
    EXPECT_EQ(again->Control<QLineEdit>("suffixEdit")->text(), "_x");
}

// A preset that replaces the originals is never found chosen when the dialog opens, where a
// habitual Enter would take it: the dialog offers the last preset that keeps them, as it
// was left, or "Custom".
TEST_F(SaveDialogTest, APresetThatReplacesTheOriginalsIsNeverFoundChosen)
{
    const QList<int> ids = AddPhotos({"a.jpg"});
    const struct {
        const char* name;
        QList<int> savedWith; // in order; "Custom" into the out folder at the smallest size
        int storedBefore;     // a preset index stored before, -1 for none
        int opensWith;
        Shown shown;
    } cases[] = {
        {"Photoshop Elements after Custom", {Custom, PhotoshopElements}, -1, Custom, {false, "-Ombrel", 3, true, true}},
        {"iPhoto after Picasa", {Picasa, IPhoto}, -1, Picasa, {true, "-Ombrel", 0, false, false}},
        {"Photoshop Elements alone", {PhotoshopElements}, -1, Custom, {false, "-Ombrel", 0, true, true}},
        {"iPhoto stored before", {}, IPhoto, Custom, {false, "-Ombrel", 0, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts as a first opening would. Otherwise the size 3 saved by the first case
        // would turn up in the later ones, which expect 0.
        QSettings().remove("FilterDialog");
        if (c.storedBefore >= 0)
            sandbox.settings.Set("FilterDialog/ColorFilm/Preset", c.storedBefore);
        for (int preset : c.savedWith) {
            auto dialog = Open(ids);
            // Custom needs no choosing here, since it is the first preset saved and the dialog
            // opens with it. Size 3 is set so that the first case can tell Custom "as it was left"
            // from a fresh one: Photoshop Elements is saved after it with size 0, and reopening
            // must still show 3.
            if (preset == Custom) {
                ChooseOutFolder(*dialog);
                dialog->Control<QComboBox>("sizeCombo")->setCurrentIndex(3);
            } else {
                dialog->ChoosePreset(preset);
            }
            dialog->SaveSettings();
        }

        auto reopened = Open(ids);
        EXPECT_EQ(reopened->Control<QComboBox>("presetCombo")->currentIndex(), c.opensWith);
        ExpectShown(ShownBy(*reopened), c.shown, c.name);
    }
}

TEST_F(SaveDialogTest, AStoredPresetOutsideTheListLocksTheChoicesAndChangesNothing)
{
    // The last preset, "Custom", has index 4, so 7 names no entry and the list shows none chosen.
    sandbox.settings.Set("FilterDialog/ColorFilm/Preset", 7);
    sandbox.settings.Set("FilterDialog/ColorFilm/Save File Suffix", "_kept");
    sandbox.settings.Set("FilterDialog/ColorFilm/Save Size Index", 1);

    auto dialog = Open();

    EXPECT_EQ(dialog->Control<QComboBox>("presetCombo")->currentIndex(), -1);
    // Unlike under a catalog preset, the folder field stays enabled while the other choices are
    // locked, and the stored suffix and size are shown unaltered.
    ExpectShown(ShownBy(*dialog), {false, "_kept", 1, false, true}, "no preset");
    // The preset list itself must stay usable: picking an entry there is how the user gets the
    // choices back.
    EXPECT_TRUE(dialog->Control<QComboBox>("presetCombo")->isEnabled());
    EXPECT_TRUE(dialog->Control<SelectingFiles>("selectingFiles")->isEnabled());
}

TEST_F(SaveDialogTest, TheFolderChooserChecksTheOtherFolderEvenWhenCancelled)
{
    // Starts from the same folder, so that the switch to the other one can be seen.
    sandbox.settings.Set("FilterDialog/ColorFilm/Save To Original Folder", true);
    auto dialog = Open();
    ASSERT_TRUE(dialog->Control<QRadioButton>("sameFolderRadio")->isChecked());
    const QString shownBefore = dialog->Control<QLineEdit>("folderEdit")->text();

    sandbox.dialogs.folder.clear(); // cancelled
    dialog->OnBrowseClicked(false);
    EXPECT_TRUE(dialog->Control<QRadioButton>("otherFolderRadio")->isChecked());
    EXPECT_TRUE(dialog->Control<QLineEdit>("folderEdit")->isEnabled());
    EXPECT_EQ(dialog->Control<QLineEdit>("folderEdit")->text(), shownBefore);

    sandbox.dialogs.folder = "/srv/photos/out";
    dialog->OnBrowseClicked(false);
    EXPECT_EQ(dialog->Control<QLineEdit>("folderEdit")->text(), "/srv/photos/out");
    // Counts the cancelled chooser as well, which shows that both clicks really opened one.
    EXPECT_EQ(sandbox.dialogs.fileDialogs, 2);
}

TEST_F(SaveDialogTest, CancelWhileIdleClosesWithoutStoringAnything)
{
    AddPhotos({"a.jpg"});
    auto dialog = Open();
    dialog->Control<QLineEdit>("suffixEdit")->setText("_x");
    // Must listen before the click, as the signal is sent while the click is being handled.
    QSignalSpy finished(dialog.get(), &QDialog::finished);

    dialog->Control<QPushButton>("cancelButton")->click();

    // Fatal on failure, because the next line takes the first entry of the list and may not do so
    // when it is empty.
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.first().first().toInt(), QDialog::Rejected);
    for (const char* key : {"Process Selection", "Save To Original Folder", "Save Folder", "Save File Suffix",
                            "Save Size Index", "Preset"})
        EXPECT_FALSE(QSettings().contains(QStringLiteral("FilterDialog/ColorFilm/") + key)) << key;
}

} // namespace
