#include "product/dialog/ProductDialogFixture.h"

#include <QAction>
#include <QSettings>
#include <QSignalSpy>

#include "bridge/GeneralFilter.h"
#include "product/effects/DoubleExposureLayers.h"
#include "render/layers/LayerComposition.h"
#include "settings/trees/SettingsTreeWidget.h"
#include "support/PhotoFileNames.h"

namespace {

QString Combination(const ParameterMap& parameters)
{
    return QStringList({parameters.value(ParameterCodes::FilmPartialSettingName).toString(),
                        parameters.value(ParameterCodes::LensPartialSettingName).toString(),
                        parameters.value(ParameterCodes::FramePartialSettingName).toString()})
        .join('+');
}

TEST_F(ProductDialogTest, ACarouselChoiceLoadsItsPresetOnceAndMarksTheWorkUnsaved)
{
    Open(1);
    dialog->unsavedChanges = false;
    const int steps = dialog->undo.steps.size();
    QTreeWidgetItem* teal = FindSettingItem(SettingsTreeWidget::factoryTree, "Teal", "Film");
    ASSERT_TRUE(teal);
    emit dialog->carousels->LoadSetting(teal);
    EXPECT_EQ(sandbox.Current().value(FilmName), QVariant("Teal"));
    EXPECT_EQ(sandbox.host->GetImageParameters(ids[0]).value(FilmName), QVariant("Teal"));
    EXPECT_EQ(dialog->undo.steps.size(), steps + 1);
    EXPECT_TRUE(dialog->HasUnsavedChanges());
    // Choosing the preset already chosen loads it again.
    emit dialog->carousels->LoadSetting(teal);
    EXPECT_EQ(sandbox.Current().value(FilmName), QVariant("Teal"));
}

// Three photos selected, the current one among them: each gets a combination of its own
// (with the clock standing still, the same ones on every run), the preview shows the
// current photo's, and a photo's double exposure survives.
TEST_F(ProductDialogTest, TheRandomKeyGivesEverySelectedPhotoItsOwnCombination)
{
    Open();
    // Once the starting setting is in, the draws below come out the same on every run.
    WaitForTheStartingSetting();
    ids = sandbox.AddPhotos(3);
    // The first photo is read in the background; once it is shown, its setting is selected
    // in the factory tree a moment later.
    WaitUntilPhotoShown();
    WaitForTheStartingSetting();
    ParameterMap withLayers = sandbox.host->GetImageParameters(ids[2]);
    withLayers.insert(Layers, DoubleExposureLayers({"/photos/over.jpg"}));
    sandbox.host->SetImageParameters(ids[2], withLayers);
    SelectPhotos(ids);
    dialog->unsavedChanges = false;
    Button(CameraButtons::Random)->click();

    QSet<QString> combinations;
    for (int id : ids)
        combinations << Combination(sandbox.host->GetImageParameters(id));
    EXPECT_EQ(combinations.size(), 3) << QStringList(combinations.values()).join(", ").toStdString();
    EXPECT_EQ(Combination(sandbox.Current()), Combination(sandbox.host->GetImageParameters(ids[0])));
    EXPECT_TRUE(dialog->HasUnsavedChanges());
    EXPECT_EQ(sandbox.host->GetImageParameters(ids[2]).value(Layers),
              QVariant(DoubleExposureLayers({"/photos/over.jpg"})));
    EXPECT_FALSE(ShowsDoubleExposure(sandbox.host->GetImageParameters(ids[1]).value(Layers).toString()));
}

TEST_F(ProductDialogTest, WithoutPhotosTheRandomAndDoubleExposureKeysDoNothing)
{
    Open();
    const ParameterMap before = sandbox.Current();
    Button(CameraButtons::Random)->click();
    Button(CameraButtons::DoubleExposure)->click();
    EXPECT_EQ(sandbox.Current(), before);
    EXPECT_EQ(sandbox.dialogs.fileDialogs, 0);
    EXPECT_FALSE(Button(CameraButtons::DoubleExposure)->isChecked());
}

TEST_F(ProductDialogTest, ADoubleExposureLaysTheChosenPhotosOverTheSelectedOnesAtAQuarter)
{
    Open(3);
    SelectPhotos({ids[0], ids[1]});
    const QStringList over = {sandbox.folders.filePath("x/second.jpg"), sandbox.folders.filePath("x/first.jpg")};
    sandbox.dialogs.openFiles = over;
    dialog->unsavedChanges = false;
    Button(CameraButtons::DoubleExposure)->click();

    EXPECT_EQ(sandbox.dialogs.openCaption, "Double Exposure");
    EXPECT_TRUE(ShowsThePhotosAlone(sandbox.dialogs.openFilter));
    EXPECT_EQ(QSettings().value("BrowseDir"), QVariant(sandbox.folders.filePath("x")));
    EXPECT_TRUE(Button(CameraButtons::DoubleExposure)->isChecked());
    EXPECT_TRUE(dialog->HasUnsavedChanges());
    for (int id : {ids[0], ids[1]}) {
        LayerComposition layers;
        layers.FromString(sandbox.host->GetImageParameters(id).value(Layers).toString());
        ASSERT_EQ(layers.layers.size(), 2u) << id;
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(layers.layers[i]->textureFile, over[int(i)]);
            EXPECT_FLOAT_EQ(layers.layers[i]->opacity, 0.25f);
            EXPECT_TRUE(layers.layers[i]->visible);
        }
    }
    EXPECT_FALSE(ShowsDoubleExposure(sandbox.host->GetImageParameters(ids[2]).value(Layers).toString()));

