/*
 * Lets the user edit a stack of texture layers through boxes, a check box and a slider that all
 * show one layer of a single composition. A user's change arrives in a slot, is written into the
 * current layer and leaves as the text of the whole composition, followed by an undo step. A value
 * from outside goes the other way: it replaces the composition, and UpdateControls then fills the
 * widgets from it with the boxes' signals blocked. Picking another layer takes that same path to
 * the widgets, because the slots write to whichever layer is current.
 */
#include "controls/layers/LayerCompositionControl.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cmath>

#include "application/BaseGraphicsApplication.h"
#include "application/HostDialogService.h"
#include "controls/choice/CheckboxControl.h"
#include "controls/slider/IntSliderControl.h"
#include "formats/photo/PictureFileKind.h"
#include "parameters/ParameterCodes.h"

namespace {

// Item data of the "New Layer" entry; layer numbers start at 0, so -1 cannot be mistaken for one.
constexpr int NewLayerData = -1;
constexpr int OpacityPercent = 100;

// A labelled box as one row of the control.
QComboBox* AddBoxRow(QVBoxLayout* layout, const QString& label, const QString& toolTip)
{
    // Box and label start without a parent; adding the row to the control's layout makes the
    // control their owner.
    auto* box = new QComboBox;
    box->setToolTip(toolTip);
    // Shared out alike in every row, so the boxes line up under each other.
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(label), 2);
    row->addWidget(box, 3);
    layout->addLayout(row);
    return box;
}

} // namespace

LayerCompositionControl::LayerCompositionControl(int key, QWidget*)
    : key(key),
      // Only the double exposure names files outside the textures folder: the user's photos.
      absolutePaths(key == ParameterCodes::MultipleExposureLayers ? LayerAbsolutePaths::Allowed
                                                                   : LayerAbsolutePaths::Refused)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    layerIndexCombo = AddBoxRow(layout, tr("Layer Index"), tr("Choose the layer"));
    layerIndexCombo->addItem(tr("New Layer"), NewLayerData);
    // activated, unlike currentIndexChanged, comes only from the user and also when the entry
    // already shown is picked again. While "New Layer" is the sole entry it is already the current
    // one, and choosing it would otherwise go unheard.
    connect(layerIndexCombo, QOverload<int>::of(&QComboBox::activated), this,
            &LayerCompositionControl::LayerIndexSelectionChanged);

    visibleControl = new CheckboxControl(VisibleKey, tr("Visible"), tr("Show or hide texture."));
    layout->addWidget(visibleControl);

    fileCombo = AddBoxRow(layout, tr("Frame"), tr("Choose an edge effect"));
    // Filled before the connect: a combo box selects its first entry as soon as it gets one, and
    // that must not reach the slot as a user's choice. The blend and resize boxes keep the same
    // order.
    FillTextureList();
    connect(fileCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LayerCompositionControl::FilenameSelectionChanged);

    blendCombo = AddBoxRow(layout, tr("Blend Mode"), tr("Choose a blend mode"));
    blendCombo->addItem(tr("Normal"), int(SingleLayer::Normal));
    blendCombo->addItem(tr("Multiply"), int(SingleLayer::Multiply));
    blendCombo->addItem(tr("Screen"), int(SingleLayer::Screen));
    blendCombo->addItem(tr("Overlay"), int(SingleLayer::Overlay));
    connect(blendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LayerCompositionControl::BlendModeSelectionChanged);

    resizeCombo = AddBoxRow(layout, tr("Resize Mode"), tr("Choose how the edge effect will be resized"));
    resizeCombo->addItem(tr("Unconstrained"), int(SingleLayer::Unconstrained));
    resizeCombo->addItem(tr("No Rotate"), int(SingleLayer::NoRotate));
    connect(resizeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &LayerCompositionControl::ResizeModeSelectionChanged);

    opacityControl = new IntSliderControl(OpacityKey, tr("Opacity"), tr("Make the layer more or less transparent"), 0,
                                          OpacityPercent);
    layout->addWidget(opacityControl);

    for (ParameterControl* inner : {static_cast<ParameterControl*>(visibleControl),
                                    static_cast<ParameterControl*>(opacityControl)})
        connect(inner, &ParameterControl::ValueChanged, this, &LayerCompositionControl::InternalControlChanged);
    connect(visibleControl, &CheckboxControl::AddUndoStep, this, &LayerCompositionControl::SendUndoStep);
    connect(opacityControl, &SliderControl::AddUndoStep, this, &LayerCompositionControl::SendUndoStep);

    // The layer box shows only "New Layer" until the first value arrives.
    composition.AddLayer();
}

void LayerCompositionControl::FillTextureList()
{
    const QStringList files = QDir(composition.texturesFolder).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& file : files)
        if (PictureFileKind::NamesTexture(file))
            fileCombo->addItem(file.section(QLatin1Char('.'), 0, 0), file);
    // Undoes the automatic choice of the first entry, so the box stays blank until a layer's file
    // is shown.
    fileCombo->setCurrentIndex(-1);
}

bool LayerCompositionControl::MayRead(const QString& file) const
{
    // An empty path is the resolver's refusal. Going through the same rule with the same
    // absolutePaths setting keeps the list and the check of a picked file in agreement.
    return !ResolveLayerFilePath(composition.texturesFolder, file, absolutePaths).isEmpty();
}

SingleLayer* LayerCompositionControl::CurrentLayer()
{
    // The composition owns the layer, so the pointer is meant for use within one slot and not for
    // keeping: the next value from outside replaces the layers.
    const int current = composition.currentLayer;
    if (current < 0 || current >= int(composition.layers.size()))
        return nullptr;
    return composition.layers[std::size_t(current)].get();
}

