/*
 * Follows parameter values between the current map, the controls, the settings tree and the
 * records kept for the photos. An edit enters through a slider or a fake control's ValueChanged
 * signal; values go out again through CopyCurrentParametersToControls() or a switch of photo.
 * Tests that need a loaded setting call OpenWithLoadedSetting() first, while the others register
 * controls on a window that has not been initialised. Photos are loaded in the background, so
 * tests that switch them wait for the load to end before they look at the result.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "controls/slider/CustomSlider.h"
#include "controls/slider/IntSliderControl.h"
#include "dialog/DialogTestSupport.h"
#include "output/host/ImageRecord.h"
#include "parameters/ParameterCodes.h"
#include "support/FilterBridgeSandbox.h"

namespace {

using namespace ParameterCodes;

class ParameterFlowTest : public ::testing::Test
{
protected:
    ParameterFlowTest() { FilterDialog::firstTimerTick = false; }

    bool Modified() const { return run.Current().value(SettingModified).toBool(); }

    // Builds the window with one factory setting and loads it as a click on it does.
    QTreeWidgetItem* OpenWithLoadedSetting()
    {
        ParameterMap warm;
        warm.insert(GrainStrength, 30.0);
        run.WriteFactorySetting("Film", "Warm", warm);
        dialog.InitializeDialog();
        QTreeWidgetItem* item = FindSettingItem(dialog.factorySettingsTree, "Warm", "Film");
        // Making the item current is what loads the setting; from then on the map holds its
        // strength of 30.
        dialog.factorySettingsTree->setCurrentItem(item);
        return item;
    }

    // Must stay above the dialog, so that the sandbox outlives it.
    FilterBridgeSandbox run{1};
    TestFilterDialog dialog;
};

TEST_F(ParameterFlowTest, TheFirstEditAfterALoadMarksTheSettingModifiedTheSecondOnlyStores)
{
    QTreeWidgetItem* warm = OpenWithLoadedSetting();
    ASSERT_EQ(run.Current().value(GrainStrength), QVariant(30.0));
    ASSERT_FALSE(Modified());
    EXPECT_EQ(dialog.windowTitle(), "Caskel Ombrel | Color Film | Film | Warm");

    auto* control = new IntSliderControl(GrainStrength, "Strength", "", 0, 100);
    dialog.RegisterControl(control);
    CustomSlider* slider = control->findChild<CustomSlider*>();

    slider->setValue(40);
    EXPECT_EQ(run.Current().value(GrainStrength), QVariant(40));
    EXPECT_TRUE(Modified());
    // The values no longer match the setting, so the first edit also takes the tree's mark off it.
    EXPECT_EQ(dialog.factorySettingsTree->currentItem(), nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Caskel Ombrel | Color Film | Film | Warm (modified)");

    // The tree points at the setting again without loading it (as after an undo): a
    // further edit leaves the tree alone.
    dialog.factorySettingsTree->ScheduleSelectSetting("Film", "Warm", false, false);
    // The selection is scheduled, not immediate, so the test has to wait for it. The map must
    // still hold 40 afterwards: loading the setting would have put 30 back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.factorySettingsTree->currentItem() == warm; }));
    ASSERT_EQ(run.Current().value(GrainStrength), QVariant(40));
    slider->setValue(45);
    EXPECT_EQ(run.Current().value(GrainStrength), QVariant(45));
    // The map was already marked as modified, so this edit stores 45 and does not clear the tree a
    // second time.
    EXPECT_EQ(dialog.factorySettingsTree->currentItem(), warm);
    delete control;
}

TEST_F(ParameterFlowTest, ValuesEchoedWhileTheMapIsPushedOutAreNoEdits)
{
    QTreeWidgetItem* warm = OpenWithLoadedSetting();
    // Answers each push by emitting the same value, so 30.0 comes back while the dialog is still
    // pushing the map out.
    FakeControl echoing(GrainStrength, true);
    dialog.RegisterControl(&echoing);
    dialog.CopyCurrentParametersToControls();
    // One entry means that registering pushed nothing by itself and that the echo did not set off
    // another push.
    EXPECT_EQ(echoing.pushed, QList<QVariant>{QVariant(30.0)});
    EXPECT_FALSE(Modified());
    EXPECT_EQ(dialog.factorySettingsTree->currentItem(), warm);
    EXPECT_FALSE(dialog.windowTitle().endsWith("(modified)"));
}

TEST_F(ParameterFlowTest, TheLastControlOfACodeIsFiledWhileBothHearEveryValue)
{
    FakeControl first(GrainStrength), second(GrainStrength), other(GrainShadow);
    for (FakeControl* control : {&first, &second, &other})
        dialog.RegisterControl(control);
    // The lookup keeps one control for each code, so registering the second replaces the first
    // there, yet both go on receiving pushed values.
    EXPECT_EQ(dialog.registeredControls.value(GrainStrength), &second);
    EXPECT_EQ(dialog.registeredControls.value(GrainShadow), &other);
    run.Current().insert(GrainStrength, 12.0);
    dialog.CopyCurrentParametersToControls();
    EXPECT_EQ(first.pushed, QList<QVariant>{QVariant(12.0)});
    EXPECT_EQ(second.pushed, QList<QVariant>{QVariant(12.0)});
    // A code no control serves still travels; each control takes only its own.
    EXPECT_EQ(other.pushed.size(), 1);
}

TEST_F(ParameterFlowTest, AnEditReachesExactlyThePhotosSelectedInTheStrip)
{
    const QList<int> ids = run.AddPhotos(4);
    FakeControl control(GrainStrength);
    dialog.RegisterControl(&control);

    // Without a strip no record changes.
    control.Change(55.0);
    for (int id : ids)
        EXPECT_TRUE(run.host->GetImageParameters(id).value(GrainStrength).isNull());

    MultipleThumbnailsWidget* strip = dialog.AddStrip(ids);
    // Row 2 is left out on purpose, to show that an unselected photo keeps its record.
    for (int row : {0, 1, 3})
        strip->item(row)->setSelected(true);
    control.Change(66.0);
    for (int row : {0, 1, 3}) {
        const ParameterMap stored = run.host->GetImageParameters(ids.at(row));
        // The photo receives the whole current map, not just the value that was edited.
        EXPECT_TRUE(stored == run.Current()) << "row " << row;
    }
    EXPECT_TRUE(run.host->GetImageParameters(ids.at(2)).value(GrainStrength).isNull());
    // The three changed photos are also queued in the strip, and the untouched one is not.
    EXPECT_EQ(strip->pendingItems.size(), 3);
    EXPECT_FALSE(strip->pendingItems.contains(strip->item(2)));
}

TEST_F(ParameterFlowTest, ASwitchedPhotoBringsItsOwnParameters)
{
    const QList<int> ids = run.AddPhotos(2);
    ASSERT_TRUE(run.host->SetCurrentImage(ids.at(0), false));
    // A copy, so the 77 goes into the second photo's record and can reach the current map only
    // through the switch.
    ParameterMap own = run.Current();
    own.insert(GrainStrength, 77.0);
    run.host->SetImageParameters(ids.at(1), own);
    FakeControl control(GrainStrength);
    dialog.RegisterControl(&control);
    // Set after the copy was taken, so the new photo's record does not carry the mark and the
    // switch has to make it disappear.
    run.Current().insert(SettingModified, true);

    dialog.UpdateForNewImage(ids.at(0), ids.at(1));
    ASSERT_TRUE(WaitUntilPhotoShown(dialog));
    EXPECT_EQ(run.host->GetCurrentImageIndex(), ids.at(1));
    EXPECT_EQ(run.Current().value(GrainStrength), QVariant(77.0));
    EXPECT_FALSE(Modified());
    EXPECT_EQ(control.pushed, QList<QVariant>{QVariant(77.0)});
    // The order matters here: rendering has stopped before the new photo is fitted and shown in
    // the navigator.
    EXPECT_EQ(dialog.area->calls,
              QStringList({"WaitForRenderingToStop", "ScheduleZoomFit", "ShowNewImageInNavigator"}));
}

TEST_F(ParameterFlowTest, APhotoThatIsUnknownOrCannotBeLoadedChangesNothingButTheView)
{
    const QList<int> ids = run.AddPhotos(2);
    ASSERT_TRUE(run.host->SetCurrentImage(ids.at(0), false));
    // The second photo is broken on disk by the time the user picks it.
    QFile broken(run.host->GetImageRecord(ids.at(1)).fileName);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a photo");
    broken.close();
    ParameterMap own = run.Current();
    own.insert(GrainStrength, 77.0);
    run.host->SetImageParameters(ids.at(1), own);
    // The current map holds 11 and the broken photo's record 77, so a failed switch that still
    // took over the record would show as 77.
    run.Current().insert(GrainStrength, 11.0);

    // 99 stands for an id without a photo; the other one has a record, but its file can no longer
    // be read.
    for (int wanted : {99, ids.at(1)}) {
        SCOPED_TRACE(wanted);
        dialog.area->calls.clear();
        dialog.UpdateForNewImage(ids.at(0), wanted);
        ASSERT_TRUE(WaitUntilPhotoShown(dialog));
        EXPECT_EQ(run.host->GetCurrentImageIndex(), ids.at(0));
        EXPECT_EQ(run.Current().value(GrainStrength), QVariant(11.0));
        EXPECT_TRUE(dialog.area->calls.contains("ScheduleZoomFit"));
    }
    ASSERT_TRUE(run.dialogs.WaitForWarnings(1));
    // Two switches failed, yet a single warning is expected in all.
    EXPECT_EQ(run.dialogs.warnings.size(), 1);
}

} // namespace
