#include <gtest/gtest.h>

#include <QRadioButton>

#include "dialog/selection/SelectingFiles.h"
#include "support/FilterBridgeSandbox.h"

namespace {

TEST(SelectingFilesTest, TheChoicesCountTheSelectedAndAllPhotosOfTheHost)
{
    const struct {
        int photos;
        int selected;
        const char* selectedText;
        const char* allText;
    } cases[] = {
        // One photo is told in the singular.
        {1, 1, "1 selected out of 1 picture", "The 1 picture"},
        {1, 0, "0 selected out of 1 picture", "The 1 picture"},
        {2, 1, "1 selected out of 2 pictures", "All 2 pictures"},
        {7, 0, "0 selected out of 7 pictures", "All 7 pictures"},
        {7, 3, "3 selected out of 7 pictures", "All 7 pictures"},
    };
    for (const auto& c : cases) {
        FilterBridgeSandbox sandbox(2);
        sandbox.AddPhotos(c.photos);

        SelectingFiles choice(c.selected);

        EXPECT_EQ(choice.selectedRadio->text(), c.selectedText);
        EXPECT_EQ(choice.allRadio->text(), c.allText);
        // With nothing selected the choice is still offered: the owner decides what it means.
        EXPECT_TRUE(choice.selectedRadio->isEnabled());
    }
}

TEST(SelectingFilesTest, SettingTheChoiceChecksExactlyOneButton)
{
    FilterBridgeSandbox sandbox(2);
    sandbox.AddPhotos(2);
    SelectingFiles choice(1);
    EXPECT_FALSE(choice.selectedRadio->isChecked() || choice.allRadio->isChecked()) << "nothing chosen yet";

    for (bool processSelection : {true, false, true}) {
        choice.SetProcessSelection(processSelection);
        EXPECT_EQ(choice.selectedRadio->isChecked(), processSelection);
        EXPECT_EQ(choice.allRadio->isChecked(), !processSelection);
    }
}

// Photos handed to the program while an output dialog is open (a second start's, a drop's)
// join "all": the choice counts them, so that it names what a run of all photos takes.
TEST(SelectingFilesTest, PhotosThatArriveWhileTheChoiceIsShownAreCounted)
{
    FilterBridgeSandbox sandbox(2);
    sandbox.AddPhotos(2);
    SelectingFiles choice(1);

    sandbox.AddPhotos(1);

    EXPECT_EQ(choice.selectedRadio->text(), "1 selected out of 3 pictures");
    EXPECT_EQ(choice.allRadio->text(), "All 3 pictures");
}

} // namespace
