#pragma once

#include "parameters/ParameterMap.h"
#include "memory/KeptMemory.h"
#include "render/framework/RenderPipeline.h"
#include "render/layers/LayerComposition.h"

// The colour-film effect for samples of type T: a setup stage that loads the three layer
// compositions from the render's parameters, then the main stage that renders the film
// steps in parallel tiles. The compositions are shared by the tasks of a render without a
// lock (the setup stage finishes before any main task exists), so a pipeline serves one
// render at a time. The textures its layers read are kept for the next render, and give
// way between renders where memory is short (KeptMemory): the next render reads them again.
template <typename T>
class ColorFilmRenderPipeline : public RenderPipeline<T>
{
public:
    ColorFilmRenderPipeline();

    // Square tiles whose edge grows from 1000 to 3000 pixels with "Favor Speed Factor".
    int TileEdge() const override;
    // The film steps' margin (ColorFilmRenderMargin).
    int Margin(const ParameterMap& parameters, const IntRect& imageRect, const IntRect& scaledRect,
               double inverseScale) const override;
    // The float working image of the tile and its margin; beside it the optics' part or the
    // resize's pictures, whichever are more (they run one after the other), for the groups
    // of steps that run; and the textures of the compositions that are laid.
    StepMemory WorkingMemory(const ParameterMap& parameters) const override;
    // What the setup stage left out of the compositions the main stage lays.
    QStringList LeftOut() const override;
    QStringList ReadInPart() const override;
    // Whether the main stage lays the layers of the composition of code (one of the three
    // layer parameters) over a photo rendered with parameters: the colour film lays every
    // one. Only those it lays are read.
    virtual bool LaysLayers(int code, const ParameterMap& parameters) const;
    // Whether the main stage runs the group of steps the switch of code ("Lens Control
    // Enabled", "Frame Control Enabled") switches, for parameters: the colour film runs
    // every one.
    virtual bool RunsSteps(int code, const ParameterMap& parameters) const;

    LayerComposition textureAndFrameLayers;
    LayerComposition multipleExposureLayers;
    LayerComposition lightLeakLayers;

private:
    // Lets go of the textures of the three compositions.
    void LetGoOfKeptPictures();
    // What LetGoOfKeptPictures would give back: the textures nothing but the layers hold,
    // each once however many layers share it.
    MemoryNeed KeptPictures() const;

    KeptMemory::Registration keptTextures{[this] { this->renders.WhileNone([this] { LetGoOfKeptPictures(); }); },
                                          [this] {
                                              MemoryNeed kept;
                                              this->renders.WhileNone([this, &kept] { kept = KeptPictures(); });
                                              return kept;
                                          }};
};

extern template class ColorFilmRenderPipeline<unsigned char>;
extern template class ColorFilmRenderPipeline<unsigned short>;
extern template class ColorFilmRenderPipeline<float>;
