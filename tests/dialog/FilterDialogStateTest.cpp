/*
 * Checks what a filter window keeps from one run to the next and what it shows of its setting: the
 * record of screens, the keys under "FilterDialog/" in QSettings, the current parameter map and
 * the window title. The sandbox supplies the host, the filter and the current map, and the dialogs
 * work on that shared map. To play two runs, a test ends one dialog with OnOk or OnCancel inside a
 * block and builds another after it, so stored settings and the sandbox are what carries over.
 */
#include <gtest/gtest.h>

#include <QSettings>

#include "dialog/DialogTestSupport.h"
#include "dialog/core/SavedScreens.h"
#include "output/host/ImageRecord.h"
#include "parameters/ParameterCodes.h"
#include "support/AnswerSettingEditor.h"
#include "support/FilterBridgeSandbox.h"

namespace {

using namespace ParameterCodes;

// Saved and present screens are compared position by position: the swapped pair holds the same two
// rectangles and still does not fit. A screen may grow or be added, because the saved areas stay
// covered, but none may shrink or go.
TEST(SavedScreens, AWindowGoesBackOnlyWhereEverySavedScreenStillHoldsItsArea)
{
    const QRect left(0, 0, 1920, 1050);
    const QRect right(1920, 0, 1280, 1000);
    // Two screens take 4 + 2 * 16 = 36 bytes, so the broken record of 9 bytes ends one byte into
    // the first screen's second edge. An empty array is not a record of zero screens: the first is
    // refused, the second fits.
    const QByteArray both = WriteSavedScreens({left, right});
    const struct
    {
        const char* name;
        QByteArray record;
        QList<QRect> now;
        bool fits;
    } cases[] = {
        {"same screens", both, {left, right}, true},
        {"a screen grew", both, {left, right.adjusted(0, 0, 0, 40)}, true},
        {"a screen unplugged", both, {left}, false},
        {"a screen became smaller", both, {left, right.adjusted(0, 0, 0, -40)}, false},
        {"screens swapped", both, {right, left}, false},
        {"a screen added", both, {left, right, QRect(3200, 0, 800, 600)}, true},
        {"no screens saved", WriteSavedScreens({}), {left}, true},
        {"a broken record", both.left(9), {left, right}, false},
        {"an empty record", QByteArray(), {left}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SavedScreensStillFit(c.record, c.now), c.fits) << c.name;
}

TEST(SavedScreens, TheRecordIsACountAndFourEdgesPerScreenBigEndian)
{
    // Built from corner points, this rectangle has right 3 and bottom 4 but is 3 wide and 3 high,
    // so the last number tells edges from sizes.
    const QByteArray record = WriteSavedScreens({QRect(QPoint(1, 2), QPoint(3, 4))});
    EXPECT_EQ(record.toHex(), QByteArray("00000001" "00000001" "00000002" "00000003" "00000004"));
}

class StateTest : public ::testing::Test
{
protected:
    // The flag is static and outlives a dialog. Left true, the first redraw tick would show the
    // host's current photo.
    StateTest() { FilterDialog::firstTimerTick = false; }

    QVariant Stored(const QString& key) const { return QSettings().value("FilterDialog/" + key); }

    FilterBridgeSandbox run{1};
};

TEST_F(StateTest, AFirstRunOpensAtTheDefaultPlaceWithTheDefaultsAndTheCurrentMapInEveryPhoto)
{
    const QList<int> ids = run.AddPhotos(3);
    TestFilterDialog dialog;
    dialog.InitializeDialog();
    EXPECT_EQ(dialog.size(), QSize(800, 600));
    EXPECT_EQ(dialog.pos(), QPoint(100, 100));
    // Whole maps are compared, so a photo that got only some of the current values fails.
    for (int id : ids)
        EXPECT_TRUE(run.host->GetImageRecord(id).parameters == run.Current()) << id;
}

TEST_F(StateTest, CancellingKeepsTheLayoutButNotTheParameters)
{
    {
        TestFilterDialog dialog;
        dialog.InitializeDialog();
        run.Current().insert(GrainStrength, 42.0);
        dialog.OnOk();
    }
    EXPECT_EQ(Stored("Last Mode"), QVariant("ColorFilm"));
    const QVariant lastUsed = Stored("ColorFilm/last used");
    ParameterMap accepted;
    SettingXml::ReadString(lastUsed.toString(), accepted);
    EXPECT_EQ(accepted.value(GrainStrength), QVariant(42.0));

    // Both keys are altered by hand so that cancelling can be told from the accepted run before
    // it: a changed mode would mean that OnCancel wrote it, and the geometry can only be back if
    // the second dialog stored it.
    QSettings().setValue("FilterDialog/Last Mode", "BlackAndWhite");
    QSettings().remove("FilterDialog/ColorFilm/geometry");
    {
        TestFilterDialog dialog;
        dialog.InitializeDialog();
        run.Current().insert(GrainStrength, 7.0);
        dialog.OnCancel();
    }
    EXPECT_EQ(Stored("Last Mode"), QVariant("BlackAndWhite"));
    EXPECT_EQ(Stored("ColorFilm/last used"), lastUsed);
    EXPECT_TRUE(Stored("ColorFilm/geometry").isValid());
    EXPECT_TRUE(Stored("ColorFilm/screens").isValid());
    EXPECT_TRUE(Stored("SettingsTabSplitter").isValid());
    EXPECT_EQ(Stored("ColorFilm/last tab"), QVariant(0));
}

TEST_F(StateTest, TheNextRunStartsWithTheAcceptedParametersWhereTheWindowWas)
{
    {
        TestFilterDialog dialog;
        dialog.InitializeDialog();
        dialog.setGeometry(150, 120, 700, 500);
        run.Current().insert(GrainStrength, 42.0);
        run.Current().insert(SettingModified, true);
        dialog.OnOk();
    }
    // Puts the defaults over the shared map, which still holds 42 from the first dialog. After
    // this the value can only come back from the stored setting.
    run.Bridge().filter->GetDefaultParameters(run.Current());
    TestFilterDialog dialog;
    dialog.InitializeDialog();
    EXPECT_EQ(run.Current().value(GrainStrength), QVariant(42.0));
    EXPECT_TRUE(run.Current().value(SettingModified).toBool());
    // The step is there without waiting for the settings tree because the restored state is
    // modified.
    EXPECT_EQ(dialog.undo.steps.size(), 1);
    EXPECT_EQ(dialog.size(), QSize(700, 500));
}

TEST_F(StateTest, TheTitleNamesTheFilterAndTheSetting)
{
    TestFilterDialog dialog;
    const struct
    {
        QString category;
        QString name;
        bool modified;
        QString title;
    } cases[] = {
        {"", "", false, "Caskel Ombrel | Color Film"},
        {"", "Dusk", true, "Caskel Ombrel | Color Film | Dusk (modified)"},
        {"Film", "Dusk", false, "Caskel Ombrel | Color Film | Film | Dusk"},
        {"Film", "", true, "Caskel Ombrel | Color Film | Film (modified)"},
    };
    // An empty category or name drops out together with its separator, and the modified mark
    // follows whatever part comes last, even the category.
    for (const auto& c : cases) {
        run.Current().insert(SettingCategory, c.category);
        run.Current().insert(SettingName, c.name);
        run.Current().insert(SettingModified, c.modified);
        dialog.UpdateWindowTitle();
        EXPECT_EQ(dialog.windowTitle(), c.title);
    }
}

TEST_F(StateTest, TheModifiedMarkGoesOnlyWhenTheSettingWasSaved)
{
    TestFilterDialog dialog;
    dialog.InitializeDialog();
    run.Current().insert(SettingName, QStringLiteral("Dusk"));
    dialog.OnUIParameterChanged(GrainStrength, 3.0);
    ASSERT_TRUE(dialog.windowTitle().endsWith("(modified)"));
    // The user cancels the setting editor: nothing was saved.
    AnswerSettingEditor([](EditSettingsDlg&) {}, false);
    dialog.onSaveCurrentSettings();
    EXPECT_TRUE(run.Current().value(SettingModified).toBool());
    EXPECT_TRUE(dialog.windowTitle().endsWith("(modified)"));
    // The signal is sent by hand in place of a completed save. It, and not the return of
    // onSaveCurrentSettings, is what clears the flag and rewrites the title.
    emit dialog.userSettingsTree->SettingSaved();
    EXPECT_FALSE(run.Current().value(SettingModified).toBool());
    EXPECT_EQ(dialog.windowTitle(), "Caskel Ombrel | Color Film | Dusk");
}

// A host that brings the starting parameters itself.
class HostWithParameters : public StandaloneHostAdapter
{
public:
    // With this answer InitializeDialog leaves the current map as it is and does not load the last
    // used setting.
    bool IsFlag30() override { return true; }
};

TEST(StateWithHostParameters, TheHostsParametersStayAndBecomeTheFirstStep)
{
    FilterDialog::firstTimerTick = false;
    // Declared before the sandbox, which is given its address, so that it is destroyed after it.
    HostWithParameters host;
    FilterBridgeSandbox run(1, &host);
    QSettings().setValue("FilterDialog/ColorFilm/last used", QStringLiteral("<not used>"));
    run.Current().insert(GrainStrength, 13.0);
    run.Current().insert(SettingModified, true);
    TestFilterDialog dialog;
    FakeControl control(GrainStrength);
    // Registered before InitializeDialog, so that the control can record the one value pushed to
    // it.
    dialog.RegisterControl(&control);
    dialog.InitializeDialog();
    EXPECT_EQ(run.Current().value(GrainStrength), QVariant(13.0));
    EXPECT_TRUE(run.Current().value(SettingModified).toBool());
    EXPECT_EQ(control.pushed, QList<QVariant>{QVariant(13.0)});
    EXPECT_EQ(dialog.undo.steps.size(), 1);
    EXPECT_TRUE(dialog.windowTitle().endsWith("(modified)"));
}

} // namespace