    // Pressed again: gone from the current and the selected photos.
    Button(CameraButtons::DoubleExposure)->click();
    EXPECT_FALSE(Button(CameraButtons::DoubleExposure)->isChecked());
    for (int id : {ids[0], ids[1]})
        EXPECT_EQ(sandbox.host->GetImageParameters(id).value(Layers), QVariant(NoDoubleExposure())) << id;
}

TEST_F(ProductDialogTest, ACancelledDoubleExposureChangesNothing)
{
    Open(1);
    sandbox.settings.Set("BrowseDir", "/kept");
    const QVariant layers = sandbox.Current().value(Layers);
    dialog->unsavedChanges = false;
    Button(CameraButtons::DoubleExposure)->click();
    EXPECT_EQ(sandbox.dialogs.fileDialogs, 1);
    EXPECT_FALSE(Button(CameraButtons::DoubleExposure)->isChecked());
    EXPECT_EQ(sandbox.Current().value(Layers), layers);
    EXPECT_EQ(QSettings().value("BrowseDir"), QVariant("/kept"));
    EXPECT_TRUE(dialog->HasUnsavedChanges());
}

// The key shows whether the current photo's first layer is visible.
TEST_F(ProductDialogTest, TheDoubleExposureKeyFollowsThePhotoShown)
{
    Open(2);
    LayerComposition hidden;
    hidden.FromString(DoubleExposureLayers({"/p/a.jpg"}));
    hidden.layers[0]->visible = false;
    const struct
    {
        const char* name;
        QString layers;
        bool checked;
    } cases[] = {
        {"a visible layer", DoubleExposureLayers({"/p/a.jpg"}), true},
        {"one invisible layer", hidden.ToString(), false},
        {"none", NoDoubleExposure(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second photo's layers change while the first is shown: the window keeps the
        // shown photo's values as its own and may write them back to its record.
        dialog->UpdateForNewImage(sandbox.host->GetCurrentImageIndex(), ids[0]);
        WaitUntilPhotoShown();
        ParameterMap parameters = sandbox.host->GetImageParameters(ids[1]);
        parameters.insert(Layers, c.layers);
        sandbox.host->SetImageParameters(ids[1], parameters);
        dialog->UpdateForNewImage(ids[0], ids[1]);
        WaitUntilPhotoShown();
        EXPECT_EQ(Button(CameraButtons::DoubleExposure)->isChecked(), c.checked);
    }
}

// New photos start with the current parameters, or each with a random combination of its
// own when the user asked for that; never with a double exposure.
TEST_F(ProductDialogTest, NewPhotosStartWithTheCurrentOrARandomEffectButNoDoubleExposure)
{
    Open(1);
    sandbox.Current().insert(FilmName, QStringLiteral("Velvet"));
    sandbox.Current().insert(Layers, DoubleExposureLayers({"/p/a.jpg"}));
    const QList<int> plain = sandbox.AddPhotos(2);
    for (int id : plain) {
        const ParameterMap start = sandbox.host->GetImageParameters(id);
        EXPECT_EQ(start.value(FilmName), QVariant("Velvet"));
        EXPECT_EQ(start.value(Layers), QVariant(NoDoubleExposure()));
    }

    dialog->randomizeAction->trigger();
    QSettings settings;
    EXPECT_EQ(settings.value("FilterDialog/Randomize Initial Parameters"), QVariant(true));
    const QList<int> randomised = sandbox.AddPhotos(4);
    QSet<QString> combinations;
    for (int id : randomised) {
        const ParameterMap start = sandbox.host->GetImageParameters(id);
        combinations << Combination(start);
        EXPECT_EQ(start.value(Layers), QVariant(NoDoubleExposure()));
    }
    EXPECT_GT(combinations.size(), 1);
}

TEST_F(ProductDialogTest, TheRandomizeChoiceIsReadWhenTheWindowIsBuilt)
{
    sandbox.settings.Set("FilterDialog/Randomize Initial Parameters", true);
    Open();
    EXPECT_TRUE(dialog->randomizeAction->isChecked());
}

} // namespace
