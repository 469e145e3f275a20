#pragma once

#include "controls/layers/InPreviewParameterControl.h"
#include "render/layers/LayerComposition.h"
#include "render/layers/ResolveLayerFilePath.h"

class CheckboxControl;
class IntSliderControl;
class QComboBox;

// Edits one layer parameter of the colour film (the double-exposure, light-leak or
// texture-and-frame layers): the user picks a layer, or appends one, and sets its texture
// file, visibility, blend mode, resize mode and opacity. The control keeps its own copy of
// the composition and reports the whole composition's text after each change.
//
// The file box offers the textures of the program's textures folder. A layer may only name
// what the render will read: a file inside that folder (or, for the double-exposure layers,
// the user's own photo by its full path); any other name is neither offered nor accepted.
class LayerCompositionControl : public InPreviewParameterControl
{
    Q_OBJECT

public:
    // The dialog is not kept.
    LayerCompositionControl(int key, QWidget* dialog);

    QVector<int> GetKeys() override { return {key}; }

    // Nothing of it is drawn in the preview.
    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}

    // Keys of the inner controls.
    enum InnerKey { VisibleKey = 0, OpacityKey = 1 };

signals:
    void AddUndoStep();

public slots:
    // Shows or hides the control's item in the preview.
    void SetVisible(bool visible);
    // Replaces the composition with the value's and shows it; reports nothing.
    void SetValueWithKey(int key, QVariant value) override;
    void FilenameSelectionChanged(int index);
    void BlendModeSelectionChanged(int index);
    void ResizeModeSelectionChanged(int index);
    void LayerIndexSelectionChanged(int index);
    void SendUndoStep();
    void InternalControlChanged(int innerKey, QVariant value);

private:
    // Shows the layer list and the current layer, announcing nothing.
    void UpdateControls();
    void ShowTextureFile(const QString& file);
    void ShowVisible(bool visible);
    // Whether the render may read this texture name (see the class comment).
    bool MayRead(const QString& file) const;
    // The textures folder's files whose names name a texture (PictureFileKind), by name.
    void FillTextureList();
    // The current layer, or null when none is current.
    SingleLayer* CurrentLayer();
    void EmitComposition();

    int key;
    LayerComposition composition;
    LayerAbsolutePaths absolutePaths;
    QComboBox* fileCombo = nullptr;
    QComboBox* blendCombo = nullptr;
    QComboBox* resizeCombo = nullptr;
    QComboBox* layerIndexCombo = nullptr;
    CheckboxControl* visibleControl = nullptr;
    IntSliderControl* opacityControl = nullptr;
};
