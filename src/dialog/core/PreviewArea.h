#pragma once

#include "dialog/core/ToolMode.h"

class QWidget;

// What the filter dialog's core asks of the preview part of its window: the scene, the
// view that shows it and the navigator. The window that builds them (the film windows,
// the product window) hands the dialog an implementation; until then there is none and
// the core asks nothing. Everything runs on the GUI thread.
class PreviewArea
{
public:
    virtual ~PreviewArea() = default;

    // The view widget. It also receives the Ctrl and Alt keys pressed anywhere in the
    // program, since its tools change with them.
    virtual QWidget* View() = 0;

    // Shows the unfiltered photo instead of the filtered one, or stops.
    virtual void SetShowOriginal(bool show) = 0;
    // The space bar lends the view the hand tool until it is released.
    virtual void SpacePressed() = 0;
    virtual void SpaceReleased() = 0;
    // The tool the user chose: the view resets its cursor and takes the tool's behaviour.
    virtual void UseTool(ToolMode tool) = 0;
    // The filter's in-picture controls show only under the adjustment tool.
    virtual void SetInPreviewControlsVisible(bool visible) = 0;
    // Which part of the preview shows the unfiltered photo (0 none, 1 top, 2 left,
    // 3 bottom, 4 right half).
    virtual void SetSplitMode(int mode) = 0;

    // Blocks until no preview tile renders any more.
    virtual void WaitForRenderingToStop() = 0;
    // A new photo is current: the view refits it and the navigator takes its picture.
    virtual void ScheduleZoomFit() = 0;
    virtual void ShowNewImageInNavigator() = 0;
    // Repaints the view and the whole scene.
    virtual void Repaint() = 0;
};
