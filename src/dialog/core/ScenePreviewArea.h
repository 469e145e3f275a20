#pragma once

#include "dialog/core/PreviewArea.h"

class Preview;
class PreviewView;
class ThumbnailWidget;

// The preview part of a filter window as the dialog's core sees it: the scene, the view
// that shows it and, in the film windows, the navigator (null in the product window).
// Holds none of them; they live as long as the dialog.
class ScenePreviewArea : public PreviewArea
{
public:
    ScenePreviewArea(Preview* preview, PreviewView* view, ThumbnailWidget* navigator);

    QWidget* View() override;
    void SetShowOriginal(bool show) override;
    void SpacePressed() override;
    void SpaceReleased() override;
    void UseTool(ToolMode tool) override;
    // Shows or hides every in-preview control that stands in the scene.
    void SetInPreviewControlsVisible(bool visible) override;
    void SetSplitMode(int mode) override;
    void WaitForRenderingToStop() override;
    void ScheduleZoomFit() override;
    void ShowNewImageInNavigator() override;
    void Repaint() override;

private:
    Preview* preview;
    PreviewView* view;
    ThumbnailWidget* navigator;
};
