/*
 * Checks the control that edits a stack of texture layers held as one text. Tests push a
 * composition text in with SetValueWithKey, then look at the boxes or operate them, and parse the
 * text of the last ValueChanged signal back into a LayerComposition. The fixture fills a sandbox
 * texture folder first, and Build() makes the control and its spies afterwards. Pushed values must
 * show without a report, while a user's edit must report the whole composition.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <memory>

#include "controls/choice/CheckboxControl.h"
#include "controls/layers/LayerCompositionControl.h"
#include "controls/slider/CustomSlider.h"
#include "filters/CreateFilter.h"
#include "parameters/ParameterCodes.h"
#include "render/layers/LayerComposition.h"
#include "support/FilterBridgeSandbox.h"
#include "support/PhotoFileNames.h"
#include "support/QtPrinters.h"

namespace {

// Fields left out of a braced list take these defaults, so {"Paper.png"} is an opaque layer in
// Normal mode that is switched off, and {} is the same without a file.
struct LayerFields
{
    QString file;
    int blend = SingleLayer::Normal;
    int resize = SingleLayer::Unconstrained;
    float opacity = 1.0f;
    bool visible = false;
};

// A composition text of these layers with the given current layer.
QString CompositionText(const QList<LayerFields>& fields, int current)
{
    // The text comes from the class that also parses it, so the tests do not spell out its format.
    LayerComposition composition;
    for (const LayerFields& each : fields) {
        composition.AddLayer();
        SingleLayer& layer = *composition.layers.back();
        layer.textureFile = each.file;
        layer.blendMode = each.blend;
        layer.resizeMode = each.resize;
        layer.opacity = each.opacity;
        layer.visible = each.visible;
    }
    // A zero-based index, set after the layers are added so that the caller's choice is what
    // stands.
    composition.currentLayer = current;
    return composition.ToString();
}

// A texture folder with three textures (and two entries that are none), then the control.
class LayerControlTest : public ::testing::Test
{
protected:
    LayerControlTest()
    {
        for (const char* texture : {"Paper.png", "Frame One.jpg", "leak.JPEG", "notes.txt"})
            sandbox.folders.writeFile(Textures() + texture, "texture");
        // A folder with a picture's extension: the name alone must not get it offered.
        QDir().mkpath(sandbox.folders.filePath(Textures() + "Folder.png"));
        // Lies at the sandbox root, outside the texture folder, for the tests of full paths.
        sandbox.folders.writeFile("outside.png", "texture");
    }

    // Relative to the sandbox root; the closing slash lets file names be appended directly.
    static QString Textures() { return QStringLiteral("shared/Caskel/Ombrel/Textures/"); }

    // The control of a layer parameter, built once the folder is in place.
    void Build(int code = ParameterCodes::TextureAndFrameLayers)
    {
        // May be called again within a test: the new control replaces the old one, and the spies
        // and box pointers are then taken anew, since the old boxes died with their control.
        control = std::make_unique<LayerCompositionControl>(code, nullptr);
        // The control is both a QWidget and a QGraphicsItem, and both have show(), so the cast
        // picks one.
        static_cast<QWidget&>(*control).show();
        changes = std::make_unique<QSignalSpy>(control.get(), &ParameterControl::ValueChanged);
        undoSteps = std::make_unique<QSignalSpy>(control.get(), SIGNAL(AddUndoStep()));
        // The boxes are told apart by their position among the control's children, so a box added
        // or reordered in the control shifts these indices.
        const QList<QComboBox*> boxes = control->findChildren<QComboBox*>();
        layerBox = boxes.at(0);
        fileBox = boxes.at(1);
        blendBox = boxes.at(2);
        resizeBox = boxes.at(3);
    }

    QStringList Items(QComboBox* box) const
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

    QCheckBox* VisibleBox() const { return control->findChild<QCheckBox*>(); }
    // A click on the box's mark (the box itself is stretched across the control).
    void ClickVisible() const
    {
        QTest::mouseClick(VisibleBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, VisibleBox()->height() / 2));
    }
    CustomSlider* OpacitySlider() const { return control->findChild<CustomSlider*>(); }

    // The composition the control reported last.
    LayerComposition LastReported() const
    {
        // Argument 1 of ValueChanged is the composition text. Before the first report the result
        // is a default composition.
        LayerComposition composition;
        if (!changes->isEmpty())
            composition.FromString(changes->last().at(1).toString());
        return composition;
    }

    // Declared first and so destroyed last: the control goes before the folders it was built on.
    FilterBridgeSandbox sandbox{ColorFilmFilterType};
    std::unique_ptr<LayerCompositionControl> control;
    std::unique_ptr<QSignalSpy> changes;
    std::unique_ptr<QSignalSpy> undoSteps;
    // Owned by the control; valid until the next Build().
    QComboBox* layerBox = nullptr;
    QComboBox* fileBox = nullptr;
    QComboBox* blendBox = nullptr;
    QComboBox* resizeBox = nullptr;
};

} // namespace

TEST_F(LayerControlTest, TheFileBoxOffersTheTexturesOfTheFolderByName)
{
    Build();
    // Sorted without regard to case, as "leak" comes before "Paper". The extension is dropped from
    // the shown text, while the item data keeps the full file name.
    EXPECT_EQ(Items(fileBox), (QStringList{"Frame One", "leak", "Paper"}));
    EXPECT_EQ(fileBox->itemData(1).toString(), "leak.JPEG");
    EXPECT_EQ(Items(layerBox), QStringList{"New Layer"});
    EXPECT_EQ(Items(blendBox), (QStringList{"Normal", "Multiply", "Screen", "Overlay"}));
    EXPECT_EQ(Items(resizeBox), (QStringList{"Unconstrained", "No Rotate"}));
    EXPECT_EQ(control->GetKeys(), QVector<int>{ParameterCodes::TextureAndFrameLayers});
}

// Among other files, the box offers those whose names name a texture as the file dialogs
// and the search for photos read names (PhotoFileNames).
TEST_F(LayerControlTest, TheFileBoxOffersTheFilesWhoseNamesNameTextures)
{
    // Adds its files to the three textures of the fixture, and must come before Build() so that
    // the control finds them.
    const PhotoFileNamesFolder names(sandbox.folders.filePath(Textures()));
    Build();
    QStringList offered;
    for (int i = 0; i < fileBox->count(); ++i)
        offered << fileBox->itemData(i).toString();
    QStringList expected = PhotoFileNamesFolder::Names(&PhotoFileName::texture) + QStringList{"Paper.png", "Frame One.jpg", "leak.JPEG"};
    // Both lists are sorted because the order is not in question here, just which files are
    // offered.
    std::sort(offered.begin(), offered.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(offered, expected);
}

TEST_F(LayerControlTest, APushedCompositionShowsItsCurrentLayerWithoutReportingOrWarning)
{
    Build();
    // The box shows the current layer's state first, so the pushed one differs from it.
    VisibleBox()->setChecked(true);
    // Drops whatever checking the box recorded, so the zero counts below speak for the push alone.
    changes->clear();
    undoSteps->clear();
    const QString text = CompositionText({{"Paper.png", SingleLayer::Multiply, SingleLayer::Unconstrained, 1.0f, true},
                                          {"Gone.png", SingleLayer::Overlay, SingleLayer::NoRotate, 0.255f, false},
                                          {"", SingleLayer::Screen, SingleLayer::Unconstrained, 0.5f, true}},
                                         1);
    control->SetValueWithKey(ParameterCodes::TextureAndFrameLayers, text);
    EXPECT_EQ(Items(layerBox), (QStringList{"Layer 0", "Layer 1", "Layer 2", "New Layer"}));
    EXPECT_EQ(layerBox->currentIndex(), 1);
    EXPECT_EQ(blendBox->currentText(), "Overlay");
    EXPECT_EQ(resizeBox->currentText(), "No Rotate");
    // An opacity of 0.255 is 25.5 on the slider's scale of hundredths and must round to 26;
    // cutting it off would give 25.
    EXPECT_EQ(OpacitySlider()->value(), 26);
    EXPECT_FALSE(VisibleBox()->isChecked());
    // A missing texture is neither offered nor warned about while values are shown.
    EXPECT_EQ(fileBox->currentIndex(), -1);
    EXPECT_EQ(changes->count(), 0);
    EXPECT_EQ(undoSteps->count(), 0);
    EXPECT_TRUE(sandbox.dialogs.warnings.isEmpty());

    // A value under another parameter's code is ignored. Had it been taken, its single layer would
    // leave two entries instead of four.
    control->SetValueWithKey(ParameterCodes::LightLeaksLayers, CompositionText({{}}, 0));
    EXPECT_EQ(Items(layerBox).size(), 4);
}

TEST_F(LayerControlTest, OnlyNamesTheRenderWouldReadAreOffered)
{
    // A full path to a file that exists, so the parameter's code alone decides between the two
    // cases that use it.
    const QString outside = sandbox.folders.filePath("outside.png");
    const struct
    {
        const char* name;
        int code;
        QString file;
        bool offered;
    } cases[] = {
        {"a name through a parent folder", ParameterCodes::TextureAndFrameLayers, "Folder.png/../Paper.png", false},
        {"climbing out", ParameterCodes::TextureAndFrameLayers, "../../../outside.png", false},
        {"a full path for a frame", ParameterCodes::TextureAndFrameLayers, outside, false},
        {"a full path for a double exposure", ParameterCodes::MultipleExposureLayers, outside, true},
        {"a missing photo", ParameterCodes::MultipleExposureLayers, outside + ".missing", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built for the case's own code, since a push under a different code would be ignored.
        Build(c.code);
        control->SetValueWithKey(c.code, CompositionText({{c.file}}, 0));
        // The folder gives three entries; an accepted name from outside it is added as a fourth
        // and becomes the current one.
        EXPECT_EQ(Items(fileBox).size(), c.offered ? 4 : 3);
        EXPECT_EQ(fileBox->currentText(), c.offered ? c.file : QString());
    }
}

TEST_F(LayerControlTest, EachChangeReportsTheWholeCompositionWithOneStep)
{
    Build();
    // Layer 1 is current and starts at opacity 0.7, Normal, unconstrained and visible, so each
    // edit below really changes something.
    control->SetValueWithKey(ParameterCodes::TextureAndFrameLayers,
                             CompositionText({{"Paper.png"}, {"Paper.png", SingleLayer::Normal, 0, 0.7f, true}}, 1));
    // Returns a copy of the layer, because the parsed composition it points into is gone once the
    // call ends.
    const auto reportedLayer = [this] { return *LastReported().GetLayer(1); };

    OpacitySlider()->setValue(40);
    EXPECT_FLOAT_EQ(reportedLayer().opacity, 0.4f);
    // Looked up by the mode stored as item data, so the check does not depend on the order of the
    // entries.
    blendBox->setCurrentIndex(blendBox->findData(int(SingleLayer::Screen)));
    EXPECT_EQ(reportedLayer().blendMode, int(SingleLayer::Screen));
    resizeBox->setCurrentIndex(1);
    EXPECT_EQ(reportedLayer().resizeMode, int(SingleLayer::NoRotate));
    fileBox->setCurrentIndex(0);
    EXPECT_EQ(reportedLayer().textureFile, "Frame One.jpg");
    ClickVisible();
    EXPECT_FALSE(reportedLayer().visible);
    // One report each for opacity, blend mode, resize mode, file and visibility.
    EXPECT_EQ(changes->count(), 5);
    // The check box ends its own gesture as well.
    EXPECT_EQ(undoSteps->count(), 6);
    // The report carries the untouched layer 0 too, not just the edited one.
    EXPECT_EQ(LastReported().layers.size(), 2u);
    EXPECT_EQ(LastReported().GetLayer(0)->textureFile, "Paper.png");
}

TEST_F(LayerControlTest, NoNewLayerIsOfferedAtTheLayerLimit)
{
    Build();
    QList<LayerFields> full;
    for (int i = 0; i < LayerComposition::MaxLayerCount; ++i)
        full << LayerFields{"Paper.png"};
    control->SetValueWithKey(ParameterCodes::TextureAndFrameLayers, CompositionText(full, 0));
    // One entry per layer and nothing more; below the limit there is one extra, "New Layer", at
    // the end.
    EXPECT_EQ(Items(layerBox).size(), LayerComposition::MaxLayerCount);
    EXPECT_FALSE(Items(layerBox).contains("New Layer"));

    full.removeLast();
    control->SetValueWithKey(ParameterCodes::TextureAndFrameLayers, CompositionText(full, 0));
    EXPECT_EQ(Items(layerBox).last(), "New Layer");
}

TEST_F(LayerControlTest, ANewLayerIsAddedSilentlyAndJoinsTheNextReport)
{
    Build();
    control->SetValueWithKey(ParameterCodes::TextureAndFrameLayers, CompositionText({{"Paper.png"}, {"Paper.png"}}, 1));
    layerBox->setFocus();
    // A key press counts as the user's choice, for which QComboBox emits activated();
    // setCurrentIndex() would not. From "Layer 1" one step down reaches index 2, which then turns
    // into "Layer 2" with a fresh "New Layer" after it.
    QTest::keyClick(layerBox, Qt::Key_Down); // "New Layer"
    EXPECT_EQ(Items(layerBox), (QStringList{"Layer 0", "Layer 1", "Layer 2", "New Layer"}));
    EXPECT_EQ(layerBox->currentIndex(), 2);
    EXPECT_EQ(changes->count(), 0);
    EXPECT_EQ(undoSteps->count(), 0);

    // The first edit after adding: its report is the first to contain the third layer, which
    // starts switched off.
    blendBox->setCurrentIndex(3);
    const LayerComposition reported = LastReported();
    ASSERT_EQ(reported.layers.size(), 3u);
    EXPECT_EQ(reported.currentLayer, 2);
    EXPECT_FALSE(reported.layers[2]->visible);
    EXPECT_EQ(reported.layers[2]->blendMode, int(SingleLayer::Overlay));
}

TEST_F(LayerControlTest, WithoutACurrentLayerNothingChanges)
{
    Build();
    // The edits below are of the kinds that report when a layer is current; after this text they
    // must neither report nor warn.
    control->SetValueWithKey(ParameterCodes::TextureAndFrameLayers, "0");
    blendBox->setCurrentIndex(2);
    resizeBox->setCurrentIndex(1);
    fileBox->setCurrentIndex(2);
    OpacitySlider()->setValue(10);
    ClickVisible();
    EXPECT_EQ(changes->count(), 0);
    EXPECT_TRUE(sandbox.dialogs.warnings.isEmpty());
}

TEST_F(LayerControlTest, ChoosingATextureThatWentMissingSwitchesTheLayerOffWithAWarning)
{
    Build();
    control->SetValueWithKey(ParameterCodes::TextureAndFrameLayers,
                             CompositionText({{"Paper.png", SingleLayer::Normal, 0, 1.0f, true}}, 0));
    // Removed after Build(), so the box still lists the file at index 1 and it can be chosen.
    QFile::remove(sandbox.folders.filePath(Textures() + "leak.JPEG"));
    fileBox->setCurrentIndex(1);
    EXPECT_EQ(sandbox.dialogs.warnings, QStringList{"Layer file [leak.JPEG] does not exist. Disabling this layer."});
    // Nothing to answer: the box only closes.
    EXPECT_EQ(sandbox.dialogs.warningButtons, QList<QMessageBox::StandardButton>{QMessageBox::Close});
    EXPECT_FALSE(VisibleBox()->isChecked());
    // One choice, one report and one step, though the layer went off as well.
    EXPECT_EQ(changes->count(), 1);
    EXPECT_EQ(undoSteps->count(), 1);
    // Copied within this statement, as the temporary composition ends with it. The layer keeps the
    // missing file's name and merely loses its visibility.
    const SingleLayer layer = *LastReported().GetLayer(0);
    EXPECT_FALSE(layer.visible);
    EXPECT_EQ(layer.textureFile, "leak.JPEG");
}

// Does without the fixture, whose constructor would put textures into the folder.
TEST(LayerControlWithoutTextures, AnEmptyTexturesFolderGivesAnEmptyFileBox)
{
    FilterBridgeSandbox sandbox(ColorFilmFilterType);
    LayerCompositionControl control(ParameterCodes::LightLeaksLayers, nullptr);
    // Index 1 is the file box, as in Build().
    EXPECT_EQ(control.findChildren<QComboBox*>().at(1)->count(), 0);
    // Nothing of the control stands in the preview.
    EXPECT_TRUE(control.boundingRect().isEmpty());
    control.SetVisible(false);
    // Both base classes have isVisible(); the cast asks for the graphics item's own state.
    EXPECT_FALSE(static_cast<QGraphicsItem&>(control).isVisible());
}
