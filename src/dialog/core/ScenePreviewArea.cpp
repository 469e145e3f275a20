/*
 * Forwards the dialog core's requests to the scene, the view and the navigator, so that the core
 * needs none of their types. Tools, the space bar and zoom go to the view; the split, the
 * unfiltered photo and the wait for rendering go to the scene. It keeps no state beyond the three
 * pointers.
 */
#include "dialog/core/ScenePreviewArea.h"

#include "controls/layers/InPreviewParameterControl.h"
#include "dialog/navigator/ThumbnailWidget.h"
#include "dialog/preview/Preview.h"
#include "dialog/preview/PreviewView.h"

// Only navigator is checked before use, so preview and view must not be null.
ScenePreviewArea::ScenePreviewArea(Preview* preview, PreviewView* view, ThumbnailWidget* navigator)
    : preview(preview), view(view), navigator(navigator)
{
}

QWidget* ScenePreviewArea::View()
{
    return view;
}

void ScenePreviewArea::SetShowOriginal(bool show)
{
    preview->setShowOriginal(show);
}

void ScenePreviewArea::SpacePressed()
{
    view->spacePressed();
}

void ScenePreviewArea::SpaceReleased()
{
    view->spaceReleased();
}

void ScenePreviewArea::UseTool(ToolMode tool)
{
    // The cursor an item under the pointer may have set goes; the tool sets its own.
    view->viewport()->unsetCursor();
    switch (tool) {
    case HandTool:
        view->useHandDrag();
        break;
    case ZoomTool:
        view->useZoomTool();
        break;
    case InPreviewTool:
        view->useInPreviewTool();
        break;
    }
}

void ScenePreviewArea::SetInPreviewControlsVisible(bool visible)
{
    // The scene holds items of other kinds too; the cast picks out the controls and leaves the
    // rest as they are.
    for (QGraphicsItem* item : preview->items()) {
        if (dynamic_cast<InPreviewParameterControl*>(item))
            item->setVisible(visible);
    }
}

void ScenePreviewArea::SetSplitMode(int mode)
{
    // The cast checks nothing, so mode has to be a value SPLITMODE knows.
    preview->setSplitMode(static_cast<SPLITMODE>(mode));
}

void ScenePreviewArea::WaitForRenderingToStop()
{
    preview->WaitForRenderingToStop();
}

void ScenePreviewArea::ScheduleZoomFit()
{
    view->ScheduleZoomFit();
}

void ScenePreviewArea::ShowNewImageInNavigator()
{
    if (navigator)
        navigator->NewImage();
}

void ScenePreviewArea::Repaint()
{
    // The scene paints everything in its background: an empty rectangle repaints it whole.
    preview->update(QRectF());
}
