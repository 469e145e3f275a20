/*
 * Drives the undo history of a filter window through control gestures, undo and redo, and the
 * loading of settings. The control changes the current map through the dialog, and its
 * end-of-gesture signal asks for a step; the tests then read the recorded maps and the position
 * among them. Loading can also go through the factory tree, which acts after a delay, so a test
 * has to wait for the tree before it checks what a selection loaded.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <QTest>

#include "controls/slider/CustomSlider.h"
#include "controls/slider/IntSliderControl.h"
#include "dialog/DialogTestSupport.h"
#include "parameters/ParameterCodes.h"
#include "support/FilterBridgeSandbox.h"

namespace {

using namespace ParameterCodes;

class UndoTest : public ::testing::Test
{
protected:
    UndoTest()
    {
        FilterDialog::firstTimerTick = false;
        // Connects the control to the dialog; without it, the gestures below would reach neither
        // the current map nor the history.
        dialog.RegisterControl(&control);
    }

    // One user gesture: a value, then the end of the gesture.
    void Gesture(double strength)
    {
        control.Change(strength);
        emit control.AddUndoStep();
    }

    QVariant Strength() const { return run.Current().value(GrainStrength); }

    QList<QVariant> StepStrengths() const
    {
        // Listed from the oldest step to the newest, while undo.index counts back from the newest:
        // with three steps, index 2 is the first of this list.
        QList<QVariant> strengths;
        for (const ParameterMap& step : dialog.undo.steps)
            strengths.append(step.value(GrainStrength));
        return strengths;
    }

    // The factory tree acts on a scheduled selection 100 ms later: waits for that however
    // late its timer fires (a fixed wait gives up too early on a busy machine).
    void WaitForTree()
    {
        const SettingsTreeWidget* tree = dialog.factorySettingsTree;
        ASSERT_NE(tree, nullptr);
        // The wait keeps the event loop running, which the tree's timer needs. ASSERT leaves only
        // this helper: on a timeout the test is marked as failed, but its body goes on.
        ASSERT_TRUE(QTest::qWaitFor([tree] { return !tree->SelectionScheduled(); }, 20000));
    }

    FilterBridgeSandbox run{1};
    TestFilterDialog dialog;
    FakeControl control{GrainStrength};
};

TEST_F(UndoTest, ANewStepAfterUndoingReplacesTheUndoneOnesAndRedoHasNothingLeft)
{
    Gesture(1.0);
    Gesture(2.0);
    Gesture(3.0);
    dialog.Undo();
    dialog.Undo();
    EXPECT_EQ(Strength(), QVariant(1.0));
    // Steps 1, 2 and 3 are recorded and two undos lead back to the first, which is two away from
    // the newest.
    EXPECT_EQ(dialog.undo.index, 2);

    Gesture(4.0);
    // The undone 2 and 3 are dropped before 4 is added, so 4 is the newest step and redo has
    // nowhere to go.
    EXPECT_EQ(StepStrengths(), QList<QVariant>({1.0, 4.0}));
    EXPECT_EQ(dialog.undo.index, 0);
    dialog.Redo();
    EXPECT_EQ(Strength(), QVariant(4.0));
    EXPECT_EQ(dialog.undo.index, 0);
}

TEST_F(UndoTest, StepsThatChangeNothingAreNotRecorded)
{
    Gesture(1.0);
    // A second end of gesture without a change: the state equals the newest step, so nothing is
    // added.
    emit control.AddUndoStep();
    EXPECT_EQ(dialog.undo.steps.size(), 1);
    // Undo with nothing older, like redo with nothing newer, changes nothing.
    dialog.Undo();
    dialog.Redo();
    EXPECT_EQ(Strength(), QVariant(1.0));
    EXPECT_EQ(dialog.undo.index, 0);
}

TEST_F(UndoTest, ASliderDraggedBackToWhereItStartedAddsNoStep)
{
    IntSliderControl slider(GrainShadow, "Shadows", "", 0, 100);
    dialog.RegisterControl(&slider);
    // Already modified: the first edit of a setting changes its modified flag, and so
    // the state, wherever the slider ends.
    run.Current().insert(SettingModified, true);
    run.Current().insert(GrainShadow, 50);
    // Makes the state with shadow 50 the first step, against which the drag is compared.
    dialog.AddStepToUndoStack();
    auto* handle = slider.findChild<CustomSlider*>();
    // The map was filled directly, which tells the slider nothing, so the handle is brought to 50
    // first.
    handle->setValue(50);
    handle->setValue(70);
    handle->setValue(50);
    // The release ends the gesture. The trip to 70 does not count, only that the value is 50 again
    // as in the newest step.
    QTest::mouseRelease(handle, Qt::LeftButton);
    EXPECT_EQ(dialog.undo.steps.size(), 1);
    handle->setValue(60);
    QTest::mouseRelease(handle, Qt::LeftButton);
    EXPECT_EQ(dialog.undo.steps.size(), 2);
}

TEST_F(UndoTest, UndoingToAModifiedStepKeepsItModifiedAndOnlyPointsTheTreeAtItsSetting)
{
    ParameterMap warm;
    warm.insert(GrainStrength, 30.0);
    // Written before InitializeDialog, so that the tree the dialog sets up contains it.
    run.WriteFactorySetting("Film", "Warm", warm);
    dialog.InitializeDialog();
    SettingsTreeWidget* tree = dialog.factorySettingsTree;
    QTreeWidgetItem* warmItem = FindSettingItem(tree, "Warm", "Film");
    tree->setCurrentItem(warmItem);
    // Loading the setting is the first step; the two gestures make it 30, 40, 45.
    ASSERT_EQ(dialog.undo.steps.size(), 1);
    Gesture(40.0);
    Gesture(45.0);

    dialog.Undo();
    EXPECT_EQ(Strength(), QVariant(40.0));
    EXPECT_TRUE(dialog.windowTitle().endsWith(" | Warm (modified)"));
    // A wrong reload would come only with the delayed selection and set the strength back to 30,
    // so the check is repeated after the wait.
    WaitForTree();
    // Scrolled to, not loaded again, and nothing selected.
    EXPECT_EQ(Strength(), QVariant(40.0));
    EXPECT_TRUE(tree->selectedItems().isEmpty());

    dialog.Undo();
    EXPECT_EQ(Strength(), QVariant(30.0));
    EXPECT_FALSE(dialog.windowTitle().endsWith("(modified)"));
    WaitForTree();
    // The unmodified setting is selected (and loaded) again; that adds no step.
    EXPECT_EQ(tree->selectedItems(), QList<QTreeWidgetItem*>{warmItem});
    EXPECT_EQ(dialog.undo.steps.size(), 3);
    // The reloaded state equals the step undone to, so the position stays at the oldest of three
    // and both later steps can still be redone.
    EXPECT_EQ(dialog.undo.index, 2);
}

TEST_F(UndoTest, TheLastSettingFillsWhatItLacksWithDefaults)
{
    ParameterMap defaults;
    run.Bridge().filter->GetDefaultParameters(defaults);
    const struct
    {
        const char* name;
        bool modified;
    } cases[] = {{"unmodified", false}, {"modified", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterMap stored;
        stored.insert(GrainShadow, 5.0);
        // The title takes the setting's name from this map of names per language, here "Mine".
        stored.insert(ParameterCodes::SettingNames, QVariantMap{{"en_US", QStringLiteral("Mine")}});
        stored.insert(SettingModified, c.modified);
        QString document;
        SettingXml::WriteString(document, stored, "ColorFilm");
        QSettings().setValue("FilterDialog/ColorFilm/last used", document);
        // A value the stored setting lacks. It must give way to the filter's default, not survive
        // from before the load.
        run.Current().insert(GrainStrength, 99.0);
        // Both cases share one dialog, so the steps are counted from where each case begins.
        const int stepsBefore = dialog.undo.steps.size();

        dialog.LoadLastSettings();
        EXPECT_EQ(run.Current().value(GrainShadow), QVariant(5.0));
        EXPECT_EQ(run.Current().value(GrainStrength), defaults.value(GrainStrength));
        EXPECT_EQ(run.Current().value(SettingModified).toBool(), c.modified);
        EXPECT_EQ(dialog.windowTitle().endsWith(" | Mine (modified)"), c.modified);
        // A modified state is a step at once; an unmodified one once its tree reloads it.
        EXPECT_EQ(dialog.undo.steps.size(), stepsBefore + (c.modified ? 1 : 0));
    }
}

TEST_F(UndoTest, WithoutALastSettingTheNeutralOneIsSelectedAndBecomesTheFirstStep)
{
    ParameterMap neutral;
    neutral.insert(GrainStrength, 0.0);
    run.WriteFactorySetting("", "Neutral", neutral);
    run.Current().insert(GrainStrength, 99.0);
    dialog.InitializeDialog();
    // The selection is only scheduled at this point; the tree loads the setting and adds the step
    // later.
    EXPECT_TRUE(dialog.undo.steps.isEmpty());
    WaitForTree();
    EXPECT_EQ(Strength(), QVariant(0.0));
    ASSERT_EQ(dialog.undo.steps.size(), 1);
    EXPECT_EQ(dialog.undo.steps.at(0).value(SettingName), QVariant("Neutral"));
    EXPECT_EQ(dialog.factorySettingsTree->selectedItems().size(), 1);
}

TEST_F(UndoTest, WithoutANeutralSettingTheControlsShowTheCurrentParameters)
{
    run.Current().insert(GrainStrength, 12.0);
    dialog.LoadNeutralSettings();
    // With no setting to load, the current value is pushed to the control exactly once.
    EXPECT_EQ(control.pushed, QList<QVariant>{QVariant(12.0)});
}

} // namespace