void LayerCompositionControl::EmitComposition()
{
    // The value goes out before the undo step, so a directly connected listener already has the
    // new text when it is told to record a step.
    emit ValueChanged(key, QVariant(composition.ToString()));
    emit AddUndoStep();
}

void LayerCompositionControl::SetVisible(bool visible)
{
    // The plain name setVisible means the widget's in this class; the qualified call reaches the
    // graphics item and leaves the panel alone.
    QGraphicsItem::setVisible(visible);
}

void LayerCompositionControl::SetValueWithKey(int code, QVariant value)
{
    if (code != key)
        return;
    composition.FromString(value.toString());
    UpdateControls();
}

void LayerCompositionControl::UpdateControls()
{
    // Showing a value is no edit: no box may report it, warn about it or switch a layer
    // off while the dialog pushes parameters in (an undo, a photo switch, a setting load).
    const QSignalBlocker blockLayers(layerIndexCombo);
    const QSignalBlocker blockFiles(fileCombo);
    const QSignalBlocker blockBlend(blendCombo);
    const QSignalBlocker blockResize(resizeCombo);

    // Rebuilt from scratch because the number of layers may have changed. Each entry carries its
    // layer number as data, and "New Layer" comes last, or not at all when the composition is
    // full.
    layerIndexCombo->clear();
    for (int i = 0; i < int(composition.layers.size()); ++i)
        layerIndexCombo->addItem(tr("Layer %1").arg(i), i);
    if (composition.HasRoomForLayer())
        layerIndexCombo->addItem(tr("New Layer"), NewLayerData);
    const SingleLayer* layer = CurrentLayer();
    // Without a current layer the remaining widgets keep what they showed before.
    if (!layer)
        return;
    layerIndexCombo->setCurrentIndex(composition.currentLayer);
    // Rounds to the nearest percent: an opacity of 0.456 gives 45.6 + 0.5 = 46.1 and shows as 46,
    // where plain truncation would show 45.
    opacityControl->SetValueWithKey(OpacityKey, int(std::floor(layer->opacity * OpacityPercent + 0.5f)));
    ShowVisible(layer->visible);
    // findData gives -1 for a mode that is not listed, which leaves the box blank instead of
    // showing a wrong mode.
    blendCombo->setCurrentIndex(blendCombo->findData(layer->blendMode));
    resizeCombo->setCurrentIndex(resizeCombo->findData(layer->resizeMode));
    ShowTextureFile(layer->textureFile);
}

void LayerCompositionControl::ShowTextureFile(const QString& file)
{
    // Relies on the caller having blocked the file box, since both adding an entry and selecting
    // it would otherwise run FilenameSelectionChanged. An added name stays in the list for the
    // other layers; a refused one leaves the box blank.
    int index = fileCombo->findData(file);
    // A name from outside the list is offered only where the render would read it.
    if (index < 0 && MayRead(file)) {
        fileCombo->addItem(file, file);
        index = fileCombo->count() - 1;
    }
    fileCombo->setCurrentIndex(index);
}

void LayerCompositionControl::ShowVisible(bool visible)
{
    // The check box would report a change it is only told about, as a second edit.
    const QSignalBlocker blocker(visibleControl);
    visibleControl->SetValueWithKey(VisibleKey, visible);
}

void LayerCompositionControl::LayerIndexSelectionChanged(int index)
{
    // The row is not the layer number: the data decides between an existing layer and a new one.
    // Nothing is reported from this slot, as picking a layer only turns the other widgets to it.
    const int chosen = layerIndexCombo->itemData(index).toInt();
    if (chosen == NewLayerData) {
        // The new layer is invisible; it enters the parameter with the next change.
        composition.AddLayer();
    } else {
        composition.currentLayer = chosen;
    }
    UpdateControls();
}

void LayerCompositionControl::FilenameSelectionChanged(int index)
{
    SingleLayer* layer = CurrentLayer();
    if (!layer)
        return;
    const QString file = fileCombo->itemData(index).toString();
    // A cleared selection (index -1) has no data and ends up here too: a layer without a file is
    // switched off without a warning.
    if (file.isEmpty()) {
        layer->visible = false;
        ShowVisible(false);
    } else if (!MayRead(file)) {
        // The layer is off and the check box shows it before the warning opens. No branch here
        // switches a layer on, so choosing a readable file leaves a hidden layer hidden.
        layer->visible = false;
        ShowVisible(false);
        HostDialogService::Current().ShowWarningToClose(
            this, BaseGraphicsApplication::ProductName(),
            tr("Layer file [%1] does not exist. Disabling this layer.").arg(file));
    }
    layer->SetTextureFile(file);
    EmitComposition();
}

void LayerCompositionControl::BlendModeSelectionChanged(int index)
{
    if (SingleLayer* layer = CurrentLayer()) {
        // The mode comes from the item data, so the entries can be reordered without changing what
        // is stored.
        layer->blendMode = blendCombo->itemData(index).toInt();
        EmitComposition();
    }
}

void LayerCompositionControl::ResizeModeSelectionChanged(int index)
{
    if (SingleLayer* layer = CurrentLayer()) {
        layer->resizeMode = resizeCombo->itemData(index).toInt();
        EmitComposition();
    }
}

void LayerCompositionControl::SendUndoStep()
{
    emit AddUndoStep();
}

void LayerCompositionControl::InternalControlChanged(int innerKey, QVariant value)
{
    SingleLayer* layer = CurrentLayer();
    if (!layer)
        return;
    // innerKey tells the two inner controls apart and has nothing to do with the parameter code in
    // key.
    if (innerKey == VisibleKey)
        layer->visible = value.toBool();
    else if (innerKey == OpacityKey)
        layer->opacity = float(value.toInt()) * 0.01f;
    else
        return;
    EmitComposition();
}
